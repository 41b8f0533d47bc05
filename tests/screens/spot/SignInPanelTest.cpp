// The check-in panel on its real template against the local reward server: what a feed shows for the
// counts it finds, message 128 on a pooled panel, the order of a check-in's steps, the claim's fields, the
// reward pop-up after a city change, replies that open nothing, and taps that must not check in.
#include "screens/spot/SpotTestBase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "framework/messages/DelMessageHandle.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/ui/UIManager.h"
#include "game/Game.h"
#include "game/data/GameConfig.h"
#include "game/data/Map.h"
#include "game/data/PlayerData.h"
#include "screens/popup/PopupPanel.h"
#include "screens/spot/SignInPanel.h"
#include "support/PointerHelpers.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace spot_test {
namespace {

using Parlor::SignInPanel;
using ::testing::ElementsAre;

constexpr const char* kAdView = "打卡_原生";

// Drives the panel through real taps and reads it back through the scene, so the checks cover the
// template's wiring as well as the panel's fields.
class SignInPanelTest : public SpotTestBase {
  protected:
    SignInPanel* OpenPanel() { return dynamic_cast<SignInPanel*>(Open(EnumUI::SignInPanel)); }
    bool TapCheckIn() { return testing_support::Tap(rt(), PopupPath("SignInPanel/textbtn")); }
    std::string Button() { return SpriteOf("SignInPanel/textbtn/BtnImage"); }
    std::string Photo() { return SpriteOf("SignInPanel/Imagephoto"); }
    Parlor::PopupPanel* Popup() {
        // Looks the panel up with find, so asking does not add an entry to the table of open
        // panels that IsOpen reads.
        auto& open = UIManager::Instance().dicOpenPanels;
        auto it = open.find(static_cast<int>(EnumUI::PopupPanel));
        return it == open.end() ? nullptr : dynamic_cast<Parlor::PopupPanel*>(it->second.Get());
    }
    // Returns the description of the first landmark with that name. The fallback text makes a name
    // missing from the config fail the comparison instead of passing as an empty string.
    static std::string DescribeOf(const std::string& placeName) {
        for (const auto& spot : Parlor::Game::instance()->gameConfig()->GetConfig<Parlor::Map>()->landmark)
            if (spot->placeName == placeName) return spot->describe;
        return "<not configured>";
    }
    // Runs frames until the pop-up opened or a second of real time passed.
    bool PopupOpens() {
        // Returns as soon as the pop-up is there. A test expecting none waits the full second,
        // which gives a late reply time to show itself.
        return RunUntilReal([&] { return Popup() != nullptr; }, 1.0);
    }
};

// The order of the rows is part of the test, because a feed without an arrival keeps the button of
// the feed before it. Counts 0 and 1 mean arrived and give btn_1; the next row, 1 and 1, is not
// arrived yet still expects btn_1. After the finished city (5 and 5) sets btn_2, the same 1 and 1
// in city 3 expects btn_2.
TEST_F(SignInPanelTest, EachFeedShowsTheNextSpotAndKeepsTheButtonUntilTheCatArrives) {
    struct Case {
        std::string what;
        int city, checkIns, clockCount;
        bool hear128; // message 128 while the panel sits in the pool, before this feed
        std::string title, photo, button;
        bool isClock, adShown, doneLog;
    };
    // One pooled instance throughout, each feed starting where the last one left it.
    const std::vector<Case> cases = {
        {"first feed, not arrived", 2, 0, 0, false, "蜘蛛侠栈道", "Texture/mapScenic/zhizhuxia",
         "Texture/btn_2", false, true, false},
        {"arrived", 2, 0, 1, false, "蜘蛛侠栈道", "Texture/mapScenic/zhizhuxia", "Texture/btn_1", true, true,
         false},
        {"not arrived keeps the open look", 2, 1, 1, false, "璇玑旋转餐厅", "Texture/mapScenic/canting",
         "Texture/btn_1", true, true, false},
        {"city done", 2, 5, 5, false, "璇玑旋转餐厅", "Texture/mapScenic/canting", "Texture/btn_2", false,
         false, true},
        {"not arrived keeps the done look", 3, 1, 1, false, "断桥残雪", "Texture/mapScenic/duanqiao",
         "Texture/btn_2", false, true, false},
        {"128 heard in the pool", 3, 2, 2, true, "三潭映月", "Texture/mapScenic/santan", "Texture/btn_1",
         true, true, false},
    };
    SignInPanel* first = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlaceInCity(c.city, c.checkIns, c.clockCount);
        // Sent while the panel is closed. With counts 2 and 2 the feed alone would leave the
        // button as it was, so the btn_1 expected in that row can only come from this message.
        if (c.hear128) Notification(LanternEvent::ISClock).Send();
        // Both records are emptied for each row, so the single track and the single dismissal
        // expected below belong to this opening alone.
        java->Sim().Recorder().Clear();
        log().Clear();
        SignInPanel* panel = OpenPanel();
        ASSERT_NE(panel, nullptr);
        if (!first) first = panel;
        // The same address each time proves that the panel came from the pool; with a fresh
        // instance the rows about a kept look would test nothing.
        EXPECT_EQ(panel, first);
        EXPECT_EQ(TextOf("SignInPanel/textTitle"), c.title);
        EXPECT_EQ(TextOf("SignInPanel/textIntroduce"), DescribeOf(c.title));
        EXPECT_EQ(Photo(), c.photo);
        EXPECT_EQ(Button(), c.button);
        EXPECT_EQ(panel->IsClock, c.isClock);
        EXPECT_EQ(AdShows(kAdView), c.adShown ? 1u : 0u);
        EXPECT_EQ(log().Contains("打卡点已结束！"), c.doneLog);
        // Closing by tap also returns the panel to the pool, which the next row depends on.
        ASSERT_TRUE(testing_support::Tap(rt(), PopupPath("SignInPanel/btnClose")));
        EXPECT_FALSE(IsOpen(EnumUI::SignInPanel));
        EXPECT_EQ(Tracks("打卡_关闭"), 1u);
        // Expected in the finished city as well, where no ad view was shown: closing dismisses it
        // regardless.
        EXPECT_EQ(AdDismisses(kAdView), 1u);
    }
}

TEST_F(SignInPanelTest, ACheckInRunsItsStepsInOrderAndThePopupNamesTheSpotOfTheTap) {
    // The last spot of city 2: the check-in moves the journey to city 3 before the reply comes.
    PlaceInCity(2, 4, 5);
    // Four check-ins of five with a count of 5 means the cat has arrived at the fifth spot, the
    // one with index 4.
    SignInPanel* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(TextOf("SignInPanel/textTitle"), "摩天轮");

    struct Seen {
        std::size_t sounds, tracks, claims;
        bool panelOpen, popupOpen;
    };
    // Holds a snapshot taken inside each message handler. After the tap only the end state is
    // left, so the order of the steps can be seen only from within.
    std::vector<std::pair<int, Seen>> seen;
    auto look = [&] {
        return Seen{Playing(SignInPanel::kStarSound), Tracks("打卡_打卡点击"), net->claims.size(),
                    IsOpen(EnumUI::SignInPanel), IsOpen(EnumUI::PopupPanel)};
    };
    for (int id : {LanternEvent::ISBtnTrue, LanternEvent::AddRecordCount})
        MessageDispacher::Instance().AddNotification(
            id, DelMessageHandle::Bind(nullptr, [&, id](Notification&) { seen.emplace_back(id, look()); }));
    // The claim leaves after the sound, the track and the button's done look, before 112.
    std::optional<Seen> atClaim;
    bool clockAtClaim = true;
    std::size_t messagesAtClaim = 0;
    // The recording client stores the claim before it calls this, so the snapshot already includes
    // the claim itself. The number of messages seen by then places the claim between the two.
    net->onClaim = [&](const RecordingGameNet::Claim&) {
        atClaim = look();
        clockAtClaim = panel->IsClock;
        messagesAtClaim = seen.size();
    };
    Record({LanternEvent::ISBtnTrue, LanternEvent::AddRecordCount});
    // Holds the reply back so that the state between the tap and the answer can be checked without
    // racing the server.
    auto latch = std::make_shared<devserver::ReplyLatch>();
    ScriptReply({{"code", 0}, {"msg", "success"}, {"data", {{"awards", {popup_test::AwardJson(0, 3000)}}}}},
                latch);

    ASSERT_TRUE(TapCheckIn());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, LanternEvent::ISBtnTrue);
    // All zeros at the first message: 142 goes out before the sound, the track and the claim.
    EXPECT_EQ(seen[0].second.sounds, 0u);
    EXPECT_EQ(seen[0].second.tracks, 0u);
    EXPECT_EQ(seen[0].second.claims, 0u);
    EXPECT_EQ(seen[1].first, LanternEvent::AddRecordCount);
    EXPECT_EQ(seen[1].second.sounds, 1u);
    EXPECT_EQ(seen[1].second.tracks, 1u);
    EXPECT_EQ(seen[1].second.claims, 1u);
    // At 112 the panel is still open, while the check after the tap finds it closed, so closing is
    // the last of these steps.
    EXPECT_TRUE(seen[1].second.panelOpen);
    EXPECT_FALSE(seen[1].second.popupOpen);
    EXPECT_THAT(SentIds(), ElementsAre(142, 112));
    ASSERT_TRUE(atClaim.has_value());
    // One message seen means that 142 had been handled and 112 had not when the claim left.
    EXPECT_EQ(messagesAtClaim, 1u);
    EXPECT_EQ(atClaim->sounds, 1u);
    EXPECT_EQ(atClaim->tracks, 1u);
    EXPECT_FALSE(clockAtClaim);
    EXPECT_TRUE(atClaim->panelOpen);
    EXPECT_FALSE(IsOpen(EnumUI::SignInPanel));
    EXPECT_FALSE(panel->IsClock);
    // Read through the panel's own field because the panel is closed by now; the pooled object
    // outlives its closing.
    ASSERT_TRUE(panel->BtnImage && panel->BtnImage->sprite);
    EXPECT_EQ(panel->BtnImage->sprite->path, "Texture/btn_2");

    ASSERT_EQ(net->claims.size(), 1u);
    EXPECT_EQ(net->claims[0].gameCode, "GameLanternCat");
    // Still city 2, although the journey stands at city 3 once the tap is over: the fields are
    // taken before 112 moves it on.
    EXPECT_EQ(net->claims[0].cityId, "2");
    EXPECT_EQ(net->claims[0].punchId, "5");
    // The data service has counted it and moved on.
    EXPECT_EQ(pd().currentCityID, 3);
    // The counts are indexed by city level, so city 2 keeps its own total (4 before, 5 now) after
    // the move to city 3.
    EXPECT_EQ(pd().recordCount[2], 5);

    // Held reply: nothing opens until it arrives.
    Step(0.2);
    EXPECT_FALSE(IsOpen(EnumUI::PopupPanel));
    latch->Release();
    ASSERT_TRUE(PopupOpens());
    Parlor::PopupPanel* popup = Popup();
    // The name has to be kept from the tap. Looking up the current spot when the reply arrives
    // would give one of city 3.
    EXPECT_EQ(popup->scenicName, "摩天轮");
    ASSERT_EQ(popup->popupArps.size(), 4u);
    // The arguments are held as std::any, and any_cast throws if the stored type is not exactly
    // std::string, so this checks the type along with the value.
    EXPECT_EQ(std::any_cast<std::string>(popup->popupArps[1]), "4");
    EXPECT_EQ(std::any_cast<std::string>(popup->popupArps[2]), "1");
    EXPECT_EQ(TextOf("PopupPanel/packetText"), "3000");
    // The callback refers to locals of this test, so it is removed before they go out of scope.
    net->onClaim = nullptr;
}

TEST_F(SignInPanelTest, TheClaimCarriesTheCityLevelAndTheOneBasedSpotAsDecimalTexts) {
    // Two check-ins make the next spot index 2, which is sent as "3"; the city is sent as its
    // level without any shift.
    PlaceInCity(3, 2, 3);
    OpenPanel();
    ASSERT_TRUE(TapCheckIn());
    ASSERT_EQ(net->claims.size(), 1u);
    EXPECT_EQ(net->claims[0].cityId, "3");
    EXPECT_EQ(net->claims[0].punchId, "3");
    // The real server pays the check-in; the pop-up names the spot.
    ASSERT_TRUE(PopupOpens());
    EXPECT_EQ(Popup()->scenicName, "三潭映月");
    EXPECT_EQ(pd().recordCount[3], 3);
}

TEST_F(SignInPanelTest, RepliesWithoutAnAwardToShowOpenNothingButTheCheckInCounts) {
    struct Case {
        std::string what;
        nlohmann::json reply; // null: an HTTP error
    };
    // The first reply carries an award of 500 next to a failing code, so it is the code and not
    // the presence of awards that must keep the pop-up shut.
    const std::vector<Case> cases = {
        {"game failure with data",
         {{"code", 1006},
          {"msg", "already settled"},
          {"data", {{"awards", {popup_test::AwardJson(0, 500)}}}}}},
        {"game failure without data", {{"code", 1006}, {"msg", "already settled"}}},
        {"success with an empty award list",
         {{"code", 0}, {"msg", "success"}, {"data", {{"awards", nlohmann::json::array()}}}}},
        {"HTTP error", nullptr},
    };
    int checkIns = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The count stays one ahead of the check-ins, so each case starts as arrived: 0 and 1,
        // then 1 and 2, up to 3 and 4. The last case ends at 4 of 5, so the journey stays in city
        // 2 throughout.
        PlaceInCity(2, checkIns, checkIns + 1);
        if (c.reply.is_null())
            server.QueueReply("/api/v1/game/finished", devserver::Reply::Error(500, 500, "boom"));
        else
            ScriptReply(c.reply);
        // Taken before the tap, so that waiting for one more request proves the claim reached the
        // server. Without that, a missing pop-up could just mean that nothing had been asked.
        const std::size_t answered = server.Requests().size();
        OpenPanel();
        ASSERT_TRUE(TapCheckIn());
        ++checkIns;
        // Checked before the reply is waited for: the check-in counts on the tap and does not
        // depend on the claim's outcome.
        EXPECT_EQ(pd().recordCount[2], checkIns);
        ASSERT_TRUE(server.WaitForRequests(answered + 1));
        EXPECT_FALSE(PopupOpens());
    }
}

TEST_F(SignInPanelTest, WithoutRewardsACheckInSendsBothMessagesAndNoClaim) {
    // Static switch that outlasts the test; the fixture's TearDown turns it on again.
    Parlor::Game::SetMotivate(false);
    PlaceInCity(2, 0, 1);
    OpenPanel();
    Record({LanternEvent::ISBtnTrue, LanternEvent::AddRecordCount});
    ASSERT_TRUE(TapCheckIn());
    EXPECT_THAT(SentIds(), ElementsAre(142, 112));
    EXPECT_TRUE(net->claims.empty());
    EXPECT_EQ(pd().recordCount[2], 1);
    EXPECT_FALSE(IsOpen(EnumUI::SignInPanel));
    EXPECT_FALSE(PopupOpens());
}

TEST_F(SignInPanelTest, TapsThatMustNotCheckInOnlyLog) {
    struct Case {
        std::string what;
        bool hear128;          // while open, before the tap
        int checkInsElsewhere; // check-ins counted by the main screen before the tap
    };
    const std::vector<Case> cases = {
        {"not arrived", false, 0},
        // The panel heard the arrival, then the main screen's button checked the spot in.
        {"stale panel", true, 1},
    };
    // Registered once, outside the loop: a handler added in each pass would record every later
    // message twice.
    Record({LanternEvent::ISBtnTrue, LanternEvent::AddRecordCount});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Counts 1 and 1 mean not arrived. In the stale case the count rises to 2 and message 128
        // opens the panel's button, then the check-in made elsewhere brings the counts to 2 and 2.
        // The panel still has IsClock true at the tap, so the refusal has to come from the counts.
        PlaceInCity(2, 1, 1);
        SignInPanel* panel = OpenPanel();
        ASSERT_NE(panel, nullptr);
        ASSERT_FALSE(panel->IsClock);
        if (c.hear128) {
            pd().clockCount = 2;
            Notification(LanternEvent::ISClock).Send();
            EXPECT_TRUE(panel->IsClock);
        }
        for (int i = 0; i < c.checkInsElsewhere; ++i) Notification(LanternEvent::AddRecordCount).Send();
        const int before = pd().GetRecordCount();
        // Drops the AddRecordCount the test itself has just sent, which the recorder caught too.
        sent.clear();
        log().Clear();
        java->Sim().Recorder().Clear();

        ASSERT_TRUE(TapCheckIn());
        EXPECT_TRUE(log().Contains("不能打卡！"));
        EXPECT_TRUE(sent.empty());
        EXPECT_TRUE(net->claims.empty());
        EXPECT_EQ(Tracks("打卡_打卡点击"), 0u);
        EXPECT_EQ(Playing(SignInPanel::kStarSound), 0u);
        EXPECT_EQ(pd().GetRecordCount(), before);
        EXPECT_TRUE(IsOpen(EnumUI::SignInPanel));
        // The panel stayed open after the refused tap and is closed here so that the next pass
        // feeds it anew.
        panel->Close(false);
    }
}

} // namespace
} // namespace spot_test
