// The loading panel on the real start scene: its bar, the wait for the SDK's user record with its tips
// and new logins, and the hand-over to the next screen.
#include "screens/login/LoadingPanel.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/messages/DelMessageHandle.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/messages/Notification.h"
#include "framework/ui/EnumUI.h"
#include "framework/ui/UICanvas.h"
#include "framework/ui/UIManager.h"
#include "game/Game.h"
#include "game/MainPanelBase.h"
#include "game/data/GameConfig.h"
#include "game/money/MoneySystem.h"
#include "game/money/TaskSystem.h"
#include "host/HostScene.h"
#include "screens/common/TipsPanel.h"
#include "sdk/Net.h"
#include "sdk/QMSDK.h"
#include "sdk/config/QMConfig.h"
#include "sdk/core/QMGlobalData.h"
#include "sdk/net/OxaNet.h"
#include "sdk/net/account/UserInfo.h"
#include "support/JavaFixture.h"
#include "support/RuntimeFixture.h"
#include "support/ServerFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLoadingId = static_cast<int>(EnumUI::LoadingPanel);
constexpr int kMainId = static_cast<int>(EnumUI::MainPanel);
constexpr int kWeChatId = static_cast<int>(EnumUI::WeChatLogInPanel);
constexpr int kTipId = static_cast<int>(EnumUI::ShowTips);

// Stands in for the screen the loading panel hands over to: notes, when it opens, whether the money
// system has started.
class NextScreenProbe : public UIPanel {
    ENGINE_COMPONENT(NextScreenProbe)
  public:
    int opened = 0;
    bool moneyStartedAtOpen = false;
    void OnLoad() override {
        UIPanel::OnLoad();
        ++opened;
        moneyStartedAtOpen =
            MoneySystem::MoneySystem::instance().GetModel<MoneySystem::TaskSystem>() != nullptr;
    }
};

class LoadingPanelTest : public testing_support::RuntimeFixture {
  protected:
    void SetUp() override {
        ResetState();
        host::RegisterHostComponents();
        ASSERT_TRUE(host::LoadStartScene(rt()));
        engine::Scene& scene = rt().GetScene();
        // An SDK entry of the test's own: no automatic login, logins go to a closed port and fail.
        if (engine::SceneObject* sdk = scene.FindByName("QMSDK", true)) scene.Destroy(sdk);
        QM::QMConfig::OverrideServerUrls("http://127.0.0.1:1");
        java = std::make_unique<testing_support::JavaFixture>(rt());
        sdk = scene.CreateObject("QMSDK")->Add<QM::QMSDK>();
        sdk->autoLogin = false;
        StepFrames(3);
        engine::Log::SetEnabled(true);
        // The start's own panel goes: each test opens one at a time it knows.
        UIManager::Instance().CloseUI(kLoadingId, true);
        StepFrames(1);
        MessageDispacher::Instance().AddNotification(
            LanternEvent::HeadPortraitsUpdata, DelMessageHandle::Bind(nullptr, [this](Notification& n) {
                avatars.push_back(n.HasItem("sprite") ? "sprite" : "no payload");
                panelAliveAtAvatar = panel.Get() != nullptr;
            }));
    }
    void TearDown() override {
        panel = nullptr;
        sdk = nullptr;
        java.reset();
        ResetState();
        RuntimeFixture::TearDown();
    }
    static void ResetState() {
        MessageDispacher::Instance().Clear();
        Parlor::MainPanelBase::ResetStatics();
        Net::ResetForTests();
        QM::QMGlobalData::Reset();
        QM::OxaNet::token.clear();
        MoneySystem::MoneySystem::instance().Clear();
    }

    LoadingPanel* Open() {
        auto* opened = dynamic_cast<LoadingPanel*>(UIManager::Instance().OpenUI(EnumUI::LoadingPanel));
        panel = opened;
        return opened;
    }
    static bool IsOpen(int id) {
        auto& open = UIManager::Instance().dicOpenPanels;
        auto it = open.find(id);
        return it != open.end() && it->second.Get() != nullptr;
    }
    static void SetUser(int thirdPartType, std::string avatar = "") {
        auto user = std::make_shared<QM::UserInfo>();
        user->thirdPartType = thirdPartType;
        user->avatar = std::move(avatar);
        QM::QMGlobalData::userInfo = user;
    }
    static void SetWxlogin(int v) { Parlor::Game::instance()->gameConfig()->wxlogin(v); }
    std::size_t Logins() const { return java->Events("login_guestlogin_click").size(); }
    static bool MoneyStarted() {
        return MoneySystem::MoneySystem::instance().GetModel<MoneySystem::TaskSystem>() != nullptr;
    }
    static std::string TipText() {
        auto& open = UIManager::Instance().dicOpenPanels;
        auto* tip = dynamic_cast<Parlor::TipsPanel*>(open[kTipId].Get());
        return tip ? tip->tipsText->text : "";
    }
    // The panel is neither open nor parked, and its object is gone.
    void ExpectGoneForGood() {
        EXPECT_FALSE(IsOpen(kLoadingId));
        EXPECT_EQ(panel.Get(), nullptr);
        EXPECT_TRUE(UIManager::Instance().elementPools["LogIn/LoadingPanel"].empty());
        EXPECT_EQ(rt().GetScene().FindByName("LoadingPanel", true), nullptr);
    }

    std::unique_ptr<testing_support::JavaFixture> java;
    QM::QMSDK* sdk = nullptr;
    engine::Ref<LoadingPanel> panel;
    std::vector<std::string> avatars;
    bool panelAliveAtAvatar = false;
};

TEST_F(LoadingPanelTest, BarGrowsFromItsLeftEdgeOverFiveSeconds) {
    LoadingPanel* p = Open();
    ASSERT_NE(p, nullptr);
    engine::Image* bar = p->ImageSlider.Get();
    ASSERT_NE(bar, nullptr);
    StepFrames(1);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0);
    const engine::RectTransform& t = bar->Owner().Transform();
    EXPECT_LT(t.SizeDelta().x, 466 * 3 * kFrameSeconds / 5);

    Step(2.5 - kFrameSeconds);
    EXPECT_NEAR(t.SizeDelta().x, 233, 2);
    EXPECT_FLOAT_EQ(t.SizeDelta().y, 33);
    EXPECT_NEAR(t.LocalPosition().x, -116.5f, 1);
    EXPECT_NEAR(t.LocalPosition().x - t.SizeDelta().x / 2, -233, 0.01f);

    Step(2.5 + kFrameSeconds);
    EXPECT_GE(t.SizeDelta().x, 466);
    EXPECT_LT(t.SizeDelta().x, 466 + 466 * 2 * kFrameSeconds / 5);
    EXPECT_NEAR(t.LocalPosition().x - t.SizeDelta().x / 2, -233, 0.01f);
    EXPECT_TRUE(IsOpen(kLoadingId));
}

TEST_F(LoadingPanelTest, RoutesByTheSwitchAndTheWeChatBinding) {
    struct Case {
        int wxlogin;
        int thirdPartType;
        int next;
    };
    const Case cases[] = {
        {0, 0, kMainId}, {0, 1, kMainId}, {1, 0, kWeChatId}, {1, 1, kMainId}, {2, 0, kMainId},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("wxlogin " + std::to_string(c.wxlogin) + ", thirdPartType " +
                     std::to_string(c.thirdPartType));
        MoneySystem::MoneySystem::instance().Clear();
        avatars.clear();
        SetWxlogin(c.wxlogin);
        SetUser(c.thirdPartType);
        ASSERT_NE(Open(), nullptr);
        Step(5 - 2 * kFrameSeconds);
        EXPECT_FALSE(IsOpen(kMainId) || IsOpen(kWeChatId)) << "routed before the bar was full";
        EXPECT_FALSE(MoneyStarted());
        Step(3 * kFrameSeconds);
        EXPECT_TRUE(IsOpen(c.next));
        EXPECT_FALSE(IsOpen(c.next == kMainId ? kWeChatId : kMainId));
        EXPECT_TRUE(MoneyStarted());
        // Only the main screen gets the avatar; an empty address answers at once with a null sprite.
        EXPECT_EQ(avatars,
                  c.next == kMainId ? std::vector<std::string>{"sprite"} : std::vector<std::string>{});
        StepFrames(1);
        ExpectGoneForGood();
        EXPECT_FALSE(log().Contains("Init has already run"));
        UIManager::Instance().CloseUI(c.next, true);
        StepFrames(1);
    }
}

// Any record that exists while the bar runs waits for the bar, then routes on the very next frame.
TEST_F(LoadingPanelTest, ARecordDuringTheBarRoutesTheFrameAfterIt) {
    LoadingPanel* p = Open();
    ASSERT_NE(p, nullptr);
    Step(1);
    SetUser(0);
    const engine::RectTransform& t = p->ImageSlider->Owner().Transform();
    ASSERT_TRUE(RunUntil([&] { return t.SizeDelta().x >= 466; }, 5));
    EXPECT_FALSE(IsOpen(kMainId));
    StepFrames(1);
    EXPECT_TRUE(IsOpen(kMainId));
    EXPECT_EQ(Logins(), 0u);
}

TEST_F(LoadingPanelTest, WithoutARecordTipAndNewLoginEveryFiveSeconds) {
    ASSERT_NE(Open(), nullptr);
    // Nothing in the first five seconds after the bar.
    Step(9.9);
    EXPECT_EQ(Logins(), 0u);
    EXPECT_FALSE(IsOpen(kTipId));
    Step(0.3);
    EXPECT_EQ(Logins(), 1u);
    ASSERT_TRUE(IsOpen(kTipId));
    EXPECT_EQ(TipText(), "网络连接失败");
    // The tip goes after its four seconds; the next retry comes five seconds after the first.
    Step(4.1);
    EXPECT_FALSE(IsOpen(kTipId));
    EXPECT_EQ(Logins(), 1u);
    Step(0.6);
    EXPECT_EQ(Logins(), 1u);
    Step(0.3);
    EXPECT_EQ(Logins(), 2u);
    EXPECT_TRUE(IsOpen(kTipId));
    EXPECT_TRUE(IsOpen(kLoadingId));
    EXPECT_FALSE(MoneyStarted());

    // A record ends the wait on the next frame, with no further login.
    SetUser(0);
    StepFrames(2);
    EXPECT_TRUE(IsOpen(kMainId));
    EXPECT_TRUE(MoneyStarted());
    Step(6);
    EXPECT_EQ(Logins(), 2u);
    ExpectGoneForGood();
}

// The money system is started once, and before the next screen opens, on either route.
TEST_F(LoadingPanelTest, StartsTheMoneySystemOnceBeforeTheNextScreenOpens) {
    struct Case {
        int wxlogin;
        EnumUI next;
        const char* path;
    };
    const Case cases[] = {{0, EnumUI::MainPanel, "MainPanel"},
                          {1, EnumUI::WeChatLogInPanel, "LogIn/WeChatLogInPanel"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        MoneySystem::MoneySystem::instance().Clear();
        // The probe waits in the pool under the next screen's template, so the opening takes it.
        engine::SceneObject* parked =
            rt().GetScene().CreateObject("Probe", UIManager::Instance().UiRoot->getReleasePool());
        auto* probe = parked->Add<NextScreenProbe>();
        probe->ABPath = c.path;
        probe->panelId = static_cast<int>(c.next);
        probe->layerIndex = 1;
        UIManager::Instance().elementPools[c.path].emplace_back(parked);

        SetWxlogin(c.wxlogin);
        SetUser(0);
        ASSERT_NE(Open(), nullptr);
        Step(5 + 2 * kFrameSeconds);
        EXPECT_EQ(probe->opened, 1);
        EXPECT_TRUE(probe->moneyStartedAtOpen);
        EXPECT_FALSE(log().Contains("Init has already run"));
        StepFrames(1);
        ExpectGoneForGood();
        UIManager::Instance().CloseUI(probe, true);
        StepFrames(1);
    }
}

// The avatar's answer comes after the panel is gone and still reaches the bus.
TEST_F(LoadingPanelTest, AvatarArrivesAfterThePanelIsDestroyed) {
    testing_support::ServerFixture server;
    SetUser(1, server.BaseUrl() + "/avatar/me.png");
    ASSERT_NE(Open(), nullptr);
    Step(5 + 2 * kFrameSeconds);
    ASSERT_TRUE(IsOpen(kMainId));
    StepFrames(1);
    ExpectGoneForGood();
    ASSERT_TRUE(RunUntilReal([&] { return !avatars.empty(); }));
    EXPECT_EQ(avatars, std::vector<std::string>{"sprite"});
    EXPECT_FALSE(panelAliveAtAvatar);
    bool asked = false;
    for (const auto& r : server.Requests()) asked = asked || r.Path() == "/avatar/me.png";
    EXPECT_TRUE(asked);
}

} // namespace
