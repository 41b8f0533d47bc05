#pragma once
// A canned entrance or idle animation for a scene object, chosen on the template by `m_ViewType`. Every
// time the component becomes live (its object activated or the component switched on) it plays its preset
// on its own object. Distances are world units, durations seconds.
//
// The component keeps the handles of its tweens: disabling kills them, and so does the next enabling
// before its preset starts; both put the object back at the local position, scale and rotation it had
// when it was first enabled. So re-enabling never piles up tweens, and the looping presets stop when the
// object is hidden.
#include "engine/anim/Tween.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace engine {
class ComponentRegistry;
}

namespace SDKWrapper {

class ViewTransition : public engine::Component {
    ENGINE_COMPONENT(ViewTransition)
  public:
    enum class TransitionType : std::int32_t {
        MoveType = 0,
        BreatheType = 1,
        PupType = 2,
        RotateType = 3,
        ReseptMove = 4,
        Bubble = 5,
        PupEffectType = 6,
    };

    ViewTransition() = default;
    // A copy takes the preset only: the tweens and the resting transform belong to the original.
    ViewTransition(const ViewTransition& o) : engine::Component(o), m_ViewType(o.m_ViewType) {}

    // The preset; a value outside the enumeration plays nothing.
    TransitionType m_ViewType = TransitionType::MoveType;

    // The presets.
    // Lowered by 0.5, rises back over 0.3.
    void Move();
    // Scale 0.9 -> 1 -> 0.9, one second each way, forever.
    void Breathe();
    // Scale 0.7 -> 1 over 0.15, then holds 1 for another 0.15.
    void Pup();
    // One full turn about z every 3 seconds (Linear), forever.
    void Rotate();
    // Raised by 1.2, drops 1.2 over 0.2 (InCubic), bounces up 0.8 over 0.1 (OutCubic) and falls back
    // over 0.1 (InCubic).
    void ReseptMove();
    // A slow bob: up (51 draws in 100) or down by 0.1 to 0.2 over 1.8 to 2.0 (Linear) and back, with
    // fresh draws each cycle, forever.
    void Bubble();
    // Scale 0 -> 0.03 over 0.15 -> 0.015 over 0.2 -> 0.02 over 0.3.
    void PupEffect();

    // Running tweens of the component.
    std::size_t RunningTweens() const;

    // Registers "SDKWrapper::ViewTransition" with the template loader: "m_ViewType" is a preset name
    // ("MoveType", ...) or its number.
    static void Register(engine::ComponentRegistry& registry);

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Keep(engine::Tween* t);
    void StopAll();
    void BubbleCycle();

    std::vector<engine::TweenHandle> tweens_;
    bool restKept_ = false;
    engine::Vec3 restPosition_;
    engine::Vec3 restScale_{1, 1, 1};
    engine::Vec3 restEuler_;
};

} // namespace SDKWrapper
