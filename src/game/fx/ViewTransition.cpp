/*
 * Plays one of seven animations on its object each time it is enabled, chosen by `m_ViewType`. The
 * first enable records the local position, scale and angles as the rest pose; a later enable or a
 * disable kills the tweens and restores that pose, so repeated showing does not shift the object.
 * Each animation passes its tween to Keep, because StopAll can stop only what `tweens_` holds.
 * Breathing and rotating loop without end, while bubbling starts its next round from a completion
 * callback.
 */
#include "game/fx/ViewTransition.h"

#include "engine/anim/Sequence.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/io/PropertyReader.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace SDKWrapper {

namespace {

// `by` is an offset, not a height: the relative tween adds it to the y found when the step starts,
// so steps in a sequence build on one another.
engine::Tween* RelativeY(engine::SceneObject& obj, float by, float seconds, engine::Ease ease) {
    return engine::tween::MoveY(&obj, by, seconds)->SetRelative()->SetEase(ease);
}

} // namespace

void ViewTransition::OnEnable() {
    engine::RectTransform& t = Owner().Transform();
    if (!restKept_) {
        restPosition_ = t.LocalPosition();
        restScale_ = t.LocalScale();
        restEuler_ = t.LocalEulerAngles();
        restKept_ = true;
    } else {
        // Must come before the new animation: Move and ReseptMove take the current position as
        // their goal, and one cut short would become the new resting place.
        StopAll();
    }
    // A value outside the enumeration matches no case and leaves the object at rest.
    switch (m_ViewType) {
    case TransitionType::MoveType:
        Move();
        break;
    case TransitionType::BreatheType:
        Breathe();
        break;
    case TransitionType::PupType:
        Pup();
        break;
    case TransitionType::RotateType:
        Rotate();
        break;
    case TransitionType::ReseptMove:
        ReseptMove();
        break;
    case TransitionType::Bubble:
        Bubble();
        break;
    case TransitionType::PupEffectType:
        PupEffect();
        break;
    }
}

void ViewTransition::OnDisable() {
    // Before the first enable there is no recorded pose, and restoring would overwrite the
    // object's own.
    if (restKept_) StopAll();
}

void ViewTransition::StopAll() {
    // Killed before the pose is written, so that no running tween moves the object away from it
    // again.
    for (const engine::TweenHandle& h : tweens_) h.Kill();
    tweens_.clear();
    engine::RectTransform& t = Owner().Transform();
    t.SetLocalPosition(restPosition_);
    t.SetLocalScale(restScale_);
    t.SetLocalEulerAngles(restEuler_);
}

void ViewTransition::Keep(engine::Tween* t) {
    // Finished tweens are dropped on each call, or the list would grow by one entry with every
    // bubble round.
    std::erase_if(tweens_, [](const engine::TweenHandle& h) { return !h.IsActive(); });
    tweens_.emplace_back(t);
}

std::size_t ViewTransition::RunningTweens() const {
    return static_cast<std::size_t>(std::count_if(tweens_.begin(), tweens_.end(),
                                                  [](const engine::TweenHandle& h) { return h.IsActive(); }));
}

// The goal is the height before the jump: from y = 2 the object drops to 1.5 at once and rises
// back to 2 in 0.3 s.
void ViewTransition::Move() {
    engine::SceneObject& obj = Owner();
    engine::Vec3 p = obj.Transform().Position();
    obj.Transform().SetPosition({p.x, p.y - 0.5f, p.z});
    Keep(engine::tween::MoveY(&obj, p.y, 0.3f));
}

// One loop takes 2 s and ends at 0.9, the scale it began with, so the repeat shows no jump.
void ViewTransition::Breathe() {
    engine::SceneObject& obj = Owner();
    obj.Transform().SetLocalScale({0.9f, 0.9f, 0.9f});
    Keep(engine::tween::NewSequence()
             ->Append(engine::tween::Scale(&obj, 1.0f, 1.0f))
             ->Append(engine::tween::Scale(&obj, 0.9f, 1.0f))
             ->SetLoops(-1)
             ->SetTarget(&obj));
}

// The growth from 0.7 to 1 takes 0.15 s; the second step finds the scale already at 1 and only
// lengthens the sequence to 0.3 s.
void ViewTransition::Pup() {
    engine::SceneObject& obj = Owner();
    obj.Transform().SetLocalScale({0.7f, 0.7f, 0.7f});
    Keep(engine::tween::NewSequence()
             ->Append(engine::tween::Scale(&obj, 1.0f, 0.15f))
             ->Append(engine::tween::Scale(&obj, 1.0f, 0.15f))
             ->SetTarget(&obj));
}

void ViewTransition::Rotate() {
    engine::SceneObject& obj = Owner();
    obj.Transform().SetLocalEulerAngles({0, 0, 0});
    // FastBeyond360 allows the full turn, where a shortest-way rotation would see 0 and 360 as the
    // same angle. Linear easing keeps the speed even across the loop seam.
    Keep(engine::tween::LocalRotate(&obj, {0, 0, 360}, 3.0f, engine::RotateMode::FastBeyond360)
             ->SetEase(engine::Ease::Linear)
             ->SetLoops(-1));
}

// The offsets cancel the initial lift: starting from y = 1 the object jumps to 2.2, falls to 1,
// bounces to 1.8 and comes back to 1.
void ViewTransition::ReseptMove() {
    engine::SceneObject& obj = Owner();
    engine::Vec3 p = obj.Transform().Position();
    obj.Transform().SetPosition({p.x, p.y + 1.2f, p.z});
    Keep(engine::tween::NewSequence()
             ->Append(RelativeY(obj, -1.2f, 0.2f, engine::Ease::InCubic))
             ->Append(RelativeY(obj, 0.8f, 0.1f, engine::Ease::OutCubic))
             ->Append(RelativeY(obj, -0.8f, 0.1f, engine::Ease::InCubic))
             ->SetTarget(&obj));
}

void ViewTransition::Bubble() { BubbleCycle(); }

// Drifts away and back by the same amount, so each round ends where it began. With h = 0.15, t =
// 1.9 and d = -1 the object rises 0.15 in 1.9 s and sinks back in another 1.9 s.
void ViewTransition::BubbleCycle() {
    engine::SceneObject& obj = Owner();
    const float h = engine::Random::Range(0.1f, 0.2f);
    const float t = engine::Random::Range(1.8f, 2.0f);
    const float d = engine::Random::Range(0, 100) <= 50 ? -1.0f : 1.0f;
    engine::Ref<ViewTransition> self(this);
    Keep(engine::tween::NewSequence()
             ->Append(RelativeY(obj, -h * d, t, engine::Ease::Linear))
             ->Append(RelativeY(obj, h * d, t, engine::Ease::Linear))
             ->SetTarget(&obj)
             ->OnComplete([self] {
                 // Starting a new round here, instead of looping the sequence, draws fresh values
                 // for height, time and direction. The reference and the live test end the chain
                 // once the component is gone or no longer live.
                 if (ViewTransition* v = self.Get(); v && v->IsLive()) v->BubbleCycle();
             }));
}

// The scales are absolute: up from 0 to 0.03, back to 0.015, and settling at 0.02 after 0.65 s in
// all.
void ViewTransition::PupEffect() {
    engine::SceneObject& obj = Owner();
    obj.Transform().SetLocalScale({0, 0, 0});
    Keep(engine::tween::NewSequence()
             ->Append(engine::tween::Scale(&obj, 0.03f, 0.15f))
             ->Append(engine::tween::Scale(&obj, 0.015f, 0.2f))
             ->Append(engine::tween::Scale(&obj, 0.02f, 0.3f))
             ->SetTarget(&obj));
}

void ViewTransition::Register(engine::ComponentRegistry& registry) {
    registry.Register<ViewTransition>(
        "SDKWrapper::ViewTransition", [](ViewTransition& c, const engine::PropertyReader& p) {
            // The type may be given as an integer or by name; without the key the component keeps
            // the value it has.
            const nlohmann::json* v = p.Json("m_ViewType");
            if (!v) return;
            if (v->is_number_integer()) {
                c.m_ViewType = static_cast<TransitionType>(p.Int("m_ViewType", 0));
                return;
            }
            c.m_ViewType = p.Enum<TransitionType>("m_ViewType", c.m_ViewType,
                                                  {{"MoveType", TransitionType::MoveType},
                                                   {"BreatheType", TransitionType::BreatheType},
                                                   {"PupType", TransitionType::PupType},
                                                   {"RotateType", TransitionType::RotateType},
                                                   {"ReseptMove", TransitionType::ReseptMove},
                                                   {"Bubble", TransitionType::Bubble},
                                                   {"PupEffectType", TransitionType::PupEffectType}});
        });
}

} // namespace SDKWrapper
