/*
 * Keeps each named record as one ".dat" file in the runtime's data folder, leaving the format to
 * the caller's encode and decode callbacks. Saving encodes fully in memory and then replaces the
 * file in one step. Loading clears leftovers of interrupted saves, checks file type and size,
 * reads the bytes and hands them to the decoder; a file that fails is renamed with a ".corrupt"
 * suffix and reported. Saving, loading and setting aside first check the name and need a current
 * runtime, and otherwise log and do nothing.
 */
#include "framework/data/Utility.h"

#include "engine/core/Runtime.h"
#include "engine/io/DataFolder.h"
#include "engine/io/Preferences.h"
#include "engine/platform/Log.h"

#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kExtension = ".dat";
constexpr std::string_view kCorruptSuffix = ".corrupt";
constexpr std::string_view kTempInfix = ".tmp-";

engine::Runtime* RuntimeFor(std::string_view what) {
    engine::Runtime* rt = engine::Runtime::Current();
    if (!rt) engine::Log::Error(std::string("save file: no runtime for ") + std::string(what));
    return rt;
}

bool CheckName(std::string_view name) {
    if (Utility::IsValidName(name)) return true;
    engine::Log::Error("save file: refused record name \"" + std::string(name) + "\"");
    return false;
}

// Leftovers of saves that were cut short: "<file>.tmp-<hex>".
void RemoveStaleTemporaries(engine::DataFolder& data, const std::string& file) {
    // The prefix contains the full file name with its extension, so temporaries of a record whose
    // name merely starts the same are left alone.
    std::string prefix = file + std::string(kTempInfix);
    for (const std::string& entry : data.ListFiles())
        if (entry.starts_with(prefix)) data.Delete(entry);
}

// The rename replaces an earlier ".corrupt" file of the same record, so only the latest one is
// kept.
void MoveAside(engine::DataFolder& data, const std::string& file, const std::string& reason) {
    fs::path from = data.Path() / file;
    fs::path to = data.Path() / (file + std::string(kCorruptSuffix));
    std::error_code ec;
    fs::rename(from, to, ec);
    // The player has lost this save: said on standard error even while the log is switched off.
    if (ec) {
        engine::Log::Always(engine::LogType::Error, "save file: " + from.string() + " cannot be read (" +
                                                        reason + ") nor moved aside: " + ec.message());
        return;
    }
    engine::Log::Always(engine::LogType::Error, "save file: " + from.string() + " cannot be read (" + reason +
                                                    "); moved aside as " + to.string());
}

} // namespace

bool Utility::IsValidName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        // With no dots or separators allowed, a name can't point outside the data folder or
        // imitate the ".corrupt" and ".tmp-" endings.
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

void Utility::SetAside(std::string_view name, std::string_view reason) {
    if (!CheckName(name)) return;
    engine::Runtime* rt = RuntimeFor("setting aside " + std::string(name));
    if (!rt) return;
    const std::string file = std::string(name) + std::string(kExtension);
    // A record that was never saved is no loss, so it must not trigger the error report.
    if (!fs::exists(rt->Data().Path() / file)) return;
    MoveAside(rt->Data(), file, std::string(reason));
}

fs::path Utility::FilePath(std::string_view name) {
    engine::Runtime* rt = engine::Runtime::Current();
    // An empty path stands for "no runtime"; unlike the other functions, this one doesn't log it.
    if (!rt) return {};
    return rt->Data().Path() / (std::string(name) + std::string(kExtension));
}

bool Utility::SaveBytes(std::string_view name, const std::function<std::string()>& encode) {
    if (!CheckName(name)) return false;
    engine::Runtime* rt = RuntimeFor("saving " + std::string(name));
    if (!rt) return false;
    std::string bytes;
    try {
        // Encoding finishes before the file is touched, so a failure here leaves the previous save
        // in place. Only std::logic_error and its subclasses become `false`; other exceptions
        // reach the caller.
        bytes = encode();
    } catch (const std::logic_error& e) {
        engine::Log::Error("save file: record \"" + std::string(name) + "\" cannot be encoded: " + e.what());
        return false;
    }
    // AtomicReplace logs its own failures.
    return rt->Data().AtomicReplace(std::string(name) + std::string(kExtension), bytes);
}

void Utility::LoadBytes(std::string_view name, const std::function<void(std::string_view)>& decode) {
    if (!CheckName(name)) return;
    engine::Runtime* rt = RuntimeFor("loading " + std::string(name));
    if (!rt) return;
    engine::DataFolder& data = rt->Data();
    const std::string file = std::string(name) + std::string(kExtension);
    RemoveStaleTemporaries(data, file);

    std::error_code ec;
    fs::path path = data.Path() / file;
    // symlink_status doesn't follow links, so a link, a folder or a missing file all end here
    // without `decode` being called and without an error.
    if (fs::symlink_status(path, ec).type() != fs::file_type::regular) return;

    std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return MoveAside(data, file, "size unknown: " + ec.message());
    // Tested before reading, so that an oversized file is never pulled into memory.
    if (size > BinaryWriter::kHeaderBytes + BinaryWriter::kMaxPayloadBytes)
        return MoveAside(data, file, std::to_string(size) + " bytes is over the size cap");
    std::optional<std::string> bytes = data.Read(file);
    if (!bytes) return MoveAside(data, file, "read failed");
    try {
        decode(*bytes);
    } catch (const BinaryReader::FormatError& e) {
        MoveAside(data, file, e.what());
    }
}

void Utility::ClearingLocalData() {
    engine::Runtime* rt = RuntimeFor("clearing local data");
    if (!rt) return;
    engine::DataFolder& data = rt->Data();
    for (const std::string& entry : data.ListFiles()) {
        // Only names ending in ".dat" are deleted; files set aside as ".dat.corrupt" survive the
        // clearing.
        if (!entry.ends_with(kExtension)) continue;
        if (data.Delete(entry)) engine::Log::Info("删除文件" + (data.Path() / entry).string());
    }
    rt->Prefs().DeleteAll();
}
