// The account endpoints of the local server, spoken to over loopback as the account client speaks:
// plain JSON bodies signed with their MD5, GET queries signed as sent, the issued token in
// "Authorization".
#include "devserver/AccountEndpoints.h"
#include "devserver/GameEndpoints.h"
#include "devserver/ReplyCodes.h"
#include "devserver/Tokens.h"
#include "devserver/WireCipher.h"
#include "support/ScratchDir.h"
#include "support/ServerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

using devserver::AccountEndpoints;
using devserver::WireCipher;
using devserver::WithdrawTier;
using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using testing_support::ParseResponses;
using testing_support::SendRaw;
using testing_support::ServerFixture;

namespace {

// The order counts: replies list the balances in this order, and several tests read GOLD at index
// 0.
const std::vector<devserver::BalanceKind> kBalances = {{0, "GOLD", 0}, {3, "YUANBAO", 0}, {8, "RMB", 0}};

// Two assets with tiers of equal cash value, so the asset a withdrawal is paid from is visible.
const std::vector<WithdrawTier> kTiers = {
    {"wx-new", "Wechat", "GOLD", 0, 3000, 1, 1, 0, 0, 0},
    {"wx-gold-5", "Wechat", "GOLD", 0, 50000, 0, 0, 3, 10, 0},
    {"wx-yb-5", "Wechat", "YUANBAO", 3, 50000, 0, 0, 0, 0, 0},
    {"zfb-gold-10", "Zhifubao", "GOLD", 0, 100000, 0, 0, 0, 0, 0},
};

// One parsed reply. A status of 0 means that no response could be read, so any status check on it
// fails.
struct Answer {
    int status = 0;
    std::string raw;
    json body; // discarded when the body is not JSON
};

// Reads the real system clock, not the server's adjustable one, so that a test can bracket a login
// stamp between two readings.
long long NowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The visitor login record as the client writes it.
json LoginRecord(json aid) {
    // The Android id is passed as json rather than as a string so that a test can also send null.
    return {{"country", "CN"}, {"appkey", "lc-dev"},      {"gaid", ""},
            {"aid", aid},      {"timezone", "GMT+08:00"}, {"random", "4711"}};
}

std::string ActivationQuery(const std::string& eventType, const std::string& androidId = "a1b2c3") {
    // The text is both sent and signed exactly as built here, so nothing in it is escaped and the
    // trailing "&" belongs to it.
    return "appkey=lc-dev&source=dev&androidid=" + androidId +
           "&mac=0a:1b:2c:3d:4e:5f&eventType=" + eventType +
           "&imei=&oaId=&sdkVersionCode=7&sdkVersionName=2.3.0&productVersionCode=3&productVersionName=1.0.3"
           "&random=123&";
}

// Speaks to a server's account endpoints as the client does.
class Client {
  public:
    // Holds only a reference, so the fixture must outlive the client. The token starts empty and
    // is filled by the first successful Login.
    explicit Client(ServerFixture& fx) : fx_(fx) {}

    Answer Send(const std::string& method, const std::string& target, const std::string& body,
                const std::string& headers) {
        // The headers are pasted in as they come, so each one passed in must end with its own line
        // break. Content-Length is added here and must not be among them.
        std::string request = method + " " + target +
                              " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(fx_.Port()) + "\r\n" +
                              headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        auto responses = ParseResponses(SendRaw(fx_.Port(), request, 1).received);
        Answer a;
        if (responses.empty()) return a;
        a.status = responses[0].status;
        a.raw = responses[0].body;
        // Parsing without exceptions lets encrypted or picture replies through: their body is
        // marked as discarded and the test reads raw instead.
        a.body = json::parse(a.raw, nullptr, false);
        return a;
    }
    Answer Post(const std::string& target, const json& record) {
        // Serialized once, so that the signed text and the sent body are the same bytes.
        const std::string text = record.dump();
        return Send("POST", target, text, Auth() + "sign: " + WireCipher::Md5Hex(text) + "\r\n");
    }
    // `query` as the client builds it, trailing "&" included.
    Answer Get(const std::string& path, const std::string& query) {
        // The sign covers the query alone, without the path or the "?"; signing the whole target
        // is refused, as the refusal table shows.
        return Send("GET", path + "?" + query, "", Auth() + "sign: " + WireCipher::Md5Hex(query) + "\r\n");
    }
    Answer Login(json aid) {
        Answer a = Post("/api/v1/login/visitor", LoginRecord(std::move(aid)));
        // Only a successful login replaces the token; after a refused one, later requests go on
        // with the earlier token.
        if (a.status == 200 && a.body["code"] == 0) token = a.body["data"]["token"].get<std::string>();
        return a;
    }

    // Before the first login this sends an empty Authorization value, which the login endpoint
    // accepts.
    std::string Auth() const { return "Content-Type: application/json\r\nAuthorization: " + token + "\r\n"; }

    std::string token;

  private:
    ServerFixture& fx_;
};

class AccountServerTest : public ::testing::Test {
  protected:
    // The bare server gets its account endpoints here, with this file's balances and tiers, so the
    // expected amounts depend on nothing configured elsewhere.
    AccountServerTest() {
        AccountEndpoints::Create(fx_.server().States(), kBalances, kTiers)->Register(fx_.server());
    }

    void SetBalance(int awardType, double amount) {
        // Writes straight into the stored state of the logged-in user, so a Login must come first.
        // Balances are keyed by the award type as text, for example "3" for YUANBAO.
        fx_.server().UpdateState(client_.token,
                                 [&](json& s) { s["balances"][std::to_string(awardType)] = amount; });
    }
    double StoredBalance(int awardType) {
        // Reads the state rather than asking an endpoint, so a wrong reply cannot hide a wrong
        // stored amount.
        return fx_.server().State(client_.token)["balances"][std::to_string(awardType)].get<double>();
    }

    // Declared before client_, which binds to it on construction.
    ServerFixture fx_{ServerFixture::Bare()};
    Client client_{fx_};
};

TEST_F(AccountServerTest, FirstLoginCreatesTheUserAndTheSameAndroidIdGetsItBack) {
    // The two readings enclose the request, so the stamp can be checked without knowing the exact
    // moment of the login.
    const long long before = NowMillis();
    Answer first = client_.Login("4821abcd");
    const long long after = NowMillis();
    ASSERT_EQ(first.status, 200);
    ASSERT_EQ(first.body["code"], 0) << first.body.dump();
    const json& data = first.body["data"];
    const std::string token = data["token"];
    // The token must be known in the state store shared by the endpoints, not merely be present in
    // the reply.
    EXPECT_TRUE(devserver::Tokens::Known(fx_.server().States(), token));
    const std::string uk = data["uk"];
    EXPECT_FALSE(uk.empty());
    EXPECT_EQ(data["userInfo"]["uk"], uk);
    EXPECT_EQ(data["userInfo"]["timezone"], "GMT+08:00");
    EXPECT_EQ(data["activeDay"], 1);
    EXPECT_EQ(data["thirdPartType"], 0);
    // The stamp travels as text holding milliseconds, so it is converted before the comparison.
    const long long stamp = std::stoll(data["loginTimeStamp"].get<std::string>());
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    EXPECT_EQ(data["userInfo"]["loginTimeStamp"], data["loginTimeStamp"]);
    // The extra parentheses keep the commas inside the braces from being read as further macro
    // arguments.
    EXPECT_EQ(data["userInfo"]["balanceInfos"],
              (json{{{"awardType", 0}, {"currency", "GOLD"}, {"amount", 0.0}},
                    {{"awardType", 3}, {"currency", "YUANBAO"}, {"amount", 0.0}},
                    {{"awardType", 8}, {"currency", "RMB"}, {"amount", 0.0}}}));

    // The client sends its earlier token with every later login; the user is found by the Android id.
    Answer second = client_.Login("4821abcd");
    EXPECT_EQ(second.body["data"]["token"], token);
    EXPECT_EQ(second.body["data"]["uk"], uk);
    EXPECT_EQ(second.body["data"]["activeDay"], 1); // the same day counts once
    // Without a token the same user must still come back, which proves that the Android id alone
    // is enough.
    client_.token.clear();
    EXPECT_EQ(client_.Login("4821abcd").body["data"]["token"], token);

    Answer other = client_.Login("9999abcd");
    EXPECT_NE(other.body["data"]["token"], token);
    EXPECT_NE(other.body["data"]["uk"], uk);

    // Without an Android id there is nothing to find the user by again.
    Answer anonymous1 = client_.Login(nullptr);
    // This request carries the token of the first anonymous login and still gets a new user, so a
    // token does not stand in for the missing id.
    Answer anonymous2 = client_.Login(nullptr);
    ASSERT_EQ(anonymous1.body["code"], 0);
    EXPECT_NE(anonymous1.body["data"]["uk"], anonymous2.body["data"]["uk"]);
    EXPECT_NE(anonymous1.body["data"]["uk"], uk);
}

TEST_F(AccountServerTest, TheServerClockGivesTheLoginStampAndADayOffsetCountsANewActiveDay) {
    // 2026-03-04 12:00:00 UTC, far from the real time.
    const auto fixed = std::chrono::system_clock::time_point(std::chrono::seconds(1772625600));
    // Every reading now returns the same instant, so the stamp can be compared exactly: 1772625600
    // seconds become "1772625600000" milliseconds.
    fx_.server().Clock().SetSource([fixed] { return fixed; });
    Answer first = client_.Login("4821abcd");
    ASSERT_EQ(first.body["code"], 0) << first.body.dump();
    EXPECT_EQ(first.body["data"]["loginTimeStamp"], "1772625600000");
    EXPECT_EQ(first.body["data"]["activeDay"], 1);

    // A second login on the same day must leave the count at 1, so that the step to 2 below can
    // come only from the day offset.
    EXPECT_EQ(client_.Login("4821abcd").body["data"]["activeDay"], 1);
    fx_.server().Clock().SetDayOffset(1);
    Answer nextDay = client_.Login("4821abcd");
    EXPECT_EQ(nextDay.body["data"]["activeDay"], 2);
    // One day of offset moves the stamp by 24 * 60 * 60 * 1000 = 86,400,000 milliseconds.
    EXPECT_EQ(nextDay.body["data"]["loginTimeStamp"], std::to_string(1772625600000LL + 86'400'000LL));

    // Back to the real clock.
    fx_.server().Clock().SetSource({});
    fx_.server().Clock().SetDayOffset(0);
    const long long before = NowMillis();
    const long long stamp =
        std::stoll(client_.Login("4821abcd").body["data"]["loginTimeStamp"].get<std::string>());
    EXPECT_GE(stamp, before);
}

TEST(AccountBuiltinTest, LoginTokenWorksWithTheGameEndpointsAndBalancesAreShared) {
    // Nothing is registered by hand here: game and account endpoints come from the same table and
    // must work on the same user.
    ServerFixture fx; // the built-in endpoint table
    Client client(fx);
    ASSERT_EQ(client.Login("4821abcd").body["code"], 0);

    // The game endpoint speaks encrypted bodies, so the test takes the key and the initialization
    // vector from the server's own settings.
    const json settings = fx.server().Settings();
    const std::string key = settings["PPPPP"], iv = settings["VVVVV"];
    const std::string plain =
        json{{"gameCode", "GameLanternCat"}, {"extensions", {{"cityId", "1"}, {"punchId", "1"}}}}.dump();
    // The body goes out encrypted, but the sign is the MD5 of the plain text. This is why the call
    // uses Send and not Post, which signs what it sends.
    Answer claim = client.Send("POST", "/api/v1/game/finished", *WireCipher::Encrypt(plain, key, iv),
                               client.Auth() + "sign: " + WireCipher::Md5Hex(plain) + "\r\n");
    ASSERT_EQ(claim.status, 200) << claim.raw;
    const json game = json::parse(WireCipher::Decrypt(claim.raw, key, iv).value_or("{}"));
    ASSERT_EQ(game["code"], 0) << game.dump();
    // Starts at -1 so that a reply without a GOLD entry fails the check below instead of passing
    // as an empty balance.
    double gold = -1;
    for (const auto& b : game["data"]["balances"])
        if (b["awardType"] == 0) gold = b["amount"];
    EXPECT_GT(gold, 0);

    // The amount granted by the game endpoint must show up unchanged in the balance list and,
    // further down, in the next login.
    Answer balances = client.Get("/api/v1/account/multiBalances", "random=1&");
    ASSERT_EQ(balances.status, 200);
    EXPECT_EQ(balances.body["data"][0],
              (json{{"symbol", "GOLD"}, {"currentCoin", gold}, {"coinAssetType", "GOLD"}}));
    Answer again = client.Login("4821abcd");
    EXPECT_EQ(again.body["data"]["userInfo"]["balanceInfos"][0]["amount"], gold);
}

TEST_F(AccountServerTest, BalancesAreListedPerAsset) {
    client_.Login("4821abcd");
    // Three different amounts, so a value listed under the wrong asset is noticed.
    SetBalance(0, 5000);
    SetBalance(3, 20);
    SetBalance(8, 1.5);
    Answer a = client_.Get("/api/v1/account/multiBalances", "random=77&");
    ASSERT_EQ(a.status, 200);
    EXPECT_EQ(a.body["code"], 0);
    EXPECT_EQ(a.body["data"],
              (json{{{"symbol", "GOLD"}, {"currentCoin", 5000.0}, {"coinAssetType", "GOLD"}},
                    {{"symbol", "YUANBAO"}, {"currentCoin", 20.0}, {"coinAssetType", "YUANBAO"}},
                    {{"symbol", "RMB"}, {"currentCoin", 1.5}, {"coinAssetType", "RMB"}}}));
}

TEST_F(AccountServerTest, TierListIsThatOfThePaymentTypeAndAsset) {
    client_.Login("4821abcd");
    // An empty costAssetType selects the tiers of every asset. A payment type or combination
    // without tiers gives an empty list with code 0, not an error.
    const struct {
        const char* query;
        std::vector<std::string> ids;
    } cases[] = {
        {"paymentType=Wechat&assetType=0&costAssetType=GOLD&random=5&", {"wx-new", "wx-gold-5"}},
        {"paymentType=Wechat&assetType=0&costAssetType=YUANBAO&random=5&", {"wx-yb-5"}},
        {"paymentType=Wechat&assetType=0&costAssetType=&random=5&", {"wx-new", "wx-gold-5", "wx-yb-5"}},
        {"paymentType=Zhifubao&assetType=0&costAssetType=GOLD&random=5&", {"zfb-gold-10"}},
        {"paymentType=Zhifubao&assetType=0&costAssetType=YUANBAO&random=5&", {}},
        {"paymentType=Paypal&assetType=0&costAssetType=GOLD&random=5&", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        Answer a = client_.Get("/api/v1/withdrawals/amountType", c.query);
        ASSERT_EQ(a.status, 200);
        EXPECT_EQ(a.body["code"], 0);
        std::vector<std::string> ids;
        for (const auto& tier : a.body["data"]) {
            ids.push_back(tier["id"]);
            // The cash amount is the coin price / 10000: 3000 coins are 0.3 yuan and 50000 are 5.
            EXPECT_DOUBLE_EQ(tier["amount"].get<double>(), tier["coinAmount"].get<double>() / 10000);
        }
        // Comparing whole vectors also checks the order, which is that of kTiers.
        EXPECT_EQ(ids, c.ids);
    }
    // assetType and random are left out here, and the list must come back all the same.
    Answer gold = client_.Get("/api/v1/withdrawals/amountType", "paymentType=Wechat&costAssetType=GOLD&");
    // A reference into gold's body, so gold has to stay alive and unchanged while it is used.
    // Index 0 is "wx-new", the first matching tier.
    const json& newPlayer = gold.body["data"][0];
    EXPECT_DOUBLE_EQ(newPlayer["amount"].get<double>(), 0.3);
    EXPECT_EQ(newPlayer["symbol"], "GOLD");
    EXPECT_EQ(newPlayer["paymentType"], "Wechat");
    EXPECT_EQ(newPlayer["fewFlag"], 1);
    EXPECT_EQ(gold.body["data"][1]["needSignDay"], 3);
    EXPECT_EQ(gold.body["data"][1]["adTimes"], 10);
}

// The amount is in yuan while stored balances are in coins: 5 here costs 50000 there.
json Withdrawal(double amount, const char* payment = "Wechat") {
    return {{"paymentAccount", "acct-7731"}, {"paymentName", "Li Lei"}, {"paymentTypeCode", payment},
            {"paymentAmount", amount},       {"validateWa", 0},         {"random", "42"}};
}

TEST_F(AccountServerTest, WithdrawalPaysATierWithinTheBalanceAndRefusesTheRest) {
    client_.Login("4821abcd");
    // Each asset can pay for one withdrawal of 50000 and keeps 10000, so three equal requests
    // reach GOLD, then YUANBAO, then a refusal.
    SetBalance(0, 60000);
    SetBalance(3, 60000);

    // 5 yuan: the first tier of that value whose asset covers it, GOLD.
    Answer paid = client_.Post("/api/v1/withdrawal", Withdrawal(5));
    ASSERT_EQ(paid.status, 200);
    ASSERT_EQ(paid.body["code"], 0) << paid.body.dump();
    EXPECT_DOUBLE_EQ(paid.body["data"]["amount"].get<double>(), 5);
    EXPECT_EQ(paid.body["data"]["symbol"], "GOLD");
    EXPECT_EQ(paid.body["data"]["costAmount"], 50000);
    EXPECT_EQ(paid.body["data"]["paymentTypeCode"], "Wechat");
    // 60000 - 50000 leaves 10000 in GOLD; YUANBAO must be untouched, since only one asset pays for
    // a withdrawal.
    EXPECT_DOUBLE_EQ(StoredBalance(0), 10000);
    EXPECT_DOUBLE_EQ(StoredBalance(3), 60000);

    // GOLD no longer covers it: the YUANBAO tier of the same value pays.
    Answer second = client_.Post("/api/v1/withdrawal", Withdrawal(5));
    EXPECT_EQ(second.body["data"]["symbol"], "YUANBAO");
    EXPECT_DOUBLE_EQ(StoredBalance(3), 10000);

    // Neither covers it now.
    Answer third = client_.Post("/api/v1/withdrawal", Withdrawal(5));
    // A refusal on business grounds is still HTTP status 200; only the code in the body tells it
    // from a payment, and no data comes with it.
    EXPECT_EQ(third.status, 200);
    EXPECT_EQ(third.body["code"], devserver::ReplyCode::kBalanceTooLow);
    EXPECT_FALSE(third.body.contains("data"));
    EXPECT_DOUBLE_EQ(StoredBalance(0), 10000);
    EXPECT_DOUBLE_EQ(StoredBalance(3), 10000);

    // The new-player tier once; a float amount as the client sends it.
    EXPECT_EQ(client_.Post("/api/v1/withdrawal", Withdrawal(static_cast<float>(0.3))).body["code"], 0);
    // 10000 - 3000 = 7000. The float 0.3 widens to about 0.300000012, so finding the tier cannot
    // rest on exact equality with the double 0.3.
    EXPECT_DOUBLE_EQ(StoredBalance(0), 7000);
    // The 7000 coins left would cover another 3000, so this refusal comes from the tier being used
    // up and not from the balance.
    EXPECT_EQ(client_.Post("/api/v1/withdrawal", Withdrawal(0.3)).body["code"],
              devserver::ReplyCode::kTierUsedUp);
    EXPECT_DOUBLE_EQ(StoredBalance(0), 7000);

    // No tier of that value for that payment type.
    EXPECT_EQ(client_.Post("/api/v1/withdrawal", Withdrawal(7)).body["code"],
              devserver::ReplyCode::kNoSuchTier);
    // A tier of 10 yuan exists, but only for Zhifubao, so the value alone must not select it.
    EXPECT_EQ(client_.Post("/api/v1/withdrawal", Withdrawal(10, "Wechat")).body["code"],
              devserver::ReplyCode::kNoSuchTier);

    Answer history = client_.Get("/api/v1/withdrawals", "random=9&");
    // Three payments went through: GOLD 5, YUANBAO 5 and GOLD 0.3. The refused requests must leave
    // no entry in the history.
    ASSERT_EQ(history.body["data"].size(), 3u);
    EXPECT_EQ(history.body["data"][0]["paymentAccount"], "acct-7731");

    // Bodies the endpoint cannot read change nothing.
    json noAmount = Withdrawal(5);
    // A number written as text must be refused rather than converted, even though "5" would name
    // an existing tier.
    noAmount["paymentAmount"] = "5";
    json noPayment = Withdrawal(5);
    noPayment["paymentTypeCode"] = nullptr;
    // One body each with a mistyped amount, a null payment type and an array in place of the
    // object; all are signed correctly, so only their content can cause the 400.
    for (const json& bad : {noAmount, noPayment, json::array()}) {
        SCOPED_TRACE(bad.dump());
        EXPECT_EQ(client_.Post("/api/v1/withdrawal", bad).status, 400);
    }
    EXPECT_DOUBLE_EQ(StoredBalance(0), 7000);

    // Payment accounts, names, device ids and tokens stay out of the log.
    for (const std::string& line : fx_.Messages())
        for (const std::string& secret :
             {std::string("acct-7731"), std::string("Li Lei"), std::string("4821abcd"), client_.token})
            EXPECT_THAT(line, Not(HasSubstr(secret)));
}

TEST_F(AccountServerTest, WeChatCodeGivesANicknameAndAnAvatarOfThisServer) {
    client_.Login("4821abcd");
    // As the client sends it: the code in the path, no body, an empty sign.
    auto bind = [&](const std::string& code, const std::string& sign = "") {
        // The empty sign is accepted because the body is empty too; a withdrawal with a body and
        // an empty sign gets 403.
        return client_.Send("POST", "/api/v1/userWxAppLogin?code=" + code, "",
                            client_.Auth() + "sign: " + sign + "\r\n");
    };
    Answer a = bind("abc");
    ASSERT_EQ(a.status, 200) << a.raw;
    EXPECT_EQ(a.body["code"], 0);
    const std::string nickname = a.body["data"]["nickname"], avatar = a.body["data"]["avatar"];
    EXPECT_FALSE(nickname.empty());
    EXPECT_THAT(avatar, StartsWith(fx_.BaseUrl() + "/"));
    // The same code must give the same nickname and avatar again, and another code a different
    // nickname.
    EXPECT_EQ(bind("abc").body["data"], a.body["data"]);
    EXPECT_NE(bind("xyz").body["data"]["nickname"], nickname);

    // The avatar address answers with a picture.
    const std::string avatarTarget = avatar.substr(fx_.BaseUrl().size());
    // Sent with neither token nor sign: the picture is served without them. Its bytes are not
    // JSON, so raw is compared with the start of the PNG signature.
    Answer picture = client_.Send("GET", avatarTarget, "", "");
    EXPECT_EQ(picture.status, 200);
    EXPECT_THAT(picture.raw, StartsWith("\x89PNG"));

    // The next login carries the binding.
    bind("abc");
    // The code "abc" was bound again just before because "xyz" had been the last one; the login
    // must show the nickname and avatar of "abc". thirdPartType is now 1, where an unbound user
    // has 0.
    Answer login = client_.Login("4821abcd");
    EXPECT_EQ(login.body["data"]["thirdPartType"], 1);
    EXPECT_EQ(login.body["data"]["userInfo"]["nickname"], nickname);
    EXPECT_EQ(login.body["data"]["userInfo"]["avatar"], avatar);

    // A POST signs its body, not its query.
    EXPECT_EQ(bind("abc", WireCipher::Md5Hex("code=abc")).status, 403);
    // The sign is the accepted empty one here, so the 400 is due to the empty code; a wrong sign
    // gives 403 instead.
    EXPECT_EQ(bind("").status, 400);
}

TEST_F(AccountServerTest, ActivationStepsAreRecordedPerAppKeyAndDevice) {
    client_.Login("4821abcd");
    // "-1" is sent twice and "6" once, so the counts below show that repeats add up per event
    // type.
    for (const char* type : {"-1", "6", "-1"}) {
        Answer a = client_.Get("/api/v1/cb/activated", ActivationQuery(type));
        ASSERT_EQ(a.status, 200) << a.raw;
        EXPECT_EQ(a.body, (json{{"code", 0}, {"msg", "success"}}));
    }
    client_.Get("/api/v1/cb/activated", ActivationQuery("2002", "other-device"));
    // The steps are kept in the user's own state, nested by app key, then device, then event type,
    // with a count at the end.
    const json steps = fx_.server().State(client_.token)["activations"]["lc-dev"];
    EXPECT_EQ(steps["a1b2c3"]["-1"]["count"], 2);
    EXPECT_EQ(steps["a1b2c3"]["6"]["count"], 1);
    // The event of the other device must not appear under this one, although both came with the
    // same token and app key.
    EXPECT_FALSE(steps["a1b2c3"].contains("2002"));
    EXPECT_EQ(steps["other-device"]["2002"]["count"], 1);

    // Each query has a single defect and is signed correctly by Get, so the 400 can come only from
    // that defect.
    const struct {
        const char* name;
        std::string query;
    } bad[] = {
        {"no event type", "appkey=lc-dev&androidid=a1&random=1&"},
        {"event type not a number", "appkey=lc-dev&androidid=a1&eventType=first&random=1&"},
        {"no app key", "appkey=&androidid=a1&eventType=1&random=1&"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        Answer a = client_.Get("/api/v1/cb/activated", c.query);
        EXPECT_EQ(a.status, 400);
        EXPECT_EQ(a.body["code"], 400);
    }
}

TEST_F(AccountServerTest, RefusalsCarryTheirStatusAndAJsonError) {
    client_.Login("4821abcd");
    // Built by hand instead of with Auth, so that each case can leave out or replace the token and
    // the sign separately.
    const std::string auth = "Authorization: " + client_.token + "\r\n";
    const std::string query = "random=1&";
    const std::string querySign = "sign: " + WireCipher::Md5Hex(query) + "\r\n";
    const std::string login = LoginRecord("4821abcd").dump();
    const std::string loginSign = "sign: " + WireCipher::Md5Hex(login) + "\r\n";
    const std::string withdrawal = Withdrawal(5).dump();
    const std::string withdrawalSign = "sign: " + WireCipher::Md5Hex(withdrawal) + "\r\n";
    const std::string notJson = "not json";

    // Each row breaks one thing and keeps the rest valid, so status and message point to that one
    // check. The sign for the tier list, for instance, is well formed but belongs to another
    // query.
    const struct {
        const char* name;
        std::string method, target, body, headers;
        int status;
        const char* msg;
    } cases[] = {
        {"login with a bad sign", "POST", "/api/v1/login/visitor", login, "sign: 0123\r\n", 403, "bad sign"},
        {"login without a sign", "POST", "/api/v1/login/visitor", login, "", 403, "bad sign"},
        {"login body not JSON", "POST", "/api/v1/login/visitor", notJson,
         "sign: " + WireCipher::Md5Hex(notJson) + "\r\n", 400, "bad body"},
        {"balances without a token", "GET", "/api/v1/account/multiBalances?" + query, "", querySign, 401,
         "no token"},
        {"balances with an unknown token", "GET", "/api/v1/account/multiBalances?" + query, "",
         "Authorization: abc\r\n" + querySign, 401, "unknown token"},
        {"balances signed over the path", "GET", "/api/v1/account/multiBalances?" + query, "",
         auth + "sign: " + WireCipher::Md5Hex("/api/v1/account/multiBalances?" + query) + "\r\n", 403,
         "bad sign"},
        {"tiers with a bad sign", "GET", "/api/v1/withdrawals/amountType?paymentType=Wechat&", "",
         auth + querySign, 403, "bad sign"},
        {"withdrawal with an unknown token", "POST", "/api/v1/withdrawal", withdrawal,
         "Authorization: abc\r\n" + withdrawalSign, 401, "unknown token"},
        {"withdrawal with an empty sign", "POST", "/api/v1/withdrawal", withdrawal, auth + "sign: \r\n", 403,
         "bad sign"},
        {"WeChat binding without a token", "POST", "/api/v1/userWxAppLogin?code=abc", "", "sign: \r\n", 401,
         "no token"},
        {"activation with an unknown token", "GET", "/api/v1/cb/activated?" + ActivationQuery("1"), "",
         "Authorization: abc\r\nsign: " + WireCipher::Md5Hex(ActivationQuery("1")) + "\r\n", 401,
         "unknown token"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Answer a = client_.Send(c.method, c.target, c.body, c.headers);
        EXPECT_EQ(a.status, c.status);
        // The whole body is compared, so the code must repeat the HTTP status and no further field
        // may slip into a refusal.
        EXPECT_EQ(a.body, (json{{"code", c.status}, {"msg", c.msg}}));
    }
}

TEST(AccountStateTest, UsersAndTheirBalancesSurviveARestart) {
    // Declared first and so destroyed last: the state file's directory outlives both servers.
    testing_support::ScratchDir dir;
    const auto file = dir.Path() / "state.json";
    json first;
    {
        // The inner block ends this server before the next one opens the same file, which makes
        // the second a restart and not a parallel run.
        ServerFixture fx(ServerFixture::Bare(file));
        AccountEndpoints::Create(fx.server().States(), kBalances, kTiers)->Register(fx.server());
        Client client(fx);
        first = client.Login("4821abcd").body["data"];
        // With 60000 stored, the withdrawal of 5 yuan leaves 10000, so the second server must find
        // a balance that was changed after the login.
        fx.server().UpdateState(client.token, [](json& s) { s["balances"]["0"] = 60000; });
        ASSERT_EQ(client.Post("/api/v1/withdrawal", Withdrawal(5)).body["code"], 0);
    }
    ServerFixture fx(ServerFixture::Bare(file));
    AccountEndpoints::Create(fx.server().States(), kBalances, kTiers)->Register(fx.server());
    // A new client without a token, so the user can be found only by the Android id in the
    // reloaded state.
    Client client(fx);
    const json again = client.Login("4821abcd").body["data"];
    EXPECT_EQ(again["token"], first["token"]);
    EXPECT_EQ(again["uk"], first["uk"]);
    EXPECT_EQ(again["userInfo"]["createTime"], first["userInfo"]["createTime"]);
    // The balance must be the 10000 left over, not zero as for a new user, and the one withdrawal
    // must still be in the history.
    EXPECT_EQ(again["userInfo"]["balanceInfos"][0]["amount"], 10000);
    EXPECT_EQ(client.Get("/api/v1/withdrawals", "random=1&").body["data"].size(), 1u);
}

} // namespace
