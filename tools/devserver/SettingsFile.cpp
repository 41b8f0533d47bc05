/*
 * Reads a JSON settings file, checks the cipher members and copies all members into a server's
 * settings. Apply goes through Load, so a file that fails a check changes no setting.
 */
#include "devserver/SettingsFile.h"

#include "devserver/GameEndpoints.h"
#include "devserver/Server.h"

#include <fstream>
#include <sstream>

namespace devserver {

std::optional<nlohmann::json> SettingsFile::Load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // With exceptions switched off, broken JSON comes back as a discarded value, tested next.
    nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = file.string() + ": not a JSON object";
        return std::nullopt;
    }
    const struct {
        const char* name;
        bool (*fits)(std::size_t);
        const char* need;
    } cipher[] = {
        {GameEndpoints::kKeySetting, [](std::size_t n) { return n == 16 || n == 24 || n == 32; },
         "a text of 16, 24 or 32 characters"},
        {GameEndpoints::kIvSetting, [](std::size_t n) { return n == 16; }, "a text of 16 characters"},
    };
    for (const auto& c : cipher) {
        auto it = doc.find(c.name);
        // Both cipher members are optional; only a present one must fit.
        if (it == doc.end()) continue;
        // The size counts bytes, so a non-ASCII character counts more than once.
        if (!it->is_string() || !c.fits(it->get_ref<const std::string&>().size())) {
            error = file.string() + ": \"" + c.name + "\" must be " + c.need;
            return std::nullopt;
        }
    }
    return doc;
}

bool SettingsFile::Apply(const std::filesystem::path& file, Server& server, std::string& error) {
    auto settings = Load(file, error);
    if (!settings) return false;
    // Settings the file does not name keep their values.
    for (auto it = settings->begin(); it != settings->end(); ++it) server.SetSetting(it.key(), it.value());
    return true;
}

} // namespace devserver
