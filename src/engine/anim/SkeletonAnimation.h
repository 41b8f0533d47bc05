#pragma once
// A skeletal animation player with one track. SetAnimation starts an animation at once (dropping anything
// queued); AddAnimation queues one to follow the current: with a delay above 0 it starts when the track
// time reaches the delay, otherwise when the current animation completes (a looping one at the end of
// its current loop). The track time advances in the frame update by the scaled delta times timeScale.
// onComplete reports the animation's name each time it reaches its end: every loop for a looping one,
// once for a one-shot one, which then holds at its end. A name the skeleton does not have is logged as
// an error and changes nothing.
#include "engine/anim/SkeletonData.h"
#include "engine/core/Component.h"
#include "engine/ui/input/Event.h"

#include <deque>
#include <string>
#include <string_view>

namespace engine {

class SkeletonAnimation : public Component {
    ENGINE_COMPONENT(SkeletonAnimation)
  public:
    SkeletonDataPtr skeletonData;
    float timeScale = 1;
    // Started when the component wakes, if set.
    std::string initialAnimation;
    bool initialLoop = false;
    Event<std::string> onComplete;

    bool SetAnimation(std::string_view name, bool loop);
    bool AddAnimation(std::string_view name, bool loop, float delay = 0);
    // Stops the track: no current animation, nothing queued.
    void ClearTrack();
    bool HasAnimation(std::string_view name) const;

    // Empty when nothing plays.
    const std::string& currentAnimation() const { return current_; }
    bool loop() const { return loop_; }
    // Seconds since the current animation started (a one-shot one stays at its length once complete).
    float trackTime() const;
    // Position within the animation: the track time within the current loop.
    float animationTime() const;
    float animationDuration() const { return duration_; }
    // A one-shot animation that reached its end.
    bool IsComplete() const { return ended_; }

  protected:
    void Wake() override;
    void Update(float dt) override;

  private:
    struct Queued {
        std::string name;
        bool loop;
        float delay;
    };
    bool Check(std::string_view name) const;
    void Begin(std::string_view name, bool loop, float startTime);
    void StartNext(float startTime);
    void Advance();

    std::string current_;
    bool loop_ = false;
    float duration_ = 0;
    float elapsed_ = 0;
    int completions_ = 0;
    bool ended_ = false;
    unsigned generation_ = 0;
    std::deque<Queued> queue_;
};

} // namespace engine
