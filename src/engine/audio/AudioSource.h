#pragma once
// Plays an audio clip. Nothing is heard: playback is state that follows the runtime's unscaled clock.
//
// Play starts the clip from the beginning; it then plays until its length has passed (forever when
// looping, `time` wrapping around). Stop ends it and rewinds; Pause keeps the position for UnPause.
// Disabling the source (or its object) stops it; with playOnAwake on, it starts again each time it
// becomes enabled. PlayOneShot plays a clip over whatever plays, without touching the source's own state;
// one-shots are counted and recorded so tests can see them. mute and volume change nothing about playback.
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

#include <vector>

namespace engine {

class AudioSource : public Component {
    ENGINE_COMPONENT(AudioSource)
  public:
    struct OneShot {
        AudioClipPtr clip;
        float volumeScale = 1;
        double at = 0; // unscaled time when it was played
    };

    AudioClipPtr clip;
    bool mute = false;
    bool loop = false;
    bool playOnAwake = true;
    float volume = 1; // 0..1 (clamped when set through SetVolume)

    AudioSource() = default;
    // A copy has the settings but is not playing and has no one-shot record.
    AudioSource(const AudioSource& o)
        : Component(o), clip(o.clip), mute(o.mute), loop(o.loop), playOnAwake(o.playOnAwake),
          volume(o.volume) {}

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // True from Play until the clip's length has passed (always while looping); false without a clip.
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    // Position in the clip in seconds (0 when stopped).
    float time() const;
    // Moves the position (clamped to the clip); keeps the playing state.
    void SetTime(float seconds);
    void SetVolume(float v) { volume = v < 0 ? 0 : (v > 1 ? 1 : v); }

    void PlayOneShot(AudioClipPtr oneShot, float volumeScale = 1);
    int oneShotCount() const { return oneShotCount_; }
    const std::vector<OneShot>& OneShots() const { return oneShots_; }
    void ClearOneShots() {
        oneShots_.clear();
        oneShotCount_ = 0;
    }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    double Now() const;
    // Seconds played since Play, at the current time.
    double Elapsed() const;

    bool playing_ = false;
    bool paused_ = false;
    double startedAt_ = 0; // unscaled time at which position 0 was (or would have been)
    double pausedPos_ = 0;
    int oneShotCount_ = 0;
    std::vector<OneShot> oneShots_;
};

} // namespace engine
