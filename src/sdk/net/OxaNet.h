#pragma once
// The account client. For now only the login token that every SDK request sends as its "Authorization"
// header (empty before the first login); the account calls come with the client itself.
#include <string>

namespace QM {

class OxaNet {
  public:
    // Login token of the current visitor; a secret: never logged.
    static inline std::string token;
};

} // namespace QM
