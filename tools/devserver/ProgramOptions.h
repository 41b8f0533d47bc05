#pragma once
// Command line of the lanterncat-devserver program:
//   lanterncat-devserver [--port N] [--state FILE] [--settings FILE] [--help]
// "--port=N", "--state=FILE" and "--settings=FILE" are accepted too. The port is 0..65535 (0, the default,
// picks a free one); without --state the per-user state lives in memory only.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace devserver {

struct ProgramOptions {
    int port = 0;
    std::filesystem::path stateFile;
    // A JSON object of server settings (SettingsFile); none when empty.
    std::filesystem::path settingsFile;
    bool help = false;

    // Parses the arguments after the program name; nullopt with the reason in `error` when they are bad.
    static std::optional<ProgramOptions> Parse(const std::vector<std::string>& args, std::string& error);
    static std::string Usage();
};

} // namespace devserver
