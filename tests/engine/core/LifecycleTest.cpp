/*
 * Runs scenes through a Runtime and checks which component callbacks fire, in what order, and what
 * becomes of objects that are destroyed, cloned, moved or searched for. Probe components write
 * their callbacks into a trace shared through a global pointer; a test acts, takes the trace and
 * compares it with the expected list. Adding, enabling and destroying report at once, while Start
 * and Update wait for a frame. The closing tests use their own Runtime to cover teardown, frame
 * hooks, tokens and dead references.
 */
#include "engine/core/Runtime.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Points at the running fixture's trace and is null outside it, in which case probes record
// nothing.
std::vector<std::string>* gTrace = nullptr;

// Records its callbacks as "tag:event", for example "a:Wake", and can run a test's function from
// inside Wake or Update.
class Probe : public Component {
    ENGINE_COMPONENT(Probe)
  public:
    explicit Probe(std::string tag = "p") : tag_(std::move(tag)) {}
    std::string tag_;
    std::function<void()> onUpdate;
    std::function<void()> onWake;

  protected:
    void Rec(const char* what) {
        if (gTrace) gTrace->push_back(tag_ + ":" + what);
    }
    void Wake() override {
        Rec("Wake");
        if (onWake) onWake();
    }
    void OnEnable() override { Rec("OnEnable"); }
    void Start() override { Rec("Start"); }
    void Update(float) override {
        Rec("Update");
        // Runs after the entry is recorded, so the trace shows this Update ahead of whatever the
        // function causes, even if it throws.
        if (onUpdate) onUpdate();
    }
    void OnDisable() override { Rec("OnDisable"); }
    void OnDestroy() override { Rec("OnDestroy"); }
    void OnPause(bool p) override { Rec(p ? "Pause" : "Resume"); }
};

class LifecycleTest : public ::testing::Test {
  protected:
    void SetUp() override { gTrace = &trace; }
    // Members are destroyed in reverse order, so the trace goes before the runtime. Components
    // still get OnDestroy while the runtime is torn down, and without this reset they would write
    // to a dead vector.
    void TearDown() override { gTrace = nullptr; }
    // Empties the trace as well, so the next comparison sees only events that came after this
    // call.
    std::vector<std::string> Take() {
        auto t = trace;
        trace.clear();
        return t;
    }
    testing_support::LogCapture log;
    Runtime rt;
    std::vector<std::string> trace;
};

using Trace = std::vector<std::string>;

TEST_F(LifecycleTest, OrderTable) {
    Scene& s = rt.GetScene();
    struct Step {
        const char* name;
        std::function<void()> act;
        Trace expected;
    };
    SceneObject* a = nullptr;
    SceneObject* holder = nullptr;
    SceneObject* b = nullptr;
    // The steps share one scene and the three pointers above, and each starts from the state the
    // previous one left. Moving or removing a step changes what the later ones expect.
    std::vector<Step> steps = {
        {"add to active object",
         [&] {
             a = s.CreateObject("a");
             a->Add<Probe>("a");
         },
         {"a:Wake", "a:OnEnable"}},
        {"first frame starts then updates", [&] { rt.Frame(0.1f); }, {"a:Start", "a:Update"}},
        {"add to inactive object does nothing",
         [&] {
             holder = s.CreateObject("holder");
             holder->SetActive(false);
             // The child is active itself, but its inactive parent holds back even Wake until the
             // parent is activated.
             b = s.CreateObject("b", holder);
             b->Add<Probe>("b");
         },
         {}},
        {"inactive objects do not update", [&] { rt.Frame(0.1f); }, {"a:Update"}},
        {"activating the parent wakes and enables",
         [&] { holder->SetActive(true); },
         {"b:Wake", "b:OnEnable"}},
        {"next frame starts before updates", [&] { rt.Frame(0.1f); }, {"b:Start", "a:Update", "b:Update"}},
        {"move under an inactive parent disables",
         [&] {
             // This parent has no probe of its own, so the trace shows only what the move does to
             // the child.
             SceneObject* off = s.CreateObject("off");
             off->SetActive(false);
             a->SetParent(off);
         },
         {"a:OnDisable"}},
        {"and back enables without a second wake", [&] { a->SetParent(nullptr); }, {"a:OnEnable"}},
        {"disable component", [&] { a->Get<Probe>()->SetEnabled(false); }, {"a:OnDisable"}},
        {"disabled component gets no update", [&] { rt.Frame(0.1f); }, {"b:Update"}},
        {"enable component again", [&] { a->Get<Probe>()->SetEnabled(true); }, {"a:OnEnable"}},
        {"destroy runs disable then destroy", [&] { s.Destroy(holder); }, {"b:OnDisable", "b:OnDestroy"}},
        {"pause reaches every woken component",
         [&] {
             // The pause is queued and delivered by the next frame, ahead of the updates. Only "a"
             // reports it because the other probe was destroyed in the step before.
             rt.QueuePause(true);
             rt.Frame(0.1f);
         },
         {"a:Pause", "a:Update"}},
    };
    for (auto& st : steps) {
        st.act();
        EXPECT_EQ(Take(), st.expected) << st.name;
    }
}

TEST_F(LifecycleTest, DestroyDuringAnotherUpdateSkipsVictim) {
    Scene& s = rt.GetScene();
    // Created first, so it updates first and the victim's own Update is still due in the same
    // frame when it is destroyed.
    auto* killer = s.CreateObject("killer")->Add<Probe>("k");
    SceneObject* victimObj = s.CreateObject("victim");
    victimObj->Add<Probe>("v");
    Ref<SceneObject> victimRef(victimObj);
    // Gets both Start calls out of the way, so the next trace holds only the frame under test.
    rt.Frame(0.1f);
    Take();
    killer->onUpdate = [&] { s.Destroy(victimRef.Get()); };
    rt.Frame(0.1f);
    EXPECT_EQ(Take(), (Trace{"k:Update", "v:OnDisable", "v:OnDestroy"}));
    EXPECT_FALSE(victimRef);
    // The destroyed object was also released by the end of that same frame.
    EXPECT_EQ(s.PendingDestroyCount(), 0u);
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
    Scene& s = rt.GetScene();
    SceneObject* o = s.CreateObject("o");
    auto* p = o->Add<Probe>("x");
    rt.Frame(0.1f);
    Take();
    p->onUpdate = [&] {
        p->onUpdate = nullptr;
        o->Add<Probe>("y");
    };
    rt.Frame(0.1f);
    // Wake and OnEnable run inside Add, in the middle of the frame. Start and the first Update
    // wait for the next frame, where Start comes before the older component's Update.
    EXPECT_EQ(Take(), (Trace{"x:Update", "y:Wake", "y:OnEnable"}));
    rt.Frame(0.1f);
    EXPECT_EQ(Take(), (Trace{"y:Start", "x:Update", "y:Update"}));
}

TEST_F(LifecycleTest, RefReadsNullAfterDestroyAndCallbackIsSkipped) {
    Scene& s = rt.GetScene();
    SceneObject* o = s.CreateObject("o");
    Ref<Probe> ref(o->Add<Probe>());
    int calls = 0;
    // Captures the reference by value and asks it for the pointer at each call, so a callback that
    // outlives the component does nothing.
    auto callback = [ref, &calls] {
        if (auto* p = ref.Get()) {
            (void)p;
            ++calls;
        }
    };
    callback();
    s.Destroy(o);
    // Reads null right after Destroy, before a frame has released the object.
    EXPECT_FALSE(ref);
    callback();
    EXPECT_EQ(calls, 1);
    rt.Frame(0.1f);
    EXPECT_EQ(s.PendingDestroyCount(), 0u);
    EXPECT_EQ(ref.Get(), nullptr);
}

TEST_F(LifecycleTest, ExceptionInUpdateIsLoggedAndOthersStillRun) {
    Scene& s = rt.GetScene();
    auto* bad = s.CreateObject("bad")->Add<Probe>("bad");
    s.CreateObject("good")->Add<Probe>("good");
    // Set before the first frame, so it throws in both. The second trace shows that a component
    // that threw is still updated in later frames.
    bad->onUpdate = [] { throw std::runtime_error("boom"); };
    rt.Frame(0.1f);
    Take();
    rt.Frame(0.1f);
    EXPECT_EQ(Take(), (Trace{"bad:Update", "good:Update"}));
    // Named by the readable type and the object's path.
    EXPECT_TRUE(log.Contains("Update of (anonymous namespace)::Probe on 'bad': boom", LogType::Exception));
}

TEST_F(LifecycleTest, CloneWakesCopyAndRemapsReferences) {
    struct Linker : Component {
        ENGINE_COMPONENT(Linker)
      public:
        Ref<SceneObject> target;
        // Swaps a target that was cloned along for its copy. A target outside the cloned tree is
        // left as it is.
        void RemapReferences(const CloneMap& m) override { m.Remap(target); }
    };
    Scene& s = rt.GetScene();
    // A detached object is outside the active scene, so components added below it stay asleep and
    // the trace remains empty.
    SceneObject* proto = s.CreateDetached("proto");
    SceneObject* child = s.CreateObject("child", proto);
    child->Add<Probe>("c");
    // One link points inside the cloned tree and the other outside it, to cover both outcomes of
    // the remapping.
    proto->Add<Linker>()->target = child;
    SceneObject* outside = s.CreateObject("outside");
    child->Add<Linker>()->target = outside;
    EXPECT_TRUE(Take().empty());

    SceneObject* copy = s.Clone(*proto, nullptr);
    EXPECT_EQ(Take(), (Trace{"c:Wake", "c:OnEnable"}));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Get<Linker>()->target.Get(), copy->Find("child"));
    EXPECT_EQ(copy->Find("child")->Get<Linker>()->target.Get(), outside);
    EXPECT_EQ(proto->Get<Linker>()->target.Get(), child);
    // Only the copy is part of the scene tree; the prototype stays detached.
    EXPECT_EQ(s.Find("/proto"), copy);
    EXPECT_EQ(s.Find("proto/child"), copy->Find("child"));
    EXPECT_EQ(proto->Parent(), nullptr);
    EXPECT_FALSE(child->ActiveInHierarchy());
}

TEST_F(LifecycleTest, CloneUnderADestroyedParentGivesNothing) {
    Scene& s = rt.GetScene();
    SceneObject* proto = s.CreateDetached("proto");
    proto->Add<Probe>("c");
    SceneObject* gone = s.CreateObject("gone");
    // No frame may run between this and the clone: the object is only marked as destroyed, and a
    // frame would release the memory the pointer still refers to.
    s.Destroy(gone);
    Take();

    EXPECT_EQ(s.Clone(*proto, gone), nullptr);
    EXPECT_TRUE(log.Contains("Clone", LogType::Error));
    EXPECT_TRUE(Take().empty());
    // No copy is left behind with the prototype either.
    EXPECT_EQ(s.DetachedHolder().ChildCount(), 1u);
}

TEST_F(LifecycleTest, SiblingsAndFind) {
    Scene& s = rt.GetScene();
    SceneObject* p = s.CreateObject("p");
    SceneObject* a = s.CreateObject("a", p);
    SceneObject* b = s.CreateObject("b", p);
    SceneObject* c = s.CreateObject("Image (1)", p);
    // The order goes from a, b, c to c, a, b here, then to c, b, a, and index 0 finally gives b,
    // c, a.
    c->SetAsFirstSibling();
    EXPECT_EQ(p->Children(), (std::vector<SceneObject*>{c, a, b}));
    a->SetAsLastSibling();
    EXPECT_EQ(p->Children(), (std::vector<SceneObject*>{c, b, a}));
    b->SetSiblingIndex(0);
    EXPECT_EQ(b->SiblingIndex(), 0);
    EXPECT_EQ(s.Find("/p/Image (1)"), c);
    EXPECT_EQ(s.FindByName("a"), a);
    a->SetActive(false);
    // An inactive object is skipped unless the second argument asks for it.
    EXPECT_EQ(s.FindByName("a"), nullptr);
    EXPECT_EQ(s.FindByName("a", true), a);
    EXPECT_EQ(a->Path(), "p/a");
    // Would put p below its own child and close a loop, so the move is refused and logged.
    p->SetParent(a);
    EXPECT_TRUE(log.Contains("cannot move"));
}

TEST_F(LifecycleTest, FindAllWithTagWalksTheWholeSceneInTreeOrder) {
    Scene& s = rt.GetScene();
    SceneObject* p = s.CreateObject("p");
    SceneObject* a = s.CreateObject("a", p);
    SceneObject* deep = s.CreateObject("deep", a);
    SceneObject* other = s.CreateObject("other");
    SceneObject* hidden = s.CreateObject("hidden", other);
    SceneObject* gone = s.CreateObject("gone");
    SceneObject* plain = s.CreateObject("plain");
    for (SceneObject* o : {deep, p, hidden, gone}) o->SetTag("Effects");
    a->SetTag("Other");
    hidden->SetActive(false);
    // The copy takes over the tag and becomes the last root, which puts it at the end of the
    // results.
    SceneObject* copy = s.Clone(*deep, nullptr);
    SceneObject* prototype = s.CreateDetached("prototype");
    prototype->SetTag("Effects");
    s.Destroy(gone);

    // Creation order would give the same start, but the walk goes by the tree: p, then deep two
    // levels below it, then the branch of other. The destroyed object is left out although no
    // frame has run, and so is the detached prototype.
    EXPECT_EQ(s.FindAllWithTag("Effects"), (std::vector<SceneObject*>{p, deep, copy}));
    EXPECT_EQ(s.FindAllWithTag("Effects", true), (std::vector<SceneObject*>{p, deep, hidden, copy}));
    EXPECT_EQ(s.FindAllWithTag("Other"), (std::vector<SceneObject*>{a}));
    // The empty tag is "untagged", not a name to look for.
    EXPECT_TRUE(s.FindAllWithTag("").empty());
    EXPECT_EQ(plain->Tag(), "");
    // Tags are compared with case.
    EXPECT_TRUE(s.FindAllWithTag("effects").empty());
}

TEST_F(LifecycleTest, LoadEmptyKeepsSurvivors) {
    Scene& s = rt.GetScene();
    SceneObject* keep = s.CreateObject("keep");
    keep->SetSurvivesSceneLoad(true);
    Ref<SceneObject> gone(s.CreateObject("gone"));
    s.LoadEmpty();
    EXPECT_FALSE(gone);
    // The same pointer is found again, so the survivor is kept in place and not copied.
    EXPECT_EQ(s.Find("keep"), keep);
}

} // namespace

namespace {

// A component whose OnDestroy still reaches the runtime while the runtime is being torn down.
class ReachesRuntimeOnDestroy : public engine::Component {
    ENGINE_COMPONENT(ReachesRuntimeOnDestroy)
  public:
    // Static because the component is gone by the time the test reads it. It stays at -1 if
    // OnDestroy did not run or could not reach the scene.
    static inline int seenObjects = -1;

  protected:
    void OnDestroy() override { seenObjects = static_cast<int>(GetRuntime().GetScene().Roots().size()); }
};

TEST(RuntimeTeardown, OnDestroyCanStillReachTheScene) {
    testing_support::LogCapture log;
    {
        engine::Runtime rt;
        rt.GetScene().CreateObject("a")->Add<ReachesRuntimeOnDestroy>();
    }
    // Only the access matters; how many roots are left at that moment is not fixed.
    EXPECT_GE(ReachesRuntimeOnDestroy::seenObjects, 0);
}

TEST(RuntimeFrameHooks, AThrowingHookIsLoggedAndTheFrameGoesOn) {
    testing_support::LogCapture log;
    engine::Runtime rt;
    int later = 0;
    rt.AddFrameHook(engine::FramePhase::Input, [] { throw std::runtime_error("hook broke"); });
    rt.AddFrameHook(engine::FramePhase::Poll, [&] { ++later; });
    rt.Frame(0.1f);
    // The exception neither escaped Frame nor kept the hook of the other phase from running.
    EXPECT_EQ(later, 1);
    EXPECT_TRUE(log.Contains("frame hook failed: hook broke", engine::LogType::Exception));
}

TEST(RuntimeToken, MatchesOnlyWhileItsRuntimeIsTheCurrentOne) {
    // Held weakly, so keeping the token does not prolong anything that belongs to its runtime.
    std::weak_ptr<const void> first;
    {
        auto rt = std::make_unique<engine::Runtime>();
        first = rt->Token();
        EXPECT_TRUE(engine::Runtime::IsCurrent(first));
        {
            // The newest runtime becomes the current one, and the outer one takes over again when
            // this block ends.
            engine::Runtime inner;
            EXPECT_FALSE(engine::Runtime::IsCurrent(first));
            EXPECT_TRUE(engine::Runtime::IsCurrent(inner.Token()));
        }
        EXPECT_TRUE(engine::Runtime::IsCurrent(first));
    }
    EXPECT_FALSE(engine::Runtime::IsCurrent(first));
    // A later runtime, wherever it lands, is not the one that made the token.
    for (int i = 0; i < 4; ++i) {
        engine::Runtime later;
        EXPECT_FALSE(engine::Runtime::IsCurrent(first));
        // The next round tests the token of the runtime that just ended, whose memory the new one
        // may well reuse. Comparing addresses alone could then give a false match.
        first = later.Token();
    }
    engine::Runtime rt;
    // An empty token matches nothing, even while a runtime is current.
    EXPECT_FALSE(engine::Runtime::IsCurrent({}));
}

TEST(RefOfADestroyedObject, IsDeadButKeepsItsIdentity) {
    engine::Runtime rt;
    auto* o = rt.GetScene().CreateObject("o");
    rt.GetScene().Destroy(o);
    engine::Ref<engine::SceneObject> late(o); // made after the destruction, before the memory is freed
    EXPECT_FALSE(late);
    // The identity tells a reference whose object has died from one that was never set; both read
    // as null.
    EXPECT_NE(late.Identity(), nullptr);
    EXPECT_EQ(engine::Ref<engine::SceneObject>().Identity(), nullptr);
}

} // namespace
