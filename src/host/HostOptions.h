#pragma once
// Command-line options of the host program and their parser.
#include "engine/platform/Log.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace host {

struct HostOptions {
    std::filesystem::path dataDir;
    std::filesystem::path resourcesDir;
    std::optional<std::filesystem::path> script;
    bool console = false;
    bool fast = false;
    std::optional<double> seconds;
    std::optional<std::uint64_t> seed;
    // Given: held for the whole run, over what the SDK's configuration sets. None: info, until the SDK
    // sets its own.
    std::optional<engine::LogType> logLevel;
    // The game switches the engine log off when it starts; development runs can keep it on from the first
    // frame.
    bool keepLog = false;
    // Base address of a reward server that is already running; none: start the local one in-process.
    std::optional<std::string> server;
    // A JSON object of settings for the in-process server, over the ones the host sets itself.
    std::optional<std::filesystem::path> serverSettings;
    // A JSON object of settings for the simulated Java side, instead of resources/javasim.json.
    std::optional<std::filesystem::path> javaSettings;
    bool help = false;
};

struct OptionsResult {
    HostOptions options;
    std::string error; // empty when the options are good
    bool Ok() const { return error.empty(); }
};

// Reads an environment variable; nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
EnvLookup ProcessEnvironment();

// Parses the arguments after the program name. `defaultResources` is used without --resources; the data
// folder defaults to $XDG_DATA_HOME/lanterncat, else ~/.local/share/lanterncat (not created here).
OptionsResult ParseHostOptions(std::span<const std::string_view> args, const EnvLookup& env,
                               const std::filesystem::path& defaultResources);

// The --help text.
std::string HostUsage();

} // namespace host
