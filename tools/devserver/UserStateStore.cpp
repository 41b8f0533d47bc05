/*
 * Holds the users in a map guarded by one mutex and writes the whole map to disk after a change.
 * Open fills the map from the file or sets an unusable file aside; Update and Clear change it and
 * call SaveLocked while still holding the lock, so saves happen in the order of the changes. Get
 * and Tokens hand out copies, so what a caller does with a result does not reach the map.
 */
#include "devserver/UserStateStore.h"

#include "engine/io/DataFolder.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace devserver {

namespace fs = std::filesystem;

namespace {

// The users of a state document, or the reason it is not one.
bool ParseDocument(const std::string& text, std::map<std::string, nlohmann::json>& users, std::string& why) {
    // Parsing without exceptions: a syntax error, or an empty text, gives a discarded value
    // instead of a throw.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        why = "not JSON";
        return false;
    }
    if (!doc.is_object() || !doc.contains("users") || !doc["users"].is_object()) {
        why = "no \"users\" object";
        return false;
    }
    for (auto it = doc["users"].begin(); it != doc["users"].end(); ++it) {
        if (!it.value().is_object()) {
            why = "a user's state is not an object";
            return false;
        }
        users[it.key()] = it.value();
    }
    return true;
}

} // namespace

void UserStateStore::Open(fs::path file) {
    std::lock_guard lock(mutex_);
    if (file.empty()) return;
    file_ = std::move(file);
    users_.clear();

    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as an existing file and is
    // set aside as unreadable, not taken for a first start.
    if (!fs::exists(fs::symlink_status(file_, ec))) return;
    std::string why;
    std::ifstream in(file_, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad()) {
        why = "cannot be read";
    } else {
        // A separate map, because ParseDocument may have added some users before it meets a bad
        // one; users_ takes over only a complete result.
        std::map<std::string, nlohmann::json> loaded;
        if (ParseDocument(text.str(), loaded, why)) {
            users_ = std::move(loaded);
            return;
        }
    }
    fs::path aside = file_;
    aside += ".corrupt";
    fs::rename(file_, aside, ec);
    if (ec) {
        Log("devserver: state file " + file_.string() + " is unusable (" + why +
            ") and could not be moved to " + aside.string() + ": " + ec.message() +
            "; starting with no users");
    } else {
        Log("devserver: state file " + file_.string() + " is corrupt (" + why + "); moved to " +
            aside.string() + ", starting with no users");
    }
}

fs::path UserStateStore::File() const {
    std::lock_guard lock(mutex_);
    return file_;
}

nlohmann::json UserStateStore::Get(const std::string& token) const {
    std::lock_guard lock(mutex_);
    auto it = users_.find(token);
    return it == users_.end() ? nlohmann::json::object() : it->second;
}

bool UserStateStore::Update(const std::string& token, const std::function<void(nlohmann::json&)>& change) {
    std::lock_guard lock(mutex_);
    auto it = users_.find(token);
    nlohmann::json state = it == users_.end() ? nlohmann::json::object() : it->second;
    // This runs with the lock held and the mutex is not recursive, so the callback must not call
    // this store.
    change(state);
    if (!state.is_object()) throw std::invalid_argument("a user's state must stay a JSON object");
    users_[token] = std::move(state);
    return SaveLocked();
}

std::vector<std::string> UserStateStore::Tokens() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> tokens;
    for (const auto& [token, state] : users_) tokens.push_back(token);
    return tokens;
}

bool UserStateStore::Clear() {
    std::lock_guard lock(mutex_);
    users_.clear();
    return SaveLocked();
}

// The caller must hold mutex_. Without a file there is nothing to write, which counts as success.
bool UserStateStore::SaveLocked() {
    if (file_.empty()) return true;
    nlohmann::json doc = nlohmann::json::object();
    doc["users"] = nlohmann::json::object();
    for (const auto& [token, state] : users_) doc["users"][token] = state;
    std::string error;
    // Invalid UTF-8 in a string is written as the replacement character; the default handler would
    // throw here, after the change was made in memory.
    if (engine::DataFolder::AtomicWriteFile(
            file_, doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", &error))
        return true;
    Log("devserver: cannot save the state file " + file_.string() + ": " + error);
    return false;
}

void UserStateStore::Log(const std::string& line) const {
    if (log_) log_(line);
}

} // namespace devserver
