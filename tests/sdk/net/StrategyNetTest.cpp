// The strategy client against the local server and scripted replies: what goes on the wire (the Basic
// header, both signs, the enciphered payload with its nulls in order), what reaches the Java side and
// the callback on each path in either reply order, FetchStrategy's fallback and cleaning, the missing
// delegate, and the game's switches through the start routine.
#include "sdk/net/StrategyNet.h"

#include "devserver/StrategyEndpoints.h"
#include "devserver/WireCipher.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/Http.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/Network.h"
#include "framework/messages/MessageDispacher.h"
#include "game/Game.h"
#include "game/MainPanelBase.h"
#include "game/data/GameConfig.h"
#include "host/HostScene.h"
#include "sdk/config/QMConfig.h"
#include "sdk/net/crypto/DESUtil.h"
#include "sdk/net/crypto/StringCategory.h"
#include "support/JavaFixture.h"
#include "support/RuntimeFixture.h"
#include "support/ServerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using devserver::StrategyEndpoints;
using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

namespace {

// A fixed token and salt, set on both sides.
const std::string kToken = "tok-4b1d9e7a2c5f8036";
const std::string kSalt = "s4lt-0f-17-chars!";
// The A/B path, whose answer goes to the Java side as startAB. kMet below is the fine-grained
// path, whose answer goes there as startFine.
constexpr const char* kExpt = "/gateway/open/api/v1/ab/expt";
constexpr const char* kMet = "/gateway/open/api/v1/ab/met";
constexpr const char* kAndroidId = "9f8e7d6c5b4a3921";
constexpr const char* kNoDelegate = "请先设置 StrategyNet.strategyDelegate";

class FakeDelegate : public QM::StrategyNet::StrategyNetDelegate {
  public:
    QM::DeviceInfo device;
    QM::DeviceInfo GetDeviceInfo() override { return device; }
    std::string GetSDKVersion() override { return "2.3.0"; }
    std::string GetSDKVersionCode() override { return "7"; }
};

// What one callback received.
struct Outcome {
    // Counted rather than flagged, so a test can tell a callback that ran twice from one that ran
    // once.
    int calls = 0;
    bool success = false;
    std::vector<QM::StrategyItem> items;
    // The lambda keeps a pointer to this Outcome, so the object must stay alive and in place until
    // the request has been dealt with.
    QM::StrategyNet::FetchStrategyComplete Callback() {
        return [this](bool ok, const std::vector<QM::StrategyItem>& got) {
            ++calls;
            success = ok;
            items = got;
        };
    }
    // "code:key=value,key=value;..." of the items received.
    std::string Text() const {
        // Each variable is followed by a comma and each item by a semicolon, the last ones
        // included: one item "4" with a=1 gives "4:a=1,;", and no items give an empty text.
        std::string out;
        for (const auto& item : items) {
            out += item.business_code + ":";
            for (const auto& v : item.variables) out += v.var_key + "=" + v.var_value + ",";
            out += ";";
        }
        return out;
    }
};

json Item(const std::string& code, json variables) {
    return {{"business_code", code}, {"version_id", "1"}, {"variables", std::move(variables)}};
}

// The json type sorts its keys and dump adds no spaces, so equal items give equal text. The tests
// rely on this when they compare it with what the Java side received.
std::string ConfigText(const json& items) { return json{{"items", items}}.dump(); }

class StrategyNetTest : public testing_support::RuntimeFixture {
  protected:
    // Token and salt must be the same in the client's configuration and in the server's settings,
    // because both derive the cipher key from them; with a mismatch neither could read the other's
    // payload. The endpoints are registered before any test sends a request.
    StrategyNetTest()
        : java(std::make_unique<testing_support::JavaFixture>(rt(),
                                                              json{{"device",
                                                                    {{"channel", "huawei"},
                                                                     {"versionCode", 42},
                                                                     {"model", "SM-G9910"},
                                                                     {"os", "Android OS 13 / API-33"}}}})) {
        QM::QMConfig::OverrideServerUrls(server.BaseUrl());
        auto config = QM::QMConfig::Instance();
        config->appToken = kToken;
        config->strategySalt = kSalt;
        appKey = config->basicsConfig.appKey;
        server.server().SetSetting(StrategyEndpoints::kAppTokenSetting, kToken);
        server.server().SetSetting(StrategyEndpoints::kSaltSetting, kSalt);
        // The server's ordinary answers come from this file together with its settings. A reply
        // queued by a test takes their place for one request.
        endpoints =
            StrategyEndpoints::FromFile(std::string(LC_SOURCE_DIR) + "/tools/devserver/games.json", {});
        endpoints->Register(server.server());

        delegate = std::make_shared<FakeDelegate>();
        delegate->device.androidId = kAndroidId;
        delegate->device.country = "CN";
        // VPN and agency are set while root stays at its default, so the payload checks see both
        // "True" and "False".
        delegate->device.isVpn = true;
        delegate->device.isAgency = true;
        net = rt().GetScene().CreateObject("Net")->Add<QM::StrategyNet>();
        net->strategyDelegate = delegate;
    }

    // Token and salt sit in a shared configuration, which is reset so that they don't carry over.
    // The Java fixture goes before the runtime it was built on.
    void TearDown() override {
        QM::QMConfig::ResetForTests();
        java.reset();
        RuntimeFixture::TearDown();
    }

    // The cipher key worked out independently of the client: the salt is hashed, appended to the
    // token and hashed again, and the first 8 hex characters are taken, the key length DES needs.
    static std::string Key() { return QM::DESUtil::Md5Hex(kToken + QM::DESUtil::Md5Hex(kSalt)).substr(0, 8); }

    // A scripted reply with these items enciphered (null: success without data).
    static devserver::Reply Answer(const json& items) {
        json body = {{"code", 0}, {"msg", "success"}, {"data", nullptr}};
        if (!items.is_null()) {
            // Enciphered with the same key the client will derive, so the client can read the
            // items back.
            const std::string cipher = *StrategyEndpoints::Encipher(ConfigText(items), Key());
            body["data"] = {{"data", cipher}, {"sign", "not checked"}, {"handle_type", 3}};
        }
        return devserver::Reply::Json(body);
    }
    // Puts the text into the reply unchanged, so a test can send data that does not decipher or
    // that deciphers to something other than an item list.
    static devserver::Reply Data(const std::string& dataText) {
        return devserver::Reply::Json({{"code", 0},
                                       {"msg", "success"},
                                       {"data", {{"data", dataText}, {"sign", ""}, {"handle_type", 3}}}});
    }
    static devserver::Reply Failure(int status, const std::string& body = "") {
        devserver::Reply reply;
        reply.status = status;
        reply.body = body;
        return reply;
    }

    // The Java side's startAB / startFine calls in order, as "startAB {}".
    std::vector<std::string> JavaCalls() const {
        std::vector<std::string> out;
        // Other calls the Java side records are left out, so the counts and positions in the tests
        // refer to strategy calls alone.
        for (const auto& c : java->Recorder().Calls())
            if (c.method == "startAB" || c.method == "startFine")
                out.push_back(c.method + " " + c.TextArg(0));
        return out;
    }
    // In the order the server recorded them, which for two requests in flight together is not
    // fixed.
    std::vector<std::string> Paths() const {
        std::vector<std::string> out;
        for (const auto& r : server.Requests()) out.push_back(r.Path());
        return out;
    }
    // Waits until the Java side got `n` strategy calls.
    bool WaitJavaCalls(std::size_t n) {
        // Accepts more than n calls, so a surplus doesn't hang the wait; the tests compare the
        // exact list or counts afterwards.
        return RunUntilReal([&] { return JavaCalls().size() >= n; }, 8);
    }

    testing_support::ServerFixture server;
    std::unique_ptr<testing_support::JavaFixture> java;
    std::shared_ptr<StrategyEndpoints> endpoints;
    std::shared_ptr<FakeDelegate> delegate;
    QM::StrategyNet* net = nullptr;
    std::string appKey;
};

TEST_F(StrategyNetTest, TheServerDeciphersTheRequestWithItsSignsBasicHeaderAndNullsInOrder) {
    // Makes the server answer wxlogin=1, which differs from the 0 it gives without this setting,
    // so the value seen below must have come from the reply.
    server.server().SetSetting("wxlogin", "1");
    Outcome outcome;
    net->startAB("hide-Function,in_ad_config", std::nullopt, outcome.Callback());
    // Three calls are expected from one startAB: one for the A/B answer, and two for the
    // fine-grained one, which passes on its configuration and then an empty startAB.
    ASSERT_TRUE(WaitJavaCalls(3));

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // startAB sends both requests without waiting for the first answer, so either may arrive
    // first.
    EXPECT_THAT(Paths(), UnorderedElementsAre(kExpt, kMet));
    const std::string basic = "Basic " + QM::StringCategory::ToBase64(appKey + ":" + kToken);
    for (const auto& r : requests) {
        SCOPED_TRACE(r.Path());
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.Header("Authorization"), basic);
        EXPECT_EQ(r.Header("Content-Type"), "application/json");
        // This sign covers the raw body text, so the body must not be serialised again after
        // signing. The second sign, inside the body, covers the enciphered data followed by the
        // hash of the token.
        EXPECT_EQ(r.Header("sign"), devserver::WireCipher::Md5Hex(r.body));
        const json body = json::parse(r.body);
        // Compared as raw text, because the parsed json sorts its keys and would hide a change in
        // field order.
        const std::string prefix = R"({"app_key":")" + appKey + R"(","handle_type":3,"data":")";
        EXPECT_EQ(r.body.substr(0, prefix.size()), prefix);
        EXPECT_EQ(body["sign"],
                  QM::DESUtil::Md5Hex(body["data"].get<std::string>() + QM::DESUtil::Md5Hex(kToken)));
    }

    // These are the payloads the endpoints managed to decipher, so two entries show that client
    // and server arrived at the same key.
    const auto seen = endpoints->SeenRequests();
    ASSERT_EQ(seen.size(), 2u);
    // Both paths get the same payload; checking the first in detail therefore covers the second.
    EXPECT_EQ(seen[0].plaintext, seen[1].plaintext);
    // The model and the system are the phone's, as its Java side told the runtime.
    const nlohmann::ordered_json payload = nlohmann::ordered_json::parse(seen[0].plaintext);
    const std::string version = rt().App().VersionName();
    // ordered_json keeps the fields as they arrived, so this pins their order and shows that
    // missing values are sent as null rather than dropped. The flags inside biz_action are the
    // texts "True" and "False", not json booleans.
    EXPECT_EQ(
        payload.dump(),
        R"({"server_flag":"0","app_secret":")" + kToken +
            R"(","google_id":null,"android_id":"9f8e7d6c5b4a3921","channel_code":"huawei","user_id":null,)"
            R"("business_codes":"hide-Function,in_ad_config","sdk_version_name":"2.3.0","bat_id":null,)"
            R"("brand":null,"country_code_client":"CN","model":"SM-G9910","os_version_name":"Android OS 13 / API-33",)"
            R"("product_version_code":"42","product_version_name":")" +
            version + R"(","biz_action":{"productversioncode":"42","productversionname":")" + version +
            R"(","is_vpn":"True","is_root":"False","is_agency":"True","is_debug":"False",)"
            R"("white_list":"9f8e7d6c5b4a3921"}})");

    // The fine-grained answer reached the callback; the A/B answer went to the Java side as it came.
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.success);
    // wxlogin follows the setting made above; certification was not set and comes as 0.
    EXPECT_EQ(outcome.Text(), "hide-Function:wxlogin=1,certification=0,;");
    const auto calls = JavaCalls();
    // The two replies race here, so the calls are counted instead of compared in order.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "startAB {}"), 1);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) {
                                // rfind with position 0 is a starts-with test; the rest of the
                                // configuration depends on the server's data.
                                return c.rfind("startAB {\"items\":[{\"business_code\":\"in_ad_config\"",
                                               0) == 0;
                            }),
              1);

    // No secret and no part of the payload reaches the log.
    for (const std::string& secret : {kToken, kSalt, Key(), std::string(kAndroidId), basic, basic.substr(6),
                                      std::string("server_flag"), std::string("app_secret")})
        EXPECT_FALSE(log().Contains(secret)) << secret;
    // These lines show that the requests were logged, so the absence of the secrets is not merely
    // due to an empty log.
    EXPECT_TRUE(log().Contains("获取策略AB"));
    EXPECT_TRUE(log().Contains("获取策略精细化"));
}

TEST_F(StrategyNetTest, StartABHandsBothAnswersOnInEitherReplyOrder) {
    const json ab =
        json::array({Item("in_ad_config", json::array({{{"var_key", "rate"}, {"var_value", "5"}}}))});
    // A quoted value keeps its quotes on this path.
    const json met =
        json::array({Item("hide-Function", json::array({{{"var_key", "wxlogin"}, {"var_value", "\"1\""}}}))});
    // The Java side is expected to get the whole configuration as text, with the values untouched.
    const std::string abCall = "startAB " + ConfigText(ab);
    const std::string fineCall = "startFine " + ConfigText(met);
    struct Case {
        const char* name;
        bool holdAb; // the A/B answer waits for the fine-grained one, else the other way round
        std::vector<std::string> calls;
    };
    // The empty startAB belongs to the fine-grained answer and follows startFine directly in both
    // orders. With the A/B answer first it ends the list; with the fine-grained one first it
    // precedes the real A/B call.
    const Case cases[] = {
        {"A/B first", false, {abCall, fineCall, "startAB {}"}},
        {"fine-grained first", true, {fineCall, "startAB {}", abCall}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder keeps the calls of earlier cases, so each case looks at what was added
        // after this point.
        const std::size_t before = JavaCalls().size();
        // A reply carrying the latch is held back by the server until Release, which fixes the
        // order of the two answers. Each case needs a new one, since the previous latch has been
        // opened.
        auto latch = std::make_shared<devserver::ReplyLatch>();
        devserver::Reply abReply = Answer(ab), metReply = Answer(met);
        (c.holdAb ? abReply : metReply).latch = latch;
        // The queued copies share the latch through its shared pointer, so releasing it below
        // reaches the reply held by the server.
        server.QueueReply(kExpt, abReply);
        server.QueueReply(kMet, metReply);
        Outcome outcome;
        net->startAB("hide-Function,in_ad_config", std::nullopt, outcome.Callback());
        // The answer not held is handed on; only then is the other one let go.
        ASSERT_TRUE(WaitJavaCalls(before + (c.holdAb ? 2 : 1)));
        // By now the unheld answer has produced all its calls, two for the fine-grained one or one
        // for A/B. Releasing earlier would let the two mix.
        latch->Release();
        ASSERT_TRUE(WaitJavaCalls(before + 3));
        const auto all = JavaCalls();
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()), c.calls);
        EXPECT_EQ(outcome.calls, 1);
        // The quotes around the value are still there; FetchStrategy, by contrast, strips them.
        EXPECT_EQ(outcome.Text(), "hide-Function:wxlogin=\"1\",;");
    }
}

TEST_F(StrategyNetTest, WithoutAnAnswerTheJavaSideGetsEmptyConfigurationsAndTheCallbackNeverRuns) {
    struct Case {
        const char* name;
        std::optional<devserver::Reply> ab, met; // none: no network
        // True where the server reports success but no item list can be obtained from the reply;
        // HTTP errors, a nonzero code and a missing network don't log this message.
        bool notConfiguredLogged;
    };
    // The cases move step by step further into the handling of a reply: no connection, a bad
    // status, a bad code, no data, data that can't be deciphered, and lastly text that deciphers
    // but has the wrong shape. In the last one, "items" is a number for one path and the whole
    // document is an array for the other.
    const Case cases[] = {
        {"no network", std::nullopt, std::nullopt, false},
        {"HTTP errors", Failure(500), Failure(404, "missing"), false},
        {"code not 0", devserver::Reply::Json({{"code", 7}, {"msg", "no"}}), Failure(502), false},
        {"success without data", Answer(nullptr), Answer(nullptr), true},
        {"data that does not decipher", Data("bm90IGhleA=="), Data(""), true},
        {"configurations that are not item lists",
         Data(*StrategyEndpoints::Encipher(R"({"items":5})", Key())),
         Data(*StrategyEndpoints::Encipher("[1]", Key())), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log().Clear();
        server.ClearRequests();
        const std::size_t before = JavaCalls().size();
        Outcome outcome;
        if (!c.ab) {
            // The network is off just while startAB runs, so both requests must fail at the moment
            // they are made.
            rt().GetNetwork().Set(engine::Reachability::NotReachable);
            net->startAB("hide-Function,in_ad_config", std::nullopt, outcome.Callback());
            rt().GetNetwork().Set(engine::Reachability::LocalNetwork);
        } else {
            server.QueueReply(kExpt, *c.ab);
            server.QueueReply(kMet, *c.met);
            net->startAB("hide-Function,in_ad_config", std::nullopt, outcome.Callback());
        }
        // A failed path still reports to the Java side: A/B with one empty startAB, fine-grained
        // with an empty startFine and an empty startAB.
        ASSERT_TRUE(WaitJavaCalls(before + 3));
        const auto all = JavaCalls();
        const std::vector<std::string> calls(all.begin() + static_cast<long>(before), all.end());
        // Without a network the failures come in the order the requests are made, A/B first. With
        // real replies either path may finish first, so the order is left open.
        if (!c.ab)
            EXPECT_THAT(calls, ElementsAre("startAB {}", "startFine {}", "startAB {}"));
        else
            EXPECT_THAT(calls, UnorderedElementsAre("startAB {}", "startFine {}", "startAB {}"));
        // Leaves room for a late callback, which would raise the count above 0.
        StepFrames(2);
        EXPECT_EQ(outcome.calls, 0);
        // The message carries the path, so each of the two requests is checked for its own log
        // line.
        EXPECT_EQ(log().Contains(std::string("报错详情:") + kExpt + " 策略未配置"), c.notConfiguredLogged);
        EXPECT_EQ(log().Contains(std::string("报错详情:") + kMet + " 策略未配置"), c.notConfiguredLogged);
    }
}

TEST_F(StrategyNetTest, WithoutADelegateNothingIsSentAndOnlyFetchStrategyAnswers) {
    net->strategyDelegate.reset();
    // startAB stays silent without a delegate, while FetchStrategy reports failure with an empty
    // list. A caller waiting on the callback can thus rely on FetchStrategy alone to answer.
    Outcome ab, fetch;
    net->startAB("hide-Function,in_ad_config", std::nullopt, ab.Callback());
    net->FetchStrategy("4", std::nullopt, fetch.Callback());
    // Checked before any frame is stepped, so the callback has to run inside the FetchStrategy
    // call.
    EXPECT_EQ(fetch.calls, 1);
    EXPECT_FALSE(fetch.success);
    EXPECT_TRUE(fetch.items.empty());
    EXPECT_TRUE(log().Contains(kNoDelegate, engine::LogType::Error));
    // Nothing went out, so nothing can answer later.
    EXPECT_EQ(rt().Http().InFlight(), 0u);
    StepFrames(2);
    EXPECT_EQ(ab.calls, 0);
    EXPECT_TRUE(JavaCalls().empty());
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(StrategyNetTest, FetchStrategyFallsBackToTheFineGrainedPathAndCleansTheValues) {
    // The four values cover the cleaning rules: "a" has doubled quotes at both ends and all of
    // them go, "b" also loses its backslashes, "c" keeps a quote in the middle, and "d" consists
    // of quotes alone and becomes empty.
    const json quoted =
        json::array({Item("4", json::array({{{"var_key", "a"}, {"var_value", "\"\"1\"\""}},
                                            {{"var_key", "b"}, {"var_value", "\"C:\\\\dir\\\\x\""}},
                                            {{"var_key", "c"}, {"var_value", "in\"side"}},
                                            {{"var_key", "d"}, {"var_value", "\"\""}}}))});
    const std::string cleaned = "4:a=1,b=C:dirx,c=in\"side,d=,;";
    // The quoted 2 shows that values from the fallback path are cleaned too: the result is m=2.
    const json fine = json::array({Item("4", json::array({{{"var_key", "m"}, {"var_value", "\"2\""}}}))});
    struct Case {
        const char* name;
        devserver::Reply ab;
        std::optional<devserver::Reply> met; // none: not asked
        bool success;
        std::string items;
        bool abNotConfigured, metNotConfigured;
    };
    // A usable A/B answer ends the fetch. No data, a failed request and undecipherable data each
    // lead to the second request, and the callback reports failure when that one brings nothing
    // either. The log flags separate an answer without usable data from a request that failed.
    const Case cases[] = {
        {"A/B data", Answer(quoted), std::nullopt, true, cleaned, false, false},
        {"A/B without data", Answer(nullptr), Answer(fine), true, "4:m=2,;", true, false},
        {"A/B failed", Failure(500), Answer(fine), true, "4:m=2,;", false, false},
        {"A/B undecipherable", Data("bm90IGhleA=="), Answer(fine), true, "4:m=2,;", true, false},
        {"neither has data", Answer(nullptr), Answer(nullptr), false, "", true, true},
        {"both failed", Failure(503), devserver::Reply::Json({{"code", 1}, {"msg", "no"}}), false, "", false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log().Clear();
        server.ClearRequests();
        server.QueueReply(kExpt, c.ab);
        // Nothing is scripted where the second path should stay unused; a stray request would
        // still be recorded and show up in Paths.
        if (c.met) server.QueueReply(kMet, *c.met);
        Outcome outcome;
        net->FetchStrategy("4", std::nullopt, outcome.Callback());
        ASSERT_TRUE(RunUntilReal([&] { return outcome.calls > 0; }, 8));
        // The callback has run once by now; these frames would expose a second run.
        StepFrames(2);
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_EQ(outcome.success, c.success);
        EXPECT_EQ(outcome.Text(), c.items);
        // The order can be compared exactly here, because the fine-grained request goes out after
        // the A/B answer has been judged.
        EXPECT_EQ(Paths(), (c.met ? std::vector<std::string>{kExpt, kMet} : std::vector<std::string>{kExpt}));
        EXPECT_EQ(log().Contains(std::string("报错详情:") + kExpt + " 策略未配置"), c.abNotConfigured);
        EXPECT_EQ(log().Contains(std::string("报错详情:") + kMet + " 策略未配置"), c.metNotConfigured);
    }
    // Only the code "outAppController" reaches the Java side.
    EXPECT_TRUE(JavaCalls().empty());
}

TEST_F(StrategyNetTest, FetchStrategyForOutAppControllerAlsoHandsTheAnswerToTheJavaSide) {
    const json items =
        json::array({Item("outAppController", json::array({{{"var_key", "k"}, {"var_value", "v"}}}))});
    const std::string config = ConfigText(items);
    struct Case {
        const char* name;
        devserver::Reply ab;
        std::optional<devserver::Reply> met;
        std::vector<std::string> calls;
    };
    // Whichever path supplies the data passes its configuration on first, and the other call
    // follows with an empty one. If both answer without data, both calls are empty, startFine
    // first. If both requests fail, the Java side hears nothing, unlike with startAB.
    const Case cases[] = {
        {"A/B data", Answer(items), std::nullopt, {"startAB " + config, "startFine {}"}},
        {"fine-grained data", Answer(nullptr), Answer(items), {"startFine " + config, "startAB {}"}},
        {"neither has data", Answer(nullptr), Answer(nullptr), {"startFine {}", "startAB {}"}},
        {"both failed", Failure(500), Failure(500), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log().Clear();
        const std::size_t before = JavaCalls().size();
        server.QueueReply(kExpt, c.ab);
        if (c.met) server.QueueReply(kMet, *c.met);
        Outcome outcome;
        net->FetchStrategy("outAppController", std::nullopt, outcome.Callback());
        ASSERT_TRUE(RunUntilReal([&] { return outcome.calls > 0; }, 8));
        // Read without further waiting, so the Java calls must already have been made when the
        // wait for the callback ends.
        const auto all = JavaCalls();
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()), c.calls);
        // This line is logged when both paths answered without data, not when the requests
        // themselves failed.
        EXPECT_EQ(log().Contains("精细化和AB都没有"), std::string(c.name) == "neither has data");
    }
}

TEST_F(StrategyNetTest, FetchStrategyAgainstTheLocalServerAsksTheFineGrainedPathOnlyWhenNeeded) {
    Outcome motivate;
    // No reply is queued in this test, so the server's own data decides: code "4" has an A/B
    // answer and needs one request, while "hide-Function" further down has none and needs two.
    net->FetchStrategy("4", std::nullopt, motivate.Callback());
    ASSERT_TRUE(RunUntilReal([&] { return motivate.calls > 0; }, 8));
    EXPECT_TRUE(motivate.success);
    EXPECT_EQ(motivate.Text(), "4:motivate=1,;");
    EXPECT_EQ(Paths(), std::vector<std::string>{kExpt});

    // Cleared so that Paths below covers the second fetch alone.
    server.ClearRequests();
    Outcome hide;
    net->FetchStrategy("hide-Function", std::nullopt, hide.Callback());
    ASSERT_TRUE(RunUntilReal([&] { return hide.calls > 0; }, 8));
    EXPECT_TRUE(hide.success);
    EXPECT_EQ(hide.Text(), "hide-Function:wxlogin=0,certification=0,;");
    EXPECT_EQ(Paths(), (std::vector<std::string>{kExpt, kMet}));
}

TEST_F(StrategyNetTest, ThePayloadKeepsTheFirstDeviceFactsAndEveryBusinessDataPair) {
    Outcome first, second, third;
    net->FetchStrategy("4", std::nullopt, first.Callback());
    ASSERT_TRUE(RunUntilReal([&] { return first.calls > 0; }, 8));
    // Changed after the first request to show that the device facts are read once and kept: later
    // payloads still carry the first id and the VPN flag as it was.
    delegate->device.androidId = "another-device";
    delegate->device.isVpn = false;
    // A pair with the name of an existing entry replaces its value in place, so is_vpn becomes "x"
    // where it stood, while the new name k goes to the end.
    net->FetchStrategy("in_ad_config", QM::TextDict{{"k", "v1"}, {"is_vpn", "x"}}, second.Callback());
    ASSERT_TRUE(RunUntilReal([&] { return second.calls > 0; }, 8));
    // Passes k alone, yet is_vpn stays "x" in the third payload: pairs given in one call remain
    // for the next ones, and k changes from v1 to v2.
    net->FetchStrategy("4", QM::TextDict{{"k", "v2"}}, third.Callback());
    ASSERT_TRUE(RunUntilReal([&] { return third.calls > 0; }, 8));

    const auto seen = endpoints->SeenRequests();
    // Three fetches with exactly three requests also mean that each was answered on the A/B path,
    // so the indexes below match the fetches.
    ASSERT_EQ(seen.size(), 3u);
    std::vector<std::string> codes, actions;
    for (const auto& s : seen) {
        // Parsed with ordered_json so that the joined text below reflects the order in which the
        // pairs were sent.
        const nlohmann::ordered_json payload = nlohmann::ordered_json::parse(s.plaintext);
        EXPECT_EQ(payload["android_id"], kAndroidId);
        codes.push_back(payload["business_codes"]);
        std::string action;
        for (const auto& [k, v] : payload["biz_action"].items())
            action += k + "=" + v.get<std::string>() + " ";
        actions.push_back(action);
    }
    EXPECT_THAT(codes, ElementsAre("4", "in_ad_config", "4"));
    const std::string version = rt().App().VersionName();
    const std::string head = "productversioncode=42 productversionname=" + version + " ";
    EXPECT_EQ(actions[0], head + "is_vpn=True is_root=False is_agency=True is_debug=False white_list=" +
                              kAndroidId + " ");
    EXPECT_EQ(actions[1], head + "is_vpn=x is_root=False is_agency=True is_debug=False white_list=" +
                              kAndroidId + " k=v1 ");
    EXPECT_EQ(actions[2], head + "is_vpn=x is_root=False is_agency=True is_debug=False white_list=" +
                              kAndroidId + " k=v2 ");
}

// The game's start routine with the strategy client on the local server: the fine-grained answer sets
// the game's two switches from the server's settings.
class StrategyGameStartTest : public StrategyNetTest {
  protected:
    // The dispatcher and the panel keep static state that outlives a test, so both are emptied
    // before and after. The host components are registered here because loading the start scene
    // comes next.
    void SetUp() override {
        MessageDispacher::Instance().Clear();
        Parlor::MainPanelBase::ResetStatics();
        host::RegisterHostComponents();
    }
    void TearDown() override {
        MessageDispacher::Instance().Clear();
        Parlor::MainPanelBase::ResetStatics();
        // The log switch is global; it is turned back on so that later tests reading the log don't
        // depend on what the start routine left behind.
        engine::Log::SetEnabled(true);
        StrategyNetTest::TearDown();
    }
};

TEST_F(StrategyGameStartTest, TheStartRoutineTakesCertificationAndWxloginFromTheAnswer) {
    // Both settings are made before the scene loads, because the start routine sends its requests
    // on its own from then on.
    server.server().SetSetting("wxlogin", "1");
    server.server().SetSetting("certification", "1");
    // An ASSERT, since without the scene there is neither a "QMSDK" object to remove nor a game to
    // examine.
    ASSERT_TRUE(host::LoadStartScene(rt()));
    // The client is this test's; the SDK entry's login is not part of it.
    rt().GetScene().Destroy(rt().GetScene().FindByName("QMSDK", true));
    Parlor::Game* game = Parlor::Game::instance();
    ASSERT_NE(game, nullptr);

    // Waits on the game's configuration instead of a callback, so the whole way from the reply to
    // the two switches has to work. Both must be 1 at the same time.
    ASSERT_TRUE(RunUntilReal(
        [&] { return game->gameConfig()->wxlogin() == 1 && game->gameConfig()->certification() == 1; }, 8));
    EXPECT_THAT(Paths(), UnorderedElementsAre(kExpt, kMet));
    // The switches may be set before the A/B answer is in, so the Java calls are awaited
    // separately: one for A/B and two for the fine-grained answer.
    ASSERT_TRUE(WaitJavaCalls(3));
    const auto calls = JavaCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "startAB {}"), 1);
    // Just the beginning is matched, as the items themselves come from the server's data; the
    // switches above already confirm the values.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("startFine {\"items\"", 0) == 0; }),
              1);
}

} // namespace
