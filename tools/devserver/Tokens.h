#pragma once
// Login tokens issued by this server. A token is known when the user state store holds a user of that
// token marked as issued ("issuedAt", the issue time in Unix seconds), so issued tokens are saved and
// reloaded with the rest of the state.
#include <nlohmann/json.hpp>

#include <string>

namespace devserver {

class UserStateStore;

class Tokens {
  public:
    // A new random token (32 lower-case hex digits), recorded as issued.
    static std::string Issue(UserStateStore& store);
    // Records `token` as issued (keeping that user's state); false when it is empty.
    static bool Adopt(UserStateStore& store, const std::string& token);
    static bool Known(const UserStateStore& store, const std::string& token);
    // Whether a user's state (as UserStateStore::Get gives it) belongs to an issued token.
    static bool Issued(const nlohmann::json& userState);
};

} // namespace devserver
