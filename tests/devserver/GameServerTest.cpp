// The game-reward endpoints of the local server, spoken to over loopback as the game client speaks:
// AES-enciphered JSON bodies signed with the MD5 of their plain text, the issued token in
// "Authorization", enciphered replies.
#include "devserver/GameEndpoints.h"
#include "devserver/GameTable.h"
#include "devserver/ReplyCodes.h"
#include "devserver/SettingsFile.h"
#include "devserver/Tokens.h"
#include "devserver/WireCipher.h"
#include "engine/io/JsonFields.h"
#include "sdk/net/game/GameServerResponse.h"
#include "support/ScratchDir.h"
#include "support/ServerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using devserver::GameEndpoints;
using devserver::GameTable;
using devserver::WireCipher;
using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;
using testing_support::ParseResponses;
using testing_support::SendRaw;
using testing_support::ServerFixture;

namespace {

// Both texts are 16 bytes, the length of an AES-128 key and of an AES block. The fixture hands
// them to the server and enciphers with them itself, so the two ends agree. The reference cipher
// text in WireCipherTest depends on these values as well.
const std::string kKey = "0123456789abcdef";
const std::string kIv = "fedcba9876543210";

// Fixed amounts, so that every payment can be checked to the unit.
const char* kTable = R"({
  "version": "t-1",
  "balances": [{"awardType": 0, "currency": "GOLD"}, {"awardType": 3, "currency": "YUANBAO", "initial": 7},
               {"awardType": 8, "currency": "RMB"}],
  "dailyTasks": [{"title": "看视频", "gameCode": "GameBubble", "reachGoal": 3}],
  "games": {
    "GameLanternCat": {
      "extensionKey": "gameLanternCat",
      "state": {"tickets": []},
      "awards": [
        {"name": "punch", "match": {"cityId": "*", "punchId": "*"}, "awardType": 0, "amount": 500},
        {"name": "right", "match": {"scenicId": "*", "answerId": "1"}, "awardType": 0, "amount": 200},
        {"name": "wrong", "match": {"scenicId": "*", "answerId": "2"}, "awardType": 3, "amount": 2},
        {"name": "step", "match": {"step": "*"}, "awardType": 0, "amount": 150},
        {"name": "levelIngot", "match": {"level": ["10", "20"]}, "unset": ["ticket"], "awardType": 3, "amount": 5},
        {"name": "level", "match": {"level": "*"}, "unset": ["ticket"], "awardType": 0, "amount": 300}
      ]
    },
    "GameTurnTable__new": {
      "extensionKey": "GameTurnTable__new", "state": {"tiems": {"freeTotalTimes": "2"}},
      "limitMessage": "今日抽奖次数已用完",
      "wheel": {"cellsKey": "awards", "dailySpins": 3, "cells": [
        {"id": 4, "awardType": 0, "amount": 100, "title": "100金币", "weight": 0},
        {"id": 7, "awardType": 3, "amount": 20, "showType": 1, "title": "20元宝", "rewardId": "r7", "weight": 1},
        {"id": 9, "awardType": 0, "amount": 900, "weight": 0}]}
    },
    "GameTurnTable__cash": {
      "extensionKey": "GameTurnTable__cash", "state": {"tiems": 0},
      "wheel": {"cellsKey": "cashAwards", "prizeKey": "awards", "ticketCost": 2, "cells": [
        {"id": 3, "awardType": 0, "amount": 5000, "title": "0.5元", "weight": 1},
        {"id": 5, "awardType": 0, "amount": 1000000, "title": "100元", "weight": 0}]}
    },
    "GameTaskNewPlayer__task": {
      "extensionKey": "GameTaskNewPlayer__task",
      "taskList": {"day": 3, "open": 1,
        "boxAwards": [{"id": "b1", "awardType": 0, "amount": 1}, {"id": "b2", "awardType": 3, "amount": 40}],
        "tasks": [{"id": "1", "description": "买猫", "multiple": "2", "award": {"id": "t1", "awardType": 0, "amount": 100}},
                  {"id": "2", "award": {"id": "t2", "awardType": 0, "amount": 200}},
                  {"id": "8", "description": "全部", "boxAward": 1}]}
    },
    "GameBubble__timing": {
      "extensionKey": "GameBubble__timing", "state": {"json": "{1,5}"}, "todayCountKey": "paidToday",
      "awards": [{"name": "timing", "awardType": 8, "currency": "RMB", "amount": 0.5, "dailyLimit": 2}]
    },
    "GameMoneyBox": {
      "extensionKey": "gameMoneyBox", "state": {"taked": "1"},
      "counters": [{"name": "haveGold", "field": "addGold", "initial": 300, "amount": 10, "max": 1000},
                   {"name": "haveYuanbao", "field": "addYuanbao", "initial": 100, "amount": 1}]
    }
  }
})";

// Parses kTable for the tests with known amounts. A table that does not parse is recorded as a
// failure with the parser's message, and an empty table is returned so that the fixture's
// constructor, where ASSERT cannot be used, still completes.
GameTable TestTable() {
    std::string error;
    auto table = GameTable::Parse(kTable, error);
    EXPECT_TRUE(table) << error;
    return table ? std::move(*table) : GameTable{};
}

// The request record as the client writes it: unset extension texts as null, scenic as 0.
json Request(const std::string& gameCode, json extensions = nullptr) {
    json r = {{"gameCode", gameCode},
              {"cachedInterstitial", 2},
              {"cachedVideo", 2},
              {"cachedNative", 2},
              {"bizAction", {{"productversionname", "1.0.0"}, {"channel", "dev"}, {"is_root", false}}},
              {"extensions", extensions},
              {"stat", nullptr},
              {"random", "123456"}};
    return r;
}

// Starts with the listed fields unset and overwrites those in `set`, so a test names just what it
// claims with. A key outside the list is added. The values are texts; a test that needs numbers or
// missing members builds its json directly.
json Extensions(std::initializer_list<std::pair<const char*, const char*>> set) {
    json e = {{"ticket", nullptr},  {"step", nullptr},       {"level", nullptr},
              {"addGold", nullptr}, {"addYuanbao", nullptr}, {"doubleAward", nullptr},
              {"punchId", nullptr}, {"scenicId", nullptr},   {"answerId", nullptr},
              {"scenic", 0},        {"cityId", nullptr},     {"eventId", nullptr},
              {"day", nullptr}};
    for (const auto& [k, v] : set) e[k] = v;
    return e;
}

// Status 0 with a null body means that no reply could be parsed. A body that is not JSON becomes a
// discarded json value.
struct Answer {
    int status = 0;
    json body; // the deciphered reply of a 200, else the plain JSON error
};

// Runs a server with one set of game rules and one user, whose token Call sends unless it is given
// another. A request goes through Call, which signs and enciphers the record, then SendWire, which
// writes the HTTP text and decodes the answer; the test of malformed requests calls SendWire
// directly to spoil one of those steps. IssueToken gives a further user with a state of its own,
// and fx_.server() lets a test set the clock, the settings or the stored state behind the wire.
class GameServerTest : public ::testing::Test {
  protected:
    // The table is a parameter so that a derived fixture can run the same helpers on other rules.
    // The cipher settings may come after Register, because the endpoints look them up when a
    // request arrives.
    explicit GameServerTest(GameTable table = TestTable()) {
        games_ = GameEndpoints::Create(std::move(table));
        games_->Register(fx_.server());
        fx_.server().SetSetting(GameEndpoints::kKeySetting, kKey);
        fx_.server().SetSetting(GameEndpoints::kIvSetting, kIv);
        token_ = fx_.IssueToken();
    }

    // Sends `body` (already on the wire) with the given headers; the answer decoded.
    Answer SendWire(const std::string& path, const std::string& wireBody, const std::string& headers) {
        // Written by hand so that a test controls the headers to the byte. Content-Length counts
        // the bytes of the wire body. `headers` must be empty or end in a line end, because the
        // length line follows it directly.
        std::string request = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers +
                              "Content-Length: " + std::to_string(wireBody.size()) + "\r\n\r\n" + wireBody;
        auto responses = ParseResponses(SendRaw(fx_.Port(), request, 1).received);
        Answer a;
        if (responses.empty()) return a;
        a.status = responses[0].status;
        std::string text = responses[0].body;
        // The server enciphers its 200 replies, game refusals included; errors with another status
        // come as plain JSON, so they can be read even when the cipher settings are the fault.
        if (a.status == 200) {
            auto plain = WireCipher::Decrypt(text, kKey, kIv);
            EXPECT_TRUE(plain) << "a 200 reply that does not decipher: " << text;
            text = plain.value_or("");
        }
        // The last argument turns exceptions off: text that is not JSON gives a discarded value,
        // and the test goes on to its own expectations.
        a.body = json::parse(text, nullptr, false);
        return a;
    }

    Answer Call(const std::string& path, const json& record,
                std::optional<std::string> token = std::nullopt) {
        // The record is dumped once, since the sign covers the plain text and must be made from
        // the same bytes that are enciphered. Signing the cipher text instead is refused with 403.
        const std::string plain = record.dump();
        std::string headers = "Content-Type: application/json\r\nAuthorization: " + token.value_or(token_) +
                              "\r\nsign: " + WireCipher::Md5Hex(plain) + "\r\n";
        return SendWire(path, *WireCipher::Encrypt(plain, kKey, kIv), headers);
    }

    // A game's own refusal: HTTP 200 with its code and message, and no award.
    static void ExpectRefusal(const Answer& a, int code, const std::string& msg) {
        EXPECT_EQ(a.status, 200);
        EXPECT_EQ(a.body["code"], code);
        EXPECT_EQ(a.body["msg"], msg);
        EXPECT_EQ(a.body["data"]["awards"], json::array());
    }

    // Looks the amount up by awardType, because the reply lists the balances as an array. A type
    // that is absent fails the test and prints the whole reply; the -1 just lets the caller
    // finish.
    double Balance(const Answer& a, int awardType) {
        for (const auto& b : a.body["data"]["balances"])
            if (b["awardType"] == awardType) return b["amount"].get<double>();
        ADD_FAILURE() << "no balance of type " << awardType << " in " << a.body.dump();
        return -1;
    }

    ServerFixture fx_{ServerFixture::Bare()};
    // Kept beside the server so that tests can read the requests as deciphered and the rules in
    // use.
    std::shared_ptr<GameEndpoints> games_;
    std::string token_;
};

// Fixed reference values catch a change that Encrypt and Decrypt share, which a round trip would
// miss. "hello" is 5 bytes, padded to one 16-byte block, and base64 writes 16 bytes as 24
// characters with "==" at the end.
TEST(WireCipherTest, MatchesKnownAesAndMd5Values) {
    // Reference values computed with the openssl command-line tool.
    EXPECT_EQ(WireCipher::Encrypt("hello", kKey, "fedcba9876543210"), "e+3OsGVfOJQQaXifNkYgkQ==");
    EXPECT_EQ(WireCipher::Decrypt("e+3OsGVfOJQQaXifNkYgkQ==", kKey, kIv), "hello");
    EXPECT_EQ(WireCipher::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(WireCipher::Md5Hex(R"({"gameCode":"GameBubble"})"), "17e4f3c7bc29ef0f52a7fcf92b4dc860");
    const std::string text = "{\"msg\":\"红包领取次数已用完\"}";
    EXPECT_EQ(WireCipher::Decrypt(*WireCipher::Encrypt(text, kKey, kIv), kKey, kIv), text);
}

// Decrypt answers bad input with nullopt rather than with an exception or partial text. The cases
// fail for different reasons: the base64 form, a length that is not whole blocks, the length of
// the key or IV, or the padding.
TEST(WireCipherTest, RefusesWhatDoesNotDecipher) {
    const struct {
        std::string text, key, iv;
    } cases[] = {
        {"e+3OsGVfOJQQaXifNkYgkQ==", "0123456789abcdeX", kIv}, // wrong key: the padding fails
        {"e+3OsGVfOJQQaXifNkYgkQ=", kKey, kIv},                // not a multiple of 4
        {"e+3OsGVf-JQQaXifNkYgkQ==", kKey, kIv},               // base64url letter
        {"e+3O sGVfOJQQaXifNkYgkQ=", kKey, kIv},               // space inside
        {"aGVsbG8h", kKey, kIv},                               // 6 bytes: not whole blocks
        {"", kKey, kIv},
        {"e+3OsGVfOJQQaXifNkYgkQ==", "short", kIv},
        {"e+3OsGVfOJQQaXifNkYgkQ==", kKey, "short"},
    };
    for (const auto& c : cases) EXPECT_EQ(WireCipher::Decrypt(c.text, c.key, c.iv), std::nullopt) << c.text;
    // The padding sign is accepted at the end alone: "aGk=" gives the two bytes of "hi", while
    // "a=Gk" has the right length but a sign in the middle.
    EXPECT_EQ(WireCipher::Base64Decode("aGk="), "hi");
    EXPECT_EQ(WireCipher::Base64Decode("a=Gk"), std::nullopt);
}

// Follows one user through the three calls. Start pays nothing and shows the initial balances,
// finished pays the matching rule, and doubled pays that award once more. The gold balance goes 0,
// 500, 1000 and stays at 1000 when doubling is tried again.
TEST_F(GameServerTest, StartFinishedDoubledRoundTripPaysAsTheTableSays) {
    Answer start = Call("/api/v1/game/start", Request("GameLanternCat"));
    ASSERT_EQ(start.status, 200);
    EXPECT_EQ(start.body["code"], 0);
    EXPECT_EQ(start.body["data"]["awards"], json::array());
    EXPECT_EQ(start.body["data"]["extensions"]["gameLanternCat"]["tickets"], json::array());
    EXPECT_EQ(start.body["data"]["versionId"], "t-1");
    EXPECT_EQ(Balance(start, 0), 0);
    EXPECT_EQ(Balance(start, 3), 7); // the table's initial value

    // Both fields are set, so the "punch" rule matches: its "*" accepts any non-empty value. It
    // pays 500 of type 0, and the currency GOLD comes from the table's balances.
    Answer claim = Call("/api/v1/game/finished",
                        Request("GameLanternCat", Extensions({{"cityId", "3"}, {"punchId", "2"}})));
    ASSERT_EQ(claim.status, 200);
    EXPECT_EQ(claim.body["code"], 0);
    ASSERT_EQ(claim.body["data"]["awards"].size(), 1u);
    // A copy, to compare with the doubled reply, which lists the same award with its single amount
    // of 500 rather than 1000.
    const json award = claim.body["data"]["awards"][0];
    EXPECT_EQ(award["awardType"], 0);
    EXPECT_EQ(award["currency"], "GOLD");
    EXPECT_EQ(award["amount"], 500);
    EXPECT_EQ(Balance(claim, 0), 500);

    Answer twice = Call("/api/v1/game/doubled", Request("GameLanternCat"));
    EXPECT_EQ(twice.body["code"], 0);
    EXPECT_EQ(twice.body["data"]["doubled"], true);
    EXPECT_EQ(twice.body["data"]["awards"], json::array({award}));
    EXPECT_EQ(Balance(twice, 0), 1000);

    Answer again = Call("/api/v1/game/doubled", Request("GameLanternCat"));
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body["code"], devserver::ReplyCode::kAlreadyDoubled);
    EXPECT_EQ(Balance(again, 0), 1000);

    // Balances live in the state of the token's user, not of someone else.
    EXPECT_EQ(fx_.server().State(token_)["balances"]["0"], 1000);
    Answer other = Call("/api/v1/game/start", Request("GameLanternCat"), fx_.IssueToken());
    EXPECT_EQ(Balance(other, 0), 0);
}

// No finished call came before, so there is no award to repeat. The refusal still lists the
// balances, which is why Balance can read 0.
TEST_F(GameServerTest, DoublingWithoutAnAwardPaysNothing) {
    Answer a = Call("/api/v1/game/doubled", Request("GameLanternCat"));
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body["code"], devserver::ReplyCode::kNothingToDouble);
    EXPECT_EQ(Balance(a, 0), 0);
}

// The test table tells this game's awards apart by the fields a claim sets. Level 10 fits both
// "levelIngot" and "level", and the expected 5 of type 3 show that the rule listed first wins;
// level 3 fits the second alone and pays 300. A "ticket" breaks the "unset" condition of both, so
// such a claim finds no award.
TEST_F(GameServerTest, AwardIsPickedByTheExtensionFieldsSent) {
    const struct {
        const char* name;
        json extensions;
        int code;
        int awardType;
        double amount;
    } cases[] = {
        {"check-in", Extensions({{"cityId", "1"}, {"punchId", "1"}}), 0, 0, 500},
        {"quiz right", Extensions({{"scenicId", "4"}, {"answerId", "1"}}), 0, 0, 200},
        {"quiz wrong", Extensions({{"scenicId", "4"}, {"answerId", "2"}}), 0, 3, 2},
        {"left-out members instead of nulls", json{{"scenicId", "4"}, {"answerId", "1"}}, 0, 0, 200},
        {"numbers for texts", json{{"cityId", 2}, {"punchId", 3}}, 0, 0, 500},
        {"half a check-in", Extensions({{"cityId", "1"}}), devserver::ReplyCode::kNoMatchingAward, 0, 0},
        {"empty text is unset", Extensions({{"cityId", "1"}, {"punchId", ""}}),
         devserver::ReplyCode::kNoMatchingAward, 0, 0},
        {"unknown answer", Extensions({{"scenicId", "4"}, {"answerId", "3"}}),
         devserver::ReplyCode::kNoMatchingAward, 0, 0},
        {"walking step", Extensions({{"step", "0.7"}}), 0, 0, 150},
        {"walking step, comma decimal", Extensions({{"step", "0,7"}}), 0, 0, 150},
        {"merge level", Extensions({{"level", "3"}}), 0, 0, 300},
        {"merge level paying ingots", Extensions({{"level", "10"}}), 0, 3, 5},
        {"another ingot level", json{{"level", 20}}, 0, 3, 5},
        {"ticket claim is no merge claim", Extensions({{"level", "3"}, {"ticket", "1"}}),
         devserver::ReplyCode::kNoMatchingAward, 0, 0},
        {"ticket claim at an ingot level", Extensions({{"level", "10"}, {"ticket", "1"}}),
         devserver::ReplyCode::kNoMatchingAward, 0, 0},
        {"no extensions", nullptr, devserver::ReplyCode::kNoMatchingAward, 0, 0},
    };
    // The cases use the same user one after another. The test table sets no limit for this game,
    // so both full check-ins are paid.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Answer a = Call("/api/v1/game/finished", Request("GameLanternCat", c.extensions));
        ASSERT_EQ(a.status, 200);
        EXPECT_EQ(a.body["code"], c.code);
        if (c.code != 0) {
            EXPECT_EQ(a.body["data"]["awards"], json::array());
            continue;
        }
        ASSERT_EQ(a.body["data"]["awards"].size(), 1u);
        EXPECT_EQ(a.body["data"]["awards"][0]["awardType"], c.awardType);
        EXPECT_EQ(a.body["data"]["awards"][0]["amount"], c.amount);
    }
}

// The rule pays 0.5 at most twice a day: the balance reads 0.5 and 1.0, the third claim is refused
// and it stays at 1.0. The count appears in the game's extension under the name that
// "todayCountKey" gives, beside the state text, which passes through unchanged.
TEST_F(GameServerTest, DailyLimitStopsPayingWithTheLimitMessage) {
    for (int i = 1; i <= 2; ++i) {
        Answer a = Call("/api/v1/game/finished", Request("GameBubble__timing"));
        EXPECT_EQ(a.body["code"], 0);
        EXPECT_DOUBLE_EQ(Balance(a, 8), 0.5 * i);
        EXPECT_EQ(a.body["data"]["extensions"]["GameBubble__timing"]["paidToday"], i);
        EXPECT_EQ(a.body["data"]["extensions"]["GameBubble__timing"]["json"], "{1,5}");
    }
    Answer limited = Call("/api/v1/game/finished", Request("GameBubble__timing"));
    // The table sets no "limitMessage" for this game, so this is the text used by default.
    ExpectRefusal(limited, devserver::ReplyCode::kDailyLimit, "红包领取次数已用完");
    EXPECT_DOUBLE_EQ(Balance(limited, 8), 1.0); // balances still come with the refusal
}

// A deposit adds the sent count times the table's amount to its counter: 300 + 1 * 10 gives "310"
// and 100 + 1 * 1 gives "101". The extension carries the counters as texts, beside the table's own
// state.
TEST_F(GameServerTest, MoneyBoxDepositsAddToItsStateExtension) {
    Answer start = Call("/api/v1/game/start", Request("GameMoneyBox"));
    const json& box = start.body["data"]["extensions"]["gameMoneyBox"];
    EXPECT_EQ(box["haveGold"], "300");
    EXPECT_EQ(box["haveYuanbao"], "100");
    EXPECT_EQ(box["taked"], "1");

    Answer deposit = Call("/api/v1/game/finished",
                          Request("GameMoneyBox", Extensions({{"addGold", "1"}, {"addYuanbao", "1"}})));
    EXPECT_EQ(deposit.body["code"], 0);
    EXPECT_EQ(deposit.body["data"]["extensions"]["gameMoneyBox"]["haveGold"], "310");
    EXPECT_EQ(deposit.body["data"]["extensions"]["gameMoneyBox"]["haveYuanbao"], "101");

    // A count multiplies the table's amount; the table's maximum caps the pot.
    Answer big = Call("/api/v1/game/finished", Request("GameMoneyBox", Extensions({{"addGold", "100"}})));
    // 310 + 100 * 10 would be 1310, so the maximum of 1000 applies. The other counter was not sent
    // and keeps its 101.
    EXPECT_EQ(big.body["data"]["extensions"]["gameMoneyBox"]["haveGold"], "1000");
    EXPECT_EQ(big.body["data"]["extensions"]["gameMoneyBox"]["haveYuanbao"], "101");

    // A count has to be a whole number. The request fails with 400 and names the field, and the
    // later start shows that the counter did not move.
    Answer bad = Call("/api/v1/game/finished", Request("GameMoneyBox", Extensions({{"addYuanbao", "1.5"}})));
    EXPECT_EQ(bad.status, 400);
    EXPECT_THAT(bad.body["msg"].get<std::string>(), HasSubstr("addYuanbao"));
    Answer after = Call("/api/v1/game/start", Request("GameMoneyBox"));
    EXPECT_EQ(after.body["data"]["extensions"]["gameMoneyBox"]["haveYuanbao"], "101");
}

// A time far from the real one, at noon, so that a day offset is the only change of day.
void FixNoon(devserver::Server& server) {
    const auto noon = std::chrono::system_clock::time_point(std::chrono::seconds(1772625600)); // 2026-03-04
    // The lambda returns the same instant whenever it is asked, so the clock stands still and a
    // slow run cannot cross midnight between two claims.
    server.Clock().SetSource([noon] { return noon; });
}

// With weights 0, 1 and 0 the draw has one possible outcome, cell 7, which makes a random wheel
// testable. Three spins take the balance of type 3 from its initial 7 to 27, 47 and 67 and the
// remaining spins to 2, 1 and 0; the fourth is refused without a change.
TEST_F(GameServerTest, WheelDrawsByWeightAndCountsDownTodaysSpins) {
    FixNoon(fx_.server());
    Answer start = Call("/api/v1/game/start", Request("GameTurnTable__new"));
    ASSERT_EQ(start.body["code"], 0);
    const json wheel = start.body["data"]["extensions"]["GameTurnTable__new"];
    // The table's "state" object goes into the extension as it stands, next to the members the
    // wheel adds, such as remainsTimes and the cells under the name from "cellsKey".
    EXPECT_EQ(wheel["tiems"], (json{{"freeTotalTimes", "2"}}));
    EXPECT_EQ(wheel["remainsTimes"], 3);
    ASSERT_EQ(wheel["awards"].size(), 3u);
    // The cells as the client reads them; the weights stay on the server.
    EXPECT_EQ(wheel["awards"][1], (json{{"id", 7},
                                        {"awardType", 3},
                                        {"currency", "YUANBAO"},
                                        {"amount", 20},
                                        {"showType", 1},
                                        {"title", "20元宝"},
                                        {"rewardId", "r7"}}));

    for (int spin = 1; spin <= 3; ++spin) {
        SCOPED_TRACE(spin);
        Answer a = Call("/api/v1/game/finished", Request("GameTurnTable__new"));
        ASSERT_EQ(a.body["code"], 0);
        ASSERT_EQ(a.body["data"]["awards"].size(), 1u);
        // Only the cell of weight 1 can be drawn; the award's id is its cell's.
        EXPECT_EQ(a.body["data"]["awards"][0]["id"], "7");
        EXPECT_EQ(a.body["data"]["awards"][0]["awardType"], 3);
        EXPECT_EQ(a.body["data"]["awards"][0]["amount"], 20);
        EXPECT_EQ(Balance(a, 3), 7 + 20 * spin);
        EXPECT_EQ(a.body["data"]["extensions"]["GameTurnTable__new"]["remainsTimes"], 3 - spin);
    }
    Answer none = Call("/api/v1/game/finished", Request("GameTurnTable__new"));
    ExpectRefusal(none, devserver::ReplyCode::kDailyLimit, "今日抽奖次数已用完");
    EXPECT_EQ(Balance(none, 3), 67);
    EXPECT_EQ(none.body["data"]["extensions"]["GameTurnTable__new"]["remainsTimes"], 0);
    // A wheel prize is not doubled afterwards.
    EXPECT_EQ(Call("/api/v1/game/doubled", Request("GameTurnTable__new")).body["code"],
              devserver::ReplyCode::kNothingToDouble);

    // Another user has spins of their own; the next day brings this user's back.
    Answer other = Call("/api/v1/game/start", Request("GameTurnTable__new"), fx_.IssueToken());
    EXPECT_EQ(other.body["data"]["extensions"]["GameTurnTable__new"]["remainsTimes"], 3);
    // The spin count belongs to a day: on the next one three are available again, and the claim
    // that follows leaves 2.
    fx_.server().Clock().SetDayOffset(1);
    Answer nextDay = Call("/api/v1/game/finished", Request("GameTurnTable__new"));
    EXPECT_EQ(nextDay.body["code"], 0);
    EXPECT_EQ(nextDay.body["data"]["extensions"]["GameTurnTable__new"]["remainsTimes"], 2);
}

// A spin of this wheel costs 2 tickets instead of counting against a daily number. With 5 tickets
// two spins leave 3 and then 1, paying 5000 apiece, and the third is refused because 1 is less
// than the price.
TEST_F(GameServerTest, CashWheelSpinsCostTheTicketsTheUserHolds) {
    FixNoon(fx_.server());
    Answer start = Call("/api/v1/game/start", Request("GameTurnTable__cash"));
    const json cash = start.body["data"]["extensions"]["GameTurnTable__cash"];
    // "tickets" is the price of a spin and "haveTickets" what the user holds. The cells are listed
    // under "cashAwards", because "awards", the table's "prizeKey", holds the prize won and is
    // null before the first spin.
    EXPECT_EQ(cash["tickets"], 2);
    EXPECT_EQ(cash["haveTickets"], 0);
    EXPECT_EQ(cash["awards"], nullptr);
    EXPECT_EQ(cash["cashAwards"].size(), 2u);
    EXPECT_EQ(cash["tiems"], 0);

    Answer poor = Call("/api/v1/game/finished", Request("GameTurnTable__cash"));
    ExpectRefusal(poor, devserver::ReplyCode::kTooFewTickets, "抽奖券不足");
    EXPECT_EQ(Balance(poor, 0), 0);

    // Tickets are put straight into the stored state, since the test table has no game that gives
    // them.
    fx_.server().UpdateState(token_, [](json& s) { s["games"]["GameTurnTable__cash"]["haveTickets"] = 5; });
    for (int spin = 1; spin <= 2; ++spin) {
        SCOPED_TRACE(spin);
        Answer a = Call("/api/v1/game/finished", Request("GameTurnTable__cash"));
        ASSERT_EQ(a.body["code"], 0);
        const json& ext = a.body["data"]["extensions"]["GameTurnTable__cash"];
        EXPECT_EQ(ext["haveTickets"], 5 - 2 * spin);
        ASSERT_EQ(a.body["data"]["awards"].size(), 1u);
        EXPECT_EQ(a.body["data"]["awards"][0]["id"], "3");
        EXPECT_EQ(ext["awards"], a.body["data"]["awards"][0]); // the prize, also in the wheel's record
        EXPECT_EQ(Balance(a, 0), 5000 * spin);
    }
    Answer third = Call("/api/v1/game/finished", Request("GameTurnTable__cash"));
    EXPECT_EQ(third.body["code"], devserver::ReplyCode::kTooFewTickets);
    EXPECT_EQ(Balance(third, 0), 10000);

    // Tickets are kept over days, and are the user's own.
    fx_.server().Clock().SetDayOffset(1);
    Answer later = Call("/api/v1/game/start", Request("GameTurnTable__cash"));
    EXPECT_EQ(later.body["data"]["extensions"]["GameTurnTable__cash"]["haveTickets"], 1);
    Answer other = Call("/api/v1/game/start", Request("GameTurnTable__cash"), fx_.IssueToken());
    EXPECT_EQ(other.body["data"]["extensions"]["GameTurnTable__cash"]["haveTickets"], 0);
}

// Claims name a task by "eventId". A task pays once per user, and one with a "multiple" pays that
// many times its amount when "doubleAward" is sent: task 1 pays 100 * 2 = 200. Task 2 has no
// multiple, so the same field changes nothing there and its 200 are the plain amount.
TEST_F(GameServerTest, NewPlayerTasksPayOncePerUserAndDoubleByTheirMultiple) {
    Answer start = Call("/api/v1/game/start", Request("GameTaskNewPlayer__task"));
    const json list = start.body["data"]["extensions"]["GameTaskNewPlayer__task"];
    ASSERT_EQ(list["events"].size(), 1u);
    const json& event = list["events"][0];
    EXPECT_EQ(event["day"], 3);
    ASSERT_EQ(event["eventAward"].size(), 3u);
    // The whole entry is compared, so it also fixes the members the table leaves out: taked 0,
    // extra 0, amountType 0 and an empty ac, with the currency looked up from the award type.
    EXPECT_EQ(event["eventAward"][0], (json{{"taked", 0},
                                            {"description", "买猫"},
                                            {"multiple", "2"},
                                            {"id", "1"},
                                            {"award",
                                             {{"id", "t1"},
                                              {"awardType", 0},
                                              {"currency", "GOLD"},
                                              {"amount", 100},
                                              {"extra", 0},
                                              {"amountType", 0},
                                              {"ac", ""}}}}));
    EXPECT_EQ(event["eventAward"][1]["multiple"], nullptr);
    EXPECT_EQ(event["eventAward"][2]["multiple"], nullptr);
    ASSERT_EQ(list["boxAwards"].size(), 2u);
    // "boxAward": 1 in the table is an index counted from 0, so task 8 pays the second box award,
    // 40 of type 3.
    EXPECT_EQ(event["eventAward"][2]["award"], list["boxAwards"][1]);

    // The order matters, since the cases share one user: "claimed" is refused because "doubled"
    // paid task 1 just before. A task id is compared as written, so "01" does not find task 1,
    // while the number 8 finds task "8".
    const struct {
        const char* name;
        json extensions;
        int code;
        int awardType;
        double amount;
        bool doubled;
    } claims[] = {
        {"unknown task", Extensions({{"eventId", "9"}, {"day", "3"}}), devserver::ReplyCode::kNoMatchingAward,
         0, 0, false},
        {"no task named", Extensions({{"day", "3"}}), devserver::ReplyCode::kNoMatchingAward, 0, 0, false},
        {"not a task id", Extensions({{"eventId", "01"}}), devserver::ReplyCode::kNoMatchingAward, 0, 0,
         false},
        {"doubled", Extensions({{"eventId", "1"}, {"day", "3"}, {"doubleAward", "1"}}), 0, 0, 200, true},
        {"claimed", Extensions({{"eventId", "1"}, {"day", "3"}}), devserver::ReplyCode::kAlreadyClaimed, 0, 0,
         false},
        {"doubled without a multiple", Extensions({{"eventId", "2"}, {"doubleAward", "1"}}), 0, 0, 200,
         false},
        {"the box task, id as a number", json{{"eventId", 8}, {"day", "3"}}, 0, 3, 40, false},
        {"the box task again", Extensions({{"eventId", "8"}}), devserver::ReplyCode::kAlreadyClaimed, 0, 0,
         false},
    };
    // Sums the expected gold and is compared after each claim, refused ones included: it rises to
    // 200 and then 400, and the box award of type 3 leaves it there.
    double gold = 0;
    for (const auto& c : claims) {
        SCOPED_TRACE(c.name);
        Answer a = Call("/api/v1/game/finished", Request("GameTaskNewPlayer__task", c.extensions));
        ASSERT_EQ(a.status, 200);
        EXPECT_EQ(a.body["code"], c.code);
        EXPECT_EQ(a.body["data"]["doubled"], c.doubled);
        if (c.code != 0) {
            EXPECT_EQ(a.body["data"]["awards"], json::array());
        } else {
            ASSERT_EQ(a.body["data"]["awards"].size(), 1u);
            EXPECT_EQ(a.body["data"]["awards"][0]["awardType"], c.awardType);
            EXPECT_EQ(a.body["data"]["awards"][0]["amount"], c.amount);
            // The day comes from the task list, not from the claim; one of the paid claims leaves
            // it null.
            EXPECT_EQ(a.body["data"]["awards"][0]["day"], 3);
            if (c.awardType == 0) gold += c.amount;
        }
        EXPECT_EQ(Balance(a, 0), gold);
    }

    auto taked = [](const Answer& a) {
        std::vector<int> flags;
        for (const auto& e :
             a.body["data"]["extensions"]["GameTaskNewPlayer__task"]["events"][0]["eventAward"])
            flags.push_back(e["taked"].get<int>());
        return flags;
    };
    EXPECT_EQ(taked(Call("/api/v1/game/start", Request("GameTaskNewPlayer__task"))),
              (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(taked(Call("/api/v1/game/start", Request("GameTaskNewPlayer__task"), fx_.IssueToken())),
              (std::vector<int>{0, 0, 0}));
    // Claimed tasks stay claimed on later days.
    fx_.server().Clock().SetDayOffset(2);
    EXPECT_EQ(
        Call("/api/v1/game/finished", Request("GameTaskNewPlayer__task", Extensions({{"eventId", "2"}})))
            .body["code"],
        devserver::ReplyCode::kAlreadyClaimed);
}

// Covers requests that fail before any award rule is applied: token 401, sign 403, cipher text or
// body 400, game code 404. The sign covers the plain text, so the body has to be deciphered before
// the sign can be checked, and a sign made from the cipher text is refused.
TEST_F(GameServerTest, RefusalsCarryTheirStatusAndAJsonError) {
    // A claim that would pay 500 if it were let through, so a wrongly accepted request would show
    // up as a "balances" member in the state at the end.
    const json record = Request("GameLanternCat", Extensions({{"cityId", "1"}, {"punchId", "1"}}));
    const std::string plain = record.dump();
    const std::string wire = *WireCipher::Encrypt(plain, kKey, kIv);
    const std::string sign = "sign: " + WireCipher::Md5Hex(plain) + "\r\n";
    const std::string auth = "Authorization: " + token_ + "\r\n";
    const auto signed_ = [](const std::string& text) { return "sign: " + WireCipher::Md5Hex(text) + "\r\n"; };
    // This text and the next are enciphered and signed correctly, so that the request fails at the
    // JSON or at the game code and not earlier.
    const std::string notJson = "not json";
    const std::string unknownGame = Request("GameNobody").dump();

    const struct {
        const char* name;
        std::string path, body, headers;
        int status;
        const char* msg;
    } cases[] = {
        {"no token", "/api/v1/game/finished", wire, sign, 401, "no token"},
        {"empty token", "/api/v1/game/finished", wire, "Authorization: \r\n" + sign, 401, "no token"},
        {"unknown token", "/api/v1/game/finished", wire, "Authorization: abc\r\n" + sign, 401,
         "unknown token"},
        {"bad sign", "/api/v1/game/finished", wire, auth + "sign: 0123\r\n", 403, "bad sign"},
        {"no sign", "/api/v1/game/finished", wire, auth, 403, "bad sign"},
        {"sign of the cipher text", "/api/v1/game/finished", wire, auth + signed_(wire), 403, "bad sign"},
        {"plain JSON body", "/api/v1/game/finished", plain, auth + sign, 400, "bad cipher text"},
        {"cipher text of another key", "/api/v1/game/finished",
         *WireCipher::Encrypt(plain, "fedcba9876543210", kIv), auth + sign, 400, "bad cipher text"},
        {"deciphers to no JSON", "/api/v1/game/start", *WireCipher::Encrypt(notJson, kKey, kIv),
         auth + signed_(notJson), 400, "bad body"},
        {"no body", "/api/v1/game/start", "", auth + "sign: \r\n", 400, "bad body"},
        {"unknown game code", "/api/v1/game/finished", *WireCipher::Encrypt(unknownGame, kKey, kIv),
         auth + signed_(unknownGame), 404, "unknown game code"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Answer a = SendWire(c.path, c.body, c.headers);
        EXPECT_EQ(a.status, c.status);
        EXPECT_EQ(a.body, (json{{"code", c.status}, {"msg", c.msg}}));
    }
    // Nothing was paid by any of them.
    EXPECT_FALSE(fx_.server().State(token_).contains("balances"));
}

// The setting is cleared after the endpoints were registered and still takes effect, so it is read
// per request. Without a key the answer cannot be enciphered, which is why it is a 500 in plain
// JSON.
TEST_F(GameServerTest, WithoutCipherSettingsTheServerSaysSo) {
    fx_.server().SetSetting(GameEndpoints::kKeySetting, nullptr);
    Answer a = Call("/api/v1/game/start", Request("GameLanternCat"));
    EXPECT_EQ(a.status, 500);
    EXPECT_EQ(a.body["msg"], "the server has no game cipher settings");
}

TEST_F(GameServerTest, KeepsThePlainTextItDeciphered) {
    const json record = Request("GameLanternCat", Extensions({{"scenicId", "2"}, {"answerId", "1"}}));
    Call("/api/v1/game/finished", record);
    auto seen = games_->SeenRequests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, "/api/v1/game/finished");
    EXPECT_EQ(seen[0].plaintext, record.dump());
    // The wire carried only the cipher text.
    EXPECT_EQ(fx_.Requests().back().body, *WireCipher::Encrypt(record.dump(), kKey, kIv));
}

// The daily task list is not tied to a game, so its gameCode is null and "data" is a plain array
// taken from the table's "dailyTasks". The stat call names a game: an unknown one gives 404, a
// known one a reply of just code and message, without data.
TEST_F(GameServerTest, DailyTaskListAndStat) {
    json list = Request("");
    list["gameCode"] = nullptr;
    list["extensions"] = Extensions({{"bizCode", "dailyTask"}, {"supportActivitys", "video"}});
    Answer tasks = Call("/api/v1/game/dailyTask", list);
    EXPECT_EQ(tasks.status, 200);
    EXPECT_EQ(tasks.body["code"], 0);
    ASSERT_EQ(tasks.body["data"].size(), 1u);
    EXPECT_EQ(tasks.body["data"][0]["gameCode"], "GameBubble");

    json stat = Request("GameLanternCat");
    stat["stat"] = {{"video", 1}, {"interstitial", 0}, {"statType", 1}};
    Answer a = Call("/api/v1/stat", stat);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, (json{{"code", 0}, {"msg", "success"}}));
    EXPECT_EQ(Call("/api/v1/stat", Request("GameNobody")).status, 404);
}

// Two servers use one state file in turn. The inner block ends the first before the second opens
// the file, so the token and the 42 can reach it through the file alone.
TEST(GameServerStateTest, TokensAndBalancesSurviveARestart) {
    testing_support::ScratchDir dir;
    const auto file = dir.Path() / "state.json";
    std::string token;
    {
        ServerFixture fx(ServerFixture::Bare(file));
        token = fx.IssueToken();
        EXPECT_TRUE(devserver::Tokens::Known(fx.server().States(), token));
        fx.server().UpdateState(token, [](json& s) { s["balances"]["0"] = 42; });
    }
    ServerFixture fx(ServerFixture::Bare(file));
    EXPECT_TRUE(devserver::Tokens::Known(fx.server().States(), token));
    EXPECT_FALSE(devserver::Tokens::Known(fx.server().States(), "someone-else"));
    EXPECT_EQ(fx.server().State(token)["balances"]["0"], 42);
}

// Loads the table the server uses by default. The extension key is checked apart from the game
// code, because the two may differ in their first letter: GameLanternCat answers under
// gameLanternCat, GameBubble__timing under its own name.
TEST(GameTableTest, TheRepositoryTableLoadsWithItsGames) {
    std::string error;
    auto table = GameTable::Load(GameEndpoints::DefaultTableFile(), error);
    ASSERT_TRUE(table) << error;
    const struct {
        const char* code;
        const char* extensionKey;
    } games[] = {{"GameLanternCat", "gameLanternCat"},
                 {"GameBubble__timing", "GameBubble__timing"},
                 {"GameMoneyBox", "gameMoneyBox"},
                 {"GameBubble", "gameBubble"}};
    for (const auto& g : games) {
        const auto* rules = table->Find(g.code);
        ASSERT_NE(rules, nullptr) << g.code;
        EXPECT_EQ(rules->extensionKey, g.extensionKey);
    }
    for (int type : {0, 3, 8}) EXPECT_NE(table->Balance(type), nullptr) << type;
}

// The games of tools/devserver/games.json, answering the game client's own reply records.
GameTable RepositoryTable() {
    std::string error;
    auto table = GameTable::Load(GameEndpoints::DefaultTableFile(), error);
    EXPECT_TRUE(table) << error;
    return table ? std::move(*table) : GameTable{};
}

// Runs the helpers of GameServerTest on the repository's table instead of kTable. Amounts there
// can be ranges, so these tests take many of their expected values from the table itself or from a
// start reply, and use Read to decode replies with the client's own record types.
class RepositoryGamesTest : public GameServerTest {
  protected:
    RepositoryGamesTest() : GameServerTest(RepositoryTable()) {}

    // The reply read as the client reads it; a reply the records cannot take fails the test.
    QM::GameServerResponse Read(const Answer& a) {
        QM::GameServerResponse r;
        try {
            // A reply that the records cannot take throws FieldError, which becomes a test
            // failure. The record read so far is still returned, so callers assert the pointers
            // they follow.
            engine::json::ReadJson(a.body, r, engine::json::Names::IgnoreCase);
        } catch (const engine::json::FieldError& e) {
            ADD_FAILURE() << e.what() << " in " << a.body.dump();
        }
        return r;
    }
};

// Reads replies built from the repository's table into the client's records and checks counts, ids
// and pointers in them. The && chains test a pointer before the next one is followed, so a missing
// extension fails an assertion instead of crashing the test.
TEST_F(RepositoryGamesTest, TheClientRecordsReadTheMoneySystemsGames) {
    QM::GameServerResponse cat = Read(Call("/api/v1/game/start", Request("GameLanternCat")));
    ASSERT_TRUE(cat.data && cat.data->extensions && cat.data->extensions->gameLanternCat);
    const auto& lantern = *cat.data->extensions->gameLanternCat;
    EXPECT_EQ(lantern.stepAward["rangeMin"], 100);
    EXPECT_EQ(lantern.stepAward["rangeMax"], 200);
    EXPECT_TRUE(lantern.compositionAwards.is_array() && !lantern.compositionAwards.empty());

    QM::GameServerResponse wheel = Read(Call("/api/v1/game/start", Request("GameTurnTable__new")));
    ASSERT_TRUE(wheel.data && wheel.data->extensions && wheel.data->extensions->GameTurnTable__new);
    const QM::GameTurntable& cells = *wheel.data->extensions->GameTurnTable__new;
    ASSERT_EQ(cells.awards.size(), 9u);
    ASSERT_TRUE(cells.tiems);
    EXPECT_GT(std::stoi(cells.tiems->freeTotalTimes), 0);
    EXPECT_GE(cells.remainsTimes, std::stoi(cells.tiems->freeTotalTimes));
    QM::GameServerResponse spin = Read(Call("/api/v1/game/finished", Request("GameTurnTable__new")));
    EXPECT_EQ(spin.code, 0);
    ASSERT_EQ(spin.data->awards.size(), 1u);
    // The award's id is a text while the cells have numeric ids; the conversion lets the prize be
    // looked up among the cells that start listed.
    const int won = std::stoi(spin.data->awards[0].id);
    EXPECT_TRUE(std::any_of(cells.awards.begin(), cells.awards.end(),
                            [&](const MoneySystem::TurnTableAward& c) { return c.id == won; }));
    EXPECT_EQ(spin.data->extensions->GameTurnTable__new->remainsTimes, cells.remainsTimes - 1);

    QM::GameServerResponse cash = Read(Call("/api/v1/game/start", Request("GameTurnTable__cash")));
    ASSERT_TRUE(cash.data && cash.data->extensions && cash.data->extensions->GameTurnTable__cash);
    EXPECT_EQ(cash.data->extensions->GameTurnTable__cash->cashAwards.size(), 9u);
    EXPECT_GT(cash.data->extensions->GameTurnTable__cash->tickets, 0);
    EXPECT_EQ(cash.data->extensions->GameTurnTable__cash->haveTickets, 0);
    QM::GameServerResponse poor = Read(Call("/api/v1/game/finished", Request("GameTurnTable__cash")));
    // A new user holds no tickets and a spin costs at least one, so the claim is refused. The
    // refusal still brings the extension.
    EXPECT_EQ(poor.code, devserver::ReplyCode::kTooFewTickets);
    EXPECT_EQ(poor.msg, "抽奖券不足");
    ASSERT_TRUE(poor.data && poor.data->extensions && poor.data->extensions->GameTurnTable__cash);

    // The task list is free JSON; its reader takes the first event and the second box award.
    QM::GameServerResponse tasks = Read(Call("/api/v1/game/start", Request("GameTaskNewPlayer__task")));
    ASSERT_TRUE(tasks.data && tasks.data->extensions);
    const json list = tasks.data->extensions->GameTaskNewPlayer__task;
    ASSERT_TRUE(list["events"].is_array() && !list["events"].empty());
    const json& event = list["events"][0];
    EXPECT_TRUE(event["day"].is_number_integer());
    // Task ids run from 1 to 8 in list order, so index i holds id i + 1. Index 7 is task 8, which
    // pays the second box award and has no multiple.
    ASSERT_EQ(event["eventAward"].size(), 8u);
    int withMultiple = 0;
    for (int i = 0; i < 8; ++i) {
        const json& e = event["eventAward"][i];
        EXPECT_EQ(e["id"], std::to_string(i + 1));
        EXPECT_EQ(e["taked"], 0);
        if (!e["multiple"].is_null()) ++withMultiple;
    }
    EXPECT_GT(withMultiple, 0);
    EXPECT_TRUE(event["eventAward"][7]["multiple"].is_null());
    ASSERT_EQ(list["boxAwards"].size(), 2u);
    EXPECT_EQ(event["eventAward"][7]["award"], list["boxAwards"][1]);

    QM::GameServerResponse timing = Read(Call("/api/v1/game/start", Request("GameBubble__timing")));
    ASSERT_TRUE(timing.data && timing.data->extensions);
    EXPECT_TRUE(timing.data->extensions->GameBubble__timing["json"].is_string());
    // Its daily limit answers the text the client stops claiming on.
    const auto* rules = games_->Table()->Find("GameBubble__timing");
    ASSERT_NE(rules, nullptr);
    EXPECT_THAT(rules->limitMessage, HasSubstr("红包领取次数已用完"));
    ASSERT_FALSE(rules->awards.empty());
    EXPECT_GT(rules->awards[0].dailyLimit, 0);
}

// A claim with "ticket" takes the ticket of its level instead of an award: the code is 0, awards
// stays empty, remainTimes of level 10 goes from "1" to "0", and the cash wheel, a different game,
// shows haveTickets 1. This works once per user and level; a new day does not bring the ticket
// back.
TEST_F(RepositoryGamesTest, EachTicketLevelIsClaimedOnceAndItsTicketGoesToTheCashWheel) {
    FixNoon(fx_.server());
    auto ticketsOf = [](const Answer& a) {
        std::vector<std::pair<std::string, std::string>> out;
        for (const json& t : a.body["data"]["extensions"]["gameLanternCat"]["tickets"])
            out.emplace_back(t["level"].get<std::string>(), t["remainTimes"].get<std::string>());
        return out;
    };
    using Levels = std::vector<std::pair<std::string, std::string>>;
    QM::GameServerResponse read = Read(Call("/api/v1/game/start", Request("GameLanternCat")));
    ASSERT_TRUE(read.data && read.data->extensions && read.data->extensions->gameLanternCat);
    ASSERT_EQ(read.data->extensions->gameLanternCat->tickets.size(), 4u);
    EXPECT_EQ(ticketsOf(Call("/api/v1/game/start", Request("GameLanternCat"))),
              (Levels{{"5", "1"}, {"10", "1"}, {"15", "1"}, {"20", "1"}}));

    // The inner braces make a JSON object, not an array, because nlohmann reads a list of pairs
    // that start with a text as members.
    Answer claim =
        Call("/api/v1/game/finished", Request("GameLanternCat", {{"ticket", "1"}, {"level", "10"}}));
    ASSERT_EQ(claim.body["code"], 0);
    EXPECT_TRUE(claim.body["data"]["awards"].empty());
    EXPECT_EQ(ticketsOf(claim), (Levels{{"5", "1"}, {"10", "0"}, {"15", "1"}, {"20", "1"}}));
    Answer cash = Call("/api/v1/game/start", Request("GameTurnTable__cash"));
    EXPECT_EQ(cash.body["data"]["extensions"]["GameTurnTable__cash"]["haveTickets"], 1);

    // A second claim of that level, or of a level that has no ticket, is refused; the next day too.
    ExpectRefusal(
        Call("/api/v1/game/finished", Request("GameLanternCat", {{"ticket", "1"}, {"level", "10"}})),
        devserver::ReplyCode::kAlreadyClaimed, "奖励已领取");
    // Level 7 has no ticket and the next claim names no level; both get the no-award code, while
    // level 10 above had a ticket and is told that it was taken.
    ExpectRefusal(Call("/api/v1/game/finished", Request("GameLanternCat", {{"ticket", "1"}, {"level", "7"}})),
                  devserver::ReplyCode::kNoMatchingAward, "没有可领取的奖励");
    ExpectRefusal(Call("/api/v1/game/finished", Request("GameLanternCat", {{"ticket", "1"}})),
                  devserver::ReplyCode::kNoMatchingAward, "没有可领取的奖励");
    fx_.server().Clock().SetDayOffset(1);
    ExpectRefusal(
        Call("/api/v1/game/finished", Request("GameLanternCat", {{"ticket", "1"}, {"level", "10"}})),
        devserver::ReplyCode::kAlreadyClaimed, "奖励已领取");
    EXPECT_EQ(Call("/api/v1/game/start", Request("GameTurnTable__cash"))
                  .body["data"]["extensions"]["GameTurnTable__cash"]["haveTickets"],
              1);
    // A merge-level claim (no "ticket") still pays its award.
    EXPECT_EQ(Call("/api/v1/game/finished", Request("GameLanternCat", {{"level", "10"}})).body["code"], 0);
    // Another user has every ticket still to claim.
    EXPECT_EQ(ticketsOf(Call("/api/v1/game/start", Request("GameLanternCat"), fx_.IssueToken())),
              (Levels{{"5", "1"}, {"10", "1"}, {"15", "1"}, {"20", "1"}}));
}

// Takes the limit from the table, so a changed number needs no change here. The claims up to it
// are paid in type 0, the next one is refused, and the following day pays again.
TEST_F(RepositoryGamesTest, TheFreeBubblePaysCoinsUpToItsDailyLimit) {
    FixNoon(fx_.server());
    const auto* rules = games_->Table()->Find("GameBubble__free");
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->extensionKey, "gameBubble_free");
    ASSERT_EQ(rules->awards.size(), 1u);
    const int limit = rules->awards[0].dailyLimit;
    ASSERT_GT(limit, 0);
    for (int i = 0; i < limit; ++i) {
        QM::GameServerResponse paid =
            Read(Call("/api/v1/game/finished", Request("GameBubble__free", json::object())));
        ASSERT_EQ(paid.code, 0) << i;
        ASSERT_EQ(paid.data->awards.size(), 1u);
        EXPECT_EQ(paid.data->awards[0].awardType, 0);
        EXPECT_GT(paid.data->awards[0].amount, 0);
        ASSERT_TRUE(paid.data->extensions && paid.data->extensions->gameBubble_free);
    }
    ExpectRefusal(Call("/api/v1/game/finished", Request("GameBubble__free", json::object())),
                  devserver::ReplyCode::kDailyLimit, "红包领取次数已用完");
    fx_.server().Clock().SetDayOffset(1);
    // Sent with null extensions, where the claims above sent an empty object; both are accepted.
    EXPECT_EQ(Call("/api/v1/game/finished", Request("GameBubble__free")).body["code"], 0);
}

// Compares the list the client is shown with what is paid. For each listed entry it claims every
// level of the entry's set, or level 3 for the "*" entry, and expects the entry's type and
// currency and an amount between its bounds, both included.
TEST_F(RepositoryGamesTest, MergeLevelsPayWhatTheListedCompositionAwardsSay) {
    // Copied by value, since the Answer it comes from ends with this statement.
    const json listed = Call("/api/v1/game/start", Request("GameLanternCat"))
                            .body["data"]["extensions"]["gameLanternCat"]["compositionAwards"];
    ASSERT_TRUE(listed.is_array() && !listed.empty());
    for (const json& entry : listed) {
        // A listed level set, or any other level ("*": level 3 is in no set).
        std::vector<std::string> levels;
        if (entry["level"].is_array())
            for (const json& l : entry["level"]) levels.push_back(l.get<std::string>());
        else
            levels.push_back("3");
        for (const auto& level : levels) {
            SCOPED_TRACE("level " + level);
            Answer a = Call("/api/v1/game/finished",
                            Request("GameLanternCat", Extensions({{"level", level.c_str()}})));
            ASSERT_EQ(a.body["code"], 0);
            const json& award = a.body["data"]["awards"][0];
            EXPECT_EQ(award["awardType"], entry["awardType"]);
            EXPECT_EQ(award["currency"], entry["currency"]);
            EXPECT_GE(award["amount"], entry["amountMin"]);
            EXPECT_LE(award["amount"], entry["amountMax"]);
        }
    }
    // A step claim pays coins within the listed step award's amounts.
    const json step = Call("/api/v1/game/start", Request("GameLanternCat"))
                          .body["data"]["extensions"]["gameLanternCat"]["stepAward"];
    Answer walked = Call("/api/v1/game/finished", Request("GameLanternCat", Extensions({{"step", "1.3"}})));
    ASSERT_EQ(walked.body["code"], 0);
    EXPECT_EQ(walked.body["data"]["awards"][0]["awardType"], 0);
    EXPECT_GE(walked.body["data"]["awards"][0]["amount"], step["amountMin"]);
    EXPECT_LE(walked.body["data"]["awards"][0]["amount"], step["amountMax"]);
}

// The check-in pays each city and spot once per player, for good: not again the next day, nor after the
// server restarted on its state file; another spot or another player is paid.
TEST_F(RepositoryGamesTest, EachCheckInPaysOncePerPlayerAlsoAfterARestart) {
    FixNoon(fx_.server());
    testing_support::ScratchDir dir;
    const auto file = dir.Path() / "state.json";
    // The fixture's server was started without this file, so it is stopped and started on it. A
    // new token is issued afterwards, so that the user whose claims must survive is recorded in
    // the file from the start.
    fx_.server().Stop();
    ASSERT_TRUE(fx_.server().Start(0, file));
    token_ = fx_.IssueToken();
    // Takes json rather than text so that the same claim can be sent as texts and as numbers.
    auto checkIn = [&](json cityId, json punchId) {
        return Call("/api/v1/game/finished",
                    Request("GameLanternCat", {{"cityId", cityId}, {"punchId", punchId}}));
    };
    Answer first = checkIn("3", "2");
    ASSERT_EQ(first.body["code"], 0);
    ASSERT_EQ(first.body["data"]["awards"].size(), 1u);
    const double paid = Balance(first, 0);
    EXPECT_GT(paid, 0);

    // All three forms mean city 3 and spot 2. They have to count as one place, so that "03" and
    // "002" do not open a second payout.
    const struct {
        const char* name;
        json cityId, punchId;
    } repeats[] = {{"the same texts", "3", "2"}, {"as numbers", 3, 2}, {"with leading zeros", "03", "002"}};
    for (const auto& r : repeats) {
        SCOPED_TRACE(r.name);
        Answer again = checkIn(r.cityId, r.punchId);
        ExpectRefusal(again, devserver::ReplyCode::kAlreadyClaimed, "奖励已领取");
        EXPECT_EQ(Balance(again, 0), paid);
    }
    fx_.server().Clock().SetDayOffset(1);
    ExpectRefusal(checkIn("3", "2"), devserver::ReplyCode::kAlreadyClaimed, "奖励已领取");

    fx_.server().Stop();
    ASSERT_TRUE(fx_.server().Start(0, file)); // the state is read back from the file alone
    Answer restarted = checkIn("3", "2");
    ExpectRefusal(restarted, devserver::ReplyCode::kAlreadyClaimed, "奖励已领取");
    EXPECT_EQ(Balance(restarted, 0), paid);
    // The pair is what is remembered: city 3 with spot 3 and city 2 with spot 3 are both new,
    // though each shares a value with an earlier claim.
    EXPECT_EQ(checkIn("3", "3").body["code"], 0);
    EXPECT_EQ(checkIn("2", "3").body["code"], 0);
    EXPECT_EQ(Call("/api/v1/game/finished", Request("GameLanternCat", {{"cityId", "3"}, {"punchId", "2"}}),
                   fx_.IssueToken())
                  .body["code"],
              0);
}

// Right and wrong answers of one spot count together: five are paid, then every answer of that spot is
// refused, also on a later day; another spot is paid.
TEST_F(RepositoryGamesTest, TheQuizPaysAtMostFiveAnswersPerSpot) {
    FixNoon(fx_.server());
    auto answer = [&](const char* scenicId, const char* answerId) {
        return Call("/api/v1/game/finished",
                    Request("GameLanternCat", Extensions({{"scenicId", scenicId}, {"answerId", answerId}})));
    };
    // Three right and two wrong answers make five, so the cap is reached without either kind being
    // claimed five times.
    for (const char* answerId : {"1", "2", "1", "2", "1"}) {
        Answer paid = answer("4", answerId);
        ASSERT_EQ(paid.body["code"], 0) << answerId;
        EXPECT_EQ(paid.body["data"]["awards"].size(), 1u);
    }
    // This is already the sixth answer; it is refused, and the balance is read from that refusal
    // to compare with the next ones.
    const double balance = Balance(answer("4", "1"), 0);
    for (const char* answerId : {"1", "2"}) {
        Answer capped = answer("4", answerId);
        ExpectRefusal(capped, devserver::ReplyCode::kAlreadyClaimed, "奖励已领取");
        EXPECT_EQ(Balance(capped, 0), balance);
    }
    fx_.server().Clock().SetDayOffset(1);
    // "04" counts as spot 4, and the new day does not reset the count; spot 5 has a count of its
    // own.
    ExpectRefusal(answer("04", "2"), devserver::ReplyCode::kAlreadyClaimed, "奖励已领取");
    EXPECT_EQ(answer("5", "2").body["code"], 0);
    // The cap holds per player.
    EXPECT_EQ(Call("/api/v1/game/finished",
                   Request("GameLanternCat", Extensions({{"scenicId", "4"}, {"answerId", "1"}})),
                   fx_.IssueToken())
                  .body["code"],
              0);
}

// The fields that settle a payout must be whole decimal numbers; anything else is refused before it is
// counted or paid.
TEST_F(RepositoryGamesTest, ANonNumberSpotIsABadRequest) {
    // One field is bad in each case and the other good, so the message has to name the right one.
    // A plain std::stoi would not do here: it reads "+1", " 1" and "1e3" all as 1, which would let
    // them through as spot 1. The 21 digits of "too long" go beyond what 64 bits can hold.
    const struct {
        const char* name;
        json extensions;
        const char* field;
    } cases[] = {
        {"letters", {{"cityId", "abc"}, {"punchId", "1"}}, "cityId"},
        {"a fraction", {{"cityId", "1"}, {"punchId", "1.5"}}, "punchId"},
        {"a fraction as a number", {{"cityId", 1.5}, {"punchId", "1"}}, "cityId"},
        {"negative", {{"cityId", "-1"}, {"punchId", "1"}}, "cityId"},
        {"a sign", {{"cityId", "+1"}, {"punchId", "1"}}, "cityId"},
        {"spaces", {{"cityId", "1"}, {"punchId", " 1"}}, "punchId"},
        {"an exponent", {{"cityId", "1e3"}, {"punchId", "1"}}, "cityId"},
        {"too long", {{"cityId", "1"}, {"punchId", "123456789012345678901"}}, "punchId"},
        {"a quiz spot", {{"scenicId", "x"}, {"answerId", "1"}}, "scenicId"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Answer a = Call("/api/v1/game/finished", Request("GameLanternCat", c.extensions));
        // 400 and not a 200 refusal: the request itself is malformed, whereas "already claimed" is
        // an answer of the game's rules.
        EXPECT_EQ(a.status, 400);
        EXPECT_EQ(a.body["code"], 400);
        EXPECT_THAT(a.body["msg"].get<std::string>(), HasSubstr(c.field));
    }
    // A member that was never written reads as null, so none of the refused claims touched the
    // balances.
    EXPECT_EQ(fx_.server().State(token_)["balances"], json());
    // A walking step is no check-in: its decimal text is fine.
    EXPECT_EQ(
        Call("/api/v1/game/finished", Request("GameLanternCat", Extensions({{"step", "0.7"}}))).body["code"],
        0);
}

// Parse reports a fault by its path in the table, with list positions counted from 0, and the rule
// it breaks: "games.G.awards[0].amount" with [5, 1] fails because the minimum is above the
// maximum. Other cases break a rule between members, such as a wheel whose weights are all 0 and
// could draw nothing, or a "prizeKey" equal to "cellsKey", which would put the prize and the cells
// under one name.
TEST(GameTableTest, MalformedTablesNameThePlaceAndTheFault) {
    // Shared by the cases that test the games part. It declares type 0 alone, which is why an
    // award of type 3 is refused.
    const std::string balances = R"("balances": [{"awardType": 0, "currency": "GOLD"}])";
    // A valid wheel cell except for the two values passed in, so a case can make the weights 0 or
    // repeat an id.
    const auto cell = [](int id, int weight) {
        return R"({"id": )" + std::to_string(id) + R"(, "awardType": 0, "amount": 1, "weight": )" +
               std::to_string(weight) + "}";
    };
    const std::string award = R"({"id": "a", "awardType": 0, "amount": 1})";
    const struct {
        std::string text;
        const char* expected;
    } cases[] = {
        {"{", "not JSON"},
        {R"({"games": {}})", "balances: expected a list of balance types"},
        {"{" + balances + "}", "games: expected an object of game codes"},
        {"{" + balances + R"(, "games": {"G": {"awards": [{"awardType": 0, "amount": 1}]}}})",
         "games.G.awards[0].name: missing"},
        {"{" + balances + R"(, "games": {"G": {"awards": [{"name": "a", "awardType": 3, "amount": 1}]}}})",
         "games.G.awards[0].awardType: 3 is not one of the balances"},
        {"{" + balances +
             R"(, "games": {"G": {"awards": [{"name": "a", "awardType": 0, "amount": [5, 1]}]}}})",
         "games.G.awards[0].amount: expected [min, max]"},
        {"{" + balances + R"(, "games": {"G": {"awards": [{"name": "a", "awardType": 0, "amount": "1"}]}}})",
         "games.G.awards[0].amount: expected a number"},
        {"{" + balances + R"(, "games": {"G": {"counters": [{"name": "haveGold", "amount": 1}]}}})",
         "games.G.counters[0].field: missing"},
        {"{" + balances + R"(, "games": {"G": {"state": []}}})", "games.G.state: expected an object"},
        {"{" + balances +
             R"(, "games": {"G": {"awards": [{"name": "a", "match": {"level": ["1", ""]}, "awardType": 0, "amount": 1}]}}})",
         "games.G.awards[0].match.level: expected a non-empty text"},
        {"{" + balances +
             R"(, "games": {"G": {"awards": [{"name": "a", "unset": "ticket", "awardType": 0, "amount": 1}]}}})",
         "games.G.awards[0].unset: expected a list of field names"},
        {"{" + balances +
             R"(, "games": {"G": {"awards": [{"name": "a", "oncePer": "cityId", "awardType": 0, "amount": 1}]}}})",
         "games.G.awards[0].oncePer: expected a non-empty list of field names"},
        {"{" + balances +
             R"(, "games": {"G": {"awards": [{"name": "a", "oncePer": ["cityId", "cityId"], "awardType": 0, "amount": 1}]}}})",
         "games.G.awards[0].oncePer[1]: listed twice"},
        {"{" + balances +
             R"(, "games": {"G": {"awards": [{"name": "a", "perValueLimit": {"scenicId": 0}, "awardType": 0, "amount": 1}]}}})",
         "games.G.awards[0].perValueLimit.scenicId: must be above 0"},
        {"{" + balances +
             R"(, "games": {"G": {"awards": [{"name": "a", "perValueLimit": {"scenicId": "5"}, "awardType": 0, "amount": 1}]}}})",
         "games.G.awards[0].perValueLimit.scenicId: expected a whole number"},
        {"{" + balances + R"(, "games": {"G": {"tickets": {"key": "t", "heldBy": "G", "levels": []}}}})",
         "games.G.tickets.heldBy: must name a game with a wheel"},
        {"{" + balances +
             R"(, "games": {"G": {"tickets": {"key": "t", "heldBy": "W", "levels": [{"level": "5"}, {"level": "5"}]}}}})",
         "games.G.tickets.levels[1].level: listed twice"},
        {"{" + balances + R"(, "games": {"G": {"wheel": {"cellsKey": "awards", "cells": []}}}})",
         "games.G.wheel.cells: expected a non-empty list"},
        {"{" + balances + R"(, "games": {"G": {"wheel": {"cellsKey": "awards", "cells": [)" + cell(1, 0) +
             "]}}}}",
         "games.G.wheel.cells: every weight is 0"},
        {"{" + balances + R"(, "games": {"G": {"wheel": {"cellsKey": "awards", "cells": [)" + cell(2, 1) +
             "," + cell(2, 1) + "]}}}}",
         "games.G.wheel.cells[1].id: 2 is used twice"},
        {"{" + balances + R"(, "games": {"G": {"wheel": {"cellsKey": "a", "prizeKey": "a", "cells": [)" +
             cell(1, 1) + "]}}}}",
         "games.G.wheel.prizeKey: must differ from cellsKey"},
        {"{" + balances + R"(, "games": {"G": {"awards": [{"name": "a", "awardType": 0, "amount": 1}],
             "wheel": {"cellsKey": "awards", "cells": [)" +
             cell(1, 1) + "]}}}}",
         "games.G: expected only one of"},
        {"{" + balances + R"(, "games": {"G": {"taskList": {"tasks": [{"id": "01", "award": )" + award +
             "}]}}}}",
         "games.G.taskList.tasks[0].id: expected a whole number above 0"},
        {"{" + balances +
             R"(, "games": {"G": {"taskList": {"tasks": [{"id": "1", "multiple": "1.5", "award": )" + award +
             "}]}}}}",
         "games.G.taskList.tasks[0].multiple: expected a whole number above 0"},
        {"{" + balances + R"(, "games": {"G": {"taskList": {"tasks": [{"id": "1"}]}}}})",
         "games.G.taskList.tasks[0]: expected one of \"award\" and \"boxAward\""},
        {"{" + balances + R"(, "games": {"G": {"taskList": {"boxAwards": [)" + award +
             R"(], "tasks": [{"id": "8", "boxAward": 1}]}}}})",
         "games.G.taskList.tasks[0].boxAward: 1 is not an entry of boxAwards"},
        {"{" + balances +
             R"(, "games": {"G": {"taskList": {"tasks": [{"id": "1", "award": {"awardType": 0, "amount": 1.5}}]}}}})",
         "games.G.taskList.tasks[0].award.amount: expected a whole number"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(GameTable::Parse(c.text, error)) << c.text;
        EXPECT_THAT(error, HasSubstr(c.expected)) << c.text;
    }
}

// A bad table does not stop the endpoints from being created and registered. FromFile logs one
// line with the file, the place and the fault, Usable turns false, and the request is answered
// with 503 and the same fault.
TEST(GameTableTest, AnUnusableTableFileIsReportedAtStartAndAnswered503) {
    testing_support::ScratchDir dir;
    const auto file = dir.Path() / "games.json";
    // The temporary stream closes at the end of this statement, so the text is written out before
    // FromFile reads it.
    std::ofstream(file) << R"({"balances": [{"awardType": 0, "currency": "GOLD"}], "games": {"G": 1}})";
    std::vector<std::string> log;
    auto games = GameEndpoints::FromFile(file, [&](const std::string& line) { log.push_back(line); });
    EXPECT_FALSE(games->Usable());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_THAT(log[0], HasSubstr(file.string() + ": games.G: expected an object"));

    ServerFixture fx(ServerFixture::Bare());
    games->Register(fx.server());
    // This request has neither token nor sign and still gets 503 rather than 401, so the table is
    // checked first.
    auto responses = ParseResponses(
        SendRaw(fx.Port(), "POST /api/v1/game/start HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\n\r\n", 1)
            .received);
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].status, 503);
    EXPECT_THAT(responses[0].body, HasSubstr("games.G: expected an object"));
}

// Uses the default fixture, which brings its games and cipher settings with it, so the key and IV
// are read from the server's settings instead of the constants above. The request is written out
// by hand because SendWire and Call belong to GameServerTest.
TEST(GameServerFixtureTest, BuiltInGamesAnswerWithTheConfiguredCipher) {
    ServerFixture fx;
    ASSERT_NE(fx.Games(), nullptr);
    ASSERT_TRUE(fx.Games()->Usable()) << fx.Games()->TableError();
    const json settings = fx.server().Settings();
    const std::string key = settings.value(GameEndpoints::kKeySetting, "");
    const std::string iv = settings.value(GameEndpoints::kIvSetting, "");
    // value() falls back to an empty text when a setting is missing; the test then stops here,
    // before the result of Encrypt is dereferenced.
    ASSERT_EQ(key.size(), 16u);
    ASSERT_EQ(iv.size(), 16u);

    const std::string plain =
        Request("GameLanternCat", Extensions({{"cityId", "1"}, {"punchId", "1"}})).dump();
    const std::string wire = *WireCipher::Encrypt(plain, key, iv);
    const std::string request =
        "POST /api/v1/game/finished HTTP/1.1\r\nHost: h\r\nAuthorization: " + fx.IssueToken() +
        "\r\nsign: " + WireCipher::Md5Hex(plain) + "\r\nContent-Length: " + std::to_string(wire.size()) +
        "\r\n\r\n" + wire;
    auto responses = ParseResponses(SendRaw(fx.Port(), request, 1).received);
    ASSERT_EQ(responses.size(), 1u);
    ASSERT_EQ(responses[0].status, 200) << responses[0].body;
    json reply = json::parse(WireCipher::Decrypt(responses[0].body, key, iv).value_or(""), nullptr, false);
    EXPECT_EQ(reply["code"], 0);
    const double amount = reply["data"]["awards"][0]["amount"].get<double>();
    // These bounds belong to the check-in of the built-in games, not to kTable, whose check-in
    // pays a fixed 500.
    EXPECT_GE(amount, 2000);
    EXPECT_LE(amount, 5000);
    ASSERT_EQ(fx.Games()->SeenRequests().size(), 1u);
    EXPECT_EQ(fx.Games()->SeenRequests()[0].plaintext, plain);
}

} // namespace

namespace {

// Apply reads the file and sets its members on the server, "other" included. A file whose cipher
// values are not usable is refused, and the message names the member but must not repeat its
// value.
TEST(SettingsFileTest, AppliesItsMembersAndRefusesUnusableCipherSettingsWithoutShowingThem) {
    testing_support::ScratchDir dir;
    const auto good = dir.Path() / "good.json";
    std::ofstream(good) << R"({"PPPPP": "0123456789abcdef", "VVVVV": "fedcba9876543210", "other": 3})";
    ServerFixture fx(ServerFixture::Bare());
    std::string error;
    ASSERT_TRUE(devserver::SettingsFile::Apply(good, fx.server(), error)) << error;
    EXPECT_EQ(fx.server().Settings()["PPPPP"], "0123456789abcdef");
    EXPECT_EQ(fx.server().Settings()["VVVVV"], "fedcba9876543210");
    EXPECT_EQ(fx.server().Settings()["other"], 3);

    // Two of the values have 13 and 9 characters instead of 16, and one is a number. The two texts
    // contain "secret", so the last check of the loop can find a value repeated in the message.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"[1]", "not a JSON object"},
        {R"({"PPPPP": "secret-key-12", "VVVVV": "fedcba9876543210"})", "\"PPPPP\" must be"},
        {R"({"PPPPP": "0123456789abcdef", "VVVVV": "secret-iv"})", "\"VVVVV\" must be"},
        {R"({"VVVVV": 16})", "\"VVVVV\" must be"},
    };
    for (const auto& c : cases) {
        const auto file = dir.Path() / "bad.json";
        std::ofstream(file) << c.text;
        // Cleared so that a message left from the previous case cannot satisfy the expectation.
        error.clear();
        EXPECT_FALSE(devserver::SettingsFile::Load(file, error)) << c.text;
        EXPECT_THAT(error, HasSubstr(c.expected));
        EXPECT_THAT(error, Not(HasSubstr("secret")));
    }
    EXPECT_FALSE(devserver::SettingsFile::Load(dir.Path() / "missing.json", error));
    EXPECT_THAT(error, HasSubstr("missing.json: cannot be read"));
}

} // namespace
