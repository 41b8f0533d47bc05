/*
 * Steps an audio source through frames of a real Runtime and checks the playback state it reports,
 * not any sound. Each test builds its objects in the fixture's scene, issues play, pause, seek or
 * enable calls, advances the clock with RunFor or Frame, then reads the state back. Stepped
 * positions are compared with a tolerance because many 0.1 second steps add up with rounding.
 */
#include "engine/audio/AudioSource.h"
#include "engine/core/Runtime.h"
#include "engine/io/Resources.h"

#include <gtest/gtest.h>

#include <memory>

using namespace engine;

namespace {

AudioClipPtr Clip(float length, const char* path = "sfx/test") {
    auto c = std::make_shared<AudioClip>();
    c->path = path;
    c->name = path;
    c->length = length;
    return c;
}

class AudioSourceTest : public ::testing::Test {
  protected:
    // A source that does not start by itself.
    AudioSource* Source(AudioClipPtr clip, bool loop = false) {
        SceneObject* o = rt.GetScene().CreateObject("Audio");
        auto* s = o->Add<AudioSource>();
        // The object is active, so Add has already woken and enabled the source by now. The clip
        // is assigned only after this flag is cleared; until then there is nothing to play.
        s->playOnAwake = false;
        s->clip = std::move(clip);
        s->loop = loop;
        return s;
    }
    Runtime rt;
};

TEST_F(AudioSourceTest, PlaysForTheClipLengthOnTheUnscaledClock) {
    AudioSource* s = Source(Clip(1.0f));
    EXPECT_FALSE(s->isPlaying());
    // A paused game (time scale 0) does not hold the sound back.
    rt.SetTimeScale(0);
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    rt.RunFor(0.5, 0.1f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.5f, 1e-4f);
    // The total is now 0.9 of 1.0 seconds, still inside the clip. The next 0.2 brings it to 1.1,
    // past the end, where the reported time falls back to 0.
    rt.RunFor(0.4, 0.1f);
    EXPECT_TRUE(s->isPlaying());
    rt.RunFor(0.2, 0.1f);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0);

    // Play again starts from the beginning.
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0);
}

TEST_F(AudioSourceTest, LoopKeepsPlayingAndWrapsTheTime) {
    AudioSource* s = Source(Clip(1.0f), true);
    s->Play();
    // 2.5 seconds over a 1 second clip is two full rounds with 0.5 left over.
    rt.RunFor(2.5, 0.1f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.5f, 1e-3f);
    // With the loop switched off, a source already past the clip's length has ended.
    s->loop = false;
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, StopPauseAndSeek) {
    AudioSource* s = Source(Clip(2.0f));
    s->Play();
    rt.RunFor(0.5, 0.1f);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->isPaused());
    // Longer than the whole 2 second clip, so a pause that let the clock run on would show up
    // here.
    rt.RunFor(5, 0.1f);
    EXPECT_NEAR(s->time(), 0.5f, 1e-3f);
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    rt.RunFor(1.0, 0.1f);
    EXPECT_NEAR(s->time(), 1.5f, 1e-3f);
    // The seek leaves 0.1 seconds of the clip, so the 0.2 that follows runs past its end.
    s->SetTime(1.9f);
    rt.RunFor(0.2, 0.1f);
    EXPECT_FALSE(s->isPlaying());

    s->Play();
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0);
}

TEST_F(AudioSourceTest, NothingPlaysWithoutAClip) {
    // Looping is on, so the silence cannot come from having reached an end.
    AudioSource* s = Source(nullptr, true);
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    s->PlayOneShot(nullptr);
    EXPECT_EQ(s->oneShotCount(), 0);
}

TEST_F(AudioSourceTest, PlayOnAwakeFollowsEnablingAndDisablingStops) {
    SceneObject* o = rt.GetScene().CreateObject("Music");
    // Deactivated before the source is added, so enabling waits until the clip has been set.
    o->SetActive(false);
    auto* s = o->Add<AudioSource>();
    s->clip = Clip(10);
    EXPECT_FALSE(s->isPlaying());
    o->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    rt.RunFor(3, 0.5f);
    s->SetEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    s->SetEnabled(true);
    EXPECT_TRUE(s->isPlaying());
    // Three seconds had played before the disable; enabling again starts over instead of resuming.
    EXPECT_FLOAT_EQ(s->time(), 0);
}

TEST_F(AudioSourceTest, OneShotsAreRecordedWithoutTouchingTheSource) {
    AudioSource* s = Source(Clip(5));
    s->mute = true;
    AudioClipPtr click = Clip(0.25f, "sfx/click");
    s->PlayOneShot(click, 0.5f);
    // One frame of 1 second separates the two shots, which is the difference expected between
    // their times.
    rt.Frame(1);
    s->PlayOneShot(click);
    EXPECT_FALSE(s->isPlaying());
    ASSERT_EQ(s->oneShotCount(), 2);
    EXPECT_EQ(s->OneShots()[0].clip, click);
    EXPECT_FLOAT_EQ(s->OneShots()[0].volumeScale, 0.5f);
    EXPECT_DOUBLE_EQ(s->OneShots()[1].at - s->OneShots()[0].at, 1.0);
    s->ClearOneShots();
    EXPECT_EQ(s->oneShotCount(), 0);
}

TEST_F(AudioSourceTest, CopiesKeepSettingsButNotPlayback) {
    AudioSource* s = Source(Clip(5), true);
    s->SetVolume(0.3f);
    s->Play();
    s->PlayOneShot(Clip(1));
    SceneObject* copy = rt.GetScene().Clone(s->Owner(), nullptr);
    auto* c = copy->Get<AudioSource>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->clip, s->clip);
    EXPECT_TRUE(c->loop);
    EXPECT_FLOAT_EQ(c->volume, 0.3f);
    EXPECT_FALSE(c->isPlaying());
    EXPECT_EQ(c->oneShotCount(), 0);
}

TEST_F(AudioSourceTest, VolumeIsClamped) {
    AudioSource* s = Source(Clip(1));
    s->SetVolume(2);
    EXPECT_FLOAT_EQ(s->volume, 1);
    s->SetVolume(-1);
    EXPECT_FLOAT_EQ(s->volume, 0);
}

} // namespace
