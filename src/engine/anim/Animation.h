#pragma once
// A clip player. Clips are data: a name, a length in seconds, a loop flag and events, each a time and the
// name of a function. Nothing is drawn; the player only keeps time and fires the events.
//
// With playAutomatically the default clip (`clip`, or the first clip when that is empty) starts from 0
// each time the component becomes live; becoming not live stops it. Time advances in the frame update by
// the scaled delta. Whenever playback passes an event's time, the event's function name is offered to
// every component of the same object that implements AnimationEventReceiver (in component order, also
// disabled ones, as messages go); a name that no receiver handles is logged once as a warning.
//
// Event order: events fire in time order and, at the same time, in list order; a frame that passes
// several events fires them all. An event at 0 fires in the first update after Play; an event at the
// clip's length fires once at the end (of each cycle, for a looping clip). A one-shot clip stops at its
// end. When a receiver stops or replays the clip, disables the component or deactivates or destroys the
// object from inside an event, the rest of that frame's events are dropped. Events outside 0..length never
// fire. A looping clip of length 0 plays as a one-shot one.
#include "engine/core/Component.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Implemented by components that take animation events.
class AnimationEventReceiver {
  public:
    virtual ~AnimationEventReceiver() = default;
    // True when the receiver handled `function`.
    virtual bool OnAnimationEvent(std::string_view function) = 0;
};

struct AnimationEvent {
    float time = 0;
    std::string function;
};

struct AnimationClip {
    std::string name;
    float length = 0;
    bool loop = false;
    std::vector<AnimationEvent> events;
};

class Animation : public Component {
    ENGINE_COMPONENT(Animation)
  public:
    std::vector<AnimationClip> clips;
    // Name of the default clip; empty: the first clip.
    std::string clip;
    bool playAutomatically = true;

    // The named clip, or null.
    const AnimationClip* GetClip(std::string_view name) const;
    // The default clip, or null when there are no clips (or the named default is missing).
    const AnimationClip* DefaultClip() const;

    // Starts the default / the named clip from 0, replacing what plays. False (and nothing changes) for an
    // unknown name (logged as an error) or while the component is not live.
    bool Play();
    bool Play(std::string_view name);
    void Stop();
    bool IsPlaying() const { return playing_; }
    bool IsPlaying(std::string_view name) const { return playing_ && current_ == name; }
    // Name of the clip that plays or last played; empty when none did.
    const std::string& currentClip() const { return current_; }
    // Seconds into the current cycle of the clip.
    float time() const { return time_; }

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update(float dt) override;

  private:
    // Fires the events of the playing clip with times in [from, to), or [from, to] when `inclusiveEnd`.
    // False when playback was interrupted by a receiver.
    bool FireBetween(float from, float to, bool inclusiveEnd);
    void Dispatch(const std::string& function);
    bool Interrupted(unsigned generation) const;

    std::string current_;
    AnimationClip playingClip_; // copy with events in firing order
    bool playing_ = false;
    float time_ = 0;
    unsigned generation_ = 0;
    std::set<std::string, std::less<>> warned_;
};

} // namespace engine
