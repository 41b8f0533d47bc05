#pragma once
// A file of server settings: one JSON object whose members become Server settings as they stand, such
// as the game cipher's "PPPPP" (AES key text: 16, 24 or 32 characters) and "VVVVV" (IV text: 16
// characters). Errors name the file and the member, never a value (the values are secrets).
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>

namespace devserver {

class Server;

class SettingsFile {
  public:
    // The settings object; nullopt with the reason when the file cannot be read, is not a JSON object or
    // holds unusable cipher settings.
    static std::optional<nlohmann::json> Load(const std::filesystem::path& file, std::string& error);
    // Load, then every member into `server`'s settings.
    static bool Apply(const std::filesystem::path& file, Server& server, std::string& error);
};

} // namespace devserver
