// The balance button: its label from the balance and from the balance event, the event after the
// button is gone, and the click that opens the withdrawal page.
#include "support/JavaFixture.h"
#include "support/PointerHelpers.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "sdk/core/EventDispatcher.h"
#include "sdk/core/QMEventConst.h"
#include "sdk/core/QMGlobalData.h"
#include "sdk/ui/widgets/QMRedButton.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using QM::QMGlobalData;
using QM::QMRedButton;

// Follows a balance from the global data or a raised event to the button's label, and a click from
// the button to the Java side. Place builds the button and runs one frame, so a balance set before
// it tests the initial text and one set after it tests the event. The function below counts the
// listeners of the balance event, giving 0 when the router has no entry for it, which lets a test
// see subscription and removal directly. The balance is global and outlives a test, so TearDown
// sets it back to zero.
std::size_t BalanceListeners() {
    const auto& router = QM::EventDispatcher::TheRouter();
    const auto it = router.find(QM::QMEventConst::EVENT_BALANCE_COIN_CHANGED);
    return it == router.end() ? 0 : it->second.listeners.size();
}

class QMRedButtonTest : public testing_support::RuntimeFixture {
  protected:
    void TearDown() override {
        // Released before the base TearDown, since the Java fixture was built on the runtime; in
        // tests that never made one this does nothing.
        java.reset();
        QMGlobalData::coinAmount(0);
        RuntimeFixture::TearDown();
    }

    // The button on a canvas, started (listening and clickable).
    void Place() {
        engine::Scene& scene = rt().GetScene();
        engine::SceneObject* canvas = scene.CreateObject("Canvas");
        canvas->Add<engine::Canvas>();
        engine::SceneObject* go = scene.CreateObject("RedButton", canvas);
        go->Add<engine::Image>();
        label = scene.CreateObject("Balance", go)->Add<engine::Text>();
        label->raycastTarget = false;
        button = go->Add<QMRedButton>();
        // Set before the frame below, in which the button starts and needs somewhere to write its
        // first balance.
        button->balanceText = label;
        StepFrames(1);
    }

    std::unique_ptr<testing_support::JavaFixture> java;
    engine::Text* label = nullptr;
    QMRedButton* button = nullptr;
};

TEST_F(QMRedButtonTest, ShowsTheBalanceInYuanWithTwoDecimals) {
    struct Case {
        float coins;
        const char* label;
    };
    // 10000 coins make one yuan and the result is rounded, not cut: 1234567 coins are 123.4567,
    // shown as 123.46, while 12345 coins are 1.2345, shown as 1.23.
    for (const Case& c : std::vector<Case>{
             {0, "0.00元"}, {45000, "4.50元"}, {12345, "1.23元"}, {5, "0.00元"}, {1234567, "123.46元"}}) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(QMRedButton::FormatBalance(c.coins), c.label);
    }
}

TEST_F(QMRedButtonTest, StartsWithTheCurrentBalanceAndFollowsTheBalanceEvent) {
    QMGlobalData::coinAmount(45000);
    Place();
    EXPECT_EQ(label->text, "4.50元");
    QMGlobalData::coinAmount(0);
    EXPECT_EQ(label->text, "0.00元");
    // The stored balance is still 0 here, so 9.87 can only come from the value carried by the
    // event.
    QM::EventDispatcher::TriggerEvent(QM::QMEventConst::EVENT_BALANCE_COIN_CHANGED, 98700.0f);
    EXPECT_EQ(label->text, "9.87元");
}

TEST_F(QMRedButtonTest, ADestroyedButtonStopsListening) {
    // Taken as a baseline, so the test does not depend on nobody else listening to this event.
    const std::size_t before = BalanceListeners();
    Place();
    ASSERT_EQ(BalanceListeners(), before + 1);
    rt().GetScene().Destroy(&button->Owner());
    button = nullptr;
    label = nullptr;
    EXPECT_EQ(BalanceListeners(), before); // gone at once, not only at the next raise
    QMGlobalData::coinAmount(45000);       // reaches nothing that is gone
    StepFrames(2);
    EXPECT_EQ(BalanceListeners(), before);
}

TEST_F(QMRedButtonTest, AClickOpensTheWithdrawalPageFromTheButton) {
    java = std::make_unique<testing_support::JavaFixture>(rt());
    Place();
    ASSERT_TRUE(testing_support::Tap(rt(), "Canvas/RedButton"));
    EXPECT_TRUE(log().Contains("enter_balance source:button"));
    const auto events = java->Events("enter_balance");
    ASSERT_EQ(events.size(), 1u);
    ASSERT_EQ(events[0].params.size(), 1u);
    EXPECT_EQ(events[0].params[0], (std::pair<std::string, std::string>{"source", "button"}));
}

} // namespace
