// Skeletal animation and particle system state machines.
#include "engine/anim/ParticleSystem.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Runtime.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Frames of 1/8 s keep the clock exact in binary floating point.
constexpr float kDt = 0.125f;

// Each test drives a real Runtime frame by frame and then reads the component state. MakeSkeleton
// records finished animations in completed, so tests can check both how many ended and in which
// order.
class AnimationWidgetTest : public ::testing::Test {
  protected:
    // Builds a cat whose idle lasts 1 s, jump 0.5 s and eat 2 s, the lengths that the times
    // expected below are based on. The listener captures the fixture, so several skeletons made in
    // one test all append to the same list.
    SkeletonAnimation* MakeSkeleton() {
        auto data = std::make_shared<SkeletonData>();
        data->name = "cat";
        data->animations = {{"idle", 1.0f}, {"jump", 0.5f}, {"eat", 2.0f}};
        auto* anim = rt.GetScene().CreateObject("Cat")->Add<SkeletonAnimation>();
        anim->skeletonData = data;
        anim->onComplete.AddListener([this](std::string name) { completed.push_back(name); });
        return anim;
    }
    // Eight frames make one second of unscaled time.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) rt.Frame(kDt);
    }

    // Members are built in order and destroyed in reverse, so the log capture exists before the
    // runtime starts and is still there when it shuts down.
    testing_support::LogCapture log;
    Runtime rt;
    std::vector<std::string> completed;
};

// Track time advances by frame time times clock scale times the component's own scale. It is not
// wrapped when looping: 24 frames give 3.0 with three completions, not 0. A one-shot stops at its
// length, so 40 frames (5 s) still read 1.0.
TEST_F(AnimationWidgetTest, CompletionCountFollowsLoopAndTimeScales) {
    struct Case {
        const char* name;
        bool loop;
        float timeScale, clockScale;
        int frames;
        int completions;
        float trackTime;
    };
    std::vector<Case> cases = {
        {"looping, just short of the end", true, 1, 1, 7, 0, 0.875f},
        {"looping, three loops", true, 1, 1, 24, 3, 3.0f},
        {"looping at double speed", true, 2, 1, 12, 3, 3.0f},
        {"looping on a half-speed clock", true, 1, 0.5f, 24, 1, 1.5f},
        {"one-shot completes once and holds", false, 1, 1, 40, 1, 1.0f},
        {"one-shot at half speed not yet done", false, 0.5f, 1, 15, 0, 0.9375f},
        {"frozen", true, 0, 1, 40, 0, 0},
    };
    for (auto& c : cases) {
        // The list and the clock scale outlive a case, so both are set again here.
        completed.clear();
        rt.SetTimeScale(c.clockScale);
        SkeletonAnimation* anim = MakeSkeleton();
        anim->timeScale = c.timeScale;
        ASSERT_TRUE(anim->SetAnimation("idle", c.loop)) << c.name;
        Run(c.frames);
        EXPECT_EQ(completed.size(), static_cast<std::size_t>(c.completions)) << c.name;
        EXPECT_FLOAT_EQ(anim->trackTime(), c.trackTime) << c.name;
        EXPECT_EQ(anim->currentAnimation(), "idle") << c.name;
        // Looping tracks never report complete, even after several finished loops.
        EXPECT_EQ(anim->IsComplete(), !c.loop && c.completions > 0) << c.name;
        // A skeleton left alive would go on adding its completions to the next case's count.
        rt.GetScene().Destroy(&anim->Owner());
    }
}

// A refused name must leave the running track as it was: idle still loops and keeps the 0.25 s
// gained in two frames instead of restarting at 0.
TEST_F(AnimationWidgetTest, UnknownAnimationLogsAndChangesNothing) {
    SkeletonAnimation* anim = MakeSkeleton();
    anim->SetAnimation("idle", true);
    Run(2);
    EXPECT_FALSE(anim->SetAnimation("fly", false));
    EXPECT_FALSE(anim->AddAnimation("fly", false));
    EXPECT_TRUE(log.Contains("fly", LogType::Error));
    EXPECT_EQ(anim->currentAnimation(), "idle");
    EXPECT_TRUE(anim->loop());
    EXPECT_FLOAT_EQ(anim->trackTime(), 0.25f);
    EXPECT_FALSE(anim->HasAnimation("fly"));
    EXPECT_TRUE(anim->HasAnimation("jump"));

    // Cleared so that the count below sees just the error from the component without skeleton
    // data.
    log.Clear();
    auto* bare = rt.GetScene().CreateObject("NoData")->Add<SkeletonAnimation>();
    EXPECT_FALSE(bare->SetAnimation("idle", true));
    EXPECT_EQ(log.Count(LogType::Error), 1u);
    EXPECT_EQ(bare->currentAnimation(), "");
}

// Covers the three hand-over rules for queued animations: after a one-shot, at a loop end, and at
// a given delay. Time left over in the frame of the switch goes to the new track.
TEST_F(AnimationWidgetTest, QueuedAnimationsFollowTheCurrentOne) {
    SkeletonAnimation* anim = MakeSkeleton();
    anim->SetAnimation("jump", false);
    anim->AddAnimation("idle", true);
    Run(4); // jump ends at 0.5 s
    EXPECT_EQ(completed, (std::vector<std::string>{"jump"}));
    EXPECT_EQ(anim->currentAnimation(), "idle");
    EXPECT_FLOAT_EQ(anim->trackTime(), 0);
    // A looping animation hands over at the end of its current loop.
    anim->AddAnimation("eat", false);
    // Idle ends its loop at 1.0 s, so eat starts there and receives the remaining 0.125 s.
    Run(9); // 1.125 s into idle
    EXPECT_EQ(anim->currentAnimation(), "eat");
    EXPECT_FLOAT_EQ(anim->trackTime(), 0.125f);
    EXPECT_EQ(completed, (std::vector<std::string>{"jump", "idle"}));
    // A positive delay starts the next one at that track time, complete or not.
    anim->SetAnimation("idle", true);
    anim->AddAnimation("jump", false, 0.25f);
    // Three frames are 0.375 s. Idle is cut off at 0.25 s, a quarter of its length, and jump gets
    // the other 0.125 s.
    Run(3);
    EXPECT_EQ(anim->currentAnimation(), "jump");
    EXPECT_FLOAT_EQ(anim->trackTime(), 0.125f);
}

// SetAnimation is called while the completion event is still being delivered. The switch must hold
// afterwards: idle is not reset or overwritten by the ending jump, and jump is reported once.
TEST_F(AnimationWidgetTest, ACompletionListenerMayStartTheNextAnimation) {
    SkeletonAnimation* anim = MakeSkeleton();
    anim->onComplete.AddListener([anim](std::string name) {
        if (name == "jump") anim->SetAnimation("idle", true);
    });
    anim->SetAnimation("jump", false);
    Run(5); // 0.625 s: jump done at 0.5, idle from then on
    EXPECT_EQ(anim->currentAnimation(), "idle");
    EXPECT_TRUE(anim->loop());
    EXPECT_EQ(completed, (std::vector<std::string>{"jump"}));
    EXPECT_FLOAT_EQ(anim->trackTime(), 0.125f);
}

TEST_F(AnimationWidgetTest, InitialAnimationStartsOnWake) {
    auto data = std::make_shared<SkeletonData>();
    data->animations = {{"idle", 1.0f}};
    SceneObject* obj = rt.GetScene().CreateObject("Cat");
    // Adding the component to an inactive object holds back its wake-up, which leaves time to fill
    // in the data and the initial fields.
    obj->SetActive(false);
    auto* anim = obj->Add<SkeletonAnimation>();
    anim->skeletonData = data;
    anim->initialAnimation = "idle";
    anim->initialLoop = true;
    EXPECT_EQ(anim->currentAnimation(), "");
    // Activation alone starts the animation; no frame has to run first.
    obj->SetActive(true);
    EXPECT_EQ(anim->currentAnimation(), "idle");
    EXPECT_TRUE(anim->loop());
}

TEST_F(AnimationWidgetTest, ParticleSystemPlaysForItsDuration) {
    struct Case {
        const char* name;
        bool loop;
        float clockScale;
        int frames;
        bool playing;
    };
    // Duration 2 s: 16 frames of 1/8 s on a normal clock.
    std::vector<Case> cases = {
        {"one-shot, before the end", false, 1, 15, true},
        {"one-shot, at the end", false, 1, 16, false},
        {"one-shot on a half-speed clock, halfway", false, 0.5f, 16, true},
        {"one-shot on a half-speed clock, at the end", false, 0.5f, 32, false},
        {"looping keeps playing", true, 1, 100, true},
    };
    for (auto& c : cases) {
        // At clock scale 0.5 a frame adds 1/16 s, so the 2 s duration takes 32 frames instead of
        // 16.
        rt.SetTimeScale(c.clockScale);
        SceneObject* obj = rt.GetScene().CreateObject(c.name);
        // Kept inactive until configured, so that waking up sees playOnAwake already false.
        obj->SetActive(false);
        auto* ps = obj->Add<ParticleSystem>();
        ps->duration = 2;
        ps->loop = c.loop;
        ps->playOnAwake = false;
        obj->SetActive(true);
        EXPECT_FALSE(ps->IsPlaying()) << c.name;
        ps->Play();
        EXPECT_TRUE(ps->IsPlaying()) << c.name;
        Run(c.frames);
        EXPECT_EQ(ps->IsPlaying(), c.playing) << c.name;
        rt.GetScene().Destroy(obj);
    }
}

TEST_F(AnimationWidgetTest, ParticleSystemStopPlayOnAwakeAndChildren) {
    SceneObject* root = rt.GetScene().CreateObject("Effect");
    root->SetActive(false);
    auto* ps = root->Add<ParticleSystem>();
    ps->playOnAwake = true;
    // Eight particles per second is one per frame, and a lifetime of 1 s is eight frames. The
    // count therefore grows by one a frame and levels off at 8.
    ps->emissionRate = 8;
    ps->startLifetime = 1;
    auto* child = rt.GetScene().CreateObject("Sparks", root)->Add<ParticleSystem>();
    child->playOnAwake = false;
    root->SetActive(true);
    EXPECT_TRUE(ps->IsPlaying());
    EXPECT_FALSE(child->IsPlaying());
    Run(4);
    EXPECT_EQ(ps->particleCount(), 4);
    Run(8);
    EXPECT_EQ(ps->particleCount(), 8) << "capped by the lifetime";

    ps->Stop();
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_TRUE(ps->IsAlive()) << "particles outlive the stop";
    // One full lifetime without emission lets the last particle expire.
    Run(8);
    EXPECT_FALSE(ps->IsAlive());

    ps->Play();
    EXPECT_TRUE(child->IsPlaying()) << "children play along";
    // With false the call leaves the children alone. The two frames after it emit particles, so
    // the clearing stop below has something to remove.
    ps->Play(false);
    Run(2);
    ps->Stop(true, true);
    EXPECT_FALSE(child->IsPlaying());
    EXPECT_EQ(ps->particleCount(), 0);

    // This starts the child too, so the last check shows that reactivation restarts just the
    // system with playOnAwake set.
    ps->Play();
    root->SetActive(false);
    EXPECT_FALSE(ps->IsPlaying()) << "disabling stops it";
    root->SetActive(true);
    EXPECT_TRUE(ps->IsPlaying()) << "and play-on-awake starts it again";
    EXPECT_FALSE(child->IsPlaying());
}

} // namespace
