/*
 * Tests the reward effect, in which Play sends ten icons from a grid cell to a counter on the main
 * screen, pulses that counter, shows a label with the amount and asks for the balances to be
 * redrawn. The fixture starts the game and notes the time of each redraw. OpenMain opens the
 * screen and picks the starting cell, so it comes before any test that expects icons to fly. Tests
 * then advance the game's clock and look at the icons, the label and the recorded redraws.
 */
#include "game/GameSceneFixture.h"

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/messages/DelMessageHandle.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/ui/UIManager.h"
#include "framework/ui/UIPanel.h"
#include "game/Game.h"
#include "game/data/PlayerData.h"
#include "game/fx/RewardCollectMgr.h"
#include "game/fx/RewardConllectItem.h"
#include "game/rules/DataService.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using SDKWrapper::RewardCollectMgr;
using SDKWrapper::RewardConllectItem;

// Largest difference allowed on each axis when two positions are compared.
constexpr float kNear = 1e-3f;

} // namespace

namespace engine {
// GoogleTest finds this printer through the argument's namespace, so it has to stand in engine;
// inside the unnamed namespace it would be ignored.
void PrintTo(const Vec3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
} // namespace engine

namespace {

class RewardCollectMgrTest : public testing_support::GameSceneFixture {
  protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        // The effect is switched on before the game starts, since Play does nothing while it is
        // off.
        Parlor::Game::SetMotivate(true);
        StartGame();
        // The handler stores the time and not just a count, so tests can check when the balances
        // were redrawn as well as how often.
        MessageDispacher::Instance().AddNotification(
            LanternEvent::UpdataBalance,
            DelMessageHandle::Bind(nullptr, [this](Notification&) { redraws.push_back(Now()); }));
    }
    void TearDown() override {
        // One test turns the switch off, and it is set through a static call, so it is turned on
        // again for whatever runs next.
        Parlor::Game::SetMotivate(true);
        main = nullptr;
        GameSceneFixture::TearDown();
    }

    RewardCollectMgr& fx() { return RewardCollectMgr::instance(); }
    double Now() { return rt().Time().time; }

    engine::SceneObject* OpenMain() {
        // No cats: the tiles' production "+1" redraws the balances too.
        Parlor::Game::instance()->dataService()->playerData()->entityList.clear();
        UIPanel* panel = UIManager::Instance().OpenUI(EnumUI::MainPanel);
        main = panel ? &panel->Owner() : nullptr;
        // Until the screen has been opened, `from` keeps its default value.
        if (main) from = WorldOf("Panel/Cell5");
        return main;
    }
    // The result of Find is used unchecked, so the path must exist under an open main screen.
    engine::Vec3 WorldOf(std::string_view path) { return main->Find(path)->Transform().Position(); }

    std::vector<RewardConllectItem*> Icons() {
        // The argument true includes inactive objects, so icons that have landed and wait for
        // reuse are counted too; ActiveIcons sees only those in flight.
        return rt().GetScene().FindComponents<RewardConllectItem>(true);
    }
    std::vector<RewardConllectItem*> ActiveIcons() {
        return rt().GetScene().FindComponents<RewardConllectItem>(false);
    }
    // Objects are counted by name across the whole scene, hidden ones included, so a second label
    // would show up even if fx().Label() never returned it.
    std::size_t Labels() {
        std::size_t n = 0;
        for (engine::SceneObject* root : rt().GetScene().Roots())
            root->VisitSubtree([&](const engine::SceneObject& o) {
                if (o.Name() == "m_amount") ++n;
                return true;
            });
        return n;
    }
    std::string LabelText() {
        engine::SceneObject* label = fx().Label();
        // Hidden text is searched as well, so the amount can be read before the label appears and
        // after it has gone.
        engine::Text* t = label ? label->GetInChildren<engine::Text>(true) : nullptr;
        return t ? t->text : "<none>";
    }
    bool LabelShown() { return fx().Label() && fx().Label()->ActiveSelf(); }
    // The label stands at `target` or has risen from it by at most 0.2.
    bool LabelOver(engine::Vec3 target) {
        const engine::Vec3 p = fx().Label()->Transform().Position();
        // Heights are set to 0 to compare x and z alone. The height is then checked as a range:
        // for a target at 3, anything from 2.999 to 3.201 passes.
        return Near({p.x, 0, p.z}, {target.x, 0, target.z}) && p.y >= target.y - kNear &&
               p.y <= target.y + 0.2f + kNear;
    }

    static bool Near(engine::Vec3 a, engine::Vec3 b, float eps = kNear) {
        // Each axis is compared separately, so the tolerance is a box and not a distance.
        return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
    }

    engine::SceneObject* main = nullptr;
    std::vector<double> redraws;
    // A cell of the grid: where merge awards start.
    engine::Vec3 from;
};

TEST_F(RewardCollectMgrTest, EachTypeFliesItsIconToItsCounter) {
    struct Case {
        int type;
        const char* icon;
        const char* target;
    };
    // Types 7 and -1 must give the same icon and the same counter.
    const Case cases[] = {
        {0, "Texture/bubbleTexture/Icon_BobbleRedPacket", "top/ImageWithdraw/RedImage"},
        {3, "icon_ziyuan_1", "top/ImageRecycle/Image (1)"},
        {4, "Texture/bubbleTexture/Icon_BobbleRedPacket", "right/ImageSaving"},
        {5, "icon_ziyuan_1", "right/ImageSaving"},
        {8, "icon_ziyuan_3", "down/btnCash"},
        {7, "GameTurnTable/pic_1", "down/btnPurchase/ImageMask"},
        {-1, "GameTurnTable/pic_1", "down/btnPurchase/ImageMask"},
    };
    ASSERT_NE(OpenMain(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The position is read before Play, while the counter is still at rest.
        const engine::Vec3 target = WorldOf(c.target);
        fx().Play(c.type, from, nullptr, "100");
        Step(0.3);
        std::vector<RewardConllectItem*> flying = ActiveIcons();
        ASSERT_EQ(flying.size(), 10u);
        for (RewardConllectItem* icon : flying) {
            ASSERT_TRUE(icon->image->sprite);
            EXPECT_EQ(icon->image->sprite->path, c.icon);
            EXPECT_FALSE(Near(icon->Owner().Transform().Position(), target));
        }
        // Just before the last icon lands it is on its way to the counter; then the label is there.
        Step(0.75);
        EXPECT_TRUE(Near(flying.back()->Owner().Transform().Position(), target, 0.2f));
        Step(0.1);
        EXPECT_TRUE(ActiveIcons().empty());
        ASSERT_TRUE(LabelShown());
        EXPECT_TRUE(LabelOver(target));
        Step(1.5);
        EXPECT_FALSE(LabelShown());
    }
    // Each play brings exactly one redraw, so there are as many as there are cases.
    EXPECT_EQ(redraws.size(), std::size(cases));
}

TEST_F(RewardCollectMgrTest, RedEnvelopeTimelinePulsesTheCounterThenShowsTheLabelAndRedrawsOnce) {
    ASSERT_NE(OpenMain(), nullptr);
    engine::SceneObject* red = main->Find("top/ImageWithdraw/RedImage");
    const engine::Vec3 target = red->Transform().Position();
    const double start = Now();
    fx().Play(0, from, nullptr, "100");

    float maxScale = 1;
    int restarts = 0;
    float previous = 1;
    double labelAt = -1;
    // The clock moves one frame at a time, because the pulses and the label are too brief for
    // larger steps.
    while (Now() - start < 2.5) {
        StepFrames(1);
        const double t = Now() - start;
        const float s = red->Transform().LocalScale().x;
        // The counter must stay at its normal size until the first icons arrive.
        if (t < 0.89) {
            EXPECT_FLOAT_EQ(s, 1) << "at " << t;
        }
        // A drop of more than 0.01 within one frame counts as a pulse jumping back to its start.
        // Three pulses in a row have two such jumps between them; the time limit leaves out the
        // return to normal size after the last one.
        if (s < previous - 0.01f && t < 1.49) ++restarts;
        previous = s;
        maxScale = std::max(maxScale, s);
        if (labelAt < 0 && LabelShown()) {
            labelAt = t;
            // The place is checked in the first frame that shows the label, before it has risen
            // far.
            EXPECT_TRUE(LabelOver(target));
            EXPECT_EQ(LabelText(), "+100");
        }
        // The narrow window picks the frame closest to the moment wanted: for a label shown at
        // 1.08 s, that is the one around 1.33 s.
        if (labelAt >= 0 && std::fabs(t - (labelAt + 0.25)) < 0.009) {
            EXPECT_FLOAT_EQ(fx().Label()->Transform().LocalScale().x, 1);
        }
        if (labelAt >= 0 && std::fabs(t - (labelAt + 0.99)) < 0.009) {
            EXPECT_TRUE(LabelShown());
            // Shortly before it disappears the label has finished rising and stands 0.2 above the
            // counter.
            EXPECT_NEAR(fx().Label()->Transform().Position().y, target.y + 0.2f, 0.01f);
        }
    }
    EXPECT_NEAR(maxScale, 1.15f, 0.01f);
    EXPECT_EQ(restarts, 2); // three pulses
    EXPECT_FLOAT_EQ(red->Transform().LocalScale().x, 1);
    EXPECT_NEAR(labelAt, 1.08, 0.02);
    EXPECT_FALSE(LabelShown());
    ASSERT_EQ(redraws.size(), 1u);
    // The redraw comes at the same moment as the label, so the new balance and the amount appear
    // together.
    EXPECT_NEAR(redraws[0] - start, 1.08, 0.02);
}

TEST_F(RewardCollectMgrTest, OverlappingPlaysShareOneLabelWithTheLatestAmount) {
    ASSERT_NE(OpenMain(), nullptr);
    const double start = Now();
    fx().Play(3, from, nullptr, "10");
    Step(0.5);
    fx().Play(8, from, nullptr, "20");
    ASSERT_EQ(ActiveIcons().size(), 20u);
    // The first play alone would have shown its label by 1.08 s. Finding none at 1.1 s shows that
    // the second play has put it off.
    Step(1.1 - (Now() - start));
    EXPECT_FALSE(LabelShown());
    EXPECT_TRUE(redraws.empty());
    ASSERT_TRUE(RunUntil([&] { return LabelShown(); }, 1));
    // The wait counts from the latest play: 0.5 + 1.08 = 1.58 s.
    EXPECT_NEAR(Now() - start, 1.58, 0.02);
    EXPECT_EQ(LabelText(), "+20");
    EXPECT_TRUE(LabelOver(WorldOf("down/btnCash")));
    Step(2);
    // Two overlapping plays end in a single redraw.
    EXPECT_EQ(redraws.size(), 1u);
    EXPECT_EQ(Labels(), 1u);
}

TEST_F(RewardCollectMgrTest, SwitchOffCreatesAndRedrawsNothing) {
    ASSERT_NE(OpenMain(), nullptr);
    Parlor::Game::SetMotivate(false);
    fx().Play(0, from, nullptr, "100");
    Step(2);
    EXPECT_TRUE(Icons().empty());
    EXPECT_EQ(Labels(), 0u);
    // With the switch off Play does not even redraw, unlike a play without the main screen, which
    // redraws at once.
    EXPECT_TRUE(redraws.empty());
    EXPECT_FLOAT_EQ(main->Find("top/ImageWithdraw/RedImage")->Transform().LocalScale().x, 1);
}

TEST_F(RewardCollectMgrTest, LaterPlaysReuseTheIconsAndTheLabel) {
    ASSERT_NE(OpenMain(), nullptr);
    fx().Play(5, from, nullptr, "1");
    Step(2.5);
    const std::vector<RewardConllectItem*> first = Icons();
    ASSERT_EQ(first.size(), 10u);
    ASSERT_EQ(Labels(), 1u);
    engine::SceneObject* label = fx().Label();

    fx().Play(0, from, nullptr, "2");
    EXPECT_EQ(ActiveIcons().size(), 10u);
    Step(2.5);
    // The same pointers in the same order mean that the landed icons were taken up again and no
    // new ones were made.
    EXPECT_EQ(Icons(), first);
    EXPECT_EQ(Labels(), 1u);
    EXPECT_EQ(fx().Label(), label);
    EXPECT_EQ(LabelText(), "+2");
    EXPECT_EQ(redraws.size(), 2u);
}

TEST_F(RewardCollectMgrTest, WithoutTheMainScreenNothingFliesAndTheNextPlayLooksAgain) {
    fx().Play(3, from, nullptr, "5");
    EXPECT_TRUE(log().Contains("main screen is not open"));
    // No time has passed since Play, so the redraw is immediate: with nothing to fly, the balances
    // must still be brought up to date.
    EXPECT_EQ(redraws.size(), 1u);
    Step(1.5);
    EXPECT_TRUE(Icons().empty());
    EXPECT_EQ(Labels(), 0u);

    // A main screen without one of the counters: named in the log, still nothing flies.
    ASSERT_NE(OpenMain(), nullptr);
    engine::SceneObject* cash = main->Find("down/btnCash");
    // Type 3 flies to a different counter, yet one missing counter is enough to stop it, because
    // the targets are looked up together.
    cash->SetName("renamed");
    log().Clear();
    fx().Play(3, from, nullptr, "5");
    EXPECT_TRUE(log().Contains("down/btnCash"));
    EXPECT_EQ(redraws.size(), 2u);
    EXPECT_TRUE(Icons().empty());

    // Once the name is back, the next play succeeds, so a failed lookup is not remembered.
    cash->SetName("btnCash");
    fx().Play(3, from, nullptr, "5");
    EXPECT_EQ(ActiveIcons().size(), 10u);
    Step(1.2);
    EXPECT_TRUE(LabelShown());
    EXPECT_TRUE(LabelOver(WorldOf("top/ImageRecycle/Image (1)")));
    // Two plays that could not fly and one that did give three redraws.
    EXPECT_EQ(redraws.size(), 3u);
}

TEST_F(RewardCollectMgrTest, TargetsAreKeptUntilTheirMainScreenIsDestroyed) {
    ASSERT_NE(OpenMain(), nullptr);
    fx().Play(0, from, nullptr, "1");
    Step(2.5);
    // Counters that move later do not move the targets...
    engine::SceneObject* red = main->Find("top/ImageWithdraw/RedImage");
    const engine::Vec3 first = red->Transform().Position();
    // The counter moves after the first play has already read the positions, so the label is still
    // expected at the old place.
    red->Transform().SetAnchoredPosition(red->Transform().AnchoredPosition() + engine::Vec2(100, 0));
    fx().Play(0, from, nullptr, "1");
    Step(1.2);
    EXPECT_TRUE(LabelOver(first));
    Step(1.5);

    // ...but a new main screen is read again, and its counter pulses.
    UIManager::Instance().CloseUI(static_cast<int>(EnumUI::MainPanel), true);
    StepFrames(1);
    ASSERT_NE(OpenMain(), nullptr);
    red = main->Find("top/ImageWithdraw/RedImage");
    // The new counter is moved before the first play on this screen, so a fresh lookup finds the
    // moved position while a remembered one would not.
    red->Transform().SetAnchoredPosition(red->Transform().AnchoredPosition() + engine::Vec2(100, 0));
    const engine::Vec3 moved = red->Transform().Position();
    fx().Play(0, from, nullptr, "1");
    Step(1.0);
    // One second after Play the pulses are under way. A larger size here shows that the new
    // screen's counter is the one being scaled.
    EXPECT_GT(red->Transform().LocalScale().x, 1.01f);
    Step(0.2);
    EXPECT_TRUE(LabelOver(moved));
}

TEST_F(RewardCollectMgrTest, AmountTextUsesSevenDigitsOrTheRawText) {
    // Numbers are cut to seven significant digits: 12345678 becomes 1.234568E+07. A thousands
    // comma and trailing zeros disappear. Text that is no number comes back unchanged, and so does
    // 1e40, which is beyond the range of a float.
    const std::pair<const char*, const char*> cases[] = {
        {"100", "100"},    {"0.5", "0.5"},  {"1234.5", "1234.5"},
        {"1,500", "1500"}, {"0.30", "0.3"}, {"12345678", "1.234568E+07"},
        {"abc", "abc"},    {"", ""},        {"1e40", "1e40"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(RewardCollectMgr::AmountText(in), out) << in;

    ASSERT_NE(OpenMain(), nullptr);
    fx().Play(3, from, nullptr, "many");
    // The text is read straight after Play, so it must be set then and not only when the label
    // appears.
    EXPECT_EQ(LabelText(), "+many");
}

} // namespace
