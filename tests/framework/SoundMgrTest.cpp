/*
 * Checks how SoundMgr plays overlapping effects on a growing list of audio sources, and music on a
 * background source kept apart from it. Clips are made in memory with a chosen length, and the
 * tests step time forward to let them end. An effect takes the first source that is not playing,
 * or a new one if all are busy, so an index into AudioSourceList shows which was chosen. SoundMgr
 * needs a live runtime, so the fixture creates it after the runtime and drops it first.
 */
#include "framework/SoundMgr.h"

#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

// Two calls give two distinct clips even with equal arguments, so a test that compares or stops a
// clip by pointer must keep the one it played.
engine::AudioClipPtr Clip(float length, const std::string& path = "sfx/test") {
    auto c = std::make_shared<engine::AudioClip>();
    c->path = path;
    c->name = path;
    c->length = length;
    return c;
}

class SoundMgrTest : public testing_support::RuntimeFixture {
  protected:
    void TearDown() override {
        // The service goes before the base teardown, while the runtime holding its host object is
        // still there.
        sound.reset();
        RuntimeFixture::TearDown();
    }
    // at() throws on an index past the end, so a source that was never created fails the test
    // instead of being read.
    engine::AudioSource* Effect(std::size_t i) { return sound->AudioSourceList.at(i).Get(); }

    // Member initialisers run after the base constructor, so the runtime that SoundMgr requires
    // already exists here.
    std::unique_ptr<SoundMgr> sound = std::make_unique<SoundMgr>();
};

TEST_F(SoundMgrTest, StartsWithAQuietBackgroundSourceAndNoEffects) {
    engine::SceneObject* host = sound->gameObject.Get();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->Name(), "SoundMgr");
    EXPECT_EQ(rt().GetScene().FindByName("SoundMgr"), host);
    ASSERT_NE(sound->bgSource.Get(), nullptr);
    EXPECT_EQ(&sound->bgSource->Owner(), host);
    EXPECT_FLOAT_EQ(sound->bgSource->volume, 0.2f);
    EXPECT_FALSE(sound->bgSource->loop);
    EXPECT_FALSE(sound->bgSource->isPlaying());
    EXPECT_TRUE(sound->AudioSourceList.empty());
    // True means muted, so false here says that effects start audible.
    EXPECT_FALSE(sound->effectSound);
}

TEST_F(SoundMgrTest, OverlappingEffectsUseSeparateSourcesAndAFreeSourceIsReused) {
    // The lengths differ so that a step of 0.7 ends the 0.5 click but leaves the 1.0 merge with
    // 0.3 to play.
    auto click = Clip(0.5f, "sfx/click");
    auto merge = Clip(1.0f, "sfx/merge");
    sound->PlayEffectSound(click, false);
    sound->PlayEffectSound(merge, false);
    ASSERT_EQ(sound->AudioSourceList.size(), 2u);
    EXPECT_EQ(Effect(0)->clip, click);
    EXPECT_EQ(Effect(1)->clip, merge);
    EXPECT_TRUE(Effect(0)->isPlaying());
    EXPECT_TRUE(Effect(1)->isPlaying());
    EXPECT_FLOAT_EQ(Effect(0)->volume, 1.0f);

    // The click has ended, the merge still plays: the click's source takes the next effect.
    Step(0.7);
    sound->PlayEffectSound(merge, false);
    ASSERT_EQ(sound->AudioSourceList.size(), 2u);
    EXPECT_EQ(Effect(0)->clip, merge);
    // The reused source starts its new clip at zero and does not carry on from the click's
    // position.
    EXPECT_FLOAT_EQ(Effect(0)->time(), 0.0f);

    // Both silent: the first source in creation order is taken, nothing is added.
    Step(1.5);
    // Source 0 had a full 1.0 to play and source 1 had 0.3, so the step of 1.5 ended both.
    sound->PlayEffectSound(click, false);
    EXPECT_EQ(sound->AudioSourceList.size(), 2u);
    EXPECT_EQ(Effect(0)->clip, click);
    EXPECT_TRUE(Effect(0)->isPlaying());
    EXPECT_FALSE(Effect(1)->isPlaying());
}

TEST_F(SoundMgrTest, ALoopedEffectHoldsItsSourceUntilStopped) {
    auto loop = Clip(0.5f, "sfx/loop");
    auto click = Clip(0.5f, "sfx/click");
    sound->PlayEffectSound(loop, true);
    // Four times the clip's length: without looping, the source would have been free long before.
    Step(2.0);
    EXPECT_TRUE(Effect(0)->isPlaying());
    sound->PlayEffectSound(click, false);
    ASSERT_EQ(sound->AudioSourceList.size(), 2u);
    EXPECT_EQ(Effect(1)->clip, click);
    // The loop flag belongs to the single play request, so the looped effect beside it has no
    // influence.
    EXPECT_FALSE(Effect(1)->loop);

    // Stopping goes by clip, so the click on the other source plays on.
    sound->StopEffectSound(loop);
    EXPECT_FALSE(Effect(0)->isPlaying());
    EXPECT_TRUE(Effect(1)->isPlaying());
    // A clip that no source holds stops nothing.
    sound->StopEffectSound(Clip(0.5f, "sfx/other"));
    EXPECT_TRUE(Effect(1)->isPlaying());
    // The stopped source is free again.
    sound->PlayEffectSound(click, false);
    EXPECT_EQ(sound->AudioSourceList.size(), 2u);
    EXPECT_EQ(Effect(0)->clip, click);
}

TEST_F(SoundMgrTest, EffectMuteAppliesToExistingAndNewSources) {
    auto clip = Clip(1.0f);
    sound->PlayEffectSound(clip, false);
    sound->PlayEffectSound(clip, false);
    // The argument and the field have opposite senses: passing false turns effects off and sets
    // effectSound to true.
    sound->SetEffectSound(false);
    EXPECT_TRUE(sound->effectSound);
    EXPECT_TRUE(Effect(0)->mute);
    EXPECT_TRUE(Effect(1)->mute);
    EXPECT_TRUE(Effect(0)->isPlaying()); // muting does not stop playback

    // A third simultaneous effect needs a new source: it starts muted.
    sound->PlayEffectSound(clip, false);
    ASSERT_EQ(sound->AudioSourceList.size(), 3u);
    EXPECT_TRUE(Effect(2)->mute);
    EXPECT_TRUE(Effect(2)->isPlaying());

    // Unmuting reaches every source, and a reused source takes the current state at each play.
    sound->SetEffectSound(true);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(Effect(i)->mute) << i;
    Step(1.2);
    // Muted by hand, so that the next play has something to correct. The 1.2 step has ended the
    // 1.0 clips, which makes source 0 the first free one.
    Effect(0)->mute = true;
    sound->PlayEffectSound(clip, false);
    EXPECT_FALSE(Effect(0)->mute);
    // The background source is not an effect source.
    EXPECT_FALSE(sound->bgSource->mute);
}

TEST_F(SoundMgrTest, NullEffectClipIsLoggedAndChangesNothing) {
    sound->PlayEffectSound(Clip(1.0f), false);
    // Source 0 is still busy and the loop argument is true, so a null clip that got through would
    // show up as a second source or a changed loop flag.
    sound->PlayEffectSound(nullptr, true);
    EXPECT_TRUE(log().Contains("没有资源"));
    ASSERT_EQ(sound->AudioSourceList.size(), 1u);
    EXPECT_EQ(sound->AudioSourceList[0]->clip->path, "sfx/test");
    EXPECT_FALSE(sound->AudioSourceList[0]->loop);
}

TEST_F(SoundMgrTest, BackgroundMusicStartsFromTheBeginningAndMuteKeepsItsPosition) {
    auto bgm = Clip(60.0f, "music/BGM");
    sound->PlayBackgroundMusic(bgm, true);
    engine::AudioSource& bg = *sound->bgSource;
    EXPECT_EQ(bg.clip, bgm);
    EXPECT_TRUE(bg.loop);
    Step(3.0);
    // The tolerance leaves room for time that advances in whole frames.
    EXPECT_NEAR(bg.time(), 3.0f, 0.05f);

    sound->SetBackgroundMusic(false);
    EXPECT_TRUE(bg.mute);
    Step(2.0);
    EXPECT_TRUE(bg.isPlaying());
    sound->SetBackgroundMusic(true);
    EXPECT_FALSE(bg.mute);
    // 3.0 before muting plus 2.0 while muted gives 5.0: the position moves on in silence.
    EXPECT_NEAR(bg.time(), 5.0f, 0.05f);

    // Playing the clip that already plays restarts it.
    sound->PlayBackgroundMusic(bgm, false);
    EXPECT_FLOAT_EQ(bg.time(), 0.0f);
    EXPECT_FALSE(bg.loop);
    EXPECT_TRUE(sound->AudioSourceList.empty());

    sound->StopBackgroundMusic();
    EXPECT_FALSE(bg.isPlaying());
}

TEST_F(SoundMgrTest, AudioCallBackRunsTheActionOnceTheMusicEnds) {
    sound->PlayBackgroundMusic(Clip(2.0f, "music/BGM"), false);
    int calls = 0;
    std::optional<double> calledAt;
    // The lambda refers to `calls` and `calledAt` by reference, so both must live for as long as
    // the routine can run.
    engine::RoutineHandle h = sound->bgSource->StartRoutine(sound->AudioCallBack(0.5f, [&] {
        ++calls;
        calledAt = rt().Time().unscaledTime;
    }));
    // No step has been taken yet, so this line comes from the part of the routine that runs at
    // once inside StartRoutine.
    EXPECT_TRUE(log().Contains("playing: true", engine::LogType::Info));
    // Waits are in unscaled time: a paused game does not hold the callback back.
    rt().SetTimeScale(0);
    // Just short of the 2.0 clip. The next step brings the total to 2.9, which leaves the callback
    // room to come somewhat after the end.
    Step(1.9);
    EXPECT_EQ(calls, 0);
    Step(1.0);
    EXPECT_EQ(calls, 1);
    // Stops the test before an empty optional is dereferenced.
    ASSERT_TRUE(calledAt.has_value());
    EXPECT_GE(*calledAt, 2.0);
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(SoundMgrTest, HostLivesAcrossSceneLoadsAndGoesWithTheService) {
    rt().GetScene().LoadEmpty();
    StepFrames(1);
    ASSERT_NE(sound->gameObject.Get(), nullptr);
    sound->PlayEffectSound(Clip(1.0f), false);
    EXPECT_EQ(sound->AudioSourceList.size(), 1u);

    // The reference is copied out because `sound` cannot be read after the reset; it turns false
    // once the host object is destroyed.
    engine::Ref<engine::SceneObject> host = sound->gameObject;
    sound.reset();
    EXPECT_FALSE(host);
}

TEST(SoundMgrNoRuntimeTest, NeedsARuntime) {
    // A runtime left alive elsewhere in the process would let the constructor succeed, so the test
    // is skipped then.
    if (engine::Runtime::Current()) GTEST_SKIP() << "a runtime is alive in this process";
    EXPECT_THROW(SoundMgr(), std::logic_error);
}

} // namespace
