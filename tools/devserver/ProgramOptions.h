#pragma once
// Command line of the lanterncat-devserver program:
//   lanterncat-devserver [--port N] [--state FILE] [--help]
// "--port=N" and "--state=FILE" are accepted too. The port is 0..65535 (0, the default, picks a free
// one); without --state the per-user state lives in memory only.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace devserver {

struct ProgramOptions {
    int port = 0;
    std::filesystem::path stateFile;
    bool help = false;

    // Parses the arguments after the program name; nullopt with the reason in `error` when they are bad.
    static std::optional<ProgramOptions> Parse(const std::vector<std::string>& args, std::string& error);
    static std::string Usage();
};

} // namespace devserver
