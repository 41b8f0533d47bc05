// The WeChat sign-in screen on the real scene and template, with the SDK's login against the local
// server and the simulated Java side's WeChat.
#include "screens/login/WeChatLogInPanel.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/ui/widgets/Toggle.h"
#include "framework/messages/DelMessageHandle.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/messages/Notification.h"
#include "framework/ui/EnumUI.h"
#include "framework/ui/UIManager.h"
#include "host/HostScene.h"
#include "sdk/Net.h"
#include "sdk/QMCdRedManager.h"
#include "sdk/QMSDK.h"
#include "sdk/config/QMConfig.h"
#include "sdk/core/BalanceSink.h"
#include "sdk/core/EventDispatcher.h"
#include "sdk/core/QMGlobalData.h"
#include "sdk/core/TimeUtil.h"
#include "sdk/net/OxaNet.h"
#include "sdk/ui/WebImageManager.h"
#include "support/JavaFixture.h"
#include "support/PointerHelpers.h"
#include "support/RuntimeFixture.h"
#include "support/SdkState.h"
#include "support/ServerFixture.h"

#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Scene path of the open screen. Tap puts a child name after it, so "toggle" becomes
// "Canvas/UIRoot/PanelLayer/WeChatLogInPanel/toggle", and tests look it up to see whether the
// object is still in the scene.
constexpr const char* kPanelPath = "Canvas/UIRoot/PanelLayer/WeChatLogInPanel";
// Server route that receives the WeChat binding. Tests queue a refusal on it and count the
// requests that reached it.
constexpr const char* kBindPath = "/api/v1/userWxAppLogin";

// Stands in for the tip screen: records the texts it is opened with.
class TipStandIn : public UIPanel {
    ENGINE_COMPONENT(TipStandIn)
  public:
    std::vector<std::string> texts;
    // Only a first argument held as exactly std::string is recorded. The pointer form of any_cast
    // gives null for another type instead of throwing, so such an opening leaves no text.
    void OnLoadData(const ObjectArgs& args) override {
        if (!args.empty())
            if (const auto* text = std::any_cast<std::string>(&args.front())) texts.push_back(*text);
    }
};

// Stands in for the main screen: runs `onOpen` when it is opened.
class MainStandIn : public UIPanel {
    ENGINE_COMPONENT(MainStandIn)
  public:
    std::function<void()> onOpen;
    void OnLoadData(const ObjectArgs&) override {
        if (onOpen) onOpen();
    }
};

// Opens the sign-in screen alone on the start scene and records what each bus message finds when
// it arrives. Tests act through Tap, wait with RunUntilReal for the server's answer, then compare
// the snapshots in `heard` with the calls and events counted on the Java side.
class WeChatLogInPanelTest : public testing_support::RuntimeFixture {
  protected:
    // The Java side is built before SetUp runs, so it is already there when the start scene loads.
    WeChatLogInPanelTest() : java(std::make_unique<testing_support::JavaFixture>(rt())) {}

    void SetUp() override {
        MessageDispacher::Instance().Clear();
        host::RegisterHostComponents();
        // Set before the scene loads and before any SDK object of the test's own exists, so their
        // requests go to the local server.
        QM::QMConfig::OverrideServerUrls(server.BaseUrl());
        ResetSdk();
        ASSERT_TRUE(host::LoadStartScene(rt()));
        // The screen is opened here, not by the start-up routing, and the SDK logs in only when asked.
        engine::Scene& scene = rt().GetScene();
        for (const char* name : {"Game", "QMSDK"})
            if (engine::SceneObject* o = scene.FindByName(name, true)) scene.Destroy(o);
        engine::Log::SetEnabled(true); // the game switches it off when it wakes
        sdk = scene.CreateObject("QMSDK")->Add<QM::QMSDK>();
        // Has to be off before the first frame runs. A login of the SDK's own would add requests
        // and break the checks that expect none.
        sdk->autoLogin = false;
        StepFrames(1);
        UIManager::Instance().Init();
        tips = scene.CreateObject("TipStandIn")->Add<TipStandIn>();
        UIManager::Instance().dicOpenPanels[static_cast<int>(EnumUI::ShowTips)] = engine::Ref<UIPanel>(tips);
        // One handler serves both messages and tells them apart by id, which keeps their order of
        // arrival in a single list.
        for (int id : {LanternEvent::HeadPortraitsUpdata, LanternEvent::UserInfoUpdata})
            MessageDispacher::Instance().AddNotification(
                id, DelMessageHandle::OfAddress(this, &WeChatLogInPanelTest::OnMessage));
    }

    void TearDown() override {
        // The bus goes first because its handlers hold this fixture's address. The raw pointers
        // are dropped and the Java side is released before the base class takes down the runtime
        // they depend on.
        MessageDispacher::Instance().Clear();
        sdk = nullptr;
        tips = nullptr;
        java.reset();
        ResetSdk();
        QM::EventDispatcher::Cleanup();
        testing_support::RuntimeFixture::TearDown();
    }

    static void ResetSdk() { testing_support::ResetSdkState(); }

    // What a message found when it arrived.
    struct Heard {
        int id = 0;
        bool mainOpen = false;
        bool panelOpen = false;
        bool panelFocused = false;
        bool panelDestroyed = false;
        bool avatarRequested = false;
        // Holds the same shared record the message carried, so a test can compare it by identity
        // with the SDK's global one.
        std::shared_ptr<QM::UserInfo> user;
        bool hasSprite = false;
    };

    // Takes a snapshot at once, since the panels and the picture's state change again before a
    // test can look. The id check before panelObject is read matters: the picture's message comes
    // later, when the panel has been freed and the raw pointer no longer leads to an object.
    void OnMessage(Notification& n) {
        Heard h;
        h.id = n.NotifyId();
        h.mainOpen = IsOpen(EnumUI::MainPanel);
        h.panelOpen = IsOpen(EnumUI::WeChatLogInPanel);
        // The record goes out inside the SDK's answer, before the frame's end frees a destroyed panel.
        if (h.id == LanternEvent::UserInfoUpdata && panelObject) {
            h.panelFocused = panelObject->IsFocused;
            h.panelDestroyed = panelObject->IsDestroyed();
        }
        h.avatarRequested = AvatarRequested();
        // Each message carries only its own item. A missing one gives a null pointer here, and the
        // field keeps its default.
        if (auto* u = n.GetItemAs<std::shared_ptr<QM::UserInfo>>("UserInfo")) h.user = *u;
        if (auto* s = n.GetItemAs<engine::SpritePtr>("sprite")) h.hasSprite = *s != nullptr;
        heard.push_back(h);
    }

    static bool AvatarRequested() {
        QM::WebImageManager* images = QM::WebImageManager::instance.Get();
        // A request counts both while it is in the task list and once its picture is in the cache,
        // so the answer does not depend on how fast the download was. Without a manager nothing
        // has been asked.
        return images && (!images->taskList().empty() || !images->imageCache().empty());
    }

    static bool IsOpen(EnumUI id) {
        auto& open = UIManager::Instance().dicOpenPanels;
        auto it = open.find(static_cast<int>(id));
        // Finding the key is not enough: an entry can outlive its panel, and then its reference
        // reads as null.
        return it != open.end() && it->second.Get();
    }

    std::vector<int> HeardIds() const {
        std::vector<int> ids;
        for (const auto& h : heard) ids.push_back(h.id);
        return ids;
    }

    WeChatLogInPanel* OpenPanel() {
        UIPanel* opened = UIManager::Instance().OpenUI(EnumUI::WeChatLogInPanel, ObjectArgs{});
        // If the opening fails or yields another type, the cast leaves the reference empty and the
        // caller's ASSERT_TRUE stops the test.
        panel = engine::Ref<WeChatLogInPanel>(dynamic_cast<WeChatLogInPanel*>(opened));
        panelObject = panel.Get();
        StepFrames(1); // the panel starts: clicks bound, box ticked
        return panel.Get();
    }

    // A guest login first, so that the account exists on the server (optionally bound to WeChat).
    void LogIn(bool bindWeChat) {
        int calls = 0;
        sdk->Init([&](bool, std::shared_ptr<QM::UserInfo>) { ++calls; });
        ASSERT_TRUE(RunUntilReal([&] { return calls == 1; }));
        if (!bindWeChat) return;
        java->Sim().SetWeChatCode("code-bound");
        // Zero means no answer yet, 1 success and -1 refusal. A refusal therefore ends the wait
        // too, and the check after it reports the failure instead of a timeout.
        int bound = 0;
        sdk->BindWX("test", [&](bool ok, std::shared_ptr<QM::WXUserInfo>) { bound = ok ? 1 : -1; });
        ASSERT_TRUE(RunUntilReal([&] { return bound != 0; }));
        ASSERT_EQ(bound, 1);
    }

    std::size_t RequestsTo(const std::string& path) const {
        std::size_t n = 0;
        for (const auto& r : server.Requests())
            if (r.Path() == path) ++n;
        return n;
    }
    // Counts every authorisation since the Java side was built. Tests that ask more than once note
    // the count first and compare the difference.
    std::size_t Authorisations() const { return java->Calls("wutils", "sA").size(); }
    bool Tap(const std::string& child) {
        return testing_support::Tap(rt(), std::string(kPanelPath) + "/" + child);
    }

    testing_support::ServerFixture server;
    std::unique_ptr<testing_support::JavaFixture> java;
    QM::QMSDK* sdk = nullptr;
    TipStandIn* tips = nullptr;
    // Reads as null once the panel is freed, which is how tests learn whether the screen survived.
    engine::Ref<WeChatLogInPanel> panel;
    WeChatLogInPanel* panelObject = nullptr; // read only inside the SDK's answer
    std::vector<Heard> heard;
};

TEST_F(WeChatLogInPanelTest, AgreementTapsOpenTheirExactAddressesAndLeaveTheBox) {
    ASSERT_TRUE(OpenPanel());
    // The box is cleared first to show that the agreement pages open without consent and that
    // tapping them does not tick it.
    panel->toggle->SetIsOn(false);
    ASSERT_TRUE(Tap("btnUserAgreement"));
    ASSERT_TRUE(Tap("btnPrivacyPolicy"));
    // Compared as raw text: the first address has its parentheses escaped and the second has them
    // plain, so encoding both in the same way would fail here.
    EXPECT_EQ(rt().App().OpenedUrls(),
              (std::vector<std::string>{
                  "https://agreement.lanterncat.example.com/download/userAgreement%28qiaolanmu%29.htm",
                  "https://agreement.lanterncat.example.com/download/"
                  "privacyAgreement(qiaolanmu).html?appName=%E4%BA%91%E6%9D%89%E5%B0%8F%E9%95%87"}));
    EXPECT_FALSE(panel->toggle->isOn());
    EXPECT_TRUE(java->Recorder().CallsTo("wutils", "sA").empty());
}

TEST_F(WeChatLogInPanelTest, AgreementBaseMustBeAnHttpsAddress) {
    struct Case {
        std::string base;
        std::optional<std::string> url;
    };
    const char* path = WeChatLogInPanel::kUserAgreementPath;
    // A base with or without its closing slash must give the same address, with no doubled slash.
    // The refused ones cover plain http, an upper-case scheme, a missing host, an empty base and
    // another scheme.
    for (const Case& c : {Case{"https://a.example", "https://a.example" + std::string(path)},
                          Case{"https://a.example/", "https://a.example" + std::string(path)},
                          Case{"http://a.example", std::nullopt}, Case{"HTTPS://a.example", std::nullopt},
                          Case{"https://", std::nullopt}, Case{"https:///x", std::nullopt},
                          Case{"", std::nullopt}, Case{"javascript:alert(1)", std::nullopt}}) {
        SCOPED_TRACE(c.base);
        // Cleared for each case, or the message left by an earlier refusal would count for the
        // next base.
        log().Clear();
        EXPECT_EQ(WeChatLogInPanel::JoinAgreementUrl(c.base, path), c.url);
        EXPECT_EQ(log().Contains("agreementBaseUrl"), !c.url.has_value());
    }
}

TEST_F(WeChatLogInPanelTest, UntickedBoxShowsTheTipAndAsksNobody) {
    ASSERT_TRUE(OpenPanel());
    EXPECT_TRUE(panel->toggle->isOn());
    // The box starts ticked, so a single tap clears it.
    ASSERT_TRUE(Tap("toggle"));
    ASSERT_FALSE(panel->toggle->isOn());
    ASSERT_TRUE(Tap("btnWeChatLogIn"));
    // Leaves a second for a request or a WeChat call to show up before the checks that there was
    // none.
    Step(1);
    EXPECT_EQ(tips->texts, (std::vector<std::string>{"请勾选协议！！！！！"}));
    EXPECT_FALSE(panel->SignInPending());
    // Holds for the whole test, because automatic login is off and no guest login was made
    // beforehand.
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(java->Events("login_wechatlogin_click").empty());
    EXPECT_EQ(Authorisations(), 0u);
}

TEST_F(WeChatLogInPanelTest, SuccessOpensTheMainScreenThenDestroysThePanelThenSendsTheRecord) {
    java->Sim().SetWeChatCode("code-1");
    ASSERT_TRUE(OpenPanel());
    ASSERT_TRUE(Tap("btnWeChatLogIn"));
    // Waits for the picture, the last of the two messages, so that the complete order can be
    // checked.
    ASSERT_TRUE(
        RunUntilReal([&] { return !heard.empty() && heard.back().id == LanternEvent::HeadPortraitsUpdata; }));
    ASSERT_EQ(HeardIds(),
              (std::vector<int>{LanternEvent::UserInfoUpdata, LanternEvent::HeadPortraitsUpdata}));
    const Heard& record = heard[0];
    EXPECT_TRUE(record.avatarRequested);
    EXPECT_TRUE(record.mainOpen);
    EXPECT_FALSE(record.panelOpen);
    EXPECT_FALSE(record.panelFocused);
    EXPECT_TRUE(record.panelDestroyed);
    ASSERT_TRUE(record.user);
    // Compares pointers: the message must carry the SDK's own record, not an equal copy.
    EXPECT_EQ(record.user, QM::QMGlobalData::userInfo);
    EXPECT_EQ(record.user->thirdPartType, 1);
    // The picture arrives after the panel is gone.
    EXPECT_TRUE(heard[1].hasSprite);
    EXPECT_FALSE(panel.Get());
    // An empty pool shows that the panel was destroyed and not parked for the next opening.
    EXPECT_TRUE(UIManager::Instance().elementPools["LogIn/WeChatLogInPanel"].empty());
    EXPECT_EQ(rt().GetScene().Find(kPanelPath), nullptr);
    EXPECT_TRUE(tips->texts.empty());
    EXPECT_EQ(java->Events("login_wechatlogin_success").size(), 1u);
}

TEST_F(WeChatLogInPanelTest, SuccessAsksForTheAvatarThenOpensTheMainScreenThenClosesThePanel) {
    struct AtOpen {
        int opened = 0;
        bool avatarRequested = false;
        bool panelLive = false;
        std::size_t messages = 0;
    } atOpen;
    auto* main = rt().GetScene().CreateObject("MainStandIn")->Add<MainStandIn>();
    // Runs in the middle of the hand-over, at the moment the main screen opens. The avatar must
    // have been requested by then, while the panel is still alive and no message has gone out. The
    // record heard later finds the panel destroyed, which fixes the order of all four steps.
    main->onOpen = [&] {
        ++atOpen.opened;
        atOpen.avatarRequested = AvatarRequested();
        atOpen.panelLive = panel.Get() != nullptr;
        atOpen.messages = heard.size();
    };
    UIManager::Instance().dicOpenPanels[static_cast<int>(EnumUI::MainPanel)] = engine::Ref<UIPanel>(main);
    java->Sim().SetWeChatCode("code-6");
    ASSERT_TRUE(OpenPanel());
    ASSERT_TRUE(Tap("btnWeChatLogIn"));
    ASSERT_TRUE(RunUntilReal([&] { return !heard.empty(); }));
    EXPECT_EQ(atOpen.opened, 1);
    EXPECT_TRUE(atOpen.avatarRequested);
    EXPECT_TRUE(atOpen.panelLive);
    EXPECT_EQ(atOpen.messages, 0u);
    EXPECT_EQ(heard[0].id, LanternEvent::UserInfoUpdata);
    EXPECT_TRUE(heard[0].panelDestroyed);
}

TEST_F(WeChatLogInPanelTest, FailedSignInShowsTheTipAndLeavesThePanelUsable) {
    struct Case {
        const char* name;
        bool cancel; // else the server refuses the code
        const char* result;
    };
    for (const Case& c : {Case{"cancelled", true, "0"}, Case{"refused by the server", false, "2"}}) {
        SCOPED_TRACE(c.name);
        if (c.cancel) {
            java->Sim().SetWeChatFailure("ERR_USER_CANCEL");
        } else {
            java->Sim().SetWeChatCode("code-2");
            // Only the next binding request is refused. The sign-in after the loop uses the same
            // route and gets the server's normal answer.
            server.QueueReply(kBindPath, devserver::Reply::Error(400, 400, "bad code"));
        }
        // A failure leaves the panel open, so the second case runs on the one the first case used.
        // That is part of the proof that it stays usable.
        if (!panel.Get()) {
            ASSERT_TRUE(OpenPanel());
        }
        tips->texts.clear();
        // Events and authorisations add up over both cases, so each case checks for one more than
        // the count taken here.
        const std::size_t fails = java->Events("login_wechatlogin_fail").size();
        const std::size_t asked = Authorisations();
        ASSERT_TRUE(Tap("btnWeChatLogIn"));
        ASSERT_TRUE(RunUntilReal([&] { return !tips->texts.empty(); }));
        // Both causes show this same text. The event's `result` parameter is what tells them
        // apart: "0" for the cancelled case, "2" for the refused one.
        EXPECT_EQ(tips->texts, (std::vector<std::string>{"没有安装微信！"}));
        EXPECT_FALSE(panel->SignInPending());
        EXPECT_TRUE(panel->toggle->isOn());
        EXPECT_EQ(Authorisations(), asked + 1);
        const auto failed = java->Events("login_wechatlogin_fail");
        ASSERT_EQ(failed.size(), fails + 1);
        EXPECT_EQ(*failed.back().Param("result"), c.result);
        EXPECT_TRUE(heard.empty());
        EXPECT_NE(rt().GetScene().Find(kPanelPath), nullptr);
    }
    // Still usable: the next tap signs in.
    java->Sim().SetWeChatCode("code-3");
    ASSERT_TRUE(Tap("btnWeChatLogIn"));
    ASSERT_TRUE(RunUntilReal([&] { return !heard.empty(); }));
    EXPECT_FALSE(panel.Get());
}

TEST_F(WeChatLogInPanelTest, TapsWhileSignInIsPendingAskOnce) {
    java->Sim().SetWeChatCode("code-4");
    ASSERT_TRUE(OpenPanel());
    ASSERT_TRUE(Tap("btnWeChatLogIn"));
    EXPECT_TRUE(panel->SignInPending());
    ASSERT_TRUE(Tap("btnWeChatLogIn"));
    ASSERT_TRUE(RunUntilReal([&] { return !heard.empty(); }));
    // Gives a second request, had the extra tap caused one, time to appear before the counts are
    // checked.
    StepFrames(2);
    EXPECT_EQ(Authorisations(), 1u);
    EXPECT_EQ(RequestsTo(kBindPath), 1u);
    EXPECT_EQ(java->Events("login_wechatlogin_click").size(), 1u);
}

TEST_F(WeChatLogInPanelTest, ABoundAccountSucceedsWithoutAuthorisation) {
    LogIn(true);
    // Taken after LogIn, whose own binding has already asked for authorisation. The sign-in from
    // the panel must add nothing to it.
    const std::size_t asked = Authorisations();
    ASSERT_TRUE(OpenPanel());
    ASSERT_TRUE(Tap("btnWeChatLogIn"));
    ASSERT_TRUE(RunUntilReal([&] { return !heard.empty(); }));
    EXPECT_EQ(Authorisations(), asked);
    EXPECT_EQ(RequestsTo(kBindPath), 1u); // the binding made before the panel opened
    EXPECT_EQ(heard[0].id, LanternEvent::UserInfoUpdata);
    EXPECT_TRUE(heard[0].mainOpen);
}

TEST_F(WeChatLogInPanelTest, AnUnansweredSignInStopsBlockingTheButton) {
    struct Case {
        const char* name;
        bool resume; // else a minute passes
    };
    for (const Case& c : {Case{"resume", true}, Case{"a minute", false}}) {
        SCOPED_TRACE(c.name);
        // WeChat is asked but never answers, so only coming back to the game or the passing of
        // time can end the wait.
        java->Sim().SetWeChatSilent();
        if (!panel.Get()) {
            ASSERT_TRUE(OpenPanel());
        }
        const std::size_t asked = Authorisations();
        ASSERT_TRUE(Tap("btnWeChatLogIn"));
        ASSERT_TRUE(RunUntilReal([&] { return Authorisations() == asked + 1; }));
        ASSERT_TRUE(panel->SignInPending());
        if (c.resume) {
            rt().QueuePause(true);
            StepFrames(1);
            EXPECT_TRUE(panel->SignInPending()); // leaving for WeChat is not coming back
            rt().QueuePause(false);
            StepFrames(1);
        } else {
            // The pending state is checked on both sides of the limit. With a limit of a minute,
            // that is about 59 seconds after the request and then about 60.5.
            Step(WeChatLogInPanel::kPendingTimeoutSeconds - 1);
            EXPECT_TRUE(panel->SignInPending());
            Step(1.5);
        }
        EXPECT_FALSE(panel->SignInPending());
        ASSERT_TRUE(Tap("btnWeChatLogIn"));
        ASSERT_TRUE(RunUntilReal([&] { return Authorisations() == asked + 2; }));
        // Giving up on an unanswered request is not a failed sign-in, so no tip appears.
        EXPECT_TRUE(tips->texts.empty());
        // Let the second, silent request go too before the next case.
        rt().QueuePause(true);
        StepFrames(1);
        rt().QueuePause(false);
        StepFrames(1);
    }
}

TEST_F(WeChatLogInPanelTest, AnswerAfterThePanelIsGoneTouchesNoScreen) {
    java->Sim().SetWeChatCode("code-5");
    ASSERT_TRUE(OpenPanel());
    ASSERT_TRUE(Tap("btnWeChatLogIn"));
    // Closes the panel while its sign-in is still under way, so the answer finds no screen to act
    // on.
    UIManager::Instance().CloseUI(panel.Get(), true);
    // The next frame frees the panel, and OnMessage would otherwise read through this pointer when
    // the record arrives.
    panelObject = nullptr;
    StepFrames(1);
    ASSERT_FALSE(panel.Get());
    // The record and the picture are still both sent without the panel. Only the screen work is
    // left out: the main screen stays closed and no tip is shown.
    ASSERT_TRUE(RunUntilReal([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard[0].id, LanternEvent::UserInfoUpdata);
    EXPECT_FALSE(heard[0].mainOpen);
    EXPECT_TRUE(tips->texts.empty());
}

} // namespace
