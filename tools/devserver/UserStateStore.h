#pragma once
// Per-user state of the server: one JSON value per login token, kept in memory and, when a state file is
// set, saved after every change as {"users": {"<token>": {...}, ...}} by atomic replace (temporary file
// in the same folder, fsync, rename), so a crash leaves either the old or the new file.
//
// Thread-safe: every call takes the store's lock; changes are applied and saved one at a time.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace devserver {

class UserStateStore {
  public:
    using LogFn = std::function<void(const std::string&)>;

    explicit UserStateStore(LogFn log = {}) : log_(std::move(log)) {}

    // With a file: the state is replaced by the file's content (no users when the file does not exist).
    // A file that cannot be read as a state document is renamed to "<file>.corrupt" (replacing an older
    // one), reported through the log, and the store starts with no users. An empty path keeps the state
    // in memory only, as it is.
    void Open(std::filesystem::path file);
    std::filesystem::path File() const;

    // A copy of the user's state; an empty object for a token never seen.
    nlohmann::json Get(const std::string& token) const;
    // Runs `change` on a copy of the user's state (an empty object for a new user) and keeps the result,
    // which must still be an object (std::invalid_argument otherwise).
    // If `change` throws, nothing changes and the exception goes to the caller. With a file the whole
    // store is then saved; false (and a log line) when that fails, the change staying in memory.
    bool Update(const std::string& token, const std::function<void(nlohmann::json&)>& change);
    // Tokens of every known user, sorted.
    std::vector<std::string> Tokens() const;
    // Forgets every user (saved like a change).
    bool Clear();

  private:
    bool SaveLocked();
    void Log(const std::string& line) const;

    LogFn log_;
    mutable std::mutex mutex_;
    std::filesystem::path file_;
    std::map<std::string, nlohmann::json> users_;
};

} // namespace devserver
