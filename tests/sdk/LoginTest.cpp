// The SDK's login end to end: the entry behaviour, the network bootstrap, the account and activation
// clients, the simulated Java side and the local server, driven through the frame loop.
#include "sdk/Net.h"
#include "sdk/QMSDK.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/Preferences.h"
#include "engine/platform/CrashReporter.h"
#include "engine/platform/Log.h"
#include "engine/platform/Network.h"
#include "sdk/QMCdRedManager.h"
#include "sdk/config/QMConfig.h"
#include "sdk/config/QMTemplateConfig.h"
#include "sdk/core/BalanceSink.h"
#include "sdk/core/EventCallback.h"
#include "sdk/core/EventDispatcher.h"
#include "sdk/core/QMEventConst.h"
#include "sdk/core/QMGlobalData.h"
#include "sdk/core/TimeUtil.h"
#include "sdk/net/OxaNet.h"
#include "sdk/net/StepNet.h"
#include "sdk/net/game/GameData.h"
#include "sdk/net/game/GameExtends.h"
#include "sdk/net/game/GameRedEnvelope.h"
#include "support/JavaFixture.h"
#include "support/RuntimeFixture.h"
#include "support/SdkState.h"
#include "support/ServerFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// These paths are compared for equality with a request's Path(), so each has to be the whole path
// without a query. The login and binding paths are also the keys under which the tests queue
// prepared replies, so a typo here would leave a queued error unused.
constexpr const char* kLoginPath = "/api/v1/login/visitor";
constexpr const char* kBalancePath = "/api/v1/account/multiBalances";
constexpr const char* kTierPath = "/api/v1/withdrawals/amountType";
constexpr const char* kStepPath = "/api/v1/cb/activated";
constexpr const char* kBindPath = "/api/v1/userWxAppLogin";

// Records what a login completion delivered. The calls are counted rather than flagged, so a
// callback that fires twice shows up as 2 and an immediate one can be told from a late one by
// checking before any frame is stepped.
struct Outcome {
    int calls = 0;
    bool success = false;
    std::shared_ptr<QM::UserInfo> user;
    // The lambda holds a pointer to this object, so the Outcome must stay alive and in place until
    // the login has answered; the tests wait on calls before it goes out of scope.
    QM::QMSDK::LoginComplete Callback() {
        return [this](bool ok, std::shared_ptr<QM::UserInfo> u) {
            ++calls;
            success = ok;
            user = std::move(u);
        };
    }
};

// Joins the runtime with a local server, a simulated Java side and one entry behaviour. The
// constructor points the SDK at the server and subscribes listeners that write into events and
// dayChanges. A test then creates the entry with MakeSdk, pumps frames until a condition holds,
// and checks what reached the server, the Java side and the SDK's global data.
class LoginTest : public testing_support::RuntimeFixture {
  protected:
    LoginTest() : java(std::make_unique<testing_support::JavaFixture>(rt())) {
        QM::QMConfig::OverrideServerUrls(server.BaseUrl());
        Reset();
        for (int id :
             {QM::QMEventConst::EVENT_BALANCE_COIN_CHANGED, QM::QMEventConst::EVENT_BALANCE_MOMEY_CHANGED})
            QM::EventDispatcher::AddEventListener(
                id, QM::EventCallback<float>::Bind(nullptr, [this, id](float v) {
                    // Stored as "id:value", for example "1000:20000.0", so one vector keeps both
                    // kinds of event in the order they were raised. The id is captured by value
                    // because the loop variable changes with the next registration.
                    events.push_back(std::to_string(id) + ":" + Num(v));
                }));
        QM::EventDispatcher::AddEventListener(
            QM::QMEventConst::EVENT_LOGIN_SUCCESS,
            QM::EventCallback<std::shared_ptr<QM::UserInfo>>::Bind(
                nullptr, [this](std::shared_ptr<QM::UserInfo>) { events.push_back("1003"); }));
        // Day changes are counted apart from events, so one raised during a login test cannot
        // disturb the comparisons of the event order.
        QM::EventDispatcher::AddEventListener(QM::QMEventConst::EVENT_DAY_CHANGED,
                                              QM::EventCallback<>::Bind(nullptr, [this] { ++dayChanges; }));
    }

    // The order matters: the Java fixture was built on the runtime, so it goes while the runtime
    // still exists. The listeners hold a pointer to this fixture and are removed before the base
    // class finishes and the fixture dies.
    void TearDown() override {
        sdk = nullptr;
        java.reset();
        Reset();
        QM::EventDispatcher::Cleanup();
        testing_support::RuntimeFixture::TearDown();
    }

    // Besides framing each test, this is called between the cases of a loop, where a login must
    // start from clean SDK state although the runtime, the server and the Java side stay the same.
    static void Reset() { testing_support::ResetSdkState(); }

    // Goes through JSON because its number format is short and keeps the fraction: 0 becomes "0.0"
    // and 20000 becomes "20000.0", where std::to_string would write six decimals.
    static std::string Num(float v) {
        nlohmann::json j = v;
        return j.dump();
    }

    // The entry behaviour on an object of its own; it starts with the next frame.
    QM::QMSDK* MakeSdk(bool autoLogin) {
        // The scene owns the object and sdk merely points to its component, so the pointer is good
        // until that object is destroyed. Setting autoLogin after Add is early enough because the
        // behaviour does not start before the next frame.
        sdk = rt().GetScene().CreateObject("QMSDK")->Add<QM::QMSDK>();
        sdk->autoLogin = autoLogin;
        return sdk;
    }

    // Counts what the server has recorded since its last ClearRequests. The query is ignored, so
    // two requests that differ only in their parameters both count.
    std::size_t RequestsTo(const std::string& path) const {
        std::size_t n = 0;
        for (const auto& r : server.Requests())
            if (r.Path() == path) ++n;
        return n;
    }

    // This is the entry's own flag, which is not the same as Net::IsInitialized(): the network
    // bootstrap can have logged in while the entry has not yet taken over the record. The null
    // check allows a call before MakeSdk.
    bool LoggedIn() { return sdk && sdk->isLoginFinished; }

    testing_support::ServerFixture server;
    std::unique_ptr<testing_support::JavaFixture> java;
    QM::QMSDK* sdk = nullptr;
    std::vector<std::string> events;
    int dayChanges = 0;
};

TEST_F(LoginTest, AutomaticLoginRunsThePostLoginStepsInOrder) {
    MakeSdk(true);
    Outcome later;
    // When 1003 is raised the clock is set, the countdown service started and the login finished.
    bool checkedAt1003 = false;
    QM::EventDispatcher::AddEventListener(
        QM::QMEventConst::EVENT_LOGIN_SUCCESS,
        QM::EventCallback<std::shared_ptr<QM::UserInfo>>::Bind(nullptr, [&](std::shared_ptr<QM::UserInfo> u) {
            // Proves that the listener ran. Without this flag the expectations in here would be
            // skipped unnoticed if the event were not raised.
            checkedAt1003 = true;
            EXPECT_EQ(u, QM::QMGlobalData::userInfo);
            EXPECT_TRUE(sdk->isLoginFinished);
            EXPECT_GT(QM::TimeUtil::ServerTimeStamp(), 0);
            EXPECT_TRUE(QM::QMCdRedManager::IsInitialized());
        }));
    // The replies come over a real local connection, so the test waits for a condition instead of
    // stepping a fixed number of frames. The tiers and the activation step have waits of their own
    // further down because they may still be outstanding when the login counts as finished.
    ASSERT_TRUE(RunUntilReal([&] { return LoggedIn(); }));
    ASSERT_TRUE(QM::QMGlobalData::userInfo);
    // Coins through their setter (1000 then 1006), and 1003 last.
    ASSERT_GE(events.size(), 3u);
    // The size was asserted first because the fixed indexes would otherwise read past the end. The
    // last entry is taken with back(), which leaves room for further balance events in between.
    EXPECT_EQ(events[0], "1000:0.0");
    EXPECT_EQ(events[1], "1006:0.0");
    EXPECT_EQ(events.back(), "1003");
    EXPECT_TRUE(checkedAt1003);
    EXPECT_GT(QM::TimeUtil::ServerTimeStamp(), 0);
    EXPECT_TRUE(QM::QMCdRedManager::IsInitialized());
    EXPECT_FALSE(QM::OxaNet::token.empty());
    EXPECT_TRUE(Net::IsInitialized());
    // The withdrawal tiers of the configured payment type arrive afterwards.
    ASSERT_TRUE(RunUntilReal([&] { return QM::QMGlobalData::wxWithdrawDatas.has_value(); }));
    // One payment type is asked for, not both. The opposite case, with no WeChat app id
    // configured, has its own test.
    EXPECT_FALSE(QM::QMGlobalData::aliWithdrawDatas.has_value());
    EXPECT_EQ(RequestsTo(kLoginPath), 1u);
    EXPECT_EQ(RequestsTo(kBalancePath), 1u);
    EXPECT_EQ(RequestsTo(kTierPath), 1u);
    // At least one, not exactly one: the number of activation steps depends on the record, and a
    // second one may go out in the same frame.
    ASSERT_TRUE(RunUntilReal([&] { return RequestsTo(kStepPath) >= 1; }));
    // The user key reached the Java side; events of the three quality-reported clients only.
    ASSERT_EQ(java->Calls("lumo", "setUk").size(), 1u);
    EXPECT_EQ(java->Calls("lumo", "setUk")[0].TextArg(0), QM::QMGlobalData::userInfo->uk);
    for (const auto& e : java->Events("request_response")) {
        EXPECT_EQ(e.eventId, "404");
        ASSERT_NE(e.Param("url_adress"), nullptr);
        EXPECT_EQ(e.Param("url_adress")->find(kStepPath), std::string::npos) << *e.Param("url_adress");
    }
    // Keeps the loop above from passing merely because there was nothing to look at.
    EXPECT_FALSE(java->Events("request_response").empty());
    EXPECT_EQ(java->Events("login_guestlogin_click").size(), 1u);
    EXPECT_EQ(java->Events("login_guestlogin_success").size(), 1u);

    // A later Init answers from the stored record at once and sends nothing.
    const auto before = server.Requests().size();
    sdk->Init(later.Callback());
    // No frame has run since Init, so the count of 1 shows that the callback was called from
    // inside Init itself.
    EXPECT_EQ(later.calls, 1);
    EXPECT_TRUE(later.success);
    EXPECT_EQ(later.user, QM::QMGlobalData::userInfo);
    // A request started by that Init might go out only with a later frame; these frames give it
    // the chance to show up before the count is compared.
    StepFrames(3);
    EXPECT_EQ(server.Requests().size(), before);
    EXPECT_EQ(java->Events("login_guestlogin_click").size(), 1u);
}

// Two calls enter through the entry and one goes straight to the bootstrap, with no frame in
// between, so all three are waiting when the single reply is handled. Each caller must still get
// its own callback.
TEST_F(LoginTest, OverlappingInitCallsShareOneLogin) {
    MakeSdk(false);
    Outcome first, second, third;
    sdk->Init(first.Callback());
    sdk->Init(second.Callback());
    Net::Init(third.Callback());
    ASSERT_TRUE(RunUntilReal([&] { return first.calls && second.calls && third.calls; }));
    EXPECT_EQ(RequestsTo(kLoginPath), 1u);
    EXPECT_TRUE(first.success && second.success && third.success);
    EXPECT_EQ(first.user, second.user);
    // The post-login steps ran once for the one login.
    EXPECT_EQ(std::count(events.begin(), events.end(), "1003"), 1);
    EXPECT_EQ(java->Events("login_guestlogin_success").size(), 1u);
    ASSERT_TRUE(RunUntilReal([&] { return RequestsTo(kTierPath) >= 1; }));
    // The predicate is never true, so this simply keeps the frames running for the given time. A
    // second tier request would arrive after the first, and the exact count below would miss it
    // without this pause.
    RunUntilReal([] { return false; }, 0.2);
    EXPECT_EQ(RequestsTo(kTierPath), 1u);
}

// A failed automatic login is tried again once after ten seconds, and the network state at that
// moment decides whether the retry is sent. The reachable case expects two login requests in
// total, the unreachable one stays at one.
TEST_F(LoginTest, RetriesOnceTenSecondsLaterOnlyWhenReachable) {
    struct Case {
        bool reachableAtRetry;
        std::size_t loginsAfterRetry;
    };
    for (const Case c : {Case{true, 2u}, Case{false, 1u}}) {
        SCOPED_TRACE(c.reachableAtRetry);
        server.ClearRequests();
        Reset();
        // The first reply fails the automatic login, the second fails the retry. In the
        // unreachable case no retry is sent, so the second reply goes unused; that case runs last,
        // where a leftover reply and a switched-off network do not affect another case.
        server.QueueReply(kLoginPath, devserver::Reply::Error(500, 500, "down"));
        server.QueueReply(kLoginPath, devserver::Reply::Error(500, 500, "down"));
        // The entry of the previous case has to go before MakeSdk overwrites the pointer, or two
        // entries would be alive and could both log in.
        if (sdk) rt().GetScene().Destroy(sdk->OwnerPtr());
        // The Java fixture lives through both cases and its event list keeps growing, so failures
        // are judged against the number seen before rather than an absolute count.
        const std::size_t earlierFails = java->Events("login_guestlogin_fail").size();
        MakeSdk(true);
        ASSERT_TRUE(
            RunUntilReal([&] { return java->Events("login_guestlogin_fail").size() > earlierFails; }));
        const std::size_t failsBefore = java->Events("login_guestlogin_fail").size();
        // Changed after the first login has failed and before the delay is over. The first failure
        // therefore comes from the server's error, and the reachability set here is what the retry
        // finds.
        rt().GetNetwork().Set(c.reachableAtRetry ? engine::Reachability::LocalNetwork
                                                 : engine::Reachability::NotReachable);
        // Stops half a second short of the ten seconds, where there must still be one request; the
        // next second carries the clock to 10.5 and past the deadline.
        Step(9.5);
        EXPECT_EQ(RequestsTo(kLoginPath), 1u);
        Step(1.0);
        // (Without a network the notice of its return would start a login of its own: it stays off.)
        if (c.reachableAtRetry) {
            // The retry fails too: reported, and no third login follows.
            ASSERT_TRUE(
                RunUntilReal([&] { return java->Events("login_guestlogin_fail").size() > failsBefore; }));
        }
        // Long enough for two further ten-second delays, so a retry that scheduled another one
        // would be counted.
        Step(25);
        EXPECT_EQ(RequestsTo(kLoginPath), c.loginsAfterRetry);
        EXPECT_FALSE(LoggedIn());
    }
}

// The second caller joins the login already in flight: one request and one failure event serve
// both. Its callback must not take away the retry that belongs to the automatic login. Only one
// error is queued, so the retry meets the server's normal answer and succeeds as request number
// two.
TEST_F(LoginTest, ASecondInitDuringAFailingAutomaticLoginKeepsTheRetry) {
    server.QueueReply(kLoginPath, devserver::Reply::Error(500, 500, "down"));
    MakeSdk(true);
    StepFrames(1); // the automatic login goes out
    Outcome second;
    sdk->Init(second.Callback());
    ASSERT_TRUE(RunUntilReal([&] { return second.calls == 1; }));
    EXPECT_FALSE(second.success);
    EXPECT_EQ(java->Events("login_guestlogin_fail").size(), 1u);
    EXPECT_EQ(RequestsTo(kLoginPath), 1u);
    Step(10.5);
    ASSERT_TRUE(RunUntilReal([&] { return LoggedIn(); }));
    EXPECT_EQ(RequestsTo(kLoginPath), 2u);
}

TEST_F(LoginTest, FailedLoginWithoutAutoLoginReportsAndSchedulesNothing) {
    server.QueueReply(kLoginPath, devserver::Reply::Error(500, 500, "down"));
    MakeSdk(false);
    StepFrames(1);
    Outcome outcome;
    sdk->Init(outcome.Callback());
    ASSERT_TRUE(RunUntilReal([&] { return outcome.calls == 1; }));
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.user, nullptr);
    EXPECT_EQ(java->Events("login_guestlogin_fail").size(), 1u);
    // The missing timer shows directly that no retry is planned; the twelve seconds below confirm
    // it by outlasting the ten-second delay.
    EXPECT_EQ(sdk->reviveTimer, nullptr);
    EXPECT_FALSE(QM::QMGlobalData::userInfo);
    Step(12);
    EXPECT_EQ(RequestsTo(kLoginPath), 1u);
}

TEST_F(LoginTest, NetworkBackBeforeLoginLogsInAndTheEntryPicksTheRecordUp) {
    server.QueueReply(kLoginPath, devserver::Reply::Error(500, 500, "down"));
    MakeSdk(false);
    StepFrames(1);
    Outcome failed;
    sdk->Init(failed.Callback());
    ASSERT_TRUE(RunUntilReal([&] { return failed.calls == 1; }));
    // The simulated notices only mean something if the SDK has registered for them, so this is
    // checked before the network is switched off and on.
    ASSERT_TRUE(java->Sim().NetworkRegistered());
    // The network comes back: the bridge runs the bootstrap again without a callback.
    java->Sim().SetNetworkReachable(false);
    java->Sim().SetNetworkReachable(true);
    // Waits on the bootstrap and not on LoggedIn(), because the entry gets no callback from this
    // login and its flag stays down until its own Init is called.
    ASSERT_TRUE(RunUntilReal([&] { return Net::IsInitialized(); }));
    EXPECT_EQ(RequestsTo(kLoginPath), 2u);
    EXPECT_FALSE(QM::QMGlobalData::userInfo); // nobody was called back
    // The entry's next Init gets the record of that login at once.
    Outcome picked;
    sdk->Init(picked.Callback());
    EXPECT_EQ(picked.calls, 1);
    EXPECT_TRUE(picked.success);
    EXPECT_TRUE(sdk->isLoginFinished);
    EXPECT_EQ(RequestsTo(kLoginPath), 2u);
}

TEST_F(LoginTest, NetworkBackDuringOrAfterALoginStartsNoOtherLogin) {
    MakeSdk(false);
    StepFrames(1);
    Outcome outcome;
    sdk->Init(outcome.Callback());
    // The notice arrives while the login is in flight, then again after it completed.
    java->Sim().SetNetworkReachable(false);
    java->Sim().SetNetworkReachable(true);
    ASSERT_TRUE(RunUntilReal([&] { return outcome.calls == 1; }));
    ASSERT_TRUE(outcome.success);
    java->Sim().SetNetworkReachable(false);
    java->Sim().SetNetworkReachable(true);
    StepFrames(5);
    // Gives an unwanted login the time to reach the server before the requests are counted.
    RunUntilReal([] { return false; }, 0.2);
    EXPECT_EQ(RequestsTo(kLoginPath), 1u);
    // Shows that the notice did arrive. Otherwise the single login request would also be explained
    // by a notice that got lost.
    EXPECT_TRUE(log().Contains("VEL NetworkAvailable"));
}

// Feeds OnLoginDone a hand-made record, so the amounts are known exactly. Type 0 goes to the coins
// and type 8 to the money, while type 3 changes neither but still reaches the sink with the
// others, in the record's order.
TEST_F(LoginTest, BalancesOfTypeZeroAndEightSetCoinsAndMoney) {
    MakeSdk(false);
    StepFrames(1);
    auto user = std::make_shared<QM::UserInfo>();
    user->loginTimeStamp = "1700000000000";
    QM::BalanceInfo coins;
    coins.awardType = 0;
    coins.amount = 20000;
    QM::BalanceInfo ingots;
    ingots.awardType = 3;
    ingots.amount = 7;
    QM::BalanceInfo money;
    money.awardType = 8;
    money.amount = 3;
    user->balanceInfos = {coins, ingots, money};
    std::vector<std::shared_ptr<QM::BalanceInfo>> handed;
    QM::BalanceSink::SetSink([&](const QM::BalanceSink::Balances& b) { handed = b; });
    Outcome outcome;
    sdk->OnLoginDone(true, user, outcome.Callback());
    EXPECT_EQ(QM::QMGlobalData::coinAmount(), 20000);
    EXPECT_EQ(QM::QMGlobalData::moneyAmount, 3);
    // The 2.0 goes with the coins, matching 20000 / 10000, and not with the money balance of 3,
    // which leaves no entry of its own here. The login event follows once the balances are set.
    EXPECT_EQ(events, (std::vector<std::string>{"1000:20000.0", "1006:2.0", "1003"}));
    ASSERT_EQ(handed.size(), 3u);
    EXPECT_EQ(handed[1]->awardType, 3);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(QM::QMGlobalData::userInfo, user);
}

TEST_F(LoginTest, RegisterAwardIsFetchedOnlyForEmptyBalances) {
    auto templates = QM::QMTemplateConfig::Instance();
    ASSERT_TRUE(templates);
    // The template object is shared beyond this test, so the old value is kept and written back at
    // the end.
    const bool saved = templates->registerAwardEnable;
    templates->registerAwardEnable = true;
    MakeSdk(false);
    StepFrames(1);
    Net::Init(nullptr); // the game client
    ASSERT_TRUE(RunUntilReal([&] { return Net::IsInitialized(); }));
    for (float coinBalance : {0.0f, 1.0f}) {
        SCOPED_TRACE(coinBalance);
        QM::QMGlobalData::userInfo.reset();
        QM::QMGlobalData::moneyAmount = 0;
        server.ClearRequests();
        auto user = std::make_shared<QM::UserInfo>();
        QM::BalanceInfo coins;
        coins.amount = coinBalance;
        user->balanceInfos = {coins};
        sdk->OnLoginDone(true, user, nullptr);
        // The withdrawal tiers are asked either way; wait for their reply.
        ASSERT_TRUE(RunUntilReal([&] { return RequestsTo(kTierPath) == 1; }));
        // The award request may come after the tier request, and for a balance of 1 its absence
        // can only be shown by waiting a while.
        RunUntilReal([] { return false; }, 0.3);
        bool asked = false;
        // The award request is recognised by its decrypted text rather than by its path, so the
        // search runs over what the game server recorded.
        for (const auto& r : server.Games()->SeenRequests())
            asked = asked || r.plaintext.find("GameRegister") != std::string::npos;
        EXPECT_EQ(asked, coinBalance == 0);
        // Without this the request of the first case, with balance 0, would still be found in the
        // second case and be taken for one of its own.
        server.Games()->ClearSeen();
    }
    templates->registerAwardEnable = saved;
}

TEST_F(LoginTest, NicknameAndActivationStepsFollowTheRecord) {
    struct Case {
        std::string nickname;
        int thirdPartType;
        int activeDay;
        std::string expected;
        bool stepSix;
    };
    // The first record shows "USER" replaced for third-party type 0, the second shows the name
    // left alone for type 2, and the third shows that every occurrence is replaced. The active day
    // decides the steps: day 1 sends only "-1", day 2 sends "-1" and "6".
    const std::vector<Case> cases = {
        {"USER12345", 0, 1, "用户12345", false},
        {"USER12345", 2, 2, "USER12345", true},
        {"USERaUSER", 0, 2, "用户a用户", true},
    };
    MakeSdk(false);
    StepFrames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nickname + " " + std::to_string(c.thirdPartType));
        Reset();
        // Preferences outlive a login, so they are wiped to keep a case from seeing what the one
        // before it stored.
        rt().Prefs().DeleteAll();
        server.ClearRequests();
        // The reply is written by hand, but its token is issued by the server, so the requests
        // that follow the login carry one the server knows.
        const std::string token = server.IssueToken();
        server.QueueReply(kLoginPath, devserver::Reply::Json({{"code", 0},
                                                              {"msg", "ok"},
                                                              {"data",
                                                               {{"token", token},
                                                                {"uk", "uk-1"},
                                                                {"thirdPartType", c.thirdPartType},
                                                                {"activeDay", c.activeDay},
                                                                {"loginTimeStamp", "1700000000000"},
                                                                {"userInfo", {{"nickname", c.nickname}}}}}}));
        Outcome outcome;
        // Calls the bootstrap directly, without the entry, so the replaced nickname and the
        // activation steps checked below are its doing.
        Net::Init(outcome.Callback());
        ASSERT_TRUE(RunUntilReal([&] { return outcome.calls == 1; }));
        ASSERT_TRUE(outcome.success);
        EXPECT_EQ(outcome.user->nickname, c.expected);
        // First waits for as many steps as the case expects, then the extra time lets a surplus
        // step arrive, which the comparison would report.
        ASSERT_TRUE(RunUntilReal([&] { return RequestsTo(kStepPath) >= (c.stepSix ? 2u : 1u); }));
        RunUntilReal([&] { return false; }, 0.2);
        std::vector<std::string> steps;
        for (const auto& r : server.Requests())
            if (r.Path() == kStepPath) {
                const std::string q = r.Query();
                const auto at = q.find("eventType=");
                // Cuts the value out after the ten characters of "eventType=". With
                // "eventType=-1&x=1" the name is at 0 and the '&' at 12, so 12 - 0 - 10 = 2
                // characters remain: "-1". If no '&' follows, npos gives a huge length, which
                // substr limits to the end of the string. A query without the parameter is stored
                // whole, so the comparison fails and displays it.
                steps.push_back(at == std::string::npos ? q : q.substr(at + 10, q.find('&', at) - at - 10));
            }
        std::sort(steps.begin(), steps.end()); // both go out in the same frame
        EXPECT_EQ(steps,
                  c.stepSix ? (std::vector<std::string>{"-1", "6"}) : (std::vector<std::string>{"-1"}));
    }
}

// The check for the key comes before anything is built: the callback is called inside Init with a
// failure, no "Net" object appears in the scene and nothing is sent, even after some frames.
TEST_F(LoginTest, MissingAppKeyFailsAtOnceAndSendsNothing) {
    auto config = QM::QMConfig::Instance();
    ASSERT_TRUE(config);
    // The configuration object is shared, so the key is kept here and put back at the end.
    const std::string saved = config->basicsConfig.appKey;
    config->basicsConfig.appKey.clear();
    Outcome outcome;
    Net::Init(outcome.Callback());
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.success);
    EXPECT_TRUE(log().Contains("请先完善配置"));
    StepFrames(3);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(rt().GetScene().FindByName("Net", true), nullptr);
    config->basicsConfig.appKey = saved;
}

TEST_F(LoginTest, DayChangeRaisesItsEventOnce) {
    MakeSdk(false);
    StepFrames(1);
    EXPECT_EQ(dayChanges, 0);
    // 2023-11-14 23:59:50 in UTC+8, as the login's clock.
    QM::TimeUtil::SetServerTime(std::string("1699977590000"), "GMT+08:00");
    // Brings the clock to 23:59:56, still the old day. The next ten seconds lead to 00:00:06 and
    // must raise the event once; thirty more stay within the new day and must not raise it again.
    Step(6);
    EXPECT_EQ(dayChanges, 0);
    Step(10);
    EXPECT_EQ(dayChanges, 1);
    Step(30);
    EXPECT_EQ(dayChanges, 1);
}

TEST_F(LoginTest, PauseAndResumeBecomeEvents) {
    MakeSdk(false);
    StepFrames(1);
    std::vector<bool> seen;
    QM::EventDispatcher::AddEventListener(
        QM::QMEventConst::EVENT_ON_APPLICATION_PAUSE,
        QM::EventCallback<bool>::Bind(nullptr, [&](bool p) { seen.push_back(p); }));
    // The pause is queued and is delivered by a frame. Stepping after each change keeps the two
    // apart, and the one listener receives true for the pause and false for the resume.
    rt().QueuePause(true);
    StepFrames(1);
    rt().QueuePause(false);
    StepFrames(1);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(LoginTest, SdkErrorsBecomeAnalyticsUnlessDebug) {
    MakeSdk(false);
    StepFrames(1);
    Net::Init(nullptr);
    ASSERT_TRUE(RunUntilReal([&] { return Net::IsInitialized(); }));
    struct Case {
        std::string origin;
        engine::LogType type;
        bool tracked;
    };
    // Both the severity and the origin decide. Errors and exceptions from the "sdk" and
    // "sdk_rewards" directories are tracked, with an absolute or a relative path. A warning is
    // not, nor is game code, and "sdkx" shows that a directory name merely starting with "sdk"
    // does not count.
    const std::vector<Case> cases = {
        {"/work/main/src/sdk/net/OxaNet.cpp:10", engine::LogType::Error, true},
        {"src/sdk_rewards/QMRedSettleView.cpp:4", engine::LogType::Exception, true},
        {"/work/main/src/sdk/net/OxaNet.cpp:10", engine::LogType::Warning, false},
        {"/work/main/src/game/DataService.cpp:3", engine::LogType::Error, false},
        {"/work/main/src/sdkx/Other.cpp:3", engine::LogType::Error, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.origin);
        const std::size_t before = java->Events("fail_execute").size();
        Net::HandlerException("boom", c.origin, c.type);
        StepFrames(1);
        // The event list grows over the cases, so each is measured by its increase: one for a
        // tracked error, none otherwise. This is an ASSERT because back() below needs an entry.
        ASSERT_EQ(java->Events("fail_execute").size(), before + (c.tracked ? 1 : 0));
        if (c.tracked) {
            const auto e = java->Events("fail_execute").back();
            EXPECT_EQ(e.eventId, "403");
            EXPECT_EQ(*e.Param("strategy_error"), "boom");
            EXPECT_EQ(*e.Param("stack_errors"), c.origin);
        }
    }
    // A real error of the SDK's code goes through the log hook.
    QM::StepNet* orphan = rt().GetScene().CreateObject("Orphan")->Add<QM::StepNet>();
    const std::size_t before = java->Events("fail_execute").size();
    // The test does not call HandlerException here; the error this call logs has to reach it by
    // itself, which the increase by one shows.
    orphan->TrackActivated(3);
    EXPECT_EQ(java->Events("fail_execute").size(), before + 1);
    // With debug on nothing is tracked.
    auto config = QM::QMConfig::Instance();
    // The configuration object is shared with other tests, so the flag is switched off again right
    // after the check. The call uses an origin and severity that would be tracked otherwise.
    config->debug = true;
    Net::HandlerException("boom", "/work/main/src/sdk/Net.cpp:1", engine::LogType::Error);
    EXPECT_EQ(java->Events("fail_execute").size(), before + 1);
    config->debug = false;
}

// The binding can fail in two places. If WeChat gives no code, because the user cancelled or
// refused, the failure event carries result "0". If WeChat gives a code but the server rejects it,
// the result is "2".
TEST_F(LoginTest, WeChatBindingOutcomes) {
    enum class Answer { Code, Cancel, Deny, Refused };
    struct Case {
        Answer answer;
        bool success;
        std::string result; // of the "_fail" event
    };
    MakeSdk(false);
    StepFrames(1);
    Outcome login;
    sdk->Init(login.Callback());
    ASSERT_TRUE(RunUntilReal([&] { return login.calls == 1; }));
    ASSERT_TRUE(login.success);
    std::vector<std::string> wxEvents;
    QM::EventDispatcher::AddEventListener(QM::QMEventConst::EVENT_THIRD_PART_TYPE_CHANGED,
                                          QM::EventCallback<int>::Bind(nullptr, [&](int t) {
                                              wxEvents.push_back("1001:" + std::to_string(t));
                                          }));
    QM::EventDispatcher::AddEventListener(
        QM::QMEventConst::EVENT_WX_INFO_CHANGED,
        QM::EventCallback<std::string, std::string>::Bind(
            nullptr, [&](const std::string& n, const std::string&) { wxEvents.push_back("1002:" + n); }));
    // The successful case has to be last: it binds the account and sets the third-party type to 1,
    // while each failing case expects the type to be still 0.
    for (const Case& c : {Case{Answer::Cancel, false, "0"}, Case{Answer::Deny, false, "0"},
                          Case{Answer::Refused, false, "2"}, Case{Answer::Code, true, ""}}) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        wxEvents.clear();
        if (c.answer == Answer::Cancel) java->Sim().SetWeChatFailure("ERR_USER_CANCEL");
        if (c.answer == Answer::Deny) java->Sim().SetWeChatFailure("ERR_AUTH_DENIED");
        if (c.answer == Answer::Code || c.answer == Answer::Refused) java->Sim().SetWeChatCode("code-1");
        // Only the refused case gets a prepared error. The successful one uses the same code but
        // is answered by the server's normal handling.
        if (c.answer == Answer::Refused)
            server.QueueReply(kBindPath, devserver::Reply::Error(400, 400, "bad code"));
        const std::size_t fails = java->Events("withdraw_wechatlogin_fail").size();
        int calls = 0;
        bool bound = false;
        std::shared_ptr<QM::WXUserInfo> info;
        // The first argument is the stem of the analytics event names: "_success" or "_fail" is
        // appended to it according to the outcome.
        sdk->BindWX("withdraw_wechatlogin", [&](bool ok, std::shared_ptr<QM::WXUserInfo> wx) {
            ++calls;
            bound = ok;
            info = std::move(wx);
        });
        ASSERT_TRUE(RunUntilReal([&] { return calls == 1; }));
        EXPECT_EQ(bound, c.success);
        if (c.success) {
            ASSERT_TRUE(info);
            EXPECT_EQ(QM::QMGlobalData::userInfo->nickname, info->nickname);
            EXPECT_EQ(QM::QMGlobalData::userInfo->avatar, info->avatar);
            EXPECT_FALSE(info->avatar.empty());
            EXPECT_EQ(QM::QMGlobalData::userInfo->thirdPartType, 1);
            // The type change is announced before the new name and avatar, and each once.
            EXPECT_EQ(wxEvents, (std::vector<std::string>{"1001:1", "1002:" + info->nickname}));
            EXPECT_EQ(java->Events("withdraw_wechatlogin_success").size(), 1u);
            EXPECT_TRUE(log().Contains("CompleteStep: default_wechatbinding"));
            // The WeChat code stands for the user's consent to the login, so no log line of any
            // source may contain it.
            for (const auto& entry : log().Entries())
                EXPECT_EQ(entry.message.find("code-1"), std::string::npos)
                    << entry.file << ": " << entry.message;
        } else {
            EXPECT_EQ(info, nullptr);
            EXPECT_EQ(QM::QMGlobalData::userInfo->thirdPartType, 0);
            EXPECT_TRUE(wxEvents.empty());
            const auto failed = java->Events("withdraw_wechatlogin_fail");
            ASSERT_EQ(failed.size(), fails + 1);
            ASSERT_NE(failed.back().Param("result"), nullptr);
            EXPECT_EQ(*failed.back().Param("result"), c.result);
        }
    }
}

// No login has run, so there is no record to bind to. The callback reports the failure inside
// BindWX, and the absent Java call shows that WeChat is not opened in vain.
TEST_F(LoginTest, BindingWithoutAUserRecordFails) {
    MakeSdk(false);
    StepFrames(1);
    int calls = 0;
    sdk->BindWX("withdraw_wechatlogin", [&](bool ok, std::shared_ptr<QM::WXUserInfo>) {
        ++calls;
        EXPECT_FALSE(ok);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(java->Events("withdraw_wechatlogin_fail").size(), 1u);
    EXPECT_TRUE(java->Calls("wutils", "sA").empty());
}

// InitWithWX starts here without a login, so it has to obtain a user record first and then bind
// it. The caller receives the same object that the global data holds, already marked with
// third-party type 1.
TEST_F(LoginTest, WeChatLoginBindsAnUnboundAccount) {
    MakeSdk(false);
    StepFrames(1);
    java->Sim().SetWeChatCode("code-2");
    Outcome outcome;
    sdk->InitWithWX(outcome.Callback());
    ASSERT_TRUE(RunUntilReal([&] { return outcome.calls == 1; }));
    EXPECT_TRUE(outcome.success);
    EXPECT_EQ(outcome.user, QM::QMGlobalData::userInfo);
    EXPECT_EQ(QM::QMGlobalData::userInfo->thirdPartType, 1);
    EXPECT_EQ(java->Events("login_wechatlogin_click").size(), 1u);
    EXPECT_EQ(java->Events("login_wechatlogin_success").size(), 1u);
    // Bound now: a second WeChat login answers without asking WeChat again.
    Outcome again;
    sdk->InitWithWX(again.Callback());
    EXPECT_EQ(again.calls, 1);
    EXPECT_TRUE(again.success);
    // Still the one call from the first login, so the second was answered from the bound record.
    EXPECT_EQ(java->Calls("wutils", "sA").size(), 1u);
}

// The two halves end differently: the account login succeeds and its record stays in the global
// data, but the cancelled binding makes the whole call fail, so the caller gets no user.
TEST_F(LoginTest, WeChatLoginCancelledFailsWithResultZero) {
    MakeSdk(false);
    StepFrames(1);
    java->Sim().SetWeChatFailure("ERR_USER_CANCEL");
    Outcome outcome;
    sdk->InitWithWX(outcome.Callback());
    ASSERT_TRUE(RunUntilReal([&] { return outcome.calls == 1; }));
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.user, nullptr);
    const auto failed = java->Events("login_wechatlogin_fail");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(*failed[0].Param("result"), "0");
    EXPECT_EQ(QM::QMGlobalData::userInfo->thirdPartType, 0); // logged in, not bound
}

TEST_F(LoginTest, DeviceFactsComeFromTheJavaSideAndTheOaidArrivesLater) {
    // Set before Init because the device facts are read while Init runs: the expectations below
    // hold without a single frame. The colons are removed from the address, which turns
    // "02:1a:..." into "021a...".
    java->Sim().Device().mac = "02:1a:2b:3c:4d:5e";
    java->Sim().Device().vpn = true;
    Net::Init(nullptr);
    EXPECT_EQ(Net::deviceInfo.androidId, java->Sim().AndroidId());
    EXPECT_EQ(Net::deviceInfo.mac, "021a2b3c4d5e");
    EXPECT_TRUE(Net::deviceInfo.isVpn);
    EXPECT_EQ(Net::deviceInfo.country, std::optional<std::string>("CN"));
    // Being optional, the value can tell "not yet known" from an empty answer. It is absent right
    // after Init and is filled in later by the Java side.
    EXPECT_FALSE(Net::deviceInfo.oaid.has_value());
    ASSERT_TRUE(RunUntilReal([&] { return Net::deviceInfo.oaid.has_value(); }));
    EXPECT_EQ(*Net::deviceInfo.oaid, java->Sim().OaId());
    // The ids never reach the log.
    for (const auto& entry : log().Entries()) {
        EXPECT_EQ(entry.message.find(java->Sim().AndroidId()), std::string::npos) << entry.message;
        EXPECT_EQ(entry.message.find("021a2b3c4d5e"), std::string::npos) << entry.message;
    }
}

TEST_F(LoginTest, WithoutAWeChatAppIdTheAlipayTiersAreFetchedAndNoWeChatBridgeExists) {
    auto config = QM::QMConfig::Instance();
    ASSERT_TRUE(config);
    const std::string saved = config->wxAppId;
    // Cleared before the entry exists, so the bootstrap and the entry both see a configuration
    // without WeChat from the start.
    config->wxAppId.clear();
    MakeSdk(false);
    StepFrames(1);
    Outcome outcome;
    sdk->Init(outcome.Callback());
    ASSERT_TRUE(RunUntilReal([&] { return QM::QMGlobalData::aliWithdrawDatas.has_value(); }));
    EXPECT_FALSE(QM::QMGlobalData::wxWithdrawDatas.has_value());
    EXPECT_EQ(rt().GetScene().FindByName("QMWx", true), nullptr);
    for (const auto& r : server.Requests()) {
        if (r.Path() == kTierPath) {
            // At least one such request has been made by now, since the Alipay tiers have already
            // arrived; each one must name this payment type.
            EXPECT_NE(r.Query().find("paymentType=Zhifubao"), std::string::npos);
        }
    }
    config->wxAppId = saved;
}

TEST_F(LoginTest, CrashReportingStartsWithTheUserAfterLogin) {
    auto config = QM::QMConfig::Instance();
    ASSERT_TRUE(config);
    // Has to be set before Init, as reporting is started in the course of the login, when the user
    // key that becomes its user id is known.
    config->crashReportAppId = "crash-app-1";
    Outcome outcome;
    Net::Init(outcome.Callback());
    ASSERT_TRUE(RunUntilReal([&] { return outcome.calls == 1; }));
    ASSERT_TRUE(outcome.success);
    engine::CrashReporter& crash = rt().Crash();
    EXPECT_TRUE(crash.Started());
    EXPECT_EQ(crash.AppId(), "crash-app-1");
    EXPECT_EQ(crash.UserId(), outcome.user->uk);
    EXPECT_EQ(crash.Channel(), "official");
    // An exception caught and logged by the engine becomes a report.
    engine::Log::Exception("Update of X: boom");
    // Exactly one report, so neither the start of reporting nor the login before it has left one.
    ASSERT_EQ(crash.Reports().size(), 1u);
    EXPECT_EQ(crash.Reports()[0].message, "Update of X: boom");
    // The crash-reporting line leaves the user id out.
    EXPECT_TRUE(log().Contains("crash-app-1  official  "));
    for (const auto& entry : log().Entries()) {
        if (entry.message.find("crash-app-1") != std::string::npos) {
            EXPECT_EQ(entry.message.find(outcome.user->uk), std::string::npos) << entry.message;
        }
    }
    config->crashReportAppId.clear();
}

TEST_F(LoginTest, MotivationChoiceIsReadFromItsPreference) {
    struct Case {
        int stored;
        int calls;
        bool value;
    };
    Net::Init(nullptr); // the strategy client
    // A stored 1 answers true and -1 answers false, both without asking the server. With any other
    // value such as 5 the callback is not called at all, so the case expects zero calls after the
    // two frames.
    for (const Case& c : {Case{1, 1, true}, Case{-1, 1, false}, Case{5, 0, false}}) {
        SCOPED_TRACE(c.stored);
        rt().Prefs().SetInt("QMSDK_IsMotivate", c.stored);
        int calls = 0;
        bool value = false;
        Net::IsMotivate([&](bool v) {
            ++calls;
            value = v;
        });
        StepFrames(2);
        EXPECT_EQ(calls, c.calls);
        if (c.calls) {
            EXPECT_EQ(value, c.value);
        }
    }
    // Nothing stored: the strategy server's answer for code "4" decides, and is stored.
    rt().Prefs().SetInt("QMSDK_IsMotivate", 0);
    int calls = 0;
    bool value = false;
    Net::IsMotivate([&](bool v) {
        ++calls;
        value = v;
    });
    // The wait has a longer limit because the answer takes a round trip to the server, and the
    // bootstrap started at the top was not waited for either.
    ASSERT_TRUE(RunUntilReal([&] { return calls > 0; }, 8));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(value);
    // The answer true is stored as 1, the same form the first case above reads back, so a later
    // question can be answered without the server.
    EXPECT_EQ(rt().Prefs().GetInt("QMSDK_IsMotivate"), 1);
}

TEST_F(LoginTest, RedTimerFollowsTheLevelPassIntervals) {
    MakeSdk(false);
    StepFrames(1);
    struct Case {
        int normal, unclaimed, wait;
        double allowedAfter; // seconds; 0: at once
    };
    // With the wait preference at 0 the normal interval of 3 seconds applies, with 1 the unclaimed
    // interval of 8 seconds. An interval of 0 allows the envelope as soon as the timer is started.
    for (const Case& c : {Case{0, 0, 0, 0}, Case{3, 8, 0, 3}, Case{3, 8, 1, 8}}) {
        SCOPED_TRACE(c.allowedAfter);
        // The case before leaves the flag up, so it is lowered here; otherwise the check before
        // the deadline would fail.
        QM::QMGlobalData::canShowNormalRed = false;
        auto pass = std::make_shared<QM::GameData>();
        pass->extensions = std::make_shared<QM::GameExtends>();
        pass->extensions->gameRedEnvelope = std::make_shared<QM::GameRedEnvelope>();
        pass->extensions->gameRedEnvelope->normalInterval = c.normal;
        pass->extensions->gameRedEnvelope->unclaimedInterval = c.unclaimed;
        // The intervals come from the pass data and the preference, so both are in place before
        // startRedTimer reads them.
        QM::QMGlobalData::passData = pass;
        rt().Prefs().SetInt("QMARCHIVE_RED_WAIT", c.wait);
        sdk->startRedTimer();
        if (c.allowedAfter == 0) {
            EXPECT_TRUE(QM::QMGlobalData::canShowNormalRed);
            continue;
        }
        // Checks both sides of the deadline: for 3 seconds the flag is still down at 2.5 and up at
        // 3.5, for 8 seconds down at 7.5 and up at 8.5.
        Step(c.allowedAfter - 0.5);
        EXPECT_FALSE(QM::QMGlobalData::canShowNormalRed);
        Step(1);
        EXPECT_TRUE(QM::QMGlobalData::canShowNormalRed);
    }
}

} // namespace
