// The main screen's start-up on its real template: the statics, the grid from "Panel", the spacings and
// the first texts.
#include "screens/main/MainScreenTestBase.h"

#include "engine/core/SceneObject.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/layout/GridLayoutGroup.h"
#include "engine/ui/widgets/Slider.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/ui/UIManager.h"
#include "game/Game.h"
#include "game/MainPanelBase.h"
#include "game/data/GameConfig.h"
#include "game/data/PlayerData.h"
#include "game/grid/Effect_BlendCat.h"
#include "game/grid/ItemBox.h"
#include "game/grid/NoOperation.h"
#include "game/grid/catAnimation.h"
#include "screens/main/MainPanel.h"

#include <gtest/gtest.h>

namespace main_screen_test {
namespace {

using Parlor::MainPanel;
using Parlor::MainPanelBase;

class MainPanelStartTest : public MainScreenTestBase {};

// Cell 0 gets a level 2 walking cat and cell 5 a level 1 cat, so the test has two known cells to
// look into once the panel has started.
TEST_F(MainPanelStartTest, StartUpSetsTheStaticsTakesTheCellsAndSetsTheSpacings) {
    // The record is shaped before Open, and ClearCats runs before SaveCat, so that the new
    // record's own level 1 cat doesn't share cell 0 with the saved one.
    SkipTutorial();
    ClearCats();
    SaveCat(2, 0, true);
    SaveCat(1, 5);
    MainPanel* main = Open();
    ASSERT_NE(main, nullptr);

    EXPECT_EQ(MainPanelBase::catObj.Get(), Find("catAnimation")->Get<Parlor::catAnimation>());
    EXPECT_EQ(MainPanelBase::blendCatAnim.Get(), Find("Effect_BlendCat")->Get<Effect_BlendCat>());
    EXPECT_EQ(MainPanelBase::noOperat.Get(), main->Owner().Get<NoOperation>());
    // Fatal on null, since the next line goes through catItem to its owner.
    ASSERT_NE(MainPanelBase::catItem.Get(), nullptr);
    EXPECT_EQ(MainPanelBase::catItem->Owner().Parent(), Find("Panel/Cell0"));
    EXPECT_NE(Find("Panel/Cell5")->Children().size(), 0u);
    EXPECT_NE(main->focusMar.Get(), nullptr);

    // Both vertical spacings follow the screen height: at 1334 they would be 50 and about 70.03.
    // The horizontal one is expected to stay 15.
    const float height = static_cast<float>(rt().GetScreen().height);
    EXPECT_FLOAT_EQ(main->grid->spacing.y, height / 26.68f);
    EXPECT_FLOAT_EQ(main->bubbleGrid->spacing.y, height / 19.05f);
    EXPECT_FLOAT_EQ(main->grid->spacing.x, 15);

    EXPECT_EQ(TextOf("top/coinText"), "广州塔");
    EXPECT_EQ(TextOf("top/ImageRecycle/Text"), "0");
    EXPECT_EQ(TextOf("top/ImageWithdraw/Text"), "0");
    EXPECT_EQ(TextOf("down/btnPurchase/countText"), "20/20");
    // ActiveAt also answers false for an object under a hidden parent.
    EXPECT_FALSE(ActiveAt("btnSignIn"));
}

} // namespace
} // namespace main_screen_test
