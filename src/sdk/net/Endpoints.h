#pragma once
// The paths of the SDK's server calls, appended to a client's base address. Paths of GET calls end in
// "?" (the query follows); the WeChat paths take the authorisation code right after "code=".
namespace QM::Endpoints {

// Account server (base address oxaUrl).
inline constexpr const char* API_LOGIN = "/api/v1/login/visitor";                   // POST
inline constexpr const char* API_ACCOUNT = "/api/v1/account/multiBalances?";        // GET
inline constexpr const char* API_WITHDRAW_LIST = "/api/v1/withdrawals/amountType?"; // GET
inline constexpr const char* API_WITHDRAW_HISTORY = "/api/v1/withdrawals?";         // GET
inline constexpr const char* API_WITHDRAW = "/api/v1/withdrawal";                   // POST
inline constexpr const char* API_BIND_WX = "/api/v1/userWxAppLogin?";               // POST, "code=" + code
inline constexpr const char* API_DAILYTASK = "/api/v1/game/dailyTask?";             // POST, "code=" + code

// Game-reward server (base address gameUrl), all POST with AES bodies.
inline constexpr const char* API_GAME_START = "/api/v1/game/start";
inline constexpr const char* API_GAME_FINISHED = "/api/v1/game/finished";
inline constexpr const char* API_GAME_DOUBLED = "/api/v1/game/doubled";
inline constexpr const char* API_GAME_DAILY_TASK = "/api/v1/game/dailyTask";
inline constexpr const char* API_GAME_STAT = "/api/v1/stat";

// Strategy server (base address strategyUrl), POST with DES payloads.
inline constexpr const char* API_STRATEGY_EXPT = "/gateway/open/api/v1/ab/expt";
inline constexpr const char* API_STRATEGY_MET = "/gateway/open/api/v1/ab/met";

// Activation-step server (base address stepUrl).
inline constexpr const char* API_ACTIVATED = "/api/v1/cb/activated?"; // GET

} // namespace QM::Endpoints
