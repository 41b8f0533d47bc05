#pragma once
// The preference store: small typed values (int, float, text) under text keys, kept in the SQLite
// database "prefs.sqlite" of the data folder.
//
// - The database is opened on first use. Every write is committed (WAL, synchronous FULL) before the
//   call returns, so Save() has nothing left to do and is only a flush point for callers.
// - Each value keeps the type it was last set with. A getter answers only for keys of its own type:
//   GetInt of a key that holds a float or a text returns the default, and so on. HasKey and DeleteKey
//   see keys of every type; setting a key with another type replaces it.
// - Keys and texts are arbitrary bytes (UTF-8 in practice), stored and returned verbatim; the empty key
//   is a key like any other.
// - A database that cannot be opened, or that fails its integrity check, is moved aside as
//   "prefs.sqlite.corrupt" (with its "-wal" and "-shm" files) with an error that reaches standard
//   error even while the log is off (Log::Always), and a new empty one is started. When the folder cannot be
//   written at all, the store logs an error and keeps its values in memory for the rest of the run; a write
//   that fails later does the same, carrying over what the database held.
// Main thread only.
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class DataFolder;

class Preferences {
  public:
    static constexpr const char* kFileName = "prefs.sqlite";
    static constexpr const char* kCorruptFileName = "prefs.sqlite.corrupt";

    explicit Preferences(DataFolder& folder);
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) const;
    void SetInt(std::string_view key, int value);
    float GetFloat(std::string_view key, float defaultValue = 0) const;
    void SetFloat(std::string_view key, float value);
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    void Save();

    // True once the store has given up on the database and keeps its values in memory only.
    bool InMemoryOnly() const;

  private:
    struct Impl;
    DataFolder& folder_;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
