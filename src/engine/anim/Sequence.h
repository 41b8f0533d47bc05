#pragma once
// A sequence: tweens and callbacks placed on a timeline and driven together as one tween.
//
//     tween::NewSequence()->Append(a)->Join(b)->AppendInterval(0.5f)->Insert(1.0f, c)->SetLoops(-1);
//
// Append places a tween at the current end of the timeline; Join at the start of the tween placed most
// recently (by Append, Join, Insert or Prepend); Insert at a given time; Prepend at time 0, shifting
// everything already placed by the new tween's length. Intervals add empty time. A child's length is its
// delay plus all its loops (an endless child plays once). Children are driven by the sequence only: their
// own time scale and update mode do not apply, and they stay alive (and reusable by later loops) until
// the sequence stops. Configure a child before adding it; a tween that already started or belongs to a
// sequence cannot be added, and nothing can be added once the sequence started playing.
//
// Loops: Restart rewinds every child to its start values (latest child first, so the earliest start
// wins) and plays again; Yoyo plays the timeline backwards every second loop (Incremental acts as
// Restart). Callbacks fire when the play head crosses their time, in either direction; the default ease of
// a sequence is Linear.
#include "engine/anim/Tween.h"

#include <vector>

namespace engine {

class Sequence final : public Tween {
  public:
    Sequence();

    Sequence* Append(Tween* t);
    Sequence* Join(Tween* t);
    Sequence* Insert(float at, Tween* t);
    Sequence* Prepend(Tween* t);
    Sequence* AppendInterval(float seconds);
    Sequence* PrependInterval(float seconds);
    Sequence* AppendCallback(Callback fn);
    Sequence* InsertCallback(float at, Callback fn);
    Sequence* PrependCallback(Callback fn);

    // The chainable setters of Tween, returning the sequence.
    Sequence* SetEase(Ease ease) { return Self(Tween::SetEase(ease)); }
    Sequence* SetEase(const AnimationCurve& curve) { return Self(Tween::SetEase(curve)); }
    Sequence* SetDelay(float seconds) { return Self(Tween::SetDelay(seconds)); }
    Sequence* SetLoops(int loops, LoopType type = LoopType::Restart) {
        return Self(Tween::SetLoops(loops, type));
    }
    Sequence* SetUpdate(bool unscaled) { return Self(Tween::SetUpdate(unscaled)); }
    Sequence* SetTimeScale(float scale) { return Self(Tween::SetTimeScale(scale)); }
    Sequence* SetTarget(Object* target) { return Self(Tween::SetTarget(target)); }
    Sequence* OnStart(Callback fn) { return Self(Tween::OnStart(std::move(fn))); }
    Sequence* OnUpdate(Callback fn) { return Self(Tween::OnUpdate(std::move(fn))); }
    Sequence* OnStepComplete(Callback fn) { return Self(Tween::OnStepComplete(std::move(fn))); }
    Sequence* OnComplete(Callback fn) { return Self(Tween::OnComplete(std::move(fn))); }
    Sequence* OnKill(Callback fn) { return Self(Tween::OnKill(std::move(fn))); }

    std::size_t ChildCount() const;

  protected:
    void Render(std::int64_t loop, float eased) override;
    bool ApplyFrom(bool relative) override;
    void OnStopped() override;

  private:
    struct Item {
        double at = 0;
        double length = 0;
        Tween* child = nullptr; // owned by the manager; lives at least as long as this sequence
        Callback fn;
        std::uint64_t order = 0;
    };

    Sequence* Self(Tween*) { return this; }
    bool CanAdd(Tween* t) const;
    bool CanEdit() const;
    void Place(double at, Tween* child, Callback fn);
    void Shift(double by);
    // Moves the play head from `from` to `to` within one loop, driving the children in between.
    void Pass(double from, double to, bool fireCallbacks);
    double LoopStart(std::int64_t loop) const;
    double LoopEnd(std::int64_t loop) const;

    std::vector<Item> items_;
    std::uint64_t nextOrder_ = 0;
    double lastStart_ = 0;
    std::int64_t lastLoop_ = -1;
    double lastPos_ = 0;
    bool inclusive_ = true;
};

} // namespace engine
