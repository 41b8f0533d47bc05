/*
 * Checks when the game's timer runs registered actions, how it tells actions apart, and what
 * happens when an owner dies, an action throws or the timer object itself is destroyed. A probe
 * component is attached to a scene object, one of its methods is registered, frames are stepped by
 * hand, and the recorded game times are compared with the expected list. Two rules explain most of
 * the numbers: a one-shot runs at the first frame at or after its delay, while a repeating action
 * first runs after twice its delay. Table tests build a fresh runtime for each case, so time
 * starts at zero and no entry carries over.
 */
#include "game/Timer.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Log.h"
#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using Parlor::Timer;
using Parlor::TimerAction;
using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pointwise;

namespace {

// Records the game time of every run into a list that outlives it.
class Probe : public engine::Component {
    ENGINE_COMPONENT(Probe)

  public:
    // Belongs to the test, so the times can still be read after the probe is destroyed. Null means
    // that runs are counted but not listed.
    std::vector<double>* runs = nullptr;
    int runCount = 0;

    void Tick() { Record(); }
    void Other() { Record(); }
    // One-shot that re-arms itself for one second later.
    void Rearm() {
        Record();
        // Works only if the finished one-shot is no longer pending while it runs, because
        // registering a pending action changes nothing.
        Timer::instance().RegisterAction(TimerAction::Of(this, &Probe::Rearm), 1.0f, false);
    }
    // Repeating; on its second run it swaps itself for a one-shot one second later.
    void SwapToOneShot() {
        Record();
        // The removal has to come first: the repeating entry is still pending during its own run,
        // and the new registration would be ignored as a duplicate.
        if (runCount == 2) {
            Timer::instance().RemoveAction(TimerAction::Of(this, &Probe::SwapToOneShot));
            Timer::instance().RegisterAction(TimerAction::Of(this, &Probe::SwapToOneShot), 1.0f, false);
        }
    }
    // Removes the entry while the timer is in the middle of running it.
    void StopSelf() {
        Record();
        Timer::instance().RemoveAction(TimerAction::Of(this, &Probe::StopSelf));
    }
    // Records before throwing, so a run that fails still shows up in the list.
    void Throw() {
        Record();
        throw std::runtime_error("boom");
    }

  private:
    void Record() {
        ++runCount;
        // Scaled game time, so a slowed or stopped time scale shows in the recorded values.
        if (runs) runs->push_back(engine::Runtime::Current()->Time().time);
    }
};

// These two exist for their addresses: actions made from free functions are compared by which
// function they name.
void FreeAction() {}
void OtherFreeAction() {}

class TimerTest : public ::testing::Test {
  protected:
    // Several probes may share one list, in which case it holds their runs mixed together. The
    // list must outlive the frames that are stepped.
    Probe* MakeProbe(std::vector<double>& runs, const char* name = "probe") {
        Probe* p = rt.GetScene().CreateObject(name)->Add<Probe>();
        p->runs = &runs;
        return p;
    }
    // Frames of `dt` until the scaled game time reaches `t`.
    void RunUntil(double t, float dt = 0.25f) {
        while (rt.Time().time < t - 1e-6) rt.Frame(dt);
    }
    // Looks the timer up on each call instead of keeping a reference, since the instance can be
    // destroyed and made again.
    Timer& timer() { return Timer::instance(); }

    // A new runtime for each test, so game time starts at zero.
    engine::Runtime rt;
};

// The tolerance absorbs rounding from adding up float frame times. Pointwise also requires equal
// lengths, so a missing or extra run fails as well.
auto Near(std::vector<double> expected) { return Pointwise(DoubleNear(1e-4), expected); }

TEST_F(TimerTest, RunTimesFollowDelayModeAndScaledTime) {
    struct Case {
        float delay;
        bool repeat;
        float dt;
        float timeScale;
        double until;
        std::vector<double> expected; // scaled game time of each run
    };
    // A repeating delay of 0.5 gives 1.0, 1.5, 2.0, 2.5, the first wait being twice the delay.
    // With frames of 0.3 the times are 0.3, 0.6, 0.9, 1.2, so a one-second one-shot runs at 1.2.
    const Case cases[] = {
        {1.0f, false, 0.25f, 1.0f, 5.0, {1.0}},
        {1.0f, true, 0.25f, 1.0f, 5.0, {2.0, 3.0, 4.0, 5.0}},
        {0.5f, true, 0.25f, 1.0f, 2.5, {1.0, 1.5, 2.0, 2.5}},
        // The first frame at or after the due time.
        {1.0f, false, 0.3f, 1.0f, 3.0, {1.2}},
        // Scaled time: at half speed a one-second delay takes two seconds of frames.
        {1.0f, false, 0.25f, 0.5f, 3.0, {1.0}},
        // Nothing runs while the time scale is zero.
        {1.0f, true, 0.25f, 0.0f, 0.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "delay " << c.delay << " repeat " << c.repeat << " dt " << c.dt
                                        << " scale " << c.timeScale);
        engine::Runtime local;
        local.SetTimeScale(c.timeScale);
        std::vector<double> runs;
        Probe* p = local.GetScene().CreateObject("probe")->Add<Probe>();
        p->runs = &runs;
        Timer::instance().RegisterAction(TimerAction::Of(p, &Probe::Tick), c.delay, c.repeat);
        // At scale zero the game time never advances, so a loop waiting for a time would not end;
        // a fixed number of frames is stepped instead.
        if (c.timeScale == 0.0f) {
            for (int i = 0; i < 40; ++i) local.Frame(c.dt);
        } else {
            while (local.Time().time < c.until + 0.1) local.Frame(c.dt);
        }
        EXPECT_THAT(runs, Near(c.expected));
        // Each 0.25 frame adds 0.125 of scaled time. The loop stops at the first value from 3.1
        // up, 3.125, which is 25 frames or 6.25 unscaled seconds, within the 0.3 allowed around 6.
        if (c.timeScale == 0.5f) {
            EXPECT_NEAR(local.Time().unscaledTime, 6.0, 0.3);
        }
    }
}

// Equality is what lets a caller cancel an action without keeping the object it registered. Of
// compares owner and method; Unique gives each action an identity of its own, shared only by its
// copies, even for the same owner and lambda. A null owner with a method yields the empty action.
TEST_F(TimerTest, ActionsWithSameOwnerAndMethodAreEqual) {
    std::vector<double> runs;
    Probe* a = MakeProbe(runs, "a");
    Probe* b = MakeProbe(runs, "b");
    auto lambda = [] {};
    TimerAction unique = TimerAction::Unique(a, lambda);

    EXPECT_EQ(TimerAction::Of(a, &Probe::Tick), TimerAction::Of(a, &Probe::Tick));
    EXPECT_NE(TimerAction::Of(a, &Probe::Tick), TimerAction::Of(b, &Probe::Tick));
    EXPECT_NE(TimerAction::Of(a, &Probe::Tick), TimerAction::Of(a, &Probe::Other));
    EXPECT_EQ(TimerAction::Of(&FreeAction), TimerAction::Of(&FreeAction));
    EXPECT_NE(TimerAction::Of(&FreeAction), TimerAction::Of(&OtherFreeAction));
    EXPECT_EQ(unique, TimerAction(unique));
    EXPECT_NE(unique, TimerAction::Unique(a, lambda));
    EXPECT_NE(TimerAction::Unique(nullptr, lambda), TimerAction::Unique(nullptr, lambda));
    EXPECT_EQ(TimerAction(), TimerAction::Of(static_cast<Probe*>(nullptr), &Probe::Tick));
    EXPECT_NE(TimerAction(), TimerAction::Of(&FreeAction));
}

TEST_F(TimerTest, SeparatelyMadeActionFindsTheEntry) {
    std::vector<double> runs;
    Probe* p = MakeProbe(runs);
    timer().RegisterAction(TimerAction::Of(p, &Probe::Tick), 1.0f, true);
    RunUntil(2.0);
    // A newly built action, not the one registered, has to find the entry. It is removed just
    // after the run at 2, so the run due at 3 must not happen.
    timer().RemoveAction(TimerAction::Of(p, &Probe::Tick));
    RunUntil(6.0);
    EXPECT_THAT(runs, Near({2.0}));
}

// The first registration wins completely: neither the delay nor the repeat mode of the second is
// taken over. In the last case the action keeps repeating at 2, 3 and 4 although the second call
// asked for a one-shot after 0.25.
TEST_F(TimerTest, SecondRegistrationOfPendingActionChangesNothing) {
    struct Case {
        bool firstRepeat;
        float secondDelay;
        bool secondRepeat;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {false, 0.25f, true, {1.0}},
        {false, 3.0f, false, {1.0}},
        {true, 0.25f, false, {2.0, 3.0, 4.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "first repeat " << c.firstRepeat << " second delay " << c.secondDelay);
        engine::Runtime local;
        std::vector<double> runs;
        Probe* p = local.GetScene().CreateObject("probe")->Add<Probe>();
        p->runs = &runs;
        Timer::instance().RegisterAction(TimerAction::Of(p, &Probe::Tick), 1.0f, c.firstRepeat);
        // Moves to 0.25, so the second registration arrives while the first is still waiting.
        local.Frame(0.25f);
        Timer::instance().RegisterAction(TimerAction::Of(p, &Probe::Tick), c.secondDelay, c.secondRepeat);
        while (local.Time().time < 4.0 - 1e-6) local.Frame(0.25f);
        EXPECT_THAT(runs, Near(c.expected));
    }
}

TEST_F(TimerTest, OneShotMayRegisterItselfFromItsOwnRun) {
    std::vector<double> runs;
    Probe* p = MakeProbe(runs);
    timer().RegisterAction(TimerAction::Of(p, &Probe::Rearm), 1.0f, false);
    RunUntil(3.0);
    EXPECT_THAT(runs, Near({1.0, 2.0, 3.0}));
    // The run at 3 has registered the next one for 4, so an entry is still waiting.
    EXPECT_TRUE(timer().HasAction(TimerAction::Of(p, &Probe::Rearm)));
}

TEST_F(TimerTest, FinishedOneShotLeavesNoEntryAndCanBeRegisteredAgain) {
    std::vector<double> runs;
    Probe* p = MakeProbe(runs);
    timer().RegisterAction(TimerAction::Of(p, &Probe::Tick), 1.0f, false);
    RunUntil(1.5);
    EXPECT_FALSE(timer().HasAction(TimerAction::Of(p, &Probe::Tick)));
    timer().RemoveAction(TimerAction::Of(p, &Probe::Tick));  // already ran: nothing to cancel
    timer().RemoveAction(TimerAction::Of(p, &Probe::Other)); // never registered
    // Registered at 1.5 with a delay of 1, hence the second run at 2.5.
    timer().RegisterAction(TimerAction::Of(p, &Probe::Tick), 1.0f, false);
    RunUntil(4.0);
    EXPECT_THAT(runs, Near({1.0, 2.5}));
}

// Removing first is what makes the new delay count. The one-shot moves from 2 to 1 + 2 = 3; the
// repeating action starts over with its double first wait, 1 + 2 * 2 = 5, and then runs at 7.
TEST_F(TimerTest, RemoveThenRegisterRunsOnceAtTheNewTime) {
    struct Case {
        bool repeat;
        std::vector<double> expected;
    };
    // Registered at 0 with delay 2, re-armed at 1 with delay 2.
    const Case cases[] = {{false, {3.0}}, {true, {5.0, 7.0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "repeat " << c.repeat);
        engine::Runtime local;
        std::vector<double> runs;
        Probe* p = local.GetScene().CreateObject("probe")->Add<Probe>();
        p->runs = &runs;
        Timer::instance().RegisterAction(TimerAction::Of(p, &Probe::Tick), 2.0f, c.repeat);
        while (local.Time().time < 1.0 - 1e-6) local.Frame(0.25f);
        Timer::instance().RemoveAction(TimerAction::Of(p, &Probe::Tick));
        Timer::instance().RegisterAction(TimerAction::Of(p, &Probe::Tick), 2.0f, c.repeat);
        while (local.Time().time < 7.5 - 1e-6) local.Frame(0.25f);
        EXPECT_THAT(runs, Near(c.expected));
    }
}

// Without the removal the action would run at each second from 2 to 6; a single run shows that the
// timer does not put the entry back after calling it.
TEST_F(TimerTest, RepeatingActionThatRemovesItselfStops) {
    std::vector<double> runs;
    Probe* p = MakeProbe(runs);
    timer().RegisterAction(TimerAction::Of(p, &Probe::StopSelf), 1.0f, true);
    RunUntil(6.0);
    EXPECT_THAT(runs, Near({2.0}));
    EXPECT_FALSE(timer().HasAction(TimerAction::Of(p, &Probe::StopSelf)));
}

TEST_F(TimerTest, RepeatingActionReplacedFromItsOwnRunRunsOnlyUnderTheNewEntry) {
    std::vector<double> runs;
    Probe* p = MakeProbe(runs);
    timer().RegisterAction(TimerAction::Of(p, &Probe::SwapToOneShot), 1.0f, true);
    RunUntil(8.0);
    // Repeats at 2 and 3; at 3 it becomes a one-shot for 4; the old repeating run must not come back.
    EXPECT_THAT(runs, Near({2.0, 3.0, 4.0}));
    EXPECT_FALSE(timer().HasAction(TimerAction::Of(p, &Probe::SwapToOneShot)));
}

TEST_F(TimerTest, DeadOwnerIsSkippedAndDropped) {
    std::vector<double> runs;
    Probe* oneShot = MakeProbe(runs, "oneShot");
    Probe* repeating = MakeProbe(runs, "repeating");
    Probe* survivor = MakeProbe(runs, "survivor");
    // Both actions are built while their owners are alive, because the probe pointers may not be
    // used after the destruction below.
    const TimerAction oneShotAction = TimerAction::Of(oneShot, &Probe::Tick);
    const TimerAction repeatingAction = TimerAction::Of(repeating, &Probe::Tick);
    timer().RegisterAction(oneShotAction, 1.0f, false);
    timer().RegisterAction(repeatingAction, 1.0f, true);
    timer().RegisterAction(TimerAction::Of(survivor, &Probe::Tick), 1.0f, false);
    // The owners die before the first frame, so their entries are still waiting when the due time
    // comes. The survivor shares the same list and shows that dead entries do not hold up the
    // others.
    rt.GetScene().Destroy(&oneShot->Owner());
    rt.GetScene().Destroy(&repeating->Owner());
    RunUntil(5.0);
    EXPECT_THAT(runs, Near({1.0})); // the survivor only
    EXPECT_FALSE(timer().HasAction(oneShotAction));
    EXPECT_FALSE(timer().HasAction(repeatingAction));
    // An action of a dead owner is not taken at all.
    timer().RegisterAction(oneShotAction, 1.0f, false);
    EXPECT_FALSE(timer().HasAction(oneShotAction));
}

// With no owner and separate identities, three lambdas can wait side by side. Those due in the
// same frame run in the order they were registered.
TEST_F(TimerTest, UniqueActionsDoNotCollideAndCopiesCancelThem) {
    std::vector<int> order;
    TimerAction first = TimerAction::Unique(nullptr, [&] { order.push_back(1); });
    TimerAction second = TimerAction::Unique(nullptr, [&] { order.push_back(2); });
    TimerAction cancelled = TimerAction::Unique(nullptr, [&] { order.push_back(3); });
    timer().RegisterAction(first, 1.0f, false);
    timer().RegisterAction(second, 1.0f, false);
    timer().RegisterAction(cancelled, 1.0f, false);
    // A copy keeps the identity of its original, so it cancels exactly that entry and leaves the
    // other two.
    timer().RemoveAction(TimerAction(cancelled));
    RunUntil(2.0);
    EXPECT_THAT(order, ElementsAre(1, 2));
}

// The owner here is a scene object, not a component; destroying it before the due time must keep
// the lambda from running.
TEST_F(TimerTest, UniqueActionTiedToOwnerDiesWithIt) {
    int ran = 0;
    engine::SceneObject* owner = rt.GetScene().CreateObject("owner");
    timer().RegisterAction(TimerAction::Unique(owner, [&] { ++ran; }), 1.0f, false);
    rt.GetScene().Destroy(owner);
    RunUntil(2.0);
    EXPECT_EQ(ran, 0);
}

// The exception must not leave the frame or cost the action its entry: runs continue at 3 and 4
// after the first throw at 2. The log capture is set up before the frames so that it sees the
// exception.
TEST_F(TimerTest, ThrowingRepeatingActionIsLoggedAndKeepsItsSchedule) {
    testing_support::LogCapture log;
    std::vector<double> runs;
    Probe* p = MakeProbe(runs);
    timer().RegisterAction(TimerAction::Of(p, &Probe::Throw), 1.0f, true);
    RunUntil(4.0);
    EXPECT_THAT(runs, Near({2.0, 3.0, 4.0}));
    EXPECT_TRUE(log.Contains("boom", engine::LogType::Exception));
}

TEST_F(TimerTest, InstanceIsAPersistentObjectRecreatedAfterDestruction) {
    Timer& first = timer();
    engine::SceneObject& host = first.Owner();
    EXPECT_EQ(host.Name(), "Timer");
    EXPECT_TRUE(host.SurvivesSceneLoad());
    EXPECT_EQ(&timer(), &first);

    std::vector<double> runs;
    Probe* p = MakeProbe(runs);
    // Leaves a waiting entry whose owner the scene load destroys, so the next frame also has to
    // cope with a dead owner in a timer that lives on.
    timer().RegisterAction(TimerAction::Of(p, &Probe::Tick), 1.0f, true);
    rt.GetScene().LoadEmpty(); // destroys the probe, keeps the timer
    rt.Frame(0.25f);
    EXPECT_EQ(&timer(), &first);

    // From here on the references to the first timer and its host are dead; only the newly fetched
    // instance may be used.
    rt.GetScene().Destroy(&host);
    rt.Frame(0.25f);
    Timer& second = timer();
    EXPECT_FALSE(second.IsDestroyed());
    EXPECT_EQ(second.Owner().Name(), "Timer");
    // The lookup by name must give the new object, so the old one is no longer found under the
    // same name.
    EXPECT_EQ(rt.GetScene().FindByName("Timer"), &second.Owner());
}

// A timer added by hand is taken as the instance when no other exists, instead of a second one
// being created under the default name.
TEST_F(TimerTest, WakingTimerBecomesTheInstance) {
    Timer* placed = rt.GetScene().CreateObject("Placed")->Add<Timer>();
    EXPECT_EQ(&timer(), placed);
}

} // namespace
