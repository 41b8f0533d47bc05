// The main screen's own parts on its real template: the opening table, the tutorial start, the buttons,
// the counters and bus handlers, the refill bar, the jackpot pulse, the halos, the pause analytics and
// the safe-area fit.
#include "screens/main/MainScreenTestBase.h"

#include "engine/anim/Tween.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/widgets/Slider.h"
#include "framework/ResManager.h"
#include "framework/messages/DelMessageHandle.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/messages/Notification.h"
#include "framework/ui/UIManager.h"
#include "game/Game.h"
#include "game/MainPanelBase.h"
#include "game/data/GameConfig.h"
#include "game/data/PlayerData.h"
#include "game/money/GameTurnTable.h"
#include "game/money/MoneySystem.h"
#include "game/rules/DataService.h"
#include "game/rules/StoreService.h"
#include "screens/common/TipsPanel.h"
#include "screens/fx/DrawImage.h"
#include "screens/fx/FocusMgr.h"
#include "screens/main/MainPanel.h"
#include "sdk/core/Timer.h"
#include "sdk/core/TimerManager.h"
#include "sdk/net/account/BalanceInfo.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace main_screen_test {
namespace {

using Parlor::MainPanel;
using Parlor::MainPanelBase;

// Panels are looked up afresh in the UI manager at each call, so the helpers stay correct after a
// screen has been closed and opened again. Those that read `panel` need Open to have run first.
class MainPanelScreenTest : public MainScreenTestBase {
  protected:
    void TearDown() override {
        // The money system is a singleton that some tests initialise, so it would carry its models
        // into the next test. It is cleared first, while the base fixture's world is still
        // standing.
        MoneySystem::MoneySystem::instance().Clear();
        MainScreenTestBase::TearDown();
    }
    static void CloseAll() {
        // Collects the ids first because closing a panel can change the map under the loop. The
        // main screen stays open, since the tests go on using it.
        std::vector<int> ids;
        for (const auto& [id, p] : UIManager::Instance().dicOpenPanels)
            if (id != static_cast<int>(EnumUI::MainPanel)) ids.push_back(id);
        for (int id : ids) UIManager::Instance().CloseUI(id, false);
    }
    float Bar() { return panel->BuyCatProgress->value(); }
    // Null means that the halo was not created yet or has been destroyed, while a hidden halo is
    // still returned. The draw button's halo is only hidden by a tap, whereas the savings pot's is
    // destroyed, so tests pick this or HaloShown accordingly.
    engine::SceneObject* Halo(const std::string& target) {
        auto it = panel->focusMar->halo.find(target);
        return it == panel->focusMar->halo.end() ? nullptr : it->second.Get();
    }
    bool HaloShown(const std::string& target) {
        engine::SceneObject* h = Halo(target);
        return h && h->ActiveSelf();
    }
    // Returns an empty string when no tip is open, so a check against a real text also proves that
    // the tip is showing.
    static std::string TipText() {
        auto& open = UIManager::Instance().dicOpenPanels;
        auto it = open.find(static_cast<int>(EnumUI::ShowTips));
        auto* tip = it == open.end() ? nullptr : dynamic_cast<Parlor::TipsPanel*>(it->second.Get());
        return tip ? tip->tipsText->text : "";
    }
    // These events must carry exactly one parameter, named like the event itself. Anything else
    // becomes "<bad>", so a malformed event fails the comparison instead of dropping out of the
    // list.
    std::vector<std::string> ParamsOf(const std::string& key) {
        std::vector<std::string> out;
        for (const auto& e : java->Events(key))
            out.push_back(e.params.size() == 1 && e.params[0].first == key ? e.params[0].second : "<bad>");
        return out;
    }
};

// ---- Opening ----

struct OpeningCase {
    // The rows vary rewards, stock and the real-name check together, so each switch is seen on and
    // off without running all combinations. The check appears only when the configuration asks for
    // it and the player has not passed: certification 1 with cais 0 opens it, 1 with 1 does not.
    const char* name;
    bool motivate;
    int count;
    int certification;
    int cais;
};

class MainPanelOpeningTest : public MainPanelScreenTest, public testing::WithParamInterface<OpeningCase> {};

TEST_P(MainPanelOpeningTest, RewardButtonsRefillAndTheRealNameCheckFollowTheSwitches) {
    const OpeningCase& c = GetParam();
    // All switches are set before Open, since the opening decides from them which buttons show and
    // whether the refill starts.
    Parlor::Game::SetMotivate(c.motivate);
    Player().count = c.count;
    Player().CAIS = c.cais;
    Parlor::Game::instance()->gameConfig()->certification(c.certification);
    Open();
    for (const char* button : {"right/btnRed", "top/ImageRecycle", "top/ImageWithdraw", "down/btnTask"})
        EXPECT_EQ(ActiveAt(button), c.motivate) << button;
    // The cash button does not follow the rewards switch, unlike the four checked above it.
    EXPECT_TRUE(ActiveAt("down/btnCash"));
    EXPECT_EQ(TextOf("down/btnPurchase/countText"), std::to_string(c.count) + "/20");
    EXPECT_FALSE(ActiveAt("btnSignIn"));
    EXPECT_FALSE(ActiveAt("SpeedBadge"));
    EXPECT_EQ(IsOpen(EnumUI::CAISPanel), c.certification == 1 && c.cais != 1);
    // After 3 of 30 seconds an empty stock shows a tenth of the bar. With 5 of 20 cats left the
    // bar stays at 0, so opening starts a refill only for an empty stock, not for one that is
    // merely below the maximum. The refill also runs behind an open real-name check.
    Step(3);
    if (c.count <= 0)
        EXPECT_NEAR(Bar(), 3.0f / 30, 0.01f) << "the refill runs over BuyInterval";
    else
        EXPECT_FLOAT_EQ(Bar(), 0);
}

INSTANTIATE_TEST_SUITE_P(Switches, MainPanelOpeningTest,
                         testing::Values(OpeningCase{"RewardsFullNoCheck", true, 5, 0, 0},
                                         OpeningCase{"NoRewardsEmptyCheckAsked", false, 0, 1, 0},
                                         OpeningCase{"RewardsEmptyCheckPassed", true, 0, 1, 1},
                                         OpeningCase{"NoRewardsFullCheckOff", false, 5, 0, 1}),
                         [](const testing::TestParamInfo<OpeningCase>& i) {
                             return std::string(i.param.name);
                         });

TEST_F(MainPanelScreenTest, EachBusHandlerIsRegisteredOnceAtStartUp) {
    const std::vector<int> ids = {
        LanternEvent::ShowTips,      LanternEvent::itmeChange,      LanternEvent::CoolDownTime,
        LanternEvent::MaxUpgrade,    LanternEvent::MainPanelUpadte, LanternEvent::StepGauge,
        LanternEvent::StartCatWalk,  LanternEvent::SetCatSpeed,     LanternEvent::HeadPortraitsUpdata,
        LanternEvent::UpdataBalance, LanternEvent::stepAward,       LanternEvent::UpdateImageMask,
        LanternEvent::InTheCat,      LanternEvent::ISBtnTrue,       LanternEvent::InitTask};
    // Other objects may listen to the same messages, so the test compares with the count before
    // opening instead of expecting exactly one. A handler registered twice would react twice to
    // each message.
    std::vector<std::size_t> before;
    for (int id : ids) before.push_back(MessageDispacher::Instance().HandlerCount(id));
    Open();
    UIManager::Instance().OpenUI(EnumUI::MainPanel, ObjectArgs{}); // a second opening only feeds it
    StepFrames(2);
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(MessageDispacher::Instance().HandlerCount(ids[i]), before[i] + 1) << ids[i];
}

TEST_F(MainPanelScreenTest, TheTutorialStartsOnlyForANewPlayerATenthOfASecondAfterStartUp) {
    Open();
    EXPECT_FALSE(IsOpen(EnumUI::GuidancePanel));
    // The two steps lie on either side of the tenth of a second: still closed at 0.05 s, open by
    // 0.15 s.
    Step(0.05);
    EXPECT_FALSE(IsOpen(EnumUI::GuidancePanel));
    Step(0.1);
    EXPECT_TRUE(IsOpen(EnumUI::GuidancePanel));

    const ObjectArgs args = panel->TutorialArgs();
    // The arguments are read by position, so their order and exact types are part of the contract:
    // six object references, one position, then one more reference. Stopping on a wrong size also
    // protects the indexed reads below.
    ASSERT_EQ(args.size(), 8u);
    using ObjRef = engine::Ref<engine::SceneObject>;
    const std::vector<engine::SceneObject*> expected = {Find("GridHintBG"),       Find("BtnHintBG"),
                                                        Find("down/btnPurchase"), Find("Panel/Cell0"),
                                                        Find("Panel/Cell1"),      Find("Panel/Cell2")};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The pointer form of any_cast gives null for a wrong type instead of throwing, so a
        // mismatch is reported together with its index.
        const auto* ref = std::any_cast<ObjRef>(&args[i]);
        ASSERT_NE(ref, nullptr) << i;
        EXPECT_EQ(ref->Get(), expected[i]) << i;
    }
    const auto* at = std::any_cast<engine::Vec3>(&args[6]);
    ASSERT_NE(at, nullptr);
    // This is the world position, not the local one, and it is a plain value taken when the
    // arguments are built.
    EXPECT_EQ(*at, Find("catAnimation")->Transform().Position());
    const auto* last = std::any_cast<ObjRef>(&args[7]);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->Get(), Find("ImageSignIn"));
}

TEST_F(MainPanelScreenTest, NoTutorialOnceItWasFinished) {
    SkipTutorial();
    Open();
    Step(1);
    EXPECT_FALSE(IsOpen(EnumUI::GuidancePanel));
}

TEST_F(MainPanelScreenTest, TheTutorialWaitsWhileTheRealNameCheckIsOpen) {
    Parlor::Game::instance()->gameConfig()->certification(1);
    Open();
    ASSERT_TRUE(IsOpen(EnumUI::CAISPanel));
    // Two seconds are far beyond the usual tenth, so the open check is what holds the tutorial
    // back. Once it closes, the tutorial follows within 0.12 s with no further action by the
    // player.
    Step(2);
    EXPECT_FALSE(IsOpen(EnumUI::GuidancePanel));
    UIManager::Instance().CloseUI(static_cast<int>(EnumUI::CAISPanel), false);
    Step(0.12);
    EXPECT_TRUE(IsOpen(EnumUI::GuidancePanel));
}

// ---- Buttons ----

TEST_F(MainPanelScreenTest, EachEntryButtonTracksItsKeyAndOpensItsScreen) {
    SkipTutorial();
    // The wheel's model arrives asynchronously, so the test waits in real time for it before
    // tapping anything.
    MoneySystem::MoneySystem::instance().Init(true);
    Open();
    ASSERT_TRUE(RunUntilReal(
        [] { return MoneySystem::MoneySystem::instance().GetModel<MoneySystem::GameTurnTable>() != nullptr; },
        8));
    struct Case {
        const char* button;
        std::string key;
        EnumUI opens;
    };
    // Some rows share a key and a screen on purpose: both balance displays lead to the withdrawal
    // screen, and both cash buttons lead to the same draw.
    const std::vector<Case> cases = {
        {"down/btnGuide", "图鉴_入口点击", EnumUI::GuidePanel},
        {"top/btnMap", "地图_入口点击", EnumUI::MapPanel},
        {"down/btnStrategy", "攻略_入口点击", EnumUI::StrategyPanel},
        {"top/btnHeadPortraits", "头像_入口点击", EnumUI::HeadPortraitsPanel},
        {"right/btnSaving", "存钱罐_入口点击", EnumUI::PopupSavingPanel},
        {"top/ImageWithdraw", "提现_入口点击", EnumUI::WithdrawPanel},
        {"top/ImageRecycle", "提现_入口点击", EnumUI::WithdrawPanel},
        {"down/btnTask", "任务_入口点击", EnumUI::TaskPanel},
        {"right/btnRed", "抽红包_入口点击", EnumUI::GameTurnTablePanel},
        {"down/btnCash", "抽现金_入口点击", EnumUI::GameTurnTableCashPanel},
        {"right/btnTurnTable", "抽现金_入口点击", EnumUI::GameTurnTableCashPanel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Needed between rows because an open screen could cover the next button, and where two
        // rows open the same screen, one left open would satisfy the check without the tap doing
        // anything.
        CloseAll();
        // Shared keys would otherwise be counted again from an earlier row, making the expected
        // count of 1 wrong.
        java->Sim().Recorder().Clear();
        ASSERT_TRUE(Tap(c.button));
        EXPECT_EQ(Tracks(c.key), 1u);
        // Remembers the latest entry key, which the pause analytics later send as the place the
        // player was last.
        EXPECT_EQ(MainPanelBase::buriedPoint, c.key);
        EXPECT_TRUE(RunUntilReal([&] { return IsOpen(c.opens); }, 8));
    }
}

TEST_F(MainPanelScreenTest, BuyingSendsTheTutorialStepFirstOnlyDuringTheTutorial) {
    for (int stage : {0, 3}) {
        SCOPED_TRACE(stage);
        Player().firstLogin = stage;
        // The second round keeps the panel of the first, so the tutorial stage must be read at the
        // moment of the tap and not remembered from the opening.
        if (!panel) Open();
        seen.clear();
        // Recorders are added in the first round only, as they stay registered; adding them again
        // would list each message twice. Emptying `seen` is enough to separate the rounds.
        if (stage == 0) {
            Record(LanternEvent::GuidanceCallback);
            Record(LanternEvent::buy);
        }
        const int count = Player().count;
        ASSERT_TRUE(Tap("down/btnPurchase"));
        EXPECT_EQ(Player().count, count - 1);
        EXPECT_EQ(TextOf("down/btnPurchase/countText"), std::to_string(count - 1) + "/20");
        ASSERT_EQ(seen.size(), stage == 0 ? 2u : 1u);
        if (stage == 0) {
            EXPECT_EQ(seen[0].NotifyId(), LanternEvent::GuidanceCallback);
            // The tutorial step comes before the purchase message, so the tutorial hears of the
            // tap before the purchase is carried out. After the tutorial only the purchase message
            // remains.
            EXPECT_EQ(seen[0].GetInt("GuiTY"), 1);
        }
        EXPECT_EQ(seen.back().NotifyId(), LanternEvent::buy);
    }
}

TEST_F(MainPanelScreenTest, TheGiveAwayAreaExplainsItself) {
    Open();
    ASSERT_TRUE(Tap("GiveAway"));
    EXPECT_EQ(TipText(), "多出的猫咪可以赠送给好友哦");
}

TEST_F(MainPanelScreenTest, RedDrawHaloComesThirtySecondsAfterStartAndOnceAfterTapsWithinThirtySeconds) {
    SkipTutorial();
    Open();
    // The first halo is due at 30 s, so it is checked at 29.5 and at 30.5 s. Before then the halo
    // does not even exist, which is why null is expected and not just a hidden one.
    Step(29.5);
    EXPECT_EQ(Halo("btnRed"), nullptr);
    Step(1);
    ASSERT_TRUE(HaloShown("btnRed"));
    EXPECT_EQ(Halo("btnRed")->Get<DrawImage>()->textImage->text, "抽奖");
    Tap("right/btnRed");
    EXPECT_FALSE(HaloShown("btnRed"));
    // Counted from the first tap, the next two come at 10 and 20 s. Only the first starts a wait,
    // so the halo returns at 30 s.
    Step(10);
    Tap("right/btnRed");
    Step(10);
    Tap("right/btnRed");
    Step(9.5); // 29.5 s after the first tap
    EXPECT_FALSE(HaloShown("btnRed"));
    Step(1);
    EXPECT_TRUE(HaloShown("btnRed"));
    // Hidden by hand so that another showing would be noticed. Had the later taps started waits of
    // their own, they would end at 40 and 50 s, and this step runs to 55.5 s.
    panel->focusMar->SetHaloAct("btnRed", false);
    Step(25); // past 30 s after the later taps: they scheduled nothing
    EXPECT_FALSE(HaloShown("btnRed"));
}

// ---- Handlers ----

TEST_F(MainPanelScreenTest, BalancesAreWrittenAsPlainNumbers) {
    Open();
    auto& table = Parlor::Game::instance()->dataService()->BalanceInfoDictionary();
    // An entry of another type, to show that it reaches neither of the two labels; those read only
    // entries 0 and 3.
    auto other = std::make_shared<QM::BalanceInfo>();
    other->awardType = 5;
    other->amount = 777;
    table[5] = other;
    for (float amount : {0.0f, 12345.0f, 0.5f}) {
        SCOPED_TRACE(amount);
        // The table is taken by reference and changed in place, so the labels stay old until the
        // message asks for a refresh.
        table.at(0)->amount = amount;
        table.at(3)->amount = amount * 2;
        Notification(LanternEvent::UpdataBalance).Send();
        // No separators and no trailing zeros are written: 12345 stays "12345", 0.5 stays "0.5",
        // and twice 0.5 becomes "1" rather than "1.0".
        const std::string coins = amount == 0 ? "0" : amount == 12345.0f ? "12345" : "0.5";
        const std::string ingots = amount == 0 ? "0" : amount == 12345.0f ? "24690" : "1";
        EXPECT_EQ(TextOf("top/ImageWithdraw/Text"), coins);
        EXPECT_EQ(TextOf("top/ImageRecycle/Text"), ingots);
    }
}

TEST_F(MainPanelScreenTest, ANewHighestLevelOpensTheUnlockDialogSoundsThenTellsTheSchedulersAndTheStore) {
    SkipTutorial();
    Open();
    std::vector<std::string> order;
    // The handler notes the state at the moment the message arrives, so its entry proves that the
    // dialog was already open and the sound already playing. Checking after Send would not reveal
    // the order.
    MessageDispacher::Instance().AddNotification(
        LanternEvent::ISBubble, DelMessageHandle::Bind(nullptr, [&](Notification&) {
            order.push_back(std::string("129") + (IsOpen(EnumUI::UnlockPanel) ? " unlock" : "") +
                            (Playing("music/首次合成高级猫-猫叫声1") == 1 ? " sound" : ""));
        }));
    MessageDispacher::Instance().AddNotification(
        LanternEvent::ISPopupRed,
        DelMessageHandle::Bind(nullptr, [&](Notification&) { order.push_back("131"); }));
    MessageDispacher::Instance().AddNotification(
        LanternEvent::UpdateImageMask,
        DelMessageHandle::Bind(nullptr, [&](Notification&) { order.push_back("138"); }));
    Player().leve = 6;
    Notification n(LanternEvent::MaxUpgrade);
    n.SetItem("UnlockEntity", Parlor::Game::instance()->storeService()->storeItemList().at(5)->Clone());
    n.Send();
    EXPECT_EQ(order, (std::vector<std::string>{"129 unlock sound", "131", "138"}));
    // Read after the message, because the button has to match the offer the store holds at the
    // end. The test compares with that offer instead of assuming a particular cat.
    const auto& offer = Parlor::Game::instance()->storeService()->commodity();
    EXPECT_EQ(TextOf("down/btnPurchase/imageMaskText"), std::to_string(offer->level));
    EXPECT_EQ(Find("down/btnPurchase/ImageMask")->Get<engine::Image>()->sprite,
              ResManager::Instance().LoadSprite("cat/" + offer->icon));
}

TEST_F(MainPanelScreenTest, CoolDownRunsTheBarBelowTheMaximumAndOnlyShowsTheOfferAtIt) {
    Open();
    engine::Image* mask = Find("down/btnPurchase/ImageMask")->Get<engine::Image>();
    for (int count : {5, 20}) {
        SCOPED_TRACE(count);
        Player().count = count;
        // Both are reset in each round, so a changed value can only come from this round's
        // message: the bar moves below the maximum, the picture is switched on at it.
        mask->SetEnabled(false);
        panel->BuyCatProgress->SetValue(0);
        Notification n(LanternEvent::CoolDownTime);
        n.SetFloat("coolDownTime", 10);
        n.Send();
        Step(5);
        if (count < 20) {
            EXPECT_NEAR(Bar(), 0.5f, 0.02f);
            EXPECT_FALSE(mask->Enabled());
        } else {
            EXPECT_FLOAT_EQ(Bar(), 0);
            EXPECT_TRUE(mask->Enabled());
        }
        // Runs on to 11 s, past the end of the ten-second refill, so nothing from this round is
        // still moving the bar in the next.
        Step(6);
    }
}

TEST_F(MainPanelScreenTest, TheRefillBarFillsOverItsTotalAndARestartReplacesTheRunningOne) {
    Open();
    struct Case {
        float total;
        double at;
        float value;
    };
    // Each row starts the bar anew while the previous one may still be running: 15 of 30 s gives a
    // half, and 31 s stays at the full 1 instead of going over. For totals of 0 and -1 a single
    // frame shows that the bar stays full.
    for (const Case& c : {Case{30, 15, 0.5f}, Case{30, 31, 1}, Case{0, 1.0 / 60, 1}, Case{-1, 1.0 / 60, 1}}) {
        SCOPED_TRACE(c.total);
        panel->CoolDown2(c.total);
        EXPECT_FLOAT_EQ(Bar(), c.total > 0 ? 0 : 1) << "a total of 0 or less is full at once";
        Step(c.at);
        EXPECT_NEAR(Bar(), c.value, 0.02f);
    }
    panel->CoolDown2(30);
    Step(10);
    // Replaces a refill that stands at a third. The bar must go back to 0 and then follow the new
    // total alone, reaching a half after 5 of 10 s.
    panel->CoolDown2(10);
    EXPECT_FLOAT_EQ(Bar(), 0);
    Step(5);
    EXPECT_NEAR(Bar(), 0.5f, 0.02f);
    // A first refill still running would write 21 / 30 = 0.7 over the finished bar.
    Step(6); // the first would be at 21 of 30 now
    EXPECT_FLOAT_EQ(Bar(), 1);
}

TEST_F(MainPanelScreenTest, TheJackpotPulsesEveryFiveToNineSecondsOnOneLiveTimer) {
    SkipTutorial();
    MoneySystem::MoneySystem::instance().Init(true);
    Open();
    const std::size_t timers = QM::TimerManager::Instance()->Timers().size();
    std::set<int> intervals;
    // Holding the last timer keeps it alive, so a new timer cannot get the same address and be
    // mistaken for the old one.
    std::shared_ptr<QM::Timer> last;
    int pulses = 0;
    // Runs two minutes at 60 frames a second. Even if each wait took the full 9 s, about 13 would
    // fit, so at least 12 changes are certain, and the first timer seen counts as one as well.
    for (int frame = 0; frame < 60 * 120; ++frame) {
        StepFrames(1);
        if (panel->JackpotTimer() != last) {
            last = panel->JackpotTimer();
            intervals.insert(panel->JackpotInterval());
            ++pulses;
        }
    }
    EXPECT_GE(pulses, 12);
    EXPECT_GE(*intervals.begin(), 5);
    EXPECT_LE(*intervals.rbegin(), 9);
    // Two different lengths show that the wait is drawn anew for each pulse and not chosen once.
    EXPECT_GE(intervals.size(), 2u);
    EXPECT_LE(QM::TimerManager::Instance()->Timers().size(), timers) << "the fired timers went";
    auto wheel = MoneySystem::MoneySystem::instance().GetModel<MoneySystem::GameTurnTable>();
    // The model depends on a server reply, so the label is compared only if it has arrived.
    if (wheel) {
        panel->UIUpdate();
        EXPECT_EQ(TextOf("right/btnRed/totalText"), std::to_string(wheel->total) + "元");
    }
    EXPECT_TRUE(engine::tween::IsTweening(Find("right/btnRed/totalText")));
}

TEST_F(MainPanelScreenTest, TaskHaloOnlyForTypeOneAndAvatarFromTheMessage) {
    Open();
    Notification task(LanternEvent::InitTask);
    task.SetInt("TY", 2);
    task.Send();
    EXPECT_EQ(Halo("btnTask"), nullptr);
    task.SetInt("TY", 1);
    task.Send();
    ASSERT_TRUE(HaloShown("btnTask"));
    EXPECT_EQ(Halo("btnTask")->Get<DrawImage>()->textImage->text, "任务");
    Tap("down/btnTask");
    EXPECT_FALSE(HaloShown("btnTask"));

    engine::SpritePtr sprite = ResManager::Instance().LoadSprite("cat/cat_01");
    Notification avatar(LanternEvent::HeadPortraitsUpdata);
    avatar.SetItem("sprite", sprite);
    avatar.Send();
    engine::Image* image = Find("top/btnHeadPortraits/headPortraits")->Get<engine::Image>();
    EXPECT_EQ(image->sprite, sprite);
    // A message without a sprite clears the picture instead of keeping the old one, so senders
    // have to include the sprite they want to keep.
    Notification(LanternEvent::HeadPortraitsUpdata).Send();
    EXPECT_EQ(image->sprite, nullptr);
}

TEST_F(MainPanelScreenTest, TipsAreShownAndQuizAnswersAreTipsWithoutRewards) {
    Open();
    Notification tip(LanternEvent::ShowTips);
    tip.SetString("Tips", "位置已满，请先合成猫");
    tip.Send();
    EXPECT_EQ(TipText(), "位置已满，请先合成猫");
    CloseAll();
    // With rewards off, a message that carries an answer number is treated like an ordinary tip.
    // With rewards on, the same message becomes a claim and shows no tip.
    Parlor::Game::SetMotivate(false);
    tip.SetString("Tips", "回答正确");
    tip.SetInt("TipsTY", 1);
    tip.Send();
    EXPECT_EQ(TipText(), "回答正确");
    // Waits a moment of real time so that a claim sent by mistake would have reached the server
    // before the list is checked.
    RunUntilReal([] { return false; }, 0.3);
    EXPECT_TRUE(Claims().empty());
}

TEST_F(MainPanelScreenTest, PauseSendsTheLastKeyAndTenSecondsLaterTheKeyCurrentThen) {
    SkipTutorial();
    Open();
    Tap("top/btnMap");
    CloseAll();
    rt().QueuePause(true);
    // The pause is only queued, so a frame has to run before the panel hears of it. This first
    // pause sends the map key and starts the ten-second wait.
    StepFrames(1);
    Step(3);
    // Makes the guide's key current for a while. Returning to the foreground then replaces it with
    // its own key, which is why the guide's key appears in neither list.
    Tap("down/btnGuide");
    CloseAll();
    rt().QueuePause(false);
    StepFrames(1);
    rt().QueuePause(true); // a second pause within ten seconds adds no second later event
    StepFrames(1);
    // This reaches 11 s after the first pause, so its later event has fired, and with the key
    // current at that time, not the one from the pause.
    Step(8);
    EXPECT_EQ(ParamsOf("切到后台"), (std::vector<std::string>{"地图_入口点击", "切回前台"}));
    EXPECT_EQ(ParamsOf("切到后台10"), (std::vector<std::string>{"切回前台"}));
    EXPECT_EQ(Tracks("切回前台"), 1u);
    // Passes ten seconds after the second pause too, so a wait started by that pause would have
    // added its event by now.
    Step(10);
    EXPECT_EQ(ParamsOf("切到后台10").size(), 1u);
}

// ---- Savings-pot halo ----

struct SavingCase {
    const char* name;
    int code;          // the reply's code (0: success)
    const char* taked; // null: no savings-pot record
    bool halo;
};

class MainPanelSavingTest : public MainPanelScreenTest, public testing::WithParamInterface<SavingCase> {};

TEST_P(MainPanelSavingTest, OnlyASuccessfulReplyWithYesterdaysEarningsUncollectedLightsTheSavingsPot) {
    const SavingCase& c = GetParam();
    nlohmann::json data = {{"awards", nlohmann::json::array()}};
    // A null `taked` leaves out the whole extensions block, so that row also covers a reply
    // without any of the nested objects.
    if (c.taked) data["extensions"] = {{"gameMoneyBox", {{"taked", c.taked}}}};
    // Scripted before opening, so the reply is ready when the start request goes out. The failure
    // row carries the same "0" as the lit case, so its halo stays off because of the code alone.
    ScriptReply("/api/v1/game/start",
                {{"code", c.code}, {"msg", c.code ? "error" : "success"}, {"data", data}});
    SkipTutorial();
    Open();
    RunUntilReal([] { return false; }, 0.6);
    EXPECT_EQ(HaloShown("btnSaving"), c.halo);
    if (c.halo) {
        ASSERT_TRUE(Tap("right/btnSaving"));
        EXPECT_EQ(Halo("btnSaving"), nullptr) << "the tap destroys the halo";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, MainPanelSavingTest,
    testing::Values(SavingCase{"NotCollected", 0, "0", true}, SavingCase{"Collected", 0, "1", false},
                    SavingCase{"NoRecord", 0, nullptr, false}, SavingCase{"Failure", 1006, "0", false}),
    [](const testing::TestParamInfo<SavingCase>& i) { return std::string(i.param.name); });

// ---- Safe area ----

TEST_F(MainPanelScreenTest, TheBarsFitTheSafeAreaOfANotchedScreen) {
    // The rectangle is x, y, width and height, so on a screen 1334 high the area runs from 68 to
    // 68 + 1222 = 1290. As fractions that is about 0.051 to 0.967. It is set before Open so that
    // the screen is fitted as it starts.
    rt().GetScreen().safeArea = engine::Rect{0, 68, 750, 1222};
    Open();
    for (const char* bar : {"top", "down"}) {
        SCOPED_TRACE(bar);
        // Both bars are stretched over the entire safe area, not over a strip of it, so they share
        // the same anchors.
        const auto& t = Find(bar)->Transform();
        EXPECT_FLOAT_EQ(t.AnchorMin().x, 0);
        EXPECT_FLOAT_EQ(t.AnchorMin().y, 68.0f / 1334);
        EXPECT_FLOAT_EQ(t.AnchorMax().x, 1);
        EXPECT_FLOAT_EQ(t.AnchorMax().y, 1290.0f / 1334);
    }
}

} // namespace
} // namespace main_screen_test
