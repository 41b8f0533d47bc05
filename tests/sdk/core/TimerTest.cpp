/*
 * Tests repeating timers that a single manager object advances once per engine frame. A timer
 * registers with the manager when it is created, counts time only after Start, and stays
 * registered until Destroy, even when it has stopped by itself. The tests feed chosen frame
 * lengths to a runtime and count how often the actions run. The manager walks its list by index,
 * which decides what happens when an action adds or destroys a timer during the walk.
 */
#include "sdk/core/Timer.h"
#include "sdk/core/TimerManager.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using QM::Timer;
using QM::TimerManager;

class QMTimerTest : public ::testing::Test {
  protected:
    engine::Runtime rt;

    // Expects that the manager already exists, since the pointer is used without a check. Creating
    // a timer beforehand is enough.
    bool Listed(const std::shared_ptr<Timer>& t) const {
        const auto& all = TimerManager::Existing()->Timers();
        return std::find(all.begin(), all.end(), t) != all.end();
    }
};

// One timer setup with its expected course. The three vectors run in parallel, so they need the
// same length.
struct TimerCase {
    const char* name;
    float duration;
    int repeat;
    std::vector<float> frames;
    std::vector<int> firesAfter;    // action runs so far, after each frame
    std::vector<bool> runningAfter; // IsRuning after each frame
};

// In the second case the 2.5 frame fires once and keeps 1.5. Adding 0.25 gives 1.75, which fires
// and keeps 0.75, and the next 0.25 reaches 1.0 and fires again. With a limited count, the timer
// stops only when one more period has run out after the last firing.
TEST_F(QMTimerTest, FiresAndStopsAsCounted) {
    const std::vector<TimerCase> cases = {
        {"repeat 1: fires once, runs one more period, stops",
         1.0f,
         1,
         {0.5f, 0.5f, 0.5f, 0.5f, 1.0f},
         {0, 1, 1, 1, 1},
         {true, true, true, false, false}},
        {"long frame fires once and carries the rest",
         1.0f,
         -1,
         {2.5f, 0.25f, 0.25f, 0.5f},
         {1, 2, 3, 3},
         {true, true, true, true}},
        {"repeat 0 never fires", 1.0f, 0, {1.0f, 1.0f}, {0, 0}, {false, false}},
        {"repeat 2 fires twice", 0.5f, 2, {0.5f, 0.5f, 0.5f, 0.5f}, {1, 2, 2, 2}, {true, true, false, false}},
    };
    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.name);
        int fires = 0;
        auto timer = Timer::Create(
            c.duration, c.repeat, [&] { ++fires; }, true);
        timer->Start();
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            rt.Frame(c.frames[i]);
            EXPECT_EQ(fires, c.firesAfter[i]) << "after frame " << i;
            EXPECT_EQ(timer->IsRuning(), c.runningAfter[i]) << "after frame " << i;
        }
        EXPECT_TRUE(Listed(timer)) << "a timer that stopped by itself stays registered";
        // The action refers to a counter local to this loop pass, so the timer must be gone before
        // the next case runs frames.
        timer->Destroy();
    }
}

TEST_F(QMTimerTest, StartPauseResumeAndStop) {
    int fires = 0;
    auto timer = Timer::Create(
        1.0f, -1, [&] { ++fires; }, true);
    rt.Frame(2.0f);
    EXPECT_EQ(fires, 0) << "a new timer is stopped until Start";

    timer->Start();
    rt.Frame(0.75f);
    // Were the period restarted here, the following 0.25 would not complete it and the count would
    // stay at 0.
    timer->Start(); // already running: keeps the period
    rt.Frame(0.25f);
    EXPECT_EQ(fires, 1);

    rt.Frame(0.75f);
    timer->Pause();
    // None of these five seconds count, so the 0.75 from before the pause needs just another 0.25
    // to fire.
    rt.Frame(5.0f);
    timer->Resume();
    rt.Frame(0.25f);
    EXPECT_EQ(fires, 2) << "pause and resume keep the phase";

    rt.Frame(0.75f);
    // Stop discards the 0.75 already gathered, unlike Pause. After Start, 0.25 is not enough, and
    // the further 0.75 completes a whole period.
    timer->Stop();
    timer->Start(); // fresh period
    rt.Frame(0.25f);
    EXPECT_EQ(fires, 2);
    rt.Frame(0.75f);
    EXPECT_EQ(fires, 3);
}

TEST_F(QMTimerTest, TimeBaseFlagSelectsScaledOrUnscaledTime) {
    int scaled = 0, unscaled = 0;
    auto a = Timer::Create(
        1.0f, -1, [&] { ++scaled; }, true);
    auto b = Timer::Create(
        1.0f, -1, [&] { ++unscaled; }, false);
    a->Start();
    b->Start();
    // At half speed a frame of 1.0 gives the scaled timer 0.5 and the unscaled one 1.0, so the
    // scaled timer needs two frames for its first firing.
    rt.SetTimeScale(0.5f);
    rt.Frame(1.0f);
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(unscaled, 1);
    rt.Frame(1.0f);
    EXPECT_EQ(scaled, 1);
}

// The inner timer is appended while the manager is still walking the list, so the walk reaches it.
// It gets the full 0.5 of this frame, two of its periods, but a pass fires a timer at most once.
TEST_F(QMTimerTest, TimerMadeInsideAnActionRunsInTheSamePass) {
    int innerFires = 0;
    std::shared_ptr<Timer> inner;
    auto outer = Timer::Create(
        0.5f, 1,
        [&] {
            inner = Timer::Create(
                0.25f, -1, [&] { ++innerFires; }, true);
            inner->Start();
        },
        true);
    outer->Start();
    rt.Frame(0.5f);
    ASSERT_TRUE(inner);
    EXPECT_EQ(innerFires, 1) << "appended during the pass and advanced by this frame's time";
}

TEST_F(QMTimerTest, ActionDestroyingItsOwnTimer) {
    int selfFires = 0, nextFires = 0;
    // The action reaches its timer through a weak pointer. A shared one captured by the timer's
    // own action would keep the timer alive, and the check for its release below could not
    // succeed.
    std::weak_ptr<Timer> selfRef;
    auto self = Timer::Create(
        1.0f, -1,
        [&] {
            ++selfFires;
            // The temporary from lock() holds the timer until this statement ends, even when the
            // manager lets go of it.
            selfRef.lock()->Destroy();
        },
        true);
    selfRef = self;
    auto next = Timer::Create(
        1.0f, -1, [&] { ++nextFires; }, true);
    self->Start();
    next->Start();
    self.reset(); // only the manager keeps it now

    rt.Frame(1.0f);
    EXPECT_EQ(selfFires, 1);
    EXPECT_TRUE(selfRef.expired()) << "destroyed and released by the manager";
    EXPECT_EQ(nextFires, 0) << "the walk by index steps over the timer that moved into the freed slot";
    // The skipped timer received no time in the first frame, so this one supplies its whole
    // period.
    rt.Frame(1.0f);
    EXPECT_EQ(selfFires, 1);
    EXPECT_EQ(nextFires, 1);
}

// The failing timer is registered first, so the other one runs only if the manager catches the
// exception and goes on. The two half frames add up to one new period, which brings the second
// failure.
TEST_F(QMTimerTest, ThrowingActionIsLoggedAndItsPeriodConsumed) {
    testing_support::LogCapture log;
    int bad = 0, good = 0;
    auto failing = Timer::Create(
        1.0f, -1,
        [&] {
            ++bad;
            throw std::runtime_error("boom");
        },
        true);
    auto other = Timer::Create(
        1.0f, -1, [&] { ++good; }, true);
    failing->Start();
    other->Start();

    rt.Frame(1.0f);
    EXPECT_TRUE(log.Contains("boom", engine::LogType::Exception));
    EXPECT_EQ(good, 1) << "the other timers still run";
    rt.Frame(0.5f);
    EXPECT_EQ(bad, 1) << "the failed period was consumed, no firing every frame";
    rt.Frame(0.5f);
    EXPECT_EQ(bad, 2);
    EXPECT_TRUE(failing->IsRuning());
}

// Follows the manager through a scene load, its own destruction and the end of its runtime. The
// inner block ends the first runtime before the next one is made.
TEST(QMTimerManagerTest, OnePersistentManagerThatEndsWithItsRuntime) {
    {
        engine::Runtime rt;
        auto timer = Timer::Create(
            1.0f, -1, [] {}, true);
        TimerManager* manager = TimerManager::Instance();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(TimerManager::Instance(), manager);
        EXPECT_EQ(manager->Owner().Name(), "TimerManager");
        rt.GetScene().LoadEmpty();
        EXPECT_EQ(TimerManager::Existing(), manager) << "survives scene loads";

        rt.GetScene().Destroy(&manager->Owner());
        // Runs a frame after the destruction before asking for the manager again.
        rt.Frame(0.1f);
        EXPECT_EQ(TimerManager::Instance(), nullptr) << "no new manager once it went away";
        testing_support::LogCapture log;
        // Without a manager a timer can still be created, with a warning, and its Destroy must
        // cope with having no list to leave.
        auto late = Timer::Create(
            1.0f, -1, [] {}, true);
        EXPECT_TRUE(log.Contains("no timer manager", engine::LogType::Warning));
        EXPECT_NO_THROW(late->Destroy());
    }
    engine::Runtime next;
    EXPECT_NE(TimerManager::Instance(), nullptr) << "a later runtime gets a manager again";
}

} // namespace
