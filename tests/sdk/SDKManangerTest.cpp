// The game-facing SDK facade: analytics without a game, the wrappers over the reward features and the
// ads on the simulated Java side, the three listener adapters, and Init's post-login step against the
// local server.
#include "sdk/SDKMananger.h"

#include "devserver/StrategyEndpoints.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/Preferences.h"
#include "engine/platform/Network.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "sdk/ADLifeDelegate.h"
#include "sdk/Net.h"
#include "sdk/QMCdRedManager.h"
#include "sdk/QMSDK.h"
#include "sdk/RedPackDelegate.h"
#include "sdk/SdkComponents.h"
#include "sdk/TurntableLifeDelegate.h"
#include "sdk/ads/SdkMgr.h"
#include "sdk/config/QMConfig.h"
#include "sdk/config/QMTemplateConfig.h"
#include "sdk/core/BalanceSink.h"
#include "sdk/core/EventCallback.h"
#include "sdk/core/EventDispatcher.h"
#include "sdk/core/QMEventConst.h"
#include "sdk/core/QMGlobalData.h"
#include "sdk/core/TimeUtil.h"
#include "sdk/net/OxaNet.h"
#include "sdk/rewards/QMBubbleRedView.h"
#include "sdk/ui/QMCanvas.h"
#include "sdk/ui/QMToastView.h"
#include "support/JavaFixture.h"
#include "support/RuntimeFixture.h"
#include "support/SdkState.h"
#include "support/ServerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Strings = std::vector<std::string>;

constexpr const char* kAdClass = host::java_sim::kAdClass;

SDKMananger& Facade() { return SDKMananger::instance(); }

// Runs both before and after each test of the fixture, because the facade, the key sink and the
// template configuration are shared by the whole process. The sink has to go too: a test installs
// a lambda that refers to its own local list, and a later Track would otherwise write into a list
// that no longer exists.
void ResetSdkState() {
    SDKMananger::SetKeySink(nullptr);
    testing_support::ResetSdkState();
    QM::QMTemplateConfig::ResetForTests();
}

// Base of the facade tests: a fresh runtime, a simulated Java side and the ad bridge brought up,
// with no login and no server. The server tests build on it and add those.
class SDKManangerTest : public testing_support::RuntimeFixture {
  protected:
    // The order matters. Old state is cleared first, then the Java side is put up, then Init opens
    // the bridge on it; with Init first the bridge would come up with no Java side to find. Ads
    // here load in one frame and show for one second, which is why the tests below step one or two
    // seconds to see an ad through.
    SDKManangerTest() {
        ResetSdkState();
        java = std::make_unique<testing_support::JavaFixture>(
            rt(), nlohmann::json{{"ads", {{"loadFrames", 1}, {"showSeconds", 1.0}}}});
        Vel::Lumo::SdkMgr::Init();
    }

    // The Java side goes first, while the runtime it was built on still exists, and the base class
    // comes last. The dispatcher is emptied because the server tests register a listener that
    // holds a pointer to the test object.
    void TearDown() override {
        java.reset();
        ResetSdkState();
        QM::EventDispatcher::Cleanup();
        RuntimeFixture::TearDown();
    }

    // The lines the simulated Java side appended to analytics.jsonl, parsed.
    std::vector<nlohmann::json> AnalyticsLines() const {
        // Reads the whole file anew on each call. A missing file gives an empty list, and a line
        // that is not JSON throws and so fails the test.
        std::vector<nlohmann::json> out;
        std::ifstream in(DataPath() / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }

    std::unique_ptr<testing_support::JavaFixture> java;
};

// ---- analytics ----

TEST_F(SDKManangerTest, TrackSendsTheKeyThroughTheSinkAndTheJavaSide) {
    // Without a sink (no game) the events still go out.
    Facade().Track("no_game");
    Strings sunk;
    // Installed after the first event, so "no_game" must be missing from the list while it still
    // turns up in the analytics file.
    SDKMananger::SetKeySink([&](const std::string& key) { sunk.push_back(key); });
    Facade().Track("a");
    Facade().Track("b", "5");
    // An empty key is not filtered out: it reaches both the sink and the Java side as an event
    // with an empty name.
    Facade().Track("");

    // Only the one-argument form reaches the sink and writes the log line.
    EXPECT_THAT(sunk, ElementsAre("a", ""));
    EXPECT_TRUE(log().Contains("埋点：a"));
    EXPECT_FALSE(log().Contains("埋点：b"));

    const auto lines = AnalyticsLines();
    // Stops the test here on a wrong count, since the lines below index up to 3. All four calls
    // count: the one without a sink, the two-argument one and the empty key.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["name"], "no_game");
    EXPECT_EQ(lines[1]["name"], "a");
    EXPECT_EQ(lines[1]["params"], nlohmann::json::object());
    EXPECT_EQ(lines[2]["name"], "b");
    // In the two-argument form the key serves twice, as the event name and as the name of its only
    // parameter: Track("b", "5") arrives as event b with {"b": "5"}. The one-argument form sends
    // an empty object instead.
    EXPECT_EQ(lines[2]["params"], (nlohmann::json{{"b", "5"}}));
    EXPECT_EQ(lines[3]["name"], "");
}

// ---- adapters ----

TEST(SDKManangerAdapterTest, ADLifeDelegateForwardsEachCallAndSkipsNullCallbacks) {
    Strings heard;
    ADLifeDelegate full([&](int r) { heard.push_back("success:" + std::to_string(r)); },
                        [&](int r) { heard.push_back("fail:" + std::to_string(r)); },
                        [&] { heard.push_back("show"); }, [&] { heard.push_back("open"); },
                        [&] { heard.push_back("finish"); });
    // The callbacks get the reason as its plain enum number, so SettleComplete is heard as 1 and
    // MaxLimit below as 9. Renumbering the enum would change what the game receives, and these
    // expectations would show it.
    full.OnDestory(QM::QMRedDismissReason::SettleComplete);
    full.OnFailed(QM::QMRedDismissReason::MaxLimit);
    full.OnShow();
    full.OnOpen();
    full.OnInsFinish();
    EXPECT_THAT(heard, ElementsAre("success:1", "fail:9", "show", "open", "finish"));

    // There is nothing to compare here: the calls only have to return. Calling an empty
    // std::function throws, so an adapter that forgot its null check would fail the test by
    // exception.
    ADLifeDelegate empty(nullptr, nullptr, nullptr, nullptr, nullptr);
    empty.OnDestory(QM::QMRedDismissReason::UserClose);
    empty.OnFailed(QM::QMRedDismissReason::NetErr);
    empty.OnShow();
    empty.OnOpen();
    empty.OnInsFinish();
}

TEST(SDKManangerAdapterTest, TurntableLifeDelegateForwardsPrizesAndFailuresOnly) {
    Strings heard;
    TurntableLifeDelegate wheel(
        [&](const std::string& id, int n) { heard.push_back(id + "x" + std::to_string(n)); },
        [&] { heard.push_back("fail"); });
    // The prize id and the count are passed on together and joined here as "fragmentx3".
    wheel.OnGetProp("fragment", 3);
    // These four have no callback in this adapter and must leave no trace, so the expected list
    // holds just the prize before them and the failure after them.
    wheel.OnShow();
    wheel.OnOpen();
    wheel.OnDestory(QM::QMRedDismissReason::UserClose);
    wheel.OnInsFinish();
    // The reason is dropped on the way, since the failure callback takes no argument.
    wheel.OnFailed(QM::QMRedDismissReason::NetErr);
    EXPECT_THAT(heard, ElementsAre("fragmentx3", "fail"));

    TurntableLifeDelegate empty(nullptr, nullptr);
    empty.OnGetProp("p", 1);
    empty.OnFailed(QM::QMRedDismissReason::NetErr);
}

TEST(SDKManangerAdapterTest, RedPackDelegateForwardsByConstructorAndSkipsWhatWasNotGiven) {
    Strings heard;
    // Makes a callback that writes one fixed word. The list is captured by reference, but the
    // word's pointer by value: it is a parameter of the outer lambda and is gone once that
    // returns, while the string literal it points to lives on.
    auto note = [&](const char* what) { return [&heard, what] { heard.push_back(what); }; };
    // The arguments are finish, countdown, reward and refusal, which is not the order in which
    // they are heard. OnCd(42) gives "cd:42", OnFinishCd "finish", OnShowFailed "faild" and OnOpen
    // "reward"; the other five calls are swallowed.
    RedPackDelegate four(
        note("finish"), [&](int s) { heard.push_back("cd:" + std::to_string(s)); }, note("reward"),
        note("faild"));
    four.OnAddelegateError();
    four.OnStartCd();
    four.OnCd(42);
    four.OnFinishCd();
    four.OnShow();
    four.OnShowFailed(QM::QMRedDismissReason::TimeNoYet);
    four.OnOpen();
    four.OnHide();
    four.OnInsFinish();
    EXPECT_THAT(heard, ElementsAre("cd:42", "finish", "faild", "reward"));

    // The two-callback form: (reward, finish); the countdown and the refusal have no callback.
    heard.clear();
    // Here the reward comes first, while the four-callback form starts with finish. Both callbacks
    // have the same type, so swapping them would compile; only the order of the two words in the
    // expectation tells them apart.
    RedPackDelegate two(note("reward"), note("finish"));
    two.OnCd(5);
    two.OnShowFailed(QM::QMRedDismissReason::MaxLimit);
    two.OnFinishCd();
    two.OnOpen();
    EXPECT_THAT(heard, ElementsAre("finish", "reward"));
}

// ---- wrappers over the reward features ----

// A countdown listener that writes what it hears.
struct CdListener : QM::CdRedDelegate {
    // Just the two refusals are written down: an unknown envelope id as "error" and a refused
    // opening with its reason number. The remaining overrides are empty because the interface asks
    // for them.
    Strings heard;
    void OnAddelegateError() override { heard.push_back("error"); }
    void OnStartCd() override {}
    void OnCd(int) override {}
    void OnFinishCd() override {}
    void OnShow() override {}
    void OnShowFailed(QM::QMRedDismissReason r) override {
        heard.push_back("showFailed:" + std::to_string(static_cast<int>(r)));
    }
    void OnOpen() override {}
    void OnHide() override {}
    void OnInsFinish() override {}
};

TEST_F(SDKManangerTest, CountdownListenersAreKeptForConfiguredEnvelopesAndHearRefusedOpenings) {
    auto config = QM::QMTemplateConfig::Instance();
    ASSERT_NE(config, nullptr);
    // These are the ids the facade's own wrappers use, as the log lines below show: the automatic
    // envelope is PopUp and the fixed one is CountDown. A listener is accepted only for an id that
    // is configured, so both must be entered before anything is registered.
    for (const char* id : {"PopUp", "CountDown"}) {
        QM::CdRedInfo info;
        info.Id = id;
        config->cdRedInfos.push_back(info);
    }

    auto unknown = std::make_shared<CdListener>();
    QM::QMCdRedManager::AddDelegate("Nowhere", unknown);
    // The error comes during AddDelegate itself, with no frame stepped in between.
    EXPECT_THAT(unknown->heard, ElementsAre("error"));

    auto kept = std::make_shared<CdListener>();
    QM::QMCdRedManager::AddDelegate("PopUp", kept);
    // If the same listener were stored twice, each refused opening would be heard twice and the
    // list after the two openings would have four entries instead of two.
    QM::QMCdRedManager::AddDelegate("PopUp", kept); // once only
    EXPECT_THAT(kept->heard, IsEmpty());
    // Both ways of opening the automatic envelope are tried, and both are refused with reason 10,
    // so the listener hears the same line twice. The log lines further down tell the two ways
    // apart.
    Facade().ShowAutoRed();
    Facade().ShowAutoRedTrigger();
    EXPECT_THAT(kept->heard, ElementsAre("showFailed:10", "showFailed:10"));
    EXPECT_TRUE(log().Contains("OpenAutoRed:PopUp"));
    EXPECT_TRUE(log().Contains("ShowAutoRedTrigger:PopUp"));

    // The facade's fixed envelope: its refusal reaches faild; starting it without a listener is fine.
    int faild = 0;
    // Only the refusal callback is given, so the three empty ones in front of it have to be
    // tolerated.
    Facade().AddFixRedEvent(nullptr, nullptr, nullptr, [&] { ++faild; });
    Facade().CdRedManagerView();
    Facade().ShowFixRed();
    EXPECT_EQ(faild, 1);
    EXPECT_TRUE(log().Contains("OpenFixRed:CountDown"));
    // The PopUp listener's list has not grown: a refusal of CountDown goes to the listeners of
    // CountDown alone.
    EXPECT_THAT(kept->heard, ElementsAre("showFailed:10", "showFailed:10"));
}

TEST_F(SDKManangerTest, RewardScreenWrappersGetTheStandInRefusals) {
    RegisterSdkComponents();
    engine::SceneObject* canvas = rt().GetScene().CreateObject("QMCanvas");
    canvas->Add<engine::Canvas>();
    canvas->Add<QM::QMCanvas>();

    Facade().OpenBubbleRedAd(engine::Vec3(1, 2, 0));
    EXPECT_TRUE(log().Contains("CloseBubbleRedAd:ServerNo"));
    // A refused opening must not leave a view behind, because IsOpenedBubbleRed and the other
    // bubble wrappers act on whatever instance exists.
    EXPECT_EQ(QM::QMBubbleRedView::Instance(), nullptr);

    // The pass envelope is refused: its success, failure and finish steps show nothing.
    Facade().OpenPassRedAd();
    // Frames are run before looking for the toast, so that one appearing a little later would
    // still be caught by the null check.
    StepFrames(2);
    EXPECT_EQ(QM::QMToastView::Instance(), nullptr);

    // The wheel fails: the toast shows the caller's tips; without tips nothing.
    Facade().ShowTurnTable(std::nullopt);
    StepFrames(2);
    EXPECT_EQ(QM::QMToastView::Instance(), nullptr);
    // Same call and same failure as before; the only difference is that the caller supplied a
    // text, and that alone decides whether a toast appears.
    Facade().ShowTurnTable("转盘暂未开放");
    StepFrames(2);
    ASSERT_NE(QM::QMToastView::Instance(), nullptr);
    EXPECT_EQ(QM::QMToastView::Instance()->contentText->text, "转盘暂未开放");

    Facade().OpenWithdrawEntranceView();
    // Opening the entrance is visible from outside as an analytics event. The wrapper takes no
    // source from its caller, so the event reports "other".
    const auto entered = java->Events("enter_balance");
    ASSERT_EQ(entered.size(), 1u);
    ASSERT_NE(entered[0].Param("source"), nullptr);
    EXPECT_EQ(*entered[0].Param("source"), "other");
}

TEST_F(SDKManangerTest, BubbleViewWrappersActOnlyOnAViewThatExists) {
    // With no view in the scene the query answers false, and moving or hiding must do nothing
    // rather than create a view or reach through a null instance.
    EXPECT_FALSE(Facade().IsOpenedBubbleRed());
    Facade().MoveBubbleRed(engine::Vec3(5, 5, 0), 0.5f);
    Facade().HideBubbleRed();

    engine::SceneObject* go = rt().GetScene().CreateObject("Bubble");
    // Adding the component is enough to make it the instance the facade finds; no opening through
    // the SDK is involved.
    go->Add<QM::QMBubbleRedView>();
    EXPECT_TRUE(Facade().IsOpenedBubbleRed());
    Facade().MoveBubbleRed(engine::Vec3(30, -40, 0), 0.5f);
    // Longer than the move of 0.5 seconds, so the view has arrived. The next line compares
    // exactly, which means the move has to end on the target itself and not merely near it.
    Step(0.6);
    EXPECT_EQ(go->Transform().Position(), engine::Vec3(30, -40, 0));
    Facade().HideBubbleRed();
    EXPECT_FALSE(go->ActiveSelf());
    // Hiding only switches the object off. It still exists, so "opened" must mean active and not
    // just present.
    EXPECT_FALSE(Facade().IsOpenedBubbleRed());
}

TEST_F(SDKManangerTest, NetWorkReportsTheReachability) {
    // The numbers are what the game receives, so they are written out here instead of being taken
    // from the enum; a reordering of the enum would then be noticed.
    const std::pair<engine::Reachability, int> cases[] = {{engine::Reachability::NotReachable, 0},
                                                          {engine::Reachability::CarrierData, 1},
                                                          {engine::Reachability::LocalNetwork, 2}};
    for (auto [state, expected] : cases) {
        rt().GetNetwork().Set(state);
        EXPECT_EQ(Facade().NetWork(), expected);
    }
}

TEST_F(SDKManangerTest, NewRewardViewStoresItsMarkerOnlyWhenAbsent) {
    Facade().NewRewardView();
    EXPECT_EQ(rt().Prefs().GetString("NewGame"), "NewGame");
    // The first call stored the key's own name as its value. A different value is put in its place
    // so that a second write would be visible: it would turn "kept" back into "NewGame".
    rt().Prefs().SetString("NewGame", "kept");
    Facade().NewRewardView();
    EXPECT_EQ(rt().Prefs().GetString("NewGame"), "kept");
}

TEST_F(SDKManangerTest, LoginsWithoutAnSdkEntryReportAFailureOfTheirKind) {
    Strings heard;
    // One callback serves both logins, and the kind number tells them apart: 1 for the visitor, 2
    // for WeiXin.
    auto cb = [&](int kind, bool ok) { heard.push_back(std::to_string(kind) + (ok ? ":ok" : ":failed")); };
    Facade().VisitorLogin(cb);
    Facade().WeiXinLogin(cb);
    // No frame is stepped before this, so both failures must be reported during the call itself.
    EXPECT_THAT(heard, ElementsAre("1:failed", "2:failed"));
}

// ---- ads ----

struct VideoCase {
    const char* adName;
    // The answers the simulated Java side gives for this ad, in order, separated by commas.
    const char* script;
    Strings tracked; // the block-tool events, in order
};

TEST_F(SDKManangerTest, ShowMixtureAdTracksTheBlockToolVideosOncePerVideo) {
    // Success is tried for two of the tools and failure for the third. The last ad is no block
    // tool and must be shown and logged without any tool event.
    const VideoCase cases[] = {
        {"block_refresh", "show,reward,hide", {"Refresh_Tool_Video_Suc"}},
        {"block_hammer", "fail", {"Hammer_Tool_Video_Failed"}},
        {"block_colorchange", "show,reward,hide", {"Change_Tool_Video_Suc"}},
        {"other_video", "show,reward,hide", {}},
    };
    // All six names are searched in each case, not just the expected one, so a success event sent
    // for a failed video, or the event of another tool, would be found too.
    const Strings keys = {"Refresh_Tool_Video_Suc", "Refresh_Tool_Video_Failed",
                          "Hammer_Tool_Video_Suc",  "Hammer_Tool_Video_Failed",
                          "Change_Tool_Video_Suc",  "Change_Tool_Video_Failed"};
    for (const VideoCase& c : cases) {
        SCOPED_TRACE(c.adName);
        std::size_t before = 0;
        // The recorder keeps its events from case to case, so those of earlier cases are counted
        // now and cut off afterwards. In the third case the count is 2, from the refresh and the
        // hammer; the full list then has three entries and only Change_Tool_Video_Suc is left.
        for (const auto& k : keys) before += java->Events(k).size();
        java->ScriptAds(c.adName, c.script);
        // The closing line does not name its ad, so one left over from an earlier case would
        // satisfy the check below.
        log().Clear();
        Facade().ShowMixtureAd(c.adName);
        Step(2);
        Strings tracked;
        // The events form the outer loop, so the list follows the order in which they were sent
        // and not the order of the names. An event listed twice would show up as two entries.
        for (const auto& e : java->Recorder().Events())
            for (const auto& k : keys)
                if (e.name == k) tracked.push_back(k);
        // The recorder is not cleared inside this loop and can only have grown, so there are at
        // least as many entries as are removed here.
        tracked.erase(tracked.begin(), tracked.begin() + static_cast<std::ptrdiff_t>(before));
        EXPECT_EQ(tracked, c.tracked);
        if (std::string(c.script) == "fail") {
            EXPECT_TRUE(log().Contains("展示失败"));
        } else {
            EXPECT_TRUE(log().Contains(std::string("展示成功:") + c.adName));
            EXPECT_TRUE(log().Contains("⼴告关闭"));
        }
    }
}

TEST_F(SDKManangerTest, ShowMixtureViewRunsTheCallersCallbacksAfterItsLogs) {
    Strings heard;
    Facade().ShowMixtureView(
        "banner", 1.0f, 0.8f,
        [&](const std::string& id) {
            // The suffix is added only if the log already holds the line at the moment the
            // callback runs. That turns the order into something the final comparison can check:
            // "show:banner+log" means that the log line came first. The hide callback does the
            // same with the closing line.
            heard.push_back("show:" + id + (log().Contains("展示成功") ? "+log" : ""));
        },
        [&](const std::string& id) { heard.push_back("fail:" + id); },
        [&](const std::string& id) {
            heard.push_back("hide:" + id + (log().Contains("⼴告关闭") ? "+log" : ""));
        });
    EXPECT_TRUE(log().Contains("open信息流广告: banner"));
    // The answers of the view arrive over the following frames, unlike the opening log line above,
    // which is there at once.
    Step(1);
    const auto shows = java->Calls(kAdClass, "showMixtureView");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].TextArg(0), "banner");
    Facade().DismissMixtureView("banner");
    Step(1);
    EXPECT_TRUE(log().Contains("close信息流广告: banner"));
    EXPECT_EQ(java->Calls(kAdClass, "dismissMixtureView").size(), 1u);
    EXPECT_THAT(heard, ElementsAre("show:banner+log", "hide:banner+log"));
}

// ---- Init on the local server ----

class SDKManangerServerTest : public SDKManangerTest {
  protected:
    // The address is set here, after the base constructor has already cleared the old state. The
    // listener belongs in the constructor because Init, which registers the facade's own step, is
    // called only later from the test body.
    SDKManangerServerTest() {
        QM::QMConfig::OverrideServerUrls(server.BaseUrl());
        // Registered first, so it sees how often the ads were switched on before the facade's step.
        QM::EventDispatcher::AddEventListener(
            QM::QMEventConst::EVENT_LOGIN_SUCCESS,
            QM::EventCallback<std::shared_ptr<QM::UserInfo>>::Bind(
                nullptr, [this](std::shared_ptr<QM::UserInfo>) { opensBefore = Count("openAd"); }));
    }

    // The server address is taken back before the base class clears the rest. The base also
    // empties the dispatcher, which removes the listener pointing at this object before the object
    // is gone.
    void TearDown() override {
        sdk = nullptr;
        QM::QMConfig::ResetForTests();
        SDKManangerTest::TearDown();
    }

    // Counts from the start of the test, including the calls made before the login, so
    // expectations are stated relative to opensBefore.
    std::size_t Count(const char* method) const { return java->Recorder().Count(kAdClass, method); }

    // Init, then a guest login; true once the switch answer and the other strategy answers are in.
    bool LogInWithInit(const char* lastLog = "outAppController......请求成功！") {
        // Init comes before the login component exists, so the facade is already listening when
        // the automatic login succeeds. In the other order the login event could pass unheard and
        // the switches would not be fetched.
        Facade().Init();
        sdk = rt().GetScene().CreateObject("QMSDK")->Add<QM::QMSDK>();
        sdk->autoLogin = true;
        // Both conditions are needed because the answers come in any order: the flag tells that
        // the switch request is dealt with, the log line that the named strategy has answered.
        // False means the wait ran out.
        return RunUntilReal([&] { return QM::QMGlobalData::isSwitch && log().Contains(lastLog); });
    }

    testing_support::ServerFixture server;
    // Owned by the scene, so TearDown only clears the pointer.
    QM::QMSDK* sdk = nullptr;
    std::size_t opensBefore = 0;
};

TEST_F(SDKManangerServerTest, PostLoginStepAsksTheServersAndSetsTheSwitches) {
    // Both flags start at the opposite of what the server will answer. Left at the answered value,
    // they would pass even if the answer were never applied.
    QM::QMGlobalData::isOpenWz = false;
    QM::QMGlobalData::isOpenRewardCloseBtn = true;
    ASSERT_TRUE(LogInWithInit());
    // The answers come back in any order: wait for the Sign game and the client solution too.
    ASSERT_TRUE(RunUntilReal([&] {
        return log().Contains("Sign dailyEnvelopeMax:1") && log().Contains("------------PlanCode：A");
    }));
    for (const char* name : SDKMananger::kControlStrategies)
        EXPECT_TRUE(log().Contains(std::string("获取 ") + name));
    // The local server's switches: ad 1, wz 1, reward_ad_tips 1, reward_ad_close 0.
    EXPECT_TRUE(QM::QMGlobalData::isOpenAd);
    EXPECT_TRUE(QM::QMGlobalData::isOpenWz);
    EXPECT_TRUE(QM::QMGlobalData::isOpenRewardTip);
    EXPECT_FALSE(QM::QMGlobalData::isOpenRewardCloseBtn);
    EXPECT_TRUE(log().Contains("isOpenAd----------------------True"));
    EXPECT_TRUE(log().Contains("isOpenRewardCloseBtn----------------------False"));
    // Switched on after the login, and again by "ad" 1.
    EXPECT_EQ(Count("openAd"), opensBefore + 2);
    EXPECT_EQ(Count("closeAd"), 0u);

    // Once logged in, the facade's guest login answers at once.
    Strings heard;
    // Nothing is stepped before the expectation, so the callback has to run inside the call. The
    // same request before a login reports a failure.
    Facade().VisitorLogin(
        [&](int kind, bool ok) { heard.push_back(std::to_string(kind) + (ok ? ":ok" : ":no")); });
    EXPECT_THAT(heard, ElementsAre("1:ok"));
}

struct SwitchCase {
    const char* name;
    // The server setting "ad" for the local server's own table; or a table of the test's own.
    const char* ad;
    const char* table;
    // Chosen to differ from the expected result where the answer should change the switch, and to
    // equal it where the answer should leave it alone.
    bool openAdBefore; // isOpenAd before the login
    bool openAdAfter;
    bool wzAfter;
    std::size_t extraOpens; // openAd calls after the one that follows the login
    std::size_t closes;
};

// The switches are answered, but "ad" is not among them: isOpenAd keeps its earlier value while wz
// 0 is still applied. The outAppController entry has to be there because LogInWithInit waits for
// its success line.
constexpr const char* kNoAdTable = R"({"strategies": {"expt": [
    {"business_code": "function-switch", "version_id": "1", "variables": [{"var_key": "wz", "var_value": "0"}]},
    {"business_code": "outAppController", "version_id": "1", "variables": []}], "met": []}})";
// Without a function-switch entry the switch request itself fails. outAppController is kept for
// the same reason as above, so the login helper can still finish.
constexpr const char* kNoSwitchTable = R"({"strategies": {"expt": [
    {"business_code": "outAppController", "version_id": "1", "variables": []}], "met": []}})";

class SDKManangerSwitchTest : public SDKManangerServerTest,
                              public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SDKManangerSwitchTest, FunctionSwitchValuesDecideTheAdSwitch) {
    const SwitchCase& c = GetParam();
    // The setting or the table must be in place before the login, since the switches are asked for
    // right after it.
    if (c.ad) server.server().SetSetting("ad", c.ad);
    if (c.table) {
        std::string error;
        auto table = devserver::StrategyEndpoints::Parse(c.table, error);
        ASSERT_TRUE(table) << error;
        devserver::StrategyEndpoints::Create(*table)->Register(server.server());
    }
    QM::QMGlobalData::isOpenAd = c.openAdBefore;
    ASSERT_TRUE(LogInWithInit());
    // Holds for the failed fetch as well: the flag says that the request is over, not that it
    // brought any values.
    EXPECT_TRUE(QM::QMGlobalData::isSwitch);
    EXPECT_EQ(QM::QMGlobalData::isOpenAd, c.openAdAfter);
    EXPECT_EQ(QM::QMGlobalData::isOpenWz, c.wzAfter);
    // One opening always follows the login and the row adds the rest. For "ad" 1 that makes
    // opensBefore + 2; for "ad" 2 it stays at opensBefore + 1 and is followed by one closeAd.
    EXPECT_EQ(Count("openAd"), opensBefore + 1 + c.extraOpens);
    EXPECT_EQ(Count("closeAd"), c.closes);
}

// A value that is not a number behaves like a missing one: "x" leaves isOpenAd false and calls
// neither openAd nor closeAd. wz turns false only for the table that answers 0; after the failed
// fetch it remains true, although no answer set it. The row names become test names, so they must
// be plain letters and digits.
INSTANTIATE_TEST_SUITE_P(Answers, SDKManangerSwitchTest,
                         ::testing::Values(SwitchCase{"AdTwo", "2", nullptr, true, false, true, 0, 1},
                                           SwitchCase{"AdOne", "1", nullptr, false, true, true, 1, 0},
                                           SwitchCase{"NotANumber", "x", nullptr, false, false, true, 0, 0},
                                           SwitchCase{"NoAd", nullptr, kNoAdTable, false, false, false, 0, 0},
                                           SwitchCase{"FailedFetch", nullptr, kNoSwitchTable, false, false,
                                                      true, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SDKManangerServerTest, SignAwardCallsBackOnSuccessOnly) {
    ASSERT_TRUE(LogInWithInit());
    int calls = 0;
    Facade().GetSingAward([&] { ++calls; });
    // The award is asked of the server, so the callback comes later; the analytics event marks the
    // moment when the answer has been handled.
    ASSERT_TRUE(RunUntilReal([&] { return java->Events("addcoin_success").size() == 1; }));
    EXPECT_EQ(calls, 1);
    // One sign-in award a day: the second claim is refused and calls nothing back.
    Facade().GetSingAward([&] { ++calls; });
    // Waiting for the failure event is what gives the last check its meaning. Without it the count
    // would still be 1 simply because the second answer had not arrived.
    ASSERT_TRUE(RunUntilReal([&] { return java->Events("addcoin_fail").size() == 1; }));
    EXPECT_EQ(calls, 1);
}

} // namespace
