#pragma once
// What an endpoint handler gets besides the request: the caller's login token (the "Authorization"
// header value, empty when there is none), that user's state, the server settings as they were when
// the request arrived, and the server clock's time of its arrival.
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <string>

namespace devserver {

class UserStateStore;

class Context {
  public:
    using TimePoint = std::chrono::system_clock::time_point;

    Context(UserStateStore& store, std::string token, nlohmann::json settings,
            TimePoint now = std::chrono::system_clock::now())
        : store_(store), token_(std::move(token)), settings_(std::move(settings)), now_(now) {}

    const std::string& Token() const { return token_; }

    // A copy of this user's state: an empty object for a user never seen.
    nlohmann::json State() const;
    // Changes this user's state under the store's lock and saves it (see UserStateStore::Update).
    bool UpdateState(const std::function<void(nlohmann::json&)>& change);

    // A copy of the server settings taken when the request arrived (an object).
    const nlohmann::json& Settings() const { return settings_; }

    // The server clock's time when the request arrived (see ServerClock).
    TimePoint Now() const { return now_; }

  private:
    UserStateStore& store_;
    std::string token_;
    nlohmann::json settings_;
    TimePoint now_;
};

} // namespace devserver
