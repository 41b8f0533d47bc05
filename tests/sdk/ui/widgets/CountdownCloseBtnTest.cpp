// The countdown close button: its label through a countdown, when a tap reaches the owner's callback,
// a restarted countdown and a button destroyed mid-count.
#include "support/PointerHelpers.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "sdk/ui/widgets/CountdownCloseBtn.h"

#include <string>
#include <vector>

namespace {

using QM::CountdownCloseBtn;
using testing_support::Tap;

// Drives a countdown button on a bare canvas by stepping the fixture's clock, then compares its
// label, its remaining steps and the number of close callbacks. SetUp builds the button with its
// text and callback, and runs one frame so that a tap can reach it. The tests then call
// StartTimer(duration, repeat) and sample between ticks rather than on them, so frame rounding
// cannot decide a result. Taps go through the scene path below, which has to match the object
// names given in SetUp.
constexpr const char* kPath = "Canvas/Close";

class CountdownCloseBtnTest : public testing_support::RuntimeFixture {
  protected:
    void SetUp() override {
        engine::Scene& scene = rt().GetScene();
        engine::SceneObject* canvas = scene.CreateObject("Canvas");
        canvas->Add<engine::Canvas>();
        engine::SceneObject* go = scene.CreateObject("Close", canvas);
        go->Add<engine::Image>();
        label = scene.CreateObject("Label", go)->Add<engine::Text>();
        // Keeps the text on top of the button from being the thing a tap hits.
        label->raycastTarget = false;
        button = go->Add<CountdownCloseBtn>();
        button->contentText = label;
        button->closeClickedDelegate = [this] { ++closed; };
        StepFrames(1); // started: the click is bound
    }

    const std::string& Label() const { return label->text; }

    engine::Text* label = nullptr;
    CountdownCloseBtn* button = nullptr;
    int closed = 0;
};

TEST_F(CountdownCloseBtnTest, CountsDownOnceASecondAndWorksOnlyAtX) {
    struct Case {
        float duration;
        int repeat;
        std::vector<std::string> labels; // at 0.5, 1.5, 2.5, ... seconds
    };
    // The first number is the seconds per step, the second the steps. With {2, 2} the label
    // changes at 2 s and 4 s, so samples at 0.5 to 4.5 s read 2, 2, 1, 1, X.
    const std::vector<Case> cases = {
        {1, 3, {"3", "2", "1", "X"}},
        {1, 1, {"1", "X"}},
        {2, 2, {"2", "2", "1", "1", "X"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("StartTimer(" + std::to_string(c.duration) + ", " + std::to_string(c.repeat) + ")");
        closed = 0;
        button->StartTimer(c.duration, c.repeat);
        Step(0.5);
        for (std::size_t second = 0; second < c.labels.size(); ++second) {
            SCOPED_TRACE("at " + std::to_string(second) + ".5 s");
            EXPECT_EQ(Label(), c.labels[second]);
            const bool clickable = c.labels[second] == "X";
            EXPECT_EQ(button->times == 0, clickable);
            // Compared as a difference, because taps made before the X must leave the count
            // unchanged while the one at X adds exactly one.
            const int before = closed;
            if (!Tap(rt(), kPath)) return;
            EXPECT_EQ(closed, before + (clickable ? 1 : 0));
            Step(1.0 - 2 * kFrameSeconds); // the tap took two frames
        }
        // Time past the end must not tick again and replace the X.
        Step(3);
        EXPECT_EQ(Label(), "X");
    }
}

TEST_F(CountdownCloseBtnTest, ZeroDurationOrStepsShowsXAtOnce) {
    for (auto [duration, repeat] : {std::pair{0.0f, 5}, std::pair{1.0f, 0}, std::pair{0.0f, 0}}) {
        SCOPED_TRACE(std::to_string(duration) + ", " + std::to_string(repeat));
        closed = 0;
        // A marker text, so the X checked below must come from this StartTimer call and not from
        // the previous round.
        label->text = "?";
        button->StartTimer(duration, repeat);
        EXPECT_EQ(Label(), "X");
        EXPECT_EQ(button->timer, nullptr);
        if (!Tap(rt(), kPath)) return;
        EXPECT_EQ(closed, 1);
    }
}

TEST_F(CountdownCloseBtnTest, ANewCountdownReplacesTheRunningOne) {
    button->StartTimer(1, 3);
    Step(1.5); // "2"
    ASSERT_EQ(Label(), "2");
    // Restarted at 1.5 s, halfway through a step. The old timer was due at 2 s, the new one is due
    // at 2.5 s, and the checks at 2.4 s and 2.6 s fall on either side of that.
    button->StartTimer(1, 2);
    EXPECT_EQ(Label(), "2");
    Step(0.9); // the old timer would have fired at 2 s
    EXPECT_EQ(Label(), "2");
    EXPECT_EQ(button->times, 2);
    Step(0.2); // 1 s into the new one
    EXPECT_EQ(Label(), "1");
    Step(1);
    EXPECT_EQ(Label(), "X");
    Step(3);
    EXPECT_EQ(button->times, 0);
}

TEST_F(CountdownCloseBtnTest, DestroyedMidCountItsTimerStops) {
    button->StartTimer(1, 3);
    // Held weakly so the test itself does not keep the timer alive; expiry then shows that no
    // owner is left.
    std::weak_ptr<QM::Timer> timer = button->timer;
    ASSERT_FALSE(timer.expired());
    rt().GetScene().Destroy(&button->Owner());
    label = nullptr;
    Step(4); // no tick reaches the freed button (the sanitizers would tell)
    EXPECT_TRUE(timer.expired());
}

} // namespace
