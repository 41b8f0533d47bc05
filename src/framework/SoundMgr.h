#pragma once
// The game's sound service: background music on one dedicated source and sound effects on a pool of
// effect sources, with the player's two switches (music on/off, effects on/off).
//
// The service creates its host object "SoundMgr" (a root of the scene that survives scene loads) in the
// runtime it is made for, and destroys it again when it is destroyed itself. Effect sources are added to
// the host on demand and never removed: an effect plays on the first source that is silent at that moment,
// so the pool only grows to the largest number of effects that ever played at once. Muting is a flag on
// the sources; playback goes on silently and keeps its position. Main thread only.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"

#include <functional>
#include <vector>

namespace engine {
class Runtime;
}

class SoundMgr {
  public:
    static constexpr float kBackgroundVolume = 0.2f;

    // In the current runtime (engine::Runtime::Current(); throws std::logic_error when there is none).
    SoundMgr();
    explicit SoundMgr(engine::Runtime& rt);
    ~SoundMgr();
    SoundMgr(const SoundMgr&) = delete;
    SoundMgr& operator=(const SoundMgr&) = delete;

    // Puts the clip on the background source and starts it from the beginning (a clip that is playing
    // restarts), then sets its loop flag.
    void PlayBackgroundMusic(engine::AudioClipPtr clip, bool loop = false);
    void StopBackgroundMusic();
    // Unmutes (true) or mutes (false) the background source; playback goes on either way.
    void SetBackgroundMusic(bool open);

    // Plays the clip on the first silent effect source, adding one when all are busy, with the current
    // effect mute state. A null clip is logged ("没有资源") and plays nothing.
    void PlayEffectSound(engine::AudioClipPtr clip, bool loop = false);
    // Stops the first effect source, in creation order, that holds `clip`.
    void StopEffectSound(const engine::AudioClipPtr& clip);
    // Mutes (false) or unmutes (true) every effect source and every one created later.
    void SetEffectSound(bool open);

    // A routine, to be started on some component: logs whether the background music plays, then checks
    // every `time` seconds of unscaled time until it does not, and then calls `action`.
    engine::Routine AudioCallBack(float time, std::function<void()> action);

    engine::Ref<engine::SceneObject> gameObject;
    engine::Ref<engine::AudioSource> bgSource;
    // Effect sources in creation order.
    std::vector<engine::Ref<engine::AudioSource>> AudioSourceList;
    // True: effects are muted.
    bool effectSound = false;

  private:
    engine::AudioSource* AddSource();
};
