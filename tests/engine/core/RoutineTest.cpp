/*
 * Checks how coroutine routines run on components: when each kind of wait ends, in which order
 * routines resume, what stops them, and what becomes of their exceptions and their memory. A test
 * starts routines on a Host or Lamp in a scene and steps a Runtime by hand in frames of 0.1 s. The
 * routines report through raw pointers to the test's locals, so those locals must outlive them;
 * table tests that share one Runtime therefore empty the scene and run one more frame before the
 * next case. A Token handed to a routine shows by its use count when the coroutine frames are
 * gone.
 */
#include "engine/core/Routine.h"
#include "engine/core/Runtime.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;

namespace {

using Trace = std::vector<std::string>;
// Held by routine frames: its use count tells whether the frames that took a copy have been freed.
using Token = std::shared_ptr<int>;

class Host : public Component {
    ENGINE_COMPONENT(Host)
  public:
    std::function<void(Host&)> onUpdate;
    int blinks = 0;
    // Filled in after StartRoutine returns, so a routine may read it only once it has passed its
    // first wait.
    RoutineHandle self;

    // The coroutine frame keeps the `this` pointer, not the Host itself, so the routine has to
    // stop no later than the Host dies. Starting it on the same Host ties the two together.
    Routine Blink() {
        for (;;) {
            co_await NextFrame{};
            ++blinks;
        }
    }

  protected:
    void Update(float) override {
        // Calling an empty std::function throws, and most tests leave the hook unset.
        if (onUpdate) onUpdate(*this);
    }
};

// A second type, so that log messages can be checked for the owner's type.
class Lamp : public Component {
    ENGINE_COMPONENT(Lamp)
};

Routine Seconds(float s) { co_await WaitSeconds{s}; }
Routine Realtime(float s) { co_await WaitRealtime{s}; }
// With n of 0 or less the body ends without waiting at all, unlike a wait of zero seconds, which
// costs a frame.
Routine WaitFrames(int n) {
    for (int i = 0; i < n; ++i) co_await NextFrame{};
}
Routine Until(std::function<bool()> pred) { co_await WaitUntil{std::move(pred)}; }
// Each child starts in the frame in which the step before it ended, so no frame is lost between
// steps: 1 + 5 (0.5 s at 0.1 s per frame) + 2 = 8.
Routine Composite() {
    co_await NextFrame{};
    co_await Seconds(0.5f);
    co_await WaitFrames(2);
}
// Depth 5 builds six nested coroutines around a single NextFrame. All of them must end in the
// frame in which the innermost one does; one frame per level would give 6 instead of 1.
Routine Nest(int depth) {
    if (depth == 0)
        co_await NextFrame{};
    else
        co_await Nest(depth - 1);
}
// At half speed a frame adds 0.05 s of scaled time but 0.1 s of real time, so the waits take 4 + 2
// + 1 = 7 frames.
Routine WaitsInSequence() {
    co_await WaitSeconds{0.2f};
    co_await WaitRealtime{0.2f};
    co_await NextFrame{};
}

// Records the frame in which `inner` ends.
Routine Finish(Routine inner, Runtime* rt, std::optional<std::uint64_t>* doneAt) {
    co_await inner;
    *doneAt = rt->Time().frameCount;
}

// Counts frames forever, from inside a child routine.
Routine CountFrames(int* count, Token) {
    // The unnamed Token parameter is still copied into the coroutine frame, so it counts as one
    // use until that frame is destroyed.
    for (;;) {
        co_await NextFrame{};
        ++*count;
    }
}
// Frame 1 ends the first wait and starts the child, whose own wait ends in frame 2. The count
// therefore lags one behind the frames: three frames give 2. From frame 1 on, parent and child
// each hold a token.
Routine NestedCounter(int* count, Token token) {
    co_await NextFrame{};
    co_await CountFrames(count, token);
}

// The name is taken by value so that the string lives in the coroutine frame across the waits; a
// reference to the caller's temporary would dangle after the first one.
Routine Tick(std::string name, int n, Trace* trace) {
    for (int i = 0; i < n; ++i) {
        co_await NextFrame{};
        trace->push_back(name + std::to_string(i));
    }
}

class RoutineTest : public ::testing::Test {
  protected:
    Host* MakeHost(const std::string& name, SceneObject* parent = nullptr) {
        return rt.GetScene().CreateObject(name, parent)->Add<Host>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt.Frame(0.1f);
    }

    // Declared before the runtime, so it is built first and destroyed last and also sees what the
    // runtime logs while it shuts down.
    testing_support::LogCapture log;
    Runtime rt;
    // Bound to the runtime's scene, so it must stay declared after `rt`.
    Scene& s = rt.GetScene();
};

TEST_F(RoutineTest, WaitsEndInTheExpectedFrame) {
    struct Case {
        const char* name;
        float timeScale;
        // Takes the runtime because the predicate of one case reads the frame counter of the
        // runtime it runs in.
        std::function<Routine(Runtime&)> make;
        std::optional<std::uint64_t> frame; // none: still waiting after 40 frames
    };
    // The expected frame is the wait divided by the time each frame adds: 1 s at half speed is 1 /
    // 0.05 = 20. The 0.3 s case guards the boundary: three steps of 0.1 reach the wait exactly,
    // and a comparison that needed more than that, or lost to rounding, would end in frame 4.
    const std::vector<Case> cases = {
        {"seconds", 1.0f, [](Runtime&) { return Seconds(1.0f); }, 10},
        {"seconds, sum of frame times lands on the wait", 1.0f, [](Runtime&) { return Seconds(0.3f); }, 3},
        {"seconds at half speed", 0.5f, [](Runtime&) { return Seconds(1.0f); }, 20},
        {"seconds while time stands still", 0.0f, [](Runtime&) { return Seconds(0.5f); }, std::nullopt},
        {"zero seconds still takes a frame", 1.0f, [](Runtime&) { return Seconds(0.0f); }, 1},
        {"realtime at half speed", 0.5f, [](Runtime&) { return Realtime(1.0f); }, 10},
        {"realtime while time stands still", 0.0f, [](Runtime&) { return Realtime(0.5f); }, 5},
        {"next frame", 1.0f, [](Runtime&) { return WaitFrames(1); }, 1},
        {"three next frames", 0.0f, [](Runtime&) { return WaitFrames(3); }, 3},
        {"until, checked per frame", 1.0f,
         [](Runtime& r) { return Until([&r] { return r.Time().frameCount >= 4; }); }, 4},
        {"until, already true, still takes a frame", 1.0f,
         [](Runtime&) { return Until([] { return true; }); }, 1},
        {"until, never true", 1.0f, [](Runtime&) { return Until([] { return false; }); }, std::nullopt},
        {"child routines in sequence", 1.0f, [](Runtime&) { return Composite(); }, 8},
        {"deeply nested child", 1.0f, [](Runtime&) { return Nest(5); }, 1},
        {"mixed waits at half speed", 0.5f, [](Runtime&) { return WaitsInSequence(); }, 7},
    };
    for (const auto& c : cases) {
        // A new runtime per case starts the frame counter afresh, so the recorded number is also
        // the count of frames waited.
        Runtime local;
        local.SetTimeScale(c.timeScale);
        Host* host = local.GetScene().CreateObject("host")->Add<Host>();
        std::optional<std::uint64_t> doneAt;
        host->StartRoutine(Finish(c.make(local), &local, &doneAt));
        // The limit of 40 is twice the longest wait that is expected to end, so a late end still
        // shows its frame number instead of looking like no end at all.
        for (int i = 0; i < 40 && !doneAt; ++i) local.Frame(0.1f);
        EXPECT_EQ(doneAt, c.frame) << c.name;
    }
}

TEST_F(RoutineTest, StartRunsAtOnceUpToTheFirstWait) {
    Trace trace;
    // A lambda's captures live in the closure object and not in the coroutine frame. The body
    // therefore captures nothing and gets its pointer as a parameter, which is copied into the
    // frame.
    auto body = [](Trace* t) -> Routine {
        t->push_back("before");
        co_await NextFrame{};
        t->push_back("after");
    };
    RoutineHandle h = MakeHost("a")->StartRoutine(body(&trace));
    // No frame has run yet, so "before" can only come from inside StartRoutine.
    EXPECT_EQ(trace, Trace{"before"});
    EXPECT_TRUE(h.IsRunning());
    EXPECT_FALSE(h.IsEmpty());
    Frames(1);
    EXPECT_EQ(trace, (Trace{"before", "after"}));
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineTest, RoutineStartedInUpdateWaitsForALaterFrame) {
    std::vector<std::uint64_t> frames;
    auto body = [](Runtime* r, std::vector<std::uint64_t>* out) -> Routine {
        out->push_back(r->Time().frameCount);
        co_await NextFrame{};
        out->push_back(r->Time().frameCount);
        co_await WaitSeconds{0.0f};
        out->push_back(r->Time().frameCount);
    };
    Host* host = MakeHost("a");
    host->onUpdate = [&](Host& h) {
        // The frame test makes the hook start a single routine, although it is called in later
        // frames too.
        if (rt.Time().frameCount == 2) h.StartRoutine(body(&rt, &frames));
    };
    Frames(6);
    // Started in frame 2, the routine must not be resumed again in that frame. NextFrame ends in
    // 3, and the zero-second wait begun there ends in 4.
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{2, 3, 4}));
}

TEST_F(RoutineTest, ResumeInStartOrderAndNewRoutinesWaitForNextFrame) {
    Trace trace;
    Host* host = MakeHost("a");
    auto spawned = [](Trace* t) -> Routine {
        t->push_back("D0");
        co_await NextFrame{};
        t->push_back("D1");
    };
    // Captures `spawned` by reference, so both closures must stay in scope while the routine runs;
    // the local lambdas here last until the test ends.
    auto spawner = [&spawned](Host* h, Trace* t) -> Routine {
        co_await NextFrame{};
        t->push_back("A1");
        h->StartRoutine(spawned(t));
        t->push_back("A1b");
        co_await NextFrame{};
        t->push_back("A2");
    };
    host->StartRoutine(spawner(host, &trace));
    // The second routine belongs to another host, between two of host "a". The order B0, C0 shows
    // that start order counts across owners and that routines are not grouped by owner.
    MakeHost("b")->StartRoutine(Tick("B", 2, &trace));
    host->StartRoutine(Tick("C", 2, &trace));
    Frames(1);
    // D0 stands between A1 and A1b because a routine started inside another runs to its first wait
    // before StartRoutine returns. Its resume is left for the next frame, where D1 comes last
    // since D was started last.
    EXPECT_EQ(trace, (Trace{"A1", "D0", "A1b", "B0", "C0"}));
    trace.clear();
    Frames(1);
    EXPECT_EQ(trace, (Trace{"A2", "B1", "C1", "D1"}));
}

TEST_F(RoutineTest, ARoutineResumesAtMostOncePerStep) {
    int zeroWaits = 0, trueChecks = 0, trueResumes = 0;
    auto zero = [](int* n) -> Routine {
        for (;;) {
            // This wait is over as soon as it is checked. If the step went on resuming while waits
            // were satisfied, this loop would keep the frame from ever ending.
            co_await WaitSeconds{0};
            ++*n;
        }
    };
    auto always = [](int* checks, int* resumes) -> Routine {
        for (;;) {
            co_await WaitUntil{[checks] {
                ++*checks;
                return true;
            }};
            ++*resumes;
        }
    };
    Host* host = MakeHost("a");
    host->StartRoutine(zero(&zeroWaits));
    host->StartRoutine(always(&trueChecks, &trueResumes));
    Frames(5);
    EXPECT_EQ(zeroWaits, 5);
    // Five frames give five checks. A check made when the wait begins would add a sixth, so the
    // predicate is first asked in the frame after.
    EXPECT_EQ(trueChecks, 5);
    EXPECT_EQ(trueResumes, 5);
}

TEST_F(RoutineTest, MemberFunctionRoutine) {
    Host* host = MakeHost("a");
    host->StartRoutine(host->Blink());
    Frames(3);
    EXPECT_EQ(host->blinks, 3);
}

TEST_F(RoutineTest, StoppedFromOutsideNeverResumesAndFreesItsFrames) {
    struct Case {
        const char* name;
        std::function<void(Host&, const RoutineHandle&)> stop;
        // Left empty where the owner is destroyed or the routine was stopped directly, as there is
        // no owner state to bring back.
        std::function<void(Host&)> restore; // brings the owner back; the routine must stay stopped
    };
    const std::vector<Case> cases = {
        {"disable component", [](Host& h, auto&) { h.SetEnabled(false); },
         [](Host& h) { h.SetEnabled(true); }},
        {"deactivate object", [](Host& h, auto&) { h.Owner().SetActive(false); },
         [](Host& h) { h.Owner().SetActive(true); }},
        {"deactivate parent", [](Host& h, auto&) { h.Owner().Parent()->SetActive(false); },
         [](Host& h) { h.Owner().Parent()->SetActive(true); }},
        {"move under inactive parent",
         [this](Host& h, auto&) {
             // The actor's own active flag is not touched here; it goes inactive solely through
             // its new parent, and that must stop routines as well.
             SceneObject* off = s.CreateObject("off");
             off->SetActive(false);
             h.Owner().SetParent(off);
         },
         [](Host& h) { h.Owner().SetParent(nullptr); }},
        {"destroy component", [this](Host& h, auto&) { s.Destroy(&h); }, nullptr},
        {"destroy object", [this](Host& h, auto&) { s.Destroy(&h.Owner()); }, nullptr},
        {"destroy parent", [this](Host& h, auto&) { s.Destroy(h.Owner().Parent()); }, nullptr},
        {"handle", [](Host&, const RoutineHandle& r) { r.Stop(); }, nullptr},
        {"StopRoutine", [](Host& h, const RoutineHandle& r) { h.StopRoutine(r); }, nullptr},
        {"StopAllRoutines", [](Host& h, auto&) { h.StopAllRoutines(); }, nullptr},
    };
    for (const auto& c : cases) {
        SceneObject* world = s.CreateObject("world");
        Host* host = MakeHost("actor", world);
        int count = 0, otherCount = 0;
        Token token = std::make_shared<int>();
        RoutineHandle handle = host->StartRoutine(NestedCounter(&count, token));
        // An unrelated owner at the scene root, outside "world", shows that a stop does not spread
        // beyond its target.
        Host* bystander = MakeHost("bystander");
        bystander->StartRoutine(CountFrames(&otherCount, nullptr));
        Frames(3);
        ASSERT_EQ(count, 2) << c.name;
        ASSERT_EQ(token.use_count(), 3) << c.name; // the test, the parent frame, the child frame

        c.stop(*host, handle);
        EXPECT_FALSE(handle.IsRunning()) << c.name;
        // Checked before another frame runs: both coroutine frames must be gone when the stopping
        // call returns, even where the object itself was just marked for destruction.
        EXPECT_EQ(token.use_count(), 1) << c.name;
        if (c.restore) c.restore(*host);
        Frames(3);
        EXPECT_EQ(count, 2) << c.name;
        // Three frames before the stop and three after it.
        EXPECT_EQ(otherCount, 6) << c.name;
        // The host pointer may be used here because cases with a restore step do not destroy it. A
        // restored owner must accept new routines while the old one stays stopped.
        if (c.restore) {
            EXPECT_TRUE(host->StartRoutine(host->Blink()).IsRunning()) << c.name;
        }
        // The bystander still writes to `otherCount`, which dies with this loop pass, so its
        // routine is removed first.
        s.LoadEmpty();
        Frames(1);
    }
}

TEST_F(RoutineTest, StoppingOneRoutineLeavesTheOthers) {
    Host* host = MakeHost("a");
    Host* other = MakeHost("b");
    int first = 0, second = 0;
    RoutineHandle h1 = host->StartRoutine(CountFrames(&first, nullptr));
    RoutineHandle h2 = host->StartRoutine(CountFrames(&second, nullptr));
    // Handles are references to a routine: stopping through the copy must show in `h1` too.
    RoutineHandle copy = h1;
    Frames(1);
    other->StopRoutine(h1); // not its routine
    EXPECT_TRUE(h1.IsRunning());
    copy.Stop();
    EXPECT_FALSE(h1.IsRunning());
    EXPECT_TRUE(h2.IsRunning());
    Frames(2);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 3);
    h1.Stop(); // stopping again is harmless
    // An empty handle names no routine, and both ways of stopping it must do nothing.
    RoutineHandle empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_FALSE(empty.IsRunning());
    empty.Stop();
    host->StopRoutine(empty);
}

TEST_F(RoutineTest, RoutineStoppedInStepBeforeItsTurnIsNotResumed) {
    Host* host = MakeHost("a");
    int count = 0;
    auto stopper = [](RoutineHandle* victim) -> Routine {
        co_await NextFrame{};
        victim->Stop();
    };
    RoutineHandle victim;
    // Started first, so it resumes first and stops the victim when that routine is already due in
    // the same step. It gets a pointer to the handle because the victim does not exist yet; the
    // handle is read one frame later.
    host->StartRoutine(stopper(&victim));
    victim = host->StartRoutine(CountFrames(&count, nullptr));
    Frames(3);
    // A step that worked from a list made at its start, without looking again for stopped
    // routines, would give 1.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(rt.Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, RoutineThatStopsItselfRunsOnlyToItsNextWait) {
    struct Case {
        const char* name;
        std::function<void(Host&)> stop;
    };
    const std::vector<Case> cases = {
        {"disables its owner", [](Host& h) { h.SetEnabled(false); }},
        {"destroys its object", [this](Host& h) { s.Destroy(&h.Owner()); }},
        {"stops its own handle", [](Host& h) { h.self.Stop(); }},
        {"stops all of its owner's", [](Host& h) { h.StopAllRoutines(); }},
    };
    // The stop happens while this body is executing, so its frame cannot be destroyed on the spot;
    // the code goes on to its next co_await. After the stop it uses the trace, not the host, which
    // may be on its way out.
    auto body = [](Host* h, const Case* c, Trace* t, Token) -> Routine {
        co_await NextFrame{};
        t->push_back("before");
        c->stop(*h);
        t->push_back("after");
        co_await WaitFrames(1); // a child is not started by a stopped routine
        t->push_back("never");
    };
    for (const auto& c : cases) {
        Host* host = MakeHost("self");
        Trace trace;
        Token token = std::make_shared<int>();
        host->self = host->StartRoutine(body(host, &c, &trace, token));
        RoutineHandle handle = host->self; // the host may be gone after the frames
        Frames(3);
        EXPECT_EQ(trace, (Trace{"before", "after"})) << c.name;
        EXPECT_FALSE(handle.IsRunning()) << c.name;
        // The frame that could not be freed during the stop must have been freed by now.
        EXPECT_EQ(token.use_count(), 1) << c.name;
        s.LoadEmpty();
        Frames(1);
    }
}

// Here the owner goes inactive while StartRoutine is still running the body. The frame must be
// freed before the call returns, with no further step needed, and the returned handle must say
// that nothing runs.
TEST_F(RoutineTest, RoutineThatStopsItselfWhileStartingIsFreed) {
    Host* host = MakeHost("a");
    Token token = std::make_shared<int>();
    auto body = [](Host* h, Token) -> Routine {
        h->SetEnabled(false);
        co_await NextFrame{};
    };
    RoutineHandle handle = host->StartRoutine(body(host, token));
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(token.use_count(), 1);
}

TEST_F(RoutineTest, ExceptionEndsOnlyThatRoutineAndIsLoggedWithItsOwner) {
    struct Case {
        const char* name;
        std::function<Routine()> make;
    };
    auto atOnce = []() -> Routine {
        throw std::runtime_error("lamp broke");
        // Not reached, but its presence makes the lambda a coroutine. Without it the exception
        // would leave the call to make() and StartRoutine would not be involved.
        co_return;
    };
    auto later = []() -> Routine {
        co_await NextFrame{};
        co_await WaitSeconds{0.1f};
        throw std::runtime_error("lamp broke");
    };
    // `later` is captured by value and read after a wait, through the closure. That closure is the
    // copy held in `cases`, which lives until the test ends.
    auto inChild = [later]() -> Routine {
        co_await NextFrame{};
        co_await later();
    };
    // This one is thrown while the wait is being checked, not by the body's own statements, and
    // must still be charged to the waiting routine.
    auto inPredicate = []() -> Routine {
        co_await WaitUntil{[]() -> bool { throw std::runtime_error("lamp broke"); }};
    };
    const std::vector<Case> cases = {
        {"before the first wait", atOnce},
        {"after waits", later},
        {"in a child", inChild},
        {"in a wait predicate", inPredicate},
    };
    for (const auto& c : cases) {
        // Old entries go first, so that the count of exactly one below belongs to this case.
        log.Clear();
        SceneObject* room = s.CreateObject("Room");
        Lamp* lamp = s.CreateObject("Bad", room)->Add<Lamp>();
        int sameOwner = 0, otherOwner = 0;
        RoutineHandle failing = lamp->StartRoutine(c.make());
        lamp->StartRoutine(CountFrames(&sameOwner, nullptr));
        MakeHost("good")->StartRoutine(CountFrames(&otherOwner, nullptr));
        Frames(5);
        EXPECT_FALSE(failing.IsRunning()) << c.name;
        // A full five shows that the failure neither disabled the owner nor cut short the step in
        // which it happened.
        EXPECT_EQ(sameOwner, 5) << c.name;
        EXPECT_EQ(otherOwner, 5) << c.name;
        ASSERT_EQ(log.Count(LogType::Exception), 1u) << c.name;
        EXPECT_TRUE(log.Contains("lamp broke", LogType::Exception)) << c.name;
        EXPECT_TRUE(log.Contains("Room/Bad", LogType::Exception)) << c.name;
        EXPECT_TRUE(log.Contains("Lamp", LogType::Exception)) << c.name;
        s.LoadEmpty();
        Frames(1);
    }
}

TEST_F(RoutineTest, ParentCanCatchAChildsException) {
    Trace trace;
    auto child = [](Trace* t) -> Routine {
        co_await NextFrame{};
        t->push_back("child");
        throw std::runtime_error("fuse");
    };
    auto parent = [&child](Trace* t) -> Routine {
        try {
            co_await child(t);
        } catch (const std::runtime_error& e) {
            t->push_back(std::string("caught ") + e.what());
        }
        // C++ forbids co_await inside a catch handler, so the wait stands after it.
        co_await NextFrame{};
        t->push_back("parent goes on");
    };
    MakeHost("a")->StartRoutine(parent(&trace));
    Frames(3);
    EXPECT_EQ(trace, (Trace{"child", "caught fuse", "parent goes on"}));
    // An exception caught by the parent has been dealt with and must not be reported as well.
    EXPECT_EQ(log.Count(LogType::Exception), 0u);
}

TEST_F(RoutineTest, StartOnOwnerThatIsNotLiveIsRefused) {
    struct Case {
        const char* name;
        std::function<Host*()> make;
        const char* path;
    };
    const std::vector<Case> cases = {
        {"disabled",
         [this] {
             Host* h = MakeHost("Off");
             h->SetEnabled(false);
             return h;
         },
         "Off"},
        {"inactive parent",
         [this] {
             SceneObject* shelf = s.CreateObject("Shelf");
             shelf->SetActive(false);
             return MakeHost("Box", shelf);
         },
         "Shelf/Box"},
        {"destroyed this frame",
         [this] {
             Host* h = MakeHost("Gone");
             s.Destroy(h);
             // The test goes on to call StartRoutine on this pointer, so the component must still
             // exist until the end of the frame. No frame may be run between make() and that call.
             return h;
         },
         "Host"},
    };
    for (const auto& c : cases) {
        log.Clear();
        Host* host = c.make();
        Token token = std::make_shared<int>();
        bool ran = false;
        auto body = [](bool* r, Token) -> Routine {
            *r = true;
            co_return;
        };
        RoutineHandle handle = host->StartRoutine(body(&ran, token));
        // A refused start gives an empty handle, unlike a routine that began and has since ended.
        EXPECT_TRUE(handle.IsEmpty()) << c.name;
        EXPECT_FALSE(handle.IsRunning()) << c.name;
        EXPECT_FALSE(ran) << c.name;
        // The arguments were copied into a coroutine frame before StartRoutine saw it, so the
        // refusal also has to destroy that frame.
        EXPECT_EQ(token.use_count(), 1) << c.name;
        EXPECT_TRUE(log.Contains(c.path, LogType::Warning)) << c.name;
        EXPECT_TRUE(log.Contains("Host", LogType::Warning)) << c.name;
        s.LoadEmpty();
        Frames(1);
    }
}

// Uses no fixture, because the runtime has to die in mid-test while the handle lives on.
TEST(RoutineLifetime, RuntimeDestroyedWithSuspendedRoutinesFreesThem) {
    testing_support::LogCapture log;
    Token token = std::make_shared<int>();
    RoutineHandle handle;
    int count = 0;
    {
        Runtime rt;
        Host* host = rt.GetScene().CreateObject("a")->Add<Host>();
        handle = host->StartRoutine(NestedCounter(&count, token));
        host->StartRoutine(Until([token] { return false; }));
        // This frame carries NestedCounter into its child, so parent and child are both suspended
        // when the runtime goes. The waiting predicate holds a further copy of the token.
        rt.Frame(0.1f);
        ASSERT_TRUE(handle.IsRunning());
    }
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_FALSE(handle.IsRunning());
    // The runtime behind the handle is gone; stopping must still do nothing.
    handle.Stop();
}

} // namespace
