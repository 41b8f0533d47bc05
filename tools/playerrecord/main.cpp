// lanterncat-playerrecord: writes a returning player's save record into a data folder of the game, from
// a JSON description (see RecordWriter.h), so that `lanterncat --data DIR` starts as that player.
//
//     lanterncat-playerrecord --data DIR --json FILE
//
// Exit status: 0 written, 1 the description cannot be such a record (the folder is left as it was),
// 2 bad options or an unreadable file.
#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"
#include "playerrecord/RecordWriter.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage = "usage: lanterncat-playerrecord --data DIR --json FILE\n"
                               "  --data DIR   the game's data folder (created when missing)\n"
                               "  --json FILE  the player's description, a JSON object\n";

int Usage(const std::string& error) {
    std::cerr << "lanterncat-playerrecord: " << error << "\n" << kUsage;
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<std::string> data, description;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help") {
            std::cout << kUsage;
            return 0;
        }
        std::optional<std::string>* target = a == "--data" ? &data : a == "--json" ? &description : nullptr;
        if (!target) return Usage("unknown option " + a);
        if (i + 1 >= args.size() || args[i + 1].empty()) return Usage(a + " needs a value");
        if (*target) return Usage(a + " given twice");
        *target = args[++i];
    }
    if (!data || !description) return Usage("--data and --json are both needed");

    std::ifstream in(*description, std::ios::binary);
    if (!in) {
        std::cerr << "lanterncat-playerrecord: " << *description << ": cannot be read\n";
        return 2;
    }
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded()) {
        std::cerr << "lanterncat-playerrecord: " << *description << ": not JSON\n";
        return 2;
    }

    engine::RuntimeOptions options;
    options.dataFolder = *data;
    engine::Runtime runtime(options);
    std::string error;
    if (!playerrecord::RecordWriter::Write(doc, error)) {
        std::cerr << "lanterncat-playerrecord: " << *description << ": " << error << "\n";
        return 1;
    }
    std::cout << "lanterncat-playerrecord: wrote the player record into " << *data << "\n";
    return 0;
}
