#pragma once
// The save-file service: whole records in files of the app's data folder, and the wipe of all local
// data. Static operations only, on the current runtime's data folder and preference store.
//
// - The record `name` lives in "<data folder>/<name>.dat". Names are [A-Za-z0-9_]+; any other name is
//   refused with an error log (Save returns false, Load null) so that no path can be smuggled in.
// - Save encodes the record (BinaryWriter.h) and replaces the file atomically: after a crash at any point
//   the file holds either the previous or the new record. Every call rewrites the whole file.
// - Load returns null for a missing file. A file that exists but cannot be read as a record of T
//   (truncated, garbage, a newer format or schema) is moved aside as "<name>.dat.corrupt", replacing an
//   older one, with an error that reaches standard error even while the log is off (Log::Always), and
//   reads as missing. Temporary files an interrupted save left behind
//   for the same name are removed.
// - ClearingLocalData deletes the "*.dat" files directly in the data folder (never sub-folders, never
//   other names), logging "删除文件" + the file's full path for each, and then every preference.
// Main thread only.
#include "framework/data/BinaryReader.h"
#include "framework/data/BinaryWriter.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class Utility {
  public:
    template <class T> static bool Save(const T& obj, std::string_view name) {
        return SaveBytes(name, [&obj] { return BinaryWriter::Encode(obj); });
    }
    // A null record is stored as such and loads as null.
    template <class T> static bool Save(const std::shared_ptr<T>& obj, std::string_view name) {
        return SaveBytes(name, [&obj] { return BinaryWriter::Encode(obj); });
    }

    template <class T> static std::shared_ptr<T> Load(std::string_view name) {
        std::shared_ptr<T> record;
        LoadBytes(name, [&record](std::string_view bytes) { record = BinaryReader::Decode<T>(bytes); });
        return record;
    }

    static void ClearingLocalData();

    // Maps a JSON text onto a record through its nlohmann from_json. Malformed text or a mismatch throws
    // nlohmann::json::exception.
    template <class T> static T FromJson(std::string_view json) {
        return nlohmann::json::parse(json.begin(), json.end()).template get<T>();
    }

    // Moves the record file `name` aside as "<name>.dat.corrupt" (replacing an older one) with an error
    // log naming `reason`, as Load does with a file it cannot decode. Callers use it for a record that
    // decodes but whose contents they cannot use. Nothing happens for a refused name or a missing file.
    static void SetAside(std::string_view name, std::string_view reason);

    static bool IsValidName(std::string_view name);
    // "<data folder>/<name>.dat" of the current runtime.
    static std::filesystem::path FilePath(std::string_view name);

  private:
    static bool SaveBytes(std::string_view name, const std::function<std::string()>& encode);
    static void LoadBytes(std::string_view name, const std::function<void(std::string_view)>& decode);
};
