#include "host/FrameClock.h"
#include "engine/core/Runtime.h"
#include "host/HostLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using host::FrameClock;
using namespace std::chrono_literals;

namespace {

// A clock that only moves when the test (or a sleep) moves it.
struct FakeTime {
    FrameClock::Clock::time_point now{1000s};
    std::vector<FrameClock::Clock::time_point> sleeps;
    int nowCalls = 0;

    FrameClock::TimeSource Source() {
        return {[this] {
                    ++nowCalls;
                    return now;
                },
                [this](FrameClock::Clock::time_point t) {
                    sleeps.push_back(t);
                    if (t > now) now = t;
                }};
    }
};

double Seconds(FrameClock::Clock::duration d) { return std::chrono::duration<double>(d).count(); }

TEST(FrameClock, FastFramesAreExactAndNeverSleep) {
    FakeTime t;
    FrameClock clock(true, t.Source());
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(clock.BeginFrame(), 1.0f / 60.0f);
        t.now += 1s; // however long a frame takes
        clock.EndFrame();
    }
    EXPECT_TRUE(t.sleeps.empty());
    EXPECT_EQ(t.nowCalls, 0);
}

TEST(FrameClock, RealFramesMeasureAndSleepToTheNextTick) {
    FakeTime t;
    FrameClock clock(false, t.Source());
    auto start = t.now;
    EXPECT_FLOAT_EQ(clock.BeginFrame(), 1.0f / 60.0f);
    t.now += 5ms; // work
    clock.EndFrame();
    ASSERT_EQ(t.sleeps.size(), 1u);
    EXPECT_NEAR(Seconds(t.sleeps[0] - start), 1.0 / 60.0, 1e-6);

    // The next frame measures the full period, work plus sleep.
    EXPECT_NEAR(clock.BeginFrame(), 1.0 / 60.0, 1e-6);
    t.now += 2ms;
    clock.EndFrame();
    ASSERT_EQ(t.sleeps.size(), 2u);
    // Ticks follow a fixed schedule (no drift from the work time).
    EXPECT_NEAR(Seconds(t.sleeps[1] - start), 2.0 / 60.0, 1e-6);
}

TEST(FrameClock, StallIsClampedAndNotReplayed) {
    FakeTime t;
    FrameClock clock(false, t.Source());
    clock.BeginFrame();
    clock.EndFrame();
    clock.BeginFrame();
    t.now += 10s; // paused in a debugger, machine asleep...
    clock.EndFrame();
    EXPECT_EQ(t.sleeps.size(), 1u) << "a late frame does not sleep";
    EXPECT_FLOAT_EQ(clock.BeginFrame(), 1.0f / 3.0f);
    auto afterStall = t.now;
    t.now += 1ms;
    clock.EndFrame();
    // A fresh schedule: the next tick is one period after the stall, not a burst of catch-up frames.
    ASSERT_EQ(t.sleeps.size(), 2u);
    EXPECT_NEAR(Seconds(t.sleeps.back() - afterStall), 1.0 / 60.0, 1e-6);
    EXPECT_NEAR(clock.BeginFrame(), 1.0 / 60.0, 1e-6);
}

TEST(HostLoop, TimeLimitEndsTheRun) {
    engine::Runtime rt;
    FrameClock clock(true);
    host::HostLoop loop(rt, clock, 1.0);
    int frames = 0;
    while (loop.Frame()) ++frames;
    EXPECT_EQ(frames, 60);
    EXPECT_EQ(loop.EndReason(), "time limit reached");
    EXPECT_FALSE(loop.Frame());
    EXPECT_EQ(rt.Time().frameCount, 60u);
}

TEST(HostLoop, FramesRunByOthersCountTowardsTheLimit) {
    engine::Runtime rt;
    FrameClock clock(true);
    host::HostLoop loop(rt, clock, 0.5);
    for (int i = 0; i < 20; ++i) rt.Frame(1.0f / 60.0f); // e.g. an input driver's frames
    int frames = 0;
    while (loop.Frame()) ++frames;
    EXPECT_EQ(frames, 10);
}

TEST(HostLoop, StopRequestEndsTheRunBeforeTheNextFrame) {
    engine::Runtime rt;
    FrameClock clock(true);
    std::atomic<bool> stop{false};
    host::HostLoop loop(rt, clock, std::nullopt, &stop);
    EXPECT_TRUE(loop.Frame());
    stop = true;
    EXPECT_FALSE(loop.Frame());
    EXPECT_EQ(loop.EndReason(), "stop requested");
    EXPECT_EQ(rt.Time().frameCount, 1u);
}

} // namespace
