// The account client against the local server: the login body and the user it signs in (the same one
// for the same Android id), the token kept on every failed login, the balance mapping and where it goes,
// the body-less binding, the withdrawal tiers and a withdrawal round trip.
#include "sdk/net/OxaNet.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Network.h"
#include "sdk/config/QMConfig.h"
#include "sdk/core/BalanceSink.h"
#include "sdk/net/crypto/StringCategory.h"
#include "support/JavaFixture.h"
#include "support/RuntimeFixture.h"
#include "support/ServerFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Used both to queue scripted replies and to check where the recorded login went.
constexpr const char* kLoginPath = "/api/v1/login/visitor";
constexpr const char* kBalancePath = "/api/v1/account/multiBalances";
constexpr const char* kAndroidId = "9f8e7d6c5b4a3921";

// The device facts are a plain member, so the fixture can fill them after construction; it sets
// just the Android id and the country.
class FakeDelegate : public QM::OxaNet::OxaNetDelegate {
  public:
    QM::DeviceInfo device;
    QM::DeviceInfo GetDeviceInfo() override { return device; }
};

// `done` is kept apart from `success` so that a login that failed can be told from a callback that
// did not come.
struct LoginResult {
    bool done = false;
    bool success = false;
    std::shared_ptr<QM::UserInfo> user;
};

class OxaNetTest : public testing_support::RuntimeFixture {
  protected:
    OxaNetTest()
        : java(std::make_unique<testing_support::JavaFixture>(
              rt(), nlohmann::json{{"device", {{"channel", "huawei"}, {"versionCode", 42}}}})) {
        QM::QMConfig::OverrideServerUrls(server.BaseUrl());
        // The token is static and outlives a test. No token is issued here, so tests of the
        // account calls run Login first to get one.
        QM::OxaNet::token.clear();
        net = rt().GetScene().CreateObject("Net")->Add<QM::OxaNet>();
        delegate = std::make_shared<FakeDelegate>();
        delegate->device.androidId = kAndroidId;
        delegate->device.country = "CN";
        net->oxaDelegate = delegate;
    }

    void TearDown() override {
        QM::BalanceSink::SetSink(nullptr);
        QM::OxaNet::token.clear();
        QM::QMConfig::ResetForTests();
        java.reset();
        RuntimeFixture::TearDown();
    }

    LoginResult Login() {
        // The result is shared with the callback, not captured by reference. If the wait ends
        // without an answer, a late callback still writes into living memory.
        auto result = std::make_shared<LoginResult>();
        net->Login([result](bool success, std::shared_ptr<QM::UserInfo> user) {
            result->done = true;
            result->success = success;
            result->user = std::move(user);
        });
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns a result. After a failed wait the caller gets `done` false.
        EXPECT_TRUE(RunUntilReal([&] { return result->done; }, 8));
        return *result;
    }

    struct Balances {
        bool done = false;
        bool success = false;
        std::vector<QM::BalanceInfo> list;
    };
    // Same pattern as Login: shared result, run until answered, return a copy. The list is copied
    // inside the callback, since it arrives as a reference.
    Balances FetchBalance() {
        auto result = std::make_shared<Balances>();
        net->FetchBalance([result](bool success, const std::vector<QM::BalanceInfo>& list) {
            result->done = true;
            result->success = success;
            result->list = list;
        });
        EXPECT_TRUE(RunUntilReal([&] { return result->done; }, 8));
        return *result;
    }

    struct Withdrawal {
        bool done = false;
        bool success = false;
        std::shared_ptr<QM::WithdrawResultData> data;
    };
    Withdrawal Withdraw(const std::string& account, const std::string& name, float amount,
                        const std::string& payment) {
        auto result = std::make_shared<Withdrawal>();
        net->RequestWithdraw(account, name, amount, payment,
                             [result](bool success, std::shared_ptr<QM::WithdrawResultData> data) {
                                 result->done = true;
                                 result->success = success;
                                 result->data = std::move(data);
                             });
        EXPECT_TRUE(RunUntilReal([&] { return result->done; }, 8));
        return *result;
    }

    // Edits the state the server keeps under the current token, so it needs an earlier Login.
    // Balances are keyed by the award type as text, so type 0 is stored under "0".
    void SetServerBalance(int awardType, double amount) {
        server.server().States().Update(QM::OxaNet::token, [&](nlohmann::json& state) {
            state["balances"][std::to_string(awardType)] = amount;
        });
    }

    // The body is sent exactly as given, neither enciphered nor checked, so a test can also script
    // text that is not JSON.
    static devserver::Reply JsonReply(const std::string& body, int status = 200) {
        devserver::Reply reply;
        reply.status = status;
        reply.body = body;
        return reply;
    }

    testing_support::ServerFixture server;
    std::unique_ptr<testing_support::JavaFixture> java;
    QM::OxaNet* net = nullptr;
    std::shared_ptr<FakeDelegate> delegate;
};

TEST_F(OxaNetTest, LoginSendsTheDeviceFactsAndSignsInTheSameUserForTheSameAndroidId) {
    // Set before the login because the time zone goes into its body: 480 minutes are 8 hours,
    // hence "GMT+08:00" below.
    rt().GetClock().SetUtcOffsetMinutes(480);
    const LoginResult first = Login();
    ASSERT_TRUE(first.success);
    ASSERT_NE(first.user, nullptr);
    const std::string firstToken = QM::OxaNet::token;
    EXPECT_FALSE(firstToken.empty());
    EXPECT_FALSE(first.user->uk.empty());
    EXPECT_FALSE(first.user->loginTimeStamp.empty());
    EXPECT_EQ(first.user->activeDay, 1);
    EXPECT_EQ(first.user->balanceInfos.size(), 3u);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const devserver::RecordedRequest& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.Path(), kLoginPath);
    // The ordered variant keeps the members as they were sent; plain nlohmann::json sorts them by
    // name, and the key order could not be checked.
    const auto body = nlohmann::ordered_json::parse(r.body);
    std::vector<std::string> keys;
    for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"country", "appkey", "gaid", "aid", "timezone", "random"}));
    EXPECT_EQ(body["country"], "CN");
    EXPECT_EQ(body["appkey"], QM::QMConfig::Instance()->basicsConfig.appKey);
    // Sent as an empty text, not left out and not null.
    EXPECT_EQ(body["gaid"], "");
    EXPECT_EQ(body["aid"], kAndroidId);
    EXPECT_EQ(body["timezone"], "GMT+08:00");
    // The signature covers the body byte for byte, so the recorded text is hashed. Writing the
    // parsed JSON out again could change it and give another hash.
    EXPECT_EQ(r.Header("sign").value_or(""), QM::StringCategory::MD5(r.body));
    EXPECT_EQ(r.Header("Content-Type").value_or(""), "application/json");
    EXPECT_EQ(r.Header("channel").value_or(""), "huawei");
    EXPECT_EQ(r.Header("productversioncode").value_or(""), "42");

    // The second login of the device is the same user with the same token; one user on the server.
    const LoginResult second = Login();
    ASSERT_TRUE(second.success);
    ASSERT_NE(second.user, nullptr);
    EXPECT_EQ(QM::OxaNet::token, firstToken);
    EXPECT_EQ(second.user->uk, first.user->uk);
    EXPECT_EQ(nlohmann::json::parse(server.Requests().at(1).body)["aid"], kAndroidId);
    EXPECT_EQ(server.server().States().Tokens(), std::vector<std::string>{firstToken});

    // Neither the token nor the Android id reaches the log.
    EXPECT_FALSE(log().Contains(firstToken));
    EXPECT_FALSE(log().Contains(kAndroidId));
}

TEST_F(OxaNetTest, WithoutADelegateTheAndroidIdAndCountryGoOutAsNull) {
    net->oxaDelegate = nullptr;
    ASSERT_TRUE(Login().success);
    const auto body = nlohmann::json::parse(server.Requests().at(0).body);
    // Tells a member sent as null from one that is missing. It must also come before the lookups,
    // since operator[] on a const json requires the key to exist.
    ASSERT_TRUE(body.contains("aid"));
    ASSERT_TRUE(body.contains("country"));
    EXPECT_TRUE(body["aid"].is_null());
    EXPECT_TRUE(body["country"].is_null());
}

TEST_F(OxaNetTest, FormatsTheTimeZoneOffset) {
    struct Case {
        int minutes;
        const char* text;
    };
    // The sign is kept apart from the digits: -330 is 5 hours and 30 minutes behind, so
    // "GMT-05:30". 345 = 5 * 60 + 45 gives "GMT+05:45", and 0 takes the plus sign.
    const Case cases[] = {
        {0, "GMT+00:00"}, {480, "GMT+08:00"}, {-330, "GMT-05:30"}, {345, "GMT+05:45"}, {-600, "GMT-10:00"}};
    for (const Case& c : cases) EXPECT_EQ(QM::OxaNet::FormatTimeZone(c.minutes), c.text) << c.minutes;
}

TEST_F(OxaNetTest, AFailedLoginKeepsTheEarlierToken) {
    struct Case {
        const char* name;
        int status; // 0: no network
        const char* body;
        bool record; // the callback still gets the reply's user record
    };
    // The record arrives wherever the reply has `userInfo`, even though the login fails. In the
    // code 7 case the reply also offers the token "other", which must not be taken over.
    const Case cases[] = {
        {"HTTP 500", 500, R"({"code":500,"msg":"down"})", false},
        {"reply code not 0", 200, R"({"code":7,"msg":"no","data":{"token":"other","userInfo":{"uk":"u"}}})",
         true},
        {"code 0 without data", 200, R"({"code":0,"msg":"success"})", false},
        {"code 0 without token", 200, R"({"code":0,"data":{"userInfo":{"uk":"u"}}})", true},
        {"code 0 with an empty token", 200, R"({"code":0,"data":{"token":"","userInfo":{"uk":"u"}}})", true},
        {"not JSON", 200, "<html>", false},
        {"no network", 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, so a case that replaced the token cannot affect the ones after
        // it.
        QM::OxaNet::token = "earlier-token";
        if (c.status == 0)
            rt().GetNetwork().Set(engine::Reachability::NotReachable);
        else
            server.QueueReply(kLoginPath, JsonReply(c.body, c.status));
        const LoginResult result = Login();
        // Brings the network back after the offline case; for the other cases it changes nothing.
        rt().GetNetwork().Set(engine::Reachability::LocalNetwork);
        EXPECT_TRUE(result.done);
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.user != nullptr, c.record);
        EXPECT_EQ(QM::OxaNet::token, "earlier-token");
    }
}

TEST_F(OxaNetTest, BalancesKeepTheReplyOrderSkipOtherAssetsAndReachTheSink) {
    // Login runs before the sink is set, so balances handed on during the login are not counted in
    // `pushed`.
    ASSERT_TRUE(Login().success);
    std::vector<std::vector<QM::BalanceInfo>> pushed;
    QM::BalanceSink::SetSink([&](const QM::BalanceSink::Balances& list) {
        std::vector<QM::BalanceInfo> copy;
        // Copies the records themselves rather than the pointers, so the checks below do not
        // depend on what happens to the objects after the handler returns.
        for (const auto& b : list) copy.push_back(*b);
        pushed.push_back(copy);
    });
    // Drops the login from the log, so that index 0 is the balance request.
    server.ClearRequests();
    // The asset type decides, not `symbol`: GOLD becomes award type 0 with 5000, YUANBAO becomes
    // type 3 with 20, and the RMB entry between them is left out, so two records remain.
    server.QueueReply(
        kBalancePath,
        JsonReply(R"({"code":0,"data":[{"symbol":"G","currentCoin":5000,"coinAssetType":"GOLD"},)"
                  R"({"symbol":"R","currentCoin":7,"coinAssetType":"RMB"},)"
                  R"({"symbol":"Y","currentCoin":20,"coinAssetType":"YUANBAO"}]})"));
    const Balances result = FetchBalance();
    ASSERT_TRUE(result.success);
    // Used for the callback's list and for the pushed one, which must be equal. The ASSERT leaves
    // just this lambda, not the test.
    auto check = [](const std::vector<QM::BalanceInfo>& list) {
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0].awardType, 0);
        EXPECT_EQ(list[0].currency, "GOLD");
        EXPECT_FLOAT_EQ(list[0].amount, 5000);
        EXPECT_EQ(list[1].awardType, 3);
        EXPECT_EQ(list[1].currency, "YUANBAO");
        EXPECT_FLOAT_EQ(list[1].amount, 20);
    };
    check(result.list);
    ASSERT_EQ(pushed.size(), 1u);
    check(pushed[0]);

    // The request: a signed GET with only `random`, carrying the token.
    const devserver::RecordedRequest r = server.Requests().at(0);
    EXPECT_EQ(r.method, "GET");
    // rfind with start position 0 can match at the beginning alone, so this tests that the query
    // starts with "random=".
    EXPECT_EQ(r.Query().rfind("random=", 0), 0u) << r.Query();
    // A GET has no body, so the signature is taken over the query text instead.
    EXPECT_EQ(r.Header("sign").value_or(""), QM::StringCategory::MD5(r.Query()));
    EXPECT_EQ(r.Header("Authorization").value_or(""), QM::OxaNet::token);
}

TEST_F(OxaNetTest, AFailedBalanceCallHandsNothingOnAndCallsBackEmpty) {
    struct Case {
        const char* name;
        int status; // 0: no network
        const char* body;
    };
    // The second case holds a valid GOLD entry next to code 3, which shows that the code is looked
    // at before the data is used.
    const Case cases[] = {
        {"HTTP 500", 500, "oops"},
        {"reply code not 0", 200, R"({"code":3,"data":[{"currentCoin":1,"coinAssetType":"GOLD"}]})"},
        {"no network", 0, ""}};
    ASSERT_TRUE(Login().success);
    int pushes = 0;
    QM::BalanceSink::SetSink([&](const QM::BalanceSink::Balances&) { ++pushes; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.status == 0)
            rt().GetNetwork().Set(engine::Reachability::NotReachable);
        else
            server.QueueReply(kBalancePath, JsonReply(c.body, c.status));
        const Balances result = FetchBalance();
        rt().GetNetwork().Set(engine::Reachability::LocalNetwork);
        EXPECT_TRUE(result.done);
        EXPECT_FALSE(result.success);
        EXPECT_TRUE(result.list.empty());
    }
    // Checked once after the loop: the counter runs over all the cases, and none of them may reach
    // the sink.
    EXPECT_EQ(pushes, 0);
}

TEST_F(OxaNetTest, BindWXCodeSendsNoBodyAndAnEmptySign) {
    ASSERT_TRUE(Login().success);
    server.ClearRequests();
    bool done = false;
    bool ok = false;
    std::shared_ptr<QM::WXUserInfo> wx;
    net->BindWXCode("abc", [&](bool success, std::shared_ptr<QM::WXUserInfo> info) {
        done = true;
        ok = success;
        wx = std::move(info);
    });
    ASSERT_TRUE(RunUntilReal([&] { return done; }, 8));
    ASSERT_TRUE(ok);
    ASSERT_NE(wx, nullptr);
    EXPECT_FALSE(wx->nickname.empty());
    EXPECT_EQ(wx->avatar.rfind("http://", 0), 0u) << wx->avatar;
    EXPECT_FALSE(log().Contains(wx->nickname));

    const devserver::RecordedRequest r = server.Requests().at(0);
    EXPECT_EQ(r.method, "POST");
    // The code travels in the query, and the exact comparison also shows that no `random` is added
    // to this request.
    EXPECT_EQ(r.target, "/api/v1/userWxAppLogin?code=abc");
    EXPECT_TRUE(r.body.empty());
    // Presence is asserted first, because value_or("") as used elsewhere would make a missing
    // header look like an empty one.
    ASSERT_TRUE(r.Header("sign").has_value());
    EXPECT_EQ(*r.Header("sign"), "");
}

TEST_F(OxaNetTest, FetchesTheWithdrawalTiersOfAPaymentTypeAndAsset) {
    ASSERT_TRUE(Login().success);
    server.ClearRequests();
    bool done = false;
    bool ok = false;
    std::vector<QM::WithdrawData> tiers;
    net->FetchWithdrawList(
        "Wechat",
        [&](bool success, const std::vector<QM::WithdrawData>& list) {
            done = true;
            ok = success;
            tiers = list;
        },
        "GOLD");
    ASSERT_TRUE(RunUntilReal([&] { return done; }, 8));
    ASSERT_TRUE(ok);
    // Must hold before `tiers[0]` is read below; an empty list would also let the loop pass
    // without checking anything.
    ASSERT_FALSE(tiers.empty());
    for (const QM::WithdrawData& t : tiers) {
        EXPECT_EQ(t.paymentType, "Wechat");
        EXPECT_EQ(t.symbol, "GOLD");
    }
    EXPECT_EQ(tiers[0].id, "wx-gold-3000");
    // The same tier in both units: 3000 coins are an amount of 0.3, that is 10000 coins to 1.
    EXPECT_FLOAT_EQ(tiers[0].amount, 0.3f);
    EXPECT_FLOAT_EQ(tiers[0].coinAmount, 3000);
    EXPECT_EQ(tiers[0].fewFlag, 1);

    const std::string query = server.Requests().at(0).Query();
    // `random` comes last and its value changes, so the query is compared up to that point. The
    // signature below covers the whole query, the random value included.
    const std::string prefix = "paymentType=Wechat&assetType=0&costAssetType=GOLD&random=";
    EXPECT_EQ(query.substr(0, prefix.size()), prefix);
    EXPECT_EQ(server.Requests().at(0).Header("sign").value_or(""), QM::StringCategory::MD5(query));
}

TEST_F(OxaNetTest, AWithdrawalIsPaidFromTheBalanceRecordedAndRefusedWhenUsedUp) {
    ASSERT_TRUE(Login().success);
    // Done after the login, since the balance is stored under the token. With 10000 the tier's
    // cost of 3000 is covered and 7000 remain.
    SetServerBalance(0, 10000);
    server.ClearRequests();

    const Withdrawal paid = Withdraw("13800001111", "张三", 0.3f, "Zhifubao");
    ASSERT_TRUE(paid.success);
    ASSERT_NE(paid.data, nullptr);
    EXPECT_FALSE(paid.data->id.empty());
    EXPECT_FLOAT_EQ(paid.data->amount, 0.3f);
    EXPECT_EQ(paid.data->symbol, "GOLD");
    EXPECT_EQ(paid.data->costAmount, 3000);
    EXPECT_EQ(paid.data->paymentAccount, "13800001111");

    const devserver::RecordedRequest r = server.Requests().at(0);
    const auto body = nlohmann::ordered_json::parse(r.body);
    std::vector<std::string> keys;
    for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
    // The order is part of the check, which is why the body was parsed with the ordered variant.
    EXPECT_EQ(keys, (std::vector<std::string>{"paymentAccount", "paymentName", "paymentTypeCode",
                                              "paymentAmount", "validateWa", "random"}));
    EXPECT_EQ(body["paymentTypeCode"], "Zhifubao");
    EXPECT_EQ(body["validateWa"], 0);
    EXPECT_EQ(r.Header("sign").value_or(""), QM::StringCategory::MD5(r.body));
    // The payment account and the name stay out of the log.
    EXPECT_FALSE(log().Contains("13800001111"));
    EXPECT_FALSE(log().Contains("张三"));

    // The balance went down by the tier's cost, and the history lists the withdrawal.
    const Balances after = FetchBalance();
    ASSERT_TRUE(after.success);
    ASSERT_FALSE(after.list.empty());
    EXPECT_EQ(after.list[0].currency, "GOLD");
    EXPECT_FLOAT_EQ(after.list[0].amount, 7000);

    bool historyDone = false;
    std::vector<QM::WithdrawData> history;
    net->FetchWithdrawHistory([&](bool success, const std::vector<QM::WithdrawData>& list) {
        historyDone = true;
        EXPECT_TRUE(success);
        history = list;
    });
    ASSERT_TRUE(RunUntilReal([&] { return historyDone; }, 8));
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].id, paid.data->id);

    // That tier may be withdrawn once: the second try fails without a record, the balance stays.
    const Withdrawal refused = Withdraw("13800001111", "张三", 0.3f, "Zhifubao");
    // The refusal did reach the callback, so this is not a wait that ran out. The 7000 left would
    // cover another 3000, so the cause is not a lack of coins.
    EXPECT_TRUE(refused.done);
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.data, nullptr);
    // at() throws on an empty list, so a failed balance call ends the test with an error instead
    // of undefined behaviour.
    EXPECT_FLOAT_EQ(FetchBalance().list.at(0).amount, 7000);
}

} // namespace
