#pragma once
// The reply codes of the local server's own refusals: HTTP 200 answers whose "code" is not 0. One
// meaning per code, one table for the game endpoints (1001 and up) and the account endpoints (2001 and
// up); a new refusal takes the next free code of its group.
//
//   code  meaning                                          message the server sends
//   1001  a daily limit reached, or spins used up          the game's "limitMessage" (GameTable.h)
//   1002  the last award was already doubled               "奖励已翻倍"
//   1003  there is no award to double                      "没有可翻倍的奖励"
//   1004  no award matches the claim (or no such task)     "没有可领取的奖励", "没有这个任务"
//   1005  too few lottery tickets for a spin               "抽奖券不足"
//   1006  already claimed or settled                       "奖励已领取"
//   1007  the round has expired (the SDK wheel reads it)   (not sent yet)
//   1008  the list has expired (the daily tasks read it)   (not sent yet)
//   1009  too early                                        (not sent yet)
//   2001  no withdrawal tier of that payment and amount    "没有这个提现档位"
//   2002  the balance does not cover the tier              "余额不足"
//   2003  the tier's withdrawals are used up               "该档位提现次数已用完"
//
// Transport-level refusals (bad token, sign, cipher text, body, unknown game) are not in this table:
// they are plain JSON with the HTTP status as their code (see GameEndpoints.h, AccountEndpoints.h).

namespace devserver::ReplyCode {

inline constexpr int kDailyLimit = 1001;
inline constexpr int kAlreadyDoubled = 1002;
inline constexpr int kNothingToDouble = 1003;
inline constexpr int kNoMatchingAward = 1004;
inline constexpr int kTooFewTickets = 1005;
inline constexpr int kAlreadyClaimed = 1006;
inline constexpr int kExpiredRound = 1007;
inline constexpr int kExpiredList = 1008;
inline constexpr int kTooEarly = 1009;

inline constexpr int kNoSuchTier = 2001;
inline constexpr int kBalanceTooLow = 2002;
inline constexpr int kTierUsedUp = 2003;

} // namespace devserver::ReplyCode
