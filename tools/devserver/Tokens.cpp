/*
 * Makes and recognises login tokens by a mark in the token's user state: Issue draws random tokens
 * until Known finds one unused, then records it through Adopt, leaving locking and saving to the
 * store.
 */
#include "devserver/Tokens.h"

#include "devserver/UserStateStore.h"

#include <chrono>
#include <random>

namespace devserver {

namespace {
constexpr const char* kIssuedAt = "issuedAt";
}

std::string Tokens::Issue(UserStateStore& store) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device device;
    for (;;) {
        std::string token;
        for (int i = 0; i < 32; ++i) token.push_back(kHex[device() & 0xf]);
        if (Known(store, token)) continue;
        Adopt(store, token);
        return token;
    }
}

bool Tokens::Adopt(UserStateStore& store, const std::string& token) {
    if (token.empty()) return false;
    auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    store.Update(token, [&](nlohmann::json& state) {
        // Only the first call sets the time, so adopting a token again keeps its original issue
        // time.
        if (!state.contains(kIssuedAt)) state[kIssuedAt] = now;
    });
    return true;
}

bool Tokens::Known(const UserStateStore& store, const std::string& token) {
    if (token.empty()) return false;
    return Issued(store.Get(token));
}

bool Tokens::Issued(const nlohmann::json& userState) {
    return userState.is_object() && userState.contains(kIssuedAt);
}

} // namespace devserver
