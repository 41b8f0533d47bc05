// The game's ad placements: the placement name of every ad site and pop-up kind, what reaches the ad
// bridge, the task count of a rewarded video, and the answers without a bridge.
#include "support/JavaFixture.h"
#include "support/RuntimeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/platform/JavaBridge.h"
#include "engine/platform/Screen.h"
#include "framework/messages/DelMessageHandle.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/messages/Notification.h"
#include "game/ads/AdMgr.h"
#include "game/money/TaskType.h"
#include "sdk/ads/SdkMgr.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using Parlor::AdMgr;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Args = std::vector<engine::java::Arg>;
using Site = AdMgr::Adsite;
using Kind = AdMgr::MixtureType;

constexpr const char* kAdClass = host::java_sim::kAdClass;

// Bus messages and ad callbacks go into the one list, heard, so a test can check their order
// relative to each other. The Java side is not created in SetUp, because some tests need it absent
// or without a bridge.
class AdMgrTest : public testing_support::RuntimeFixture {
  protected:
    void SetUp() override {
        MessageDispacher::Instance().Clear();
        // Writes the task type as a number after "137:", or "?" when the message carries no such
        // item, so a malformed message shows up as a mismatch.
        MessageDispacher::Instance().AddNotification(
            LanternEvent::FulfilTask, DelMessageHandle::Bind(nullptr, [this](Notification& n) {
                const auto* type = n.GetItemAs<MoneySystem::TaskType>("TaskType");
                heard.push_back("137:" + (type ? std::to_string(static_cast<int>(*type)) : "?"));
            }));
    }
    // The handler captures this fixture and is dropped first. The Java side was built on the
    // runtime, so it is released before the base class tears down.
    void TearDown() override {
        MessageDispacher::Instance().Clear();
        java.reset();
        RuntimeFixture::TearDown();
    }

    // The simulated Java side with the ad class open and the bridge up.
    void Bring() {
        java = std::make_unique<testing_support::JavaFixture>(rt());
        // The bridge is brought up on top of the simulated Java side, which therefore has to exist
        // first.
        Vel::Lumo::SdkMgr::Init();
        // Forgets the calls made while starting up, so that tests count only their own.
        java->Sim().Recorder().Clear();
    }

    // Gives an empty list when no Java side has been created, so it can be asked at any time.
    std::vector<host::java_sim::RecordedCall> Calls(const char* method) const {
        return java ? java->Calls(kAdClass, method) : std::vector<host::java_sim::RecordedCall>{};
    }

    // Makes a callback that notes its label together with the ad id it receives, for example
    // "fail:合成跳级".
    std::function<void(const std::string&)> On(const std::string& what) {
        return [this, what](const std::string& adId) { heard.push_back(what + ":" + adId); };
    }

    AdMgr& ads() { return AdMgr::instance(); }

    std::unique_ptr<testing_support::JavaFixture> java;
    std::vector<std::string> heard;
};

TEST_F(AdMgrTest, EveryAdSiteShowsItsPlacementAndUnknownSitesTheDefault) {
    const std::vector<std::pair<int, std::string>> sites = {
        {0, "默认配置"}, {1, "猫币奖励"},     {2, "合成跳级"},  {3, "合成红包"},
        {4, "红包抽奖"}, {5, "任务奖励翻倍"}, {6, "气泡红包"},  {7, "弹窗红包"},
        {8, "图鉴界面"}, {9, "任务界面"},     {12, "默认配置"}, {-1, "默认配置"},
    };
    Bring();
    java->ScriptAds("*", "none");
    for (const auto& [site, name] : sites) {
        SCOPED_TRACE(site);
        // Cleared for each site, so the check for exactly one call applies to this site alone.
        java->Sim().Recorder().Clear();
        ads().ShowMixtureAd(static_cast<Site>(site), nullptr, nullptr, nullptr, nullptr);
        const auto calls = Calls("showMixtureAd");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].args, (Args{name, false}));
    }
}

// Kind 14 and the unknown -1 share the default name. The names are looked up before the bridge
// exists; one dismissal afterwards shows that the same name reaches Java.
TEST_F(AdMgrTest, EveryPopUpKindHasItsNativePlacementAndUnknownKindsTheDefault) {
    const std::vector<std::pair<int, std::string>> kinds = {
        {0, "任务奖励选择_原生"}, {1, "奖励获得_原生"}, {2, "弹窗红包界面_原生"}, {3, "获得抽奖卷_原生"},
        {4, "获得猫币_原生"},     {5, "免费升级_原生"}, {6, "答题_原生"},         {7, "升级解锁_原生"},
        {8, "红包抽奖_原生"},     {9, "现金抽奖_原生"}, {10, "查看奖励_原生"},    {11, "提现_原生"},
        {12, "打卡_原生"},        {13, "任务_原生"},    {14, "默认_原生"},        {-1, "默认_原生"},
    };
    for (const auto& [kind, name] : kinds)
        EXPECT_EQ(ads().GetMixtureName(static_cast<Kind>(kind)), name) << kind;

    Bring();
    ads().DismissMixtureView(Kind::SignInPanel);
    const auto dismissed = Calls("dismissMixtureView");
    ASSERT_EQ(dismissed.size(), 1u);
    EXPECT_EQ(dismissed[0].args, Args{std::string("打卡_原生")});
}

// The task message stands between "show" and "reward", so a caller's reward action already finds
// the video counted.
TEST_F(AdMgrTest, ARewardCountsTheVideoForTheTasksBeforeTheCallersReward) {
    Bring();
    java->ScriptAds("*", "show,reward,hide");
    ads().ShowMixtureAd(Site::catCoin, On("show"), On("fail"), On("reward"), On("hide"));
    // The scripted events arrive while frames are stepped.
    Step(3);
    EXPECT_THAT(heard, ElementsAre("show:猫币奖励", "137:7", "reward:猫币奖励", "hide:猫币奖励"));

    // Counted also when the caller wants no reward action.
    heard.clear();
    ads().ShowMixtureAd(Site::bubble, nullptr, nullptr, nullptr, nullptr);
    Step(3);
    EXPECT_THAT(heard, ElementsAre("137:7"));
}

TEST_F(AdMgrTest, AVideoThatFailsOrClosesEarlyCountsNothing) {
    for (const char* script : {"fail", "show,hide"}) {
        SCOPED_TRACE(script);
        heard.clear();
        // Each script gets a new Java side and an empty scene; the old side is released before the
        // scene is emptied and the bridge is brought up again.
        java.reset();
        rt().GetScene().DestroyAll();
        Bring();
        java->ScriptAds("*", script);
        // No show callback is passed, so the second script leaves just the "hide" entry in the
        // list.
        ads().ShowMixtureAd(Site::popRed, nullptr, On("fail"), On("reward"), On("hide"));
        Step(3);
        for (const std::string& h : heard) {
            // Searching backwards from position 0 tests for a prefix: npos means that the entry
            // does not begin with this text.
            EXPECT_EQ(h.rfind("137", 0), std::string::npos) << h;
            EXPECT_EQ(h.rfind("reward", 0), std::string::npos) << h;
        }
        // With an empty list the loop above would pass without checking anything.
        EXPECT_FALSE(heard.empty());
    }
}

TEST_F(AdMgrTest, ANativeViewSitsAtTheScreenHeightLessFiveHundredPixels) {
    rt().GetScreen().SetSize(1080, 1920);
    Bring();
    ads().ShowMixtureView(Kind::PopupPanel, 640, 500, On("show"), On("fail"), On("hide"));
    const auto calls = Calls("showMixtureView");
    ASSERT_EQ(calls.size(), 1u);
    // 1920 - 500 = 1420 is the position sent. The 640 passed by the caller does not appear in the
    // call.
    EXPECT_EQ(calls[0].args, (Args{std::string("奖励获得_原生"), 1420.0f, 500.0f}));
    Step(1);
    EXPECT_THAT(heard, ElementsAre("show:奖励获得_原生"));
}

// No frame is stepped, so the failures must come during the calls themselves. The view without
// callbacks adds nothing to the list, nor do the two dismissals, and no call reaches Java.
TEST_F(AdMgrTest, WithoutTheBridgeShowsFailAtOnceAndDismissingDoesNothing) {
    java = std::make_unique<testing_support::JavaFixture>(rt()); // a Java side, but no bridge brought up
    ads().ShowMixtureAd(Site::turntable, On("show"), On("fail"), On("reward"), On("hide"));
    ads().ShowMixtureView(Kind::TaskPanel, 0, 500, On("show"), On("fail"), On("hide"));
    ads().ShowMixtureView(Kind::TaskPanel, 0, 500); // no callbacks at all
    ads().ShowBanner(Site::catCoin, 100, 200, On("show"), On("fail"), On("hide"));
    ads().ShowMixtureBlackView(Site::compoundUp, 0.3f, 500, On("show"), On("fail"), On("hide"));
    ads().DismissMixtureView(Kind::TaskPanel);
    ads().DismissBanner(Site::catCoin);
    // The banner reports "block_refresh" as its id where the other three report their placement
    // name.
    EXPECT_THAT(heard, ElementsAre("fail:红包抽奖", "fail:任务_原生", "fail:block_refresh", "fail:合成跳级"));
    EXPECT_THAT(java->Recorder().Calls(), IsEmpty());
}

// The banner fails during the call even with the bridge up. The black view uses the same Java
// method as the native view but a video placement: sites 2 to 7 keep their own name, while 0, 1, 8
// and 9 get 猫币奖励.
TEST_F(AdMgrTest, TheBannerAlwaysFailsAndTheBlackViewBorrowsAVideoPlacement) {
    Bring();
    ads().ShowBanner(Site::popRed, 100, 200, On("show"), On("fail"), On("hide"));
    EXPECT_THAT(heard, ElementsAre("fail:block_refresh"));

    const std::vector<std::pair<int, std::string>> sites = {
        {0, "猫币奖励"},     {1, "猫币奖励"}, {2, "合成跳级"}, {3, "合成红包"}, {4, "红包抽奖"},
        {5, "任务奖励翻倍"}, {6, "气泡红包"}, {7, "弹窗红包"}, {8, "猫币奖励"}, {9, "猫币奖励"},
    };
    for (const auto& [site, name] : sites) {
        SCOPED_TRACE(site);
        java->Sim().Recorder().Clear();
        ads().ShowMixtureBlackView(static_cast<Site>(site), 0.3f, 400, nullptr, nullptr, nullptr);
        const auto calls = Calls("showMixtureView");
        ASSERT_EQ(calls.size(), 1u);
        // Position and height go through as given, 0.3 and 400, with no conversion by the screen
        // height.
        EXPECT_EQ(calls[0].args, (Args{name, 0.3f, 400.0f}));
    }
}

} // namespace
