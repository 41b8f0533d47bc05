// The game-reward endpoints of the local server, spoken to over loopback as the game client speaks:
// AES-enciphered JSON bodies signed with the MD5 of their plain text, the issued token in
// "Authorization", enciphered replies.
#include "devserver/GameEndpoints.h"
#include "devserver/GameTable.h"
#include "devserver/SettingsFile.h"
#include "devserver/Tokens.h"
#include "devserver/WireCipher.h"
#include "support/ScratchDir.h"
#include "support/ServerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>
#include <string>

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
        {"name": "wrong", "match": {"scenicId": "*", "answerId": "2"}, "awardType": 3, "amount": 2}
      ]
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

json Extensions(std::initializer_list<std::pair<const char*, const char*>> set) {
    json e = {{"ticket", nullptr},   {"cityId", nullptr},  {"punchId", nullptr},    {"scenicId", nullptr},
              {"answerId", nullptr}, {"addGold", nullptr}, {"addYuanbao", nullptr}, {"scenic", 0}};
    for (const auto& [k, v] : set) e[k] = v;
    return e;
}

struct Answer {
    int status = 0;
    json body; // the deciphered reply of a 200, else the plain JSON error
};

class GameServerTest : public ::testing::Test {
  protected:
    GameServerTest() {
        games_ = GameEndpoints::Create(TestTable());
        games_->Register(fx_.server());
        fx_.server().SetSetting(GameEndpoints::kKeySetting, kKey);
        fx_.server().SetSetting(GameEndpoints::kIvSetting, kIv);
        token_ = fx_.IssueToken();
    }

    // Sends `body` (already on the wire) with the given headers; the answer decoded.
    Answer SendWire(const std::string& path, const std::string& wireBody, const std::string& headers) {
        std::string request = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers +
                              "Content-Length: " + std::to_string(wireBody.size()) + "\r\n\r\n" + wireBody;
        auto responses = ParseResponses(SendRaw(fx_.Port(), request, 1).received);
        Answer a;
        if (responses.empty()) return a;
        a.status = responses[0].status;
        std::string text = responses[0].body;
        if (a.status == 200) {
            auto plain = WireCipher::Decrypt(text, kKey, kIv);
            EXPECT_TRUE(plain) << "a 200 reply that does not decipher: " << text;
            text = plain.value_or("");
        }
        a.body = json::parse(text, nullptr, false);
        return a;
    }

    Answer Call(const std::string& path, const json& record,
                std::optional<std::string> token = std::nullopt) {
        const std::string plain = record.dump();
        std::string headers = "Content-Type: application/json\r\nAuthorization: " + token.value_or(token_) +
                              "\r\nsign: " + WireCipher::Md5Hex(plain) + "\r\n";
        return SendWire(path, *WireCipher::Encrypt(plain, kKey, kIv), headers);
    }

    double Balance(const Answer& a, int awardType) {
        for (const auto& b : a.body["data"]["balances"])
            if (b["awardType"] == awardType) return b["amount"].get<double>();
        ADD_FAILURE() << "no balance of type " << awardType << " in " << a.body.dump();
        return -1;
    }

    ServerFixture fx_{ServerFixture::Bare()};
    std::shared_ptr<GameEndpoints> games_;
    std::string token_;
};

TEST(WireCipherTest, MatchesKnownAesAndMd5Values) {
    // Reference values computed with the openssl command-line tool.
    EXPECT_EQ(WireCipher::Encrypt("hello", kKey, "fedcba9876543210"), "e+3OsGVfOJQQaXifNkYgkQ==");
    EXPECT_EQ(WireCipher::Decrypt("e+3OsGVfOJQQaXifNkYgkQ==", kKey, kIv), "hello");
    EXPECT_EQ(WireCipher::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(WireCipher::Md5Hex(R"({"gameCode":"GameBubble"})"), "17e4f3c7bc29ef0f52a7fcf92b4dc860");
    const std::string text = "{\"msg\":\"红包领取次数已用完\"}";
    EXPECT_EQ(WireCipher::Decrypt(*WireCipher::Encrypt(text, kKey, kIv), kKey, kIv), text);
}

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
    EXPECT_EQ(WireCipher::Base64Decode("aGk="), "hi");
    EXPECT_EQ(WireCipher::Base64Decode("a=Gk"), std::nullopt);
}

TEST_F(GameServerTest, StartFinishedDoubledRoundTripPaysAsTheTableSays) {
    Answer start = Call("/api/v1/game/start", Request("GameLanternCat"));
    ASSERT_EQ(start.status, 200);
    EXPECT_EQ(start.body["code"], 0);
    EXPECT_EQ(start.body["data"]["awards"], json::array());
    EXPECT_EQ(start.body["data"]["extensions"]["gameLanternCat"]["tickets"], json::array());
    EXPECT_EQ(start.body["data"]["versionId"], "t-1");
    EXPECT_EQ(Balance(start, 0), 0);
    EXPECT_EQ(Balance(start, 3), 7); // the table's initial value

    Answer claim = Call("/api/v1/game/finished",
                        Request("GameLanternCat", Extensions({{"cityId", "3"}, {"punchId", "2"}})));
    ASSERT_EQ(claim.status, 200);
    EXPECT_EQ(claim.body["code"], 0);
    ASSERT_EQ(claim.body["data"]["awards"].size(), 1u);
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
    EXPECT_EQ(again.body["code"], GameEndpoints::kAlreadyDoubled);
    EXPECT_EQ(Balance(again, 0), 1000);

    // Balances live in the state of the token's user, not of someone else.
    EXPECT_EQ(fx_.server().State(token_)["balances"]["0"], 1000);
    Answer other = Call("/api/v1/game/start", Request("GameLanternCat"), fx_.IssueToken());
    EXPECT_EQ(Balance(other, 0), 0);
}

TEST_F(GameServerTest, DoublingWithoutAnAwardPaysNothing) {
    Answer a = Call("/api/v1/game/doubled", Request("GameLanternCat"));
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body["code"], GameEndpoints::kNothingToDouble);
    EXPECT_EQ(Balance(a, 0), 0);
}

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
        {"half a check-in", Extensions({{"cityId", "1"}}), GameEndpoints::kNoMatchingAward, 0, 0},
        {"empty text is unset", Extensions({{"cityId", "1"}, {"punchId", ""}}),
         GameEndpoints::kNoMatchingAward, 0, 0},
        {"unknown answer", Extensions({{"scenicId", "4"}, {"answerId", "3"}}),
         GameEndpoints::kNoMatchingAward, 0, 0},
        {"no extensions", nullptr, GameEndpoints::kNoMatchingAward, 0, 0},
    };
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

TEST_F(GameServerTest, DailyLimitStopsPayingWithTheLimitMessage) {
    for (int i = 1; i <= 2; ++i) {
        Answer a = Call("/api/v1/game/finished", Request("GameBubble__timing"));
        EXPECT_EQ(a.body["code"], 0);
        EXPECT_DOUBLE_EQ(Balance(a, 8), 0.5 * i);
        EXPECT_EQ(a.body["data"]["extensions"]["GameBubble__timing"]["paidToday"], i);
        EXPECT_EQ(a.body["data"]["extensions"]["GameBubble__timing"]["json"], "{1,5}");
    }
    Answer limited = Call("/api/v1/game/finished", Request("GameBubble__timing"));
    EXPECT_EQ(limited.status, 200);
    EXPECT_EQ(limited.body["code"], GameEndpoints::kLimitReached);
    EXPECT_EQ(limited.body["msg"], "红包领取次数已用完");
    EXPECT_EQ(limited.body["data"]["awards"], json::array());
    EXPECT_DOUBLE_EQ(Balance(limited, 8), 1.0); // balances still come with the refusal
}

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
    EXPECT_EQ(big.body["data"]["extensions"]["gameMoneyBox"]["haveGold"], "1000");
    EXPECT_EQ(big.body["data"]["extensions"]["gameMoneyBox"]["haveYuanbao"], "101");

    Answer bad = Call("/api/v1/game/finished", Request("GameMoneyBox", Extensions({{"addYuanbao", "1.5"}})));
    EXPECT_EQ(bad.status, 400);
    EXPECT_THAT(bad.body["msg"].get<std::string>(), HasSubstr("addYuanbao"));
    Answer after = Call("/api/v1/game/start", Request("GameMoneyBox"));
    EXPECT_EQ(after.body["data"]["extensions"]["gameMoneyBox"]["haveYuanbao"], "101");
}

TEST_F(GameServerTest, RefusalsCarryTheirStatusAndAJsonError) {
    const json record = Request("GameLanternCat", Extensions({{"cityId", "1"}, {"punchId", "1"}}));
    const std::string plain = record.dump();
    const std::string wire = *WireCipher::Encrypt(plain, kKey, kIv);
    const std::string sign = "sign: " + WireCipher::Md5Hex(plain) + "\r\n";
    const std::string auth = "Authorization: " + token_ + "\r\n";
    const auto signed_ = [](const std::string& text) { return "sign: " + WireCipher::Md5Hex(text) + "\r\n"; };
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

TEST(GameTableTest, MalformedTablesNameThePlaceAndTheFault) {
    const std::string balances = R"("balances": [{"awardType": 0, "currency": "GOLD"}])";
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
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(GameTable::Parse(c.text, error)) << c.text;
        EXPECT_THAT(error, HasSubstr(c.expected)) << c.text;
    }
}

TEST(GameTableTest, AnUnusableTableFileIsReportedAtStartAndAnswered503) {
    testing_support::ScratchDir dir;
    const auto file = dir.Path() / "games.json";
    std::ofstream(file) << R"({"balances": [{"awardType": 0, "currency": "GOLD"}], "games": {"G": 1}})";
    std::vector<std::string> log;
    auto games = GameEndpoints::FromFile(file, [&](const std::string& line) { log.push_back(line); });
    EXPECT_FALSE(games->Usable());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_THAT(log[0], HasSubstr(file.string() + ": games.G: expected an object"));

    ServerFixture fx(ServerFixture::Bare());
    games->Register(fx.server());
    auto responses = ParseResponses(
        SendRaw(fx.Port(), "POST /api/v1/game/start HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\n\r\n", 1)
            .received);
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].status, 503);
    EXPECT_THAT(responses[0].body, HasSubstr("games.G: expected an object"));
}

TEST(GameServerFixtureTest, BuiltInGamesAnswerWithTheConfiguredCipher) {
    ServerFixture fx;
    ASSERT_NE(fx.Games(), nullptr);
    ASSERT_TRUE(fx.Games()->Usable()) << fx.Games()->TableError();
    const json settings = fx.server().Settings();
    const std::string key = settings.value(GameEndpoints::kKeySetting, "");
    const std::string iv = settings.value(GameEndpoints::kIvSetting, "");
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
    EXPECT_GE(amount, 2000);
    EXPECT_LE(amount, 5000);
    ASSERT_EQ(fx.Games()->SeenRequests().size(), 1u);
    EXPECT_EQ(fx.Games()->SeenRequests()[0].plaintext, plain);
}

} // namespace

namespace {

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
        error.clear();
        EXPECT_FALSE(devserver::SettingsFile::Load(file, error)) << c.text;
        EXPECT_THAT(error, HasSubstr(c.expected));
        EXPECT_THAT(error, Not(HasSubstr("secret")));
    }
    EXPECT_FALSE(devserver::SettingsFile::Load(dir.Path() / "missing.json", error));
    EXPECT_THAT(error, HasSubstr("missing.json: cannot be read"));
}

} // namespace
