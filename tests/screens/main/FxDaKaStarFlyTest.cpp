// The check-in star effect on the main screen: hidden once started, shown by StartAnimation, and at its
// clip's end it runs the stored action once and hides; a new showing plays it again.
#include "screens/main/MainScreenTestBase.h"

#include "engine/anim/Animation.h"
#include "engine/core/SceneObject.h"
#include "screens/main/Fx_DaKaStarFly.h"
#include "screens/main/MainPanel.h"

#include <gtest/gtest.h>

namespace main_screen_test {
namespace {

class FxDaKaStarFlyTest : public MainScreenTestBase {};

TEST_F(FxDaKaStarFlyTest, TheClipsEndRunsTheActionOnceAndHides) {
    SkipTutorial();
    Open();
    Fx_DaKaStarFly* fx = Find("fx_DaKa")->Get<Fx_DaKaStarFly>();
    ASSERT_NE(fx, nullptr);
    EXPECT_FALSE(ActiveAt("fx_DaKa"));
    EXPECT_EQ(fx->_thisAni.Get(), Find("fx_DaKa")->Get<engine::Animation>());

    // Without an action the end only hides.
    fx->StartAnimation();
    EXPECT_TRUE(ActiveAt("fx_DaKa"));
    Step(1.1);
    EXPECT_FALSE(ActiveAt("fx_DaKa"));

    int runs = 0;
    fx->CallBack([&runs] { ++runs; });
    fx->StartAnimation();
    Step(0.5);
    EXPECT_EQ(runs, 0);
    Step(0.6);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(ActiveAt("fx_DaKa"));
    Step(3);
    EXPECT_EQ(runs, 1);
    fx->StartAnimation();
    Step(1.1);
    EXPECT_EQ(runs, 2);
}

} // namespace
} // namespace main_screen_test
