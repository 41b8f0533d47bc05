/*
 * Moves values over time and holds the timing, callback and lifetime rules that tweens share. The
 * factories in the tween namespace build a ValueTween from a getter and setter pair, or from a
 * setter callback, and hand it to the current runtime's TweenManager. Step advances root tweens:
 * Advance, GotoTime and GotoTimeNow turn elapsed time into a loop and an eased fraction, which
 * Render applies. Sequences move their children through the same GotoTime. Stopping merely marks a
 * tween destroyed; Step frees it later, so pointers in use during a callback stay valid.
 */
#include "engine/anim/Tween.h"

#include "engine/anim/AnimationCurve.h"
#include "engine/anim/Sequence.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>
#include <type_traits>

namespace engine {

namespace {

// Frame times are sums of floats; a boundary this close counts as reached.
constexpr double kTimeEpsilon = 1e-5;

// Arithmetic on the tweened value types.
float Plus(float a, float b) { return a + b; }
Vec2 Plus(Vec2 a, Vec2 b) { return a + b; }
Vec3 Plus(Vec3 a, Vec3 b) { return a + b; }
Color Plus(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
float Minus(float a, float b) { return a - b; }
Vec2 Minus(Vec2 a, Vec2 b) { return a - b; }
Vec3 Minus(Vec3 a, Vec3 b) { return a - b; }
Color Minus(Color a, Color b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
float Times(float a, float s) { return a * s; }
Vec2 Times(Vec2 a, float s) { return a * s; }
Vec3 Times(Vec3 a, float s) { return a * s; }
Color Times(Color a, float s) { return {a.r * s, a.g * s, a.b * s, a.a * s}; }

// Exact at both ends, so finished tweens land precisely on their values.
template <class V> V Mix(V a, V b, float t) {
    if (t == 0) return a;
    if (t == 1) return b;
    // t is not limited to 0..1: between 0 and 10, an eased value of 1.1 gives 11.
    return Plus(a, Times(Minus(b, a), t));
}

float ShortestTurn(float delta) {
    // fmod keeps the sign and leaves less than one turn; the two corrections bring it into
    // -180..180, so 350 becomes -10 and -270 becomes 90.
    float d = std::fmod(delta, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

// A tween of one value of type V: read from and written to its target through plain functions, or (for
// getter-free tweens) handed to a setter callback.
template <class V> class ValueTween final : public Tween {
  public:
    using Getter = V (*)(Object&);
    using Setter = void (*)(Object&, V);

    ValueTween(Object* target, V to, float duration, Getter get, Setter set)
        : Tween(duration), get_(get), set_(set), to_(to) {
        target_.Reset(target);
        hasTarget_ = true;
        fixedTarget_ = true;
    }
    // Has no target until SetTarget links one. fn may be empty, which makes the tween a pure
    // timer.
    ValueTween(V from, V to, float duration, std::function<void(V)> fn)
        : Tween(duration), fn_(std::move(fn)), from_(from), to_(to) {}

    // Read when the start is captured, so it must be set before the tween starts. It has an effect
    // only for Vec3.
    bool shortestAngles = false;

  protected:
    // Runs at the first step past the delay, so the start is the value the target has then, not at
    // creation. After From the values are already captured and stay.
    void Setup() override {
        if (captured_) return;
        captured_ = true;
        start_ = get_ ? get_(*target_.Get()) : from_;
        end_ = relative_ ? Plus(start_, to_) : to_;
        if (shortestAngles) start_ = ShortestStart(start_, end_);
        change_ = Minus(end_, start_);
    }

    void Render(std::int64_t loop, float eased) override {
        V a = start_;
        V b = end_;
        // Each incremental loop begins where the previous one ended: loop 2 of a tween from 0 to
        // 10 runs from 20 to 30.
        if (GetLoopType() == LoopType::Incremental && loop > 0) {
            V offset = Times(change_, static_cast<float>(loop));
            a = Plus(a, offset);
            b = Plus(b, offset);
        }
        Apply(Mix(a, b, eased));
    }

    // Swaps the roles: to_ becomes the start and the current value the end. With relative, a
    // current 5 and a to_ of 2 run from 7 to 5. Writing the start at once shows it even during the
    // delay.
    bool ApplyFrom(bool relative) override {
        if (get_) {
            Object* o = target_.Get();
            if (!o) return false;
            V current = get_(*o);
            start_ = relative ? Plus(current, to_) : to_;
            end_ = current;
        } else {
            start_ = relative ? Plus(from_, to_) : to_;
            end_ = from_;
        }
        if (shortestAngles) start_ = ShortestStart(start_, end_);
        change_ = Minus(end_, start_);
        captured_ = true;
        Apply(start_);
        return true;
    }

  private:
    // The start re-expressed by whole turns so that the way to `end` is the shortest one; the tween then
    // ends exactly on the requested angles.
    static V ShortestStart(V start, V end) {
        // From 350 to 10 the difference is -340 and the shortest turn 20, so the start becomes -10
        // and the end stays 10.
        if constexpr (std::is_same_v<V, Vec3>)
            return {end.x - ShortestTurn(end.x - start.x), end.y - ShortestTurn(end.y - start.y),
                    end.z - ShortestTurn(end.z - start.z)};
        else
            return start;
    }

    void Apply(V v) {
        if (set_) {
            if (Object* o = target_.Get()) set_(*o, v);
        } else if (fn_) {
            try {
                fn_(v);
            } catch (const std::exception& e) {
                Log::Exception(std::string("tween setter: ") + e.what());
            } catch (...) {
                Log::Exception("tween setter: unknown exception");
            }
        }
    }

    Getter get_ = nullptr;
    Setter set_ = nullptr;
    std::function<void(V)> fn_;
    V from_{};
    V to_{};
    V start_{};
    V end_{};
    V change_{};
    bool captured_ = false;
};

TweenManager* CurrentManager() {
    Runtime* rt = Runtime::Current();
    return rt ? &rt->Tweens() : nullptr;
}

// A stopped tween handed out when nothing can be tweened; every call on it is ignored.
Tween* InertTween() {
    static ValueTween<float> inert(0.0f, 0.0f, 0.0f, nullptr);
    inert.Kill();
    return &inert;
}

Sequence* InertSequence() {
    static Sequence inert;
    inert.Kill();
    return &inert;
}

// Common path of the factories that tween a target. Each failure logs `what` and returns the inert
// tween, not null, so call chains need no check. On success the manager takes ownership.
template <class V>
Tween* MakeTween(Object* target, V to, float duration, V (*get)(Object&), void (*set)(Object&, V),
                 const char* what) {
    TweenManager* m = CurrentManager();
    if (!m) {
        Log::Error(std::string("tween ") + what + ": no runtime");
        return InertTween();
    }
    if (!target || target->IsDestroyed()) {
        Log::Warning(std::string("tween ") + what + ": no target");
        return InertTween();
    }
    return m->Adopt(std::make_unique<ValueTween<V>>(target, to, duration, get, set));
}

SceneObject& AsObject(Object& o) { return static_cast<SceneObject&>(o); }
RectTransform& TransformOf(Object& o) { return AsObject(o).Transform(); }

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Tween

Tween::Tween(float duration) : duration_(duration > 0 ? duration : 0) {}

Tween::~Tween() = default;

Tween* Tween::SetEase(Ease ease) {
    if (!IsDestroyed()) {
        ease_ = ease;
        // EaseProgress prefers a curve, so a leftover one would hide the new ease.
        curve_.reset();
    }
    return this;
}

Tween* Tween::SetEase(const AnimationCurve& curve) {
    if (!IsDestroyed()) curve_ = std::make_shared<const AnimationCurve>(curve);
    return this;
}

Tween* Tween::SetDelay(float seconds) {
    if (!IsDestroyed()) delay_ = seconds > 0 ? seconds : 0;
    return this;
}

Tween* Tween::SetLoops(int loops, LoopType type) {
    if (!IsDestroyed()) {
        loops_ = loops < 0 ? -1 : std::max(loops, 1);
        loopType_ = type;
    }
    return this;
}

Tween* Tween::SetRelative(bool relative) {
    // After From the end values are fixed already, so the flag could no longer take effect.
    if (!IsDestroyed() && !from_) relative_ = relative;
    return this;
}

Tween* Tween::SetUpdate(bool unscaled) {
    if (!IsDestroyed()) unscaled_ = unscaled;
    return this;
}

Tween* Tween::SetTimeScale(float scale) {
    if (!IsDestroyed()) timeScale_ = scale > 0 ? scale : 0;
    return this;
}

Tween* Tween::SetTarget(Object* target) {
    if (fixedTarget_) {
        Log::Warning("tween: SetTarget on a tween that already tweens a target");
        return this;
    }
    if (!IsDestroyed()) {
        // The link serves two ends: the tween stops once the object is gone, and the manager's
        // calls by target find it. Null removes the link.
        target_.Reset(target);
        // Linking to an object that is already gone stops the tween at its next step.
        hasTarget_ = target != nullptr;
    }
    return this;
}

// A second call replaces the earlier callback; this holds for all five callback setters.
Tween* Tween::OnStart(Callback fn) {
    if (!IsDestroyed()) onStart_ = std::move(fn);
    return this;
}

Tween* Tween::OnUpdate(Callback fn) {
    if (!IsDestroyed()) onUpdate_ = std::move(fn);
    return this;
}

Tween* Tween::OnStepComplete(Callback fn) {
    if (!IsDestroyed()) onStepComplete_ = std::move(fn);
    return this;
}

Tween* Tween::OnComplete(Callback fn) {
    if (!IsDestroyed()) onComplete_ = std::move(fn);
    return this;
}

Tween* Tween::OnKill(Callback fn) {
    if (!IsDestroyed()) onKill_ = std::move(fn);
    return this;
}

Tween* Tween::From(bool relative) {
    if (!Configurable() || from_) return this;
    if (!CheckAlive()) return this;
    // A preceding SetRelative counts too. from_ is set only on success and blocks a second call,
    // which would swap the values again.
    if (!ApplyFrom(relative || relative_)) {
        Log::Warning("tween: From() is not supported here");
        return this;
    }
    from_ = true;
    return this;
}

bool Tween::ApplyFrom(bool) { return false; }

// The delay counts once, not per loop: delay 0.5 and two loops of 1 s give 2.5. Endless tweens
// return infinity, which leaves the clamp in GotoTimeNow without an upper bound.
double Tween::FullDuration() const {
    if (loops_ < 0) return std::numeric_limits<double>::infinity();
    return delay_ + duration_ * loops_;
}

float Tween::EaseProgress(float f) const { return curve_ ? curve_->Evaluate(f) : EvaluateEase(ease_, f); }

// Stops the tween without OnKill when its linked target is gone. Repeated after user callbacks,
// since one may kill the tween or destroy the target.
bool Tween::CheckAlive() {
    if (IsDestroyed()) return false;
    if (hasTarget_ && !target_) {
        Stop(false);
        return false;
    }
    return true;
}

// Exceptions end here, so a failing callback neither breaks the manager's loop nor leaves busy_
// set.
void Tween::Invoke(const Callback& fn, const char* what) {
    if (!fn) return;
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Exception(std::string("tween ") + what + ": " + e.what());
    } catch (...) {
        Log::Exception(std::string("tween ") + what + ": unknown exception");
    }
}

void Tween::Stop(bool notify) {
    if (IsDestroyed()) return;
    bool targetAlive = !hasTarget_ || target_;
    // Marking comes first, so a nested Stop or Kill returns at once. OnKill is skipped when the
    // linked target is gone, even if notification was asked for.
    MarkDestroyed();
    OnStopped();
    if (notify && targetAlive) Invoke(onKill_, "OnKill");
}

void Tween::Kill(bool complete) {
    if (IsDestroyed()) return;
    if (complete) {
        if (busy_) {
            // Inside one of this tween's own callbacks: finish the current move first.
            pendingComplete_ = true;
            pendingKill_ = true;
            return;
        }
        // For a root tween Complete already stops it and the Stop below does nothing; a child
        // stays alive after Complete and needs that Stop.
        Complete();
    }
    Stop(true);
}

void Tween::Complete() {
    if (!CheckAlive()) return;
    // Reached from one of this tween's callbacks; GotoTime picks the request up when the outer
    // move returns.
    if (busy_) {
        pendingComplete_ = true;
        return;
    }
    if (loops_ < 0) {
        // An endless tween ends with its current loop.
        std::int64_t loop = 0;
        double local = elapsed_ - delay_;
        // With 2 s loops and 5 s played after the delay, loop is 2, so loops_ becomes 3 and the
        // tween ends at 6 s.
        if (started_ && duration_ > 0 && local > 0) loop = static_cast<std::int64_t>(local / duration_);
        loops_ = static_cast<int>(std::min<std::int64_t>(loop + 1, std::numeric_limits<int>::max()));
    }
    if (!completed_) GotoTime(FullDuration());
    // A completed child is kept, since later loops of its sequence may play it again.
    if (!parent_ && !IsDestroyed()) Stop(true);
}

void Tween::Pause() {
    if (!IsDestroyed()) paused_ = true;
}

void Tween::Play() {
    if (!IsDestroyed()) paused_ = false;
}

void Tween::Advance(double dt) {
    // Zero, negative and NaN steps leave the tween untouched.
    if (!(dt > 0)) return;
    GotoTime(elapsed_ + dt);
    if (completed_ && !IsDestroyed()) Stop(true);
}

void Tween::GotoTime(double t) {
    if (!CheckAlive()) return;
    // Only the outermost call acts on deferred requests; a nested one leaves them to it. busy_ is
    // cleared before that, because Complete would otherwise defer itself again.
    bool outer = !busy_;
    busy_ = true;
    GotoTimeNow(t);
    if (!outer) return;
    busy_ = false;
    if (IsDestroyed()) return;
    if (pendingComplete_) {
        pendingComplete_ = false;
        Complete();
    }
    // Comes after the completion, so Kill(true) from a callback still completes the tween before
    // stopping it.
    if (pendingKill_) {
        pendingKill_ = false;
        Stop(true);
    }
}

void Tween::GotoTimeNow(double t) {
    double full = FullDuration();
    t = std::clamp(t, 0.0, full);
    elapsed_ = t;
    // The second test starts tweens of zero duration, where t can equal the delay but not exceed
    // it.
    bool reached = t > delay_ || t >= full;
    if (!reached) {
        // Before the start (a sequence rewinding): show the start values again.
        if (started_ && !atStart_) {
            // The counters are reset so step and completion callbacks can fire again on the next
            // play. started_ stays set, so Setup and OnStart do not repeat.
            atStart_ = true;
            completed_ = false;
            completedLoops_ = 0;
            // Lets a nested sequence rewind silently instead of rendering loop 0 as a normal step.
            rewinding_ = true;
            Render(0, EaseProgress(0));
            rewinding_ = false;
        }
        return;
    }
    if (!started_) {
        started_ = true;
        // The start values are captured before OnStart, so changes made by that callback do not
        // alter them.
        Setup();
        if (!CheckAlive()) return;
        Invoke(onStart_, "OnStart");
        if (!CheckAlive()) return;
    }
    atStart_ = false;

    bool endless = loops_ < 0;
    bool atEnd = !endless && t >= full - kTimeEpsilon;
    double local = t - delay_;
    std::int64_t loop = 0;
    // Stays 1 at the end and for zero duration, which selects the end of the loop.
    double frac = 1;
    if (atEnd) {
        loop = loops_ - 1;
    } else if (duration_ > 0) {
        // In an endless tween with 1 s loops, a local time of 2.999995 counts as loop 3; the raw
        // fraction is then slightly negative and the clamp makes it 0.
        loop = static_cast<std::int64_t>(std::floor((local + kTimeEpsilon) / duration_));
        frac = std::clamp((local - static_cast<double>(loop) * duration_) / duration_, 0.0, 1.0);
    }
    float f = static_cast<float>(frac);
    // Flipped before easing, so the way back retraces the same curve: 0.25 into an odd loop shows
    // the value at 0.75.
    if (loopType_ == LoopType::Yoyo && loop % 2 == 1) f = 1 - f;
    Render(loop, EaseProgress(f));
    if (!CheckAlive()) return;
    Invoke(onUpdate_, "OnUpdate");
    if (!CheckAlive()) return;

    // Crossing several loops in one step fires OnStepComplete once. After a move back the count
    // drops, so those loops can report again.
    std::int64_t done = atEnd ? loops_ : loop;
    if (done > completedLoops_) {
        completedLoops_ = done;
        Invoke(onStepComplete_, "OnStepComplete");
        if (!CheckAlive()) return;
    } else {
        completedLoops_ = done;
    }
    if (!atEnd) {
        completed_ = false;
    } else if (!completed_) {
        // Set before the callback and kept until a move back clears it, so OnComplete fires once
        // per playthrough.
        completed_ = true;
        Invoke(onComplete_, "OnComplete");
    }
}

// ---------------------------------------------------------------------------------------------------------
// TweenManager

TweenManager::TweenManager(Runtime& rt) : rt_(rt) {}

TweenManager::~TweenManager() {
    // Callbacks destroyed with their tweens may still reach the manager: empty it first.
    auto tweens = std::move(tweens_);
    tweens_.clear();
    tweens.clear();
}

void TweenManager::Step(float scaledDt, float unscaledDt) {
    // Tweens created by callbacks during this loop wait for the next step. Indexing is needed
    // because adding may reallocate the vector, while the tweens themselves stay in place.
    const std::size_t n = tweens_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Tween* t = tweens_[i].get();
        if (t->IsDestroyed() || t->parent_ || t->paused_) continue;
        if (!t->CheckAlive()) continue;
        double dt = static_cast<double>(t->unscaled_ ? unscaledDt : scaledDt) * t->timeScale_;
        t->Advance(dt);
    }
    // Free stopped tweens; children of a running sequence stay until the sequence stops. Marked first,
    // since erasing frees parents that later elements still point to.
    bool any = false;
    for (auto& t : tweens_) {
        // A sequence's items hold raw pointers, so a stopped child waits for its parent.
        t->reap_ = t->IsDestroyed() && (!t->parent_ || t->parent_->IsDestroyed());
        any = any || t->reap_;
    }
    if (any) std::erase_if(tweens_, [](const std::unique_ptr<Tween>& t) { return t->reap_; });
}

// Calls f on each live tween linked to the target and returns how many matched, children of
// sequences included. The identity is compared instead of the object pointer, so tweens of a
// destroyed target can still be found.
template <class F> int TweenManager::ForTarget(const Object* target, F&& f) {
    if (!target) return 0;
    const void* id = target->Control().get();
    int count = 0;
    // By index: callbacks may create tweens.
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        Tween* t = tweens_[i].get();
        if (t->IsDestroyed() || !t->hasTarget_ || t->target_.Identity() != id) continue;
        f(*t);
        ++count;
    }
    return count;
}

int TweenManager::Kill(const Object* target, bool complete) {
    // A destroyed target's tweens stop without calling back.
    bool silent = target && target->IsDestroyed();
    return ForTarget(target, [&](Tween& t) {
        if (silent)
            t.Stop(false);
        else
            t.Kill(complete);
    });
}

int TweenManager::Pause(const Object* target) {
    return ForTarget(target, [](Tween& t) { t.Pause(); });
}

int TweenManager::Play(const Object* target) {
    return ForTarget(target, [](Tween& t) { t.Play(); });
}

int TweenManager::KillAll(bool complete) {
    int count = 0;
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        Tween* t = tweens_[i].get();
        // Children stop with their sequence and are not counted separately.
        if (t->IsDestroyed() || t->parent_) continue;
        t->Kill(complete);
        ++count;
    }
    return count;
}

bool TweenManager::IsTweening(const Object* target) const {
    if (!target || target->IsDestroyed()) return false;
    const void* id = target->Control().get();
    return std::any_of(tweens_.begin(), tweens_.end(), [&](const std::unique_ptr<Tween>& t) {
        return !t->IsDestroyed() && t->hasTarget_ && t->target_.Identity() == id;
    });
}

// A sequence counts as one, whatever it contains.
std::size_t TweenManager::ActiveCount() const {
    return static_cast<std::size_t>(
        std::count_if(tweens_.begin(), tweens_.end(),
                      [](const std::unique_ptr<Tween>& t) { return !t->IsDestroyed() && !t->parent_; }));
}

// ---------------------------------------------------------------------------------------------------------
// Factories

namespace tween {

Tween* Move(SceneObject* obj, Vec3 to, float duration) {
    return MakeTween<Vec3>(
        obj, to, duration, [](Object& o) { return TransformOf(o).Position(); },
        [](Object& o, Vec3 v) { TransformOf(o).SetPosition(v); }, "Move");
}

// The setter reads the position anew on each write and changes one axis, so MoveX and MoveY can
// run together on one object. The other single-axis factories work alike.
Tween* MoveX(SceneObject* obj, float to, float duration) {
    return MakeTween<float>(
        obj, to, duration, [](Object& o) { return TransformOf(o).Position().x; },
        [](Object& o, float v) {
            Vec3 p = TransformOf(o).Position();
            p.x = v;
            TransformOf(o).SetPosition(p);
        },
        "MoveX");
}

Tween* MoveY(SceneObject* obj, float to, float duration) {
    return MakeTween<float>(
        obj, to, duration, [](Object& o) { return TransformOf(o).Position().y; },
        [](Object& o, float v) {
            Vec3 p = TransformOf(o).Position();
            p.y = v;
            TransformOf(o).SetPosition(p);
        },
        "MoveY");
}

Tween* MoveZ(SceneObject* obj, float to, float duration) {
    return MakeTween<float>(
        obj, to, duration, [](Object& o) { return TransformOf(o).Position().z; },
        [](Object& o, float v) {
            Vec3 p = TransformOf(o).Position();
            p.z = v;
            TransformOf(o).SetPosition(p);
        },
        "MoveZ");
}

Tween* LocalMove(SceneObject* obj, Vec3 to, float duration) {
    return MakeTween<Vec3>(
        obj, to, duration, [](Object& o) { return TransformOf(o).LocalPosition(); },
        [](Object& o, Vec3 v) { TransformOf(o).SetLocalPosition(v); }, "LocalMove");
}

Tween* LocalMoveX(SceneObject* obj, float to, float duration) {
    return MakeTween<float>(
        obj, to, duration, [](Object& o) { return TransformOf(o).LocalPosition().x; },
        [](Object& o, float v) {
            Vec3 p = TransformOf(o).LocalPosition();
            p.x = v;
            TransformOf(o).SetLocalPosition(p);
        },
        "LocalMoveX");
}

Tween* LocalMoveY(SceneObject* obj, float to, float duration) {
    return MakeTween<float>(
        obj, to, duration, [](Object& o) { return TransformOf(o).LocalPosition().y; },
        [](Object& o, float v) {
            Vec3 p = TransformOf(o).LocalPosition();
            p.y = v;
            TransformOf(o).SetLocalPosition(p);
        },
        "LocalMoveY");
}

Tween* LocalMoveZ(SceneObject* obj, float to, float duration) {
    return MakeTween<float>(
        obj, to, duration, [](Object& o) { return TransformOf(o).LocalPosition().z; },
        [](Object& o, float v) {
            Vec3 p = TransformOf(o).LocalPosition();
            p.z = v;
            TransformOf(o).SetLocalPosition(p);
        },
        "LocalMoveZ");
}

Tween* AnchorPos(SceneObject* obj, Vec2 to, float duration) {
    return MakeTween<Vec2>(
        obj, to, duration, [](Object& o) { return TransformOf(o).AnchoredPosition(); },
        [](Object& o, Vec2 v) { TransformOf(o).SetAnchoredPosition(v); }, "AnchorPos");
}

Tween* AnchorPosX(SceneObject* obj, float to, float duration) {
    return MakeTween<float>(
        obj, to, duration, [](Object& o) { return TransformOf(o).AnchoredPosition().x; },
        [](Object& o, float v) {
            Vec2 p = TransformOf(o).AnchoredPosition();
            p.x = v;
            TransformOf(o).SetAnchoredPosition(p);
        },
        "AnchorPosX");
}

Tween* AnchorPosY(SceneObject* obj, float to, float duration) {
    return MakeTween<float>(
        obj, to, duration, [](Object& o) { return TransformOf(o).AnchoredPosition().y; },
        [](Object& o, float v) {
            Vec2 p = TransformOf(o).AnchoredPosition();
            p.y = v;
            TransformOf(o).SetAnchoredPosition(p);
        },
        "AnchorPosY");
}

Tween* Scale(SceneObject* obj, Vec3 to, float duration) {
    return MakeTween<Vec3>(
        obj, to, duration, [](Object& o) { return TransformOf(o).LocalScale(); },
        [](Object& o, Vec3 v) { TransformOf(o).SetLocalScale(v); }, "Scale");
}

// Each axis starts from its own current value, so a non-uniform scale becomes uniform only at the
// end.
Tween* Scale(SceneObject* obj, float to, float duration) { return Scale(obj, Vec3{to, to, to}, duration); }

Tween* LocalRotate(SceneObject* obj, Vec3 to, float duration, RotateMode mode) {
    Tween* t = MakeTween<Vec3>(
        obj, to, duration, [](Object& o) { return TransformOf(o).LocalEulerAngles(); },
        [](Object& o, Vec3 v) { TransformOf(o).SetLocalEulerAngles(v); }, "LocalRotate");
    // The flag is set before Setup reads it. IsActive guards the cast: without a target or
    // runtime, t is the inert tween, which holds a float instead of a Vec3.
    if (t->IsActive()) static_cast<ValueTween<Vec3>*>(t)->shortestAngles = mode == RotateMode::Fast;
    return t;
}

Tween* Tint(Graphic* graphic, Color to, float duration) {
    return MakeTween<Color>(
        graphic, to, duration, [](Object& o) { return static_cast<Graphic&>(o).color; },
        [](Object& o, Color v) { static_cast<Graphic&>(o).color = v; }, "Tint");
}

// Writes alpha alone and leaves the other channels; a Tint on the same graphic also writes alpha
// and would compete with it.
Tween* Fade(Graphic* graphic, float to, float duration) {
    return MakeTween<float>(
        graphic, to, duration, [](Object& o) { return static_cast<Graphic&>(o).color.a; },
        [](Object& o, float v) { static_cast<Graphic&>(o).color.a = v; }, "Fade");
}

Tween* Fade(CanvasGroup* group, float to, float duration) {
    return MakeTween<float>(
        group, to, duration, [](Object& o) { return static_cast<CanvasGroup&>(o).alpha; },
        [](Object& o, float v) { static_cast<CanvasGroup&>(o).alpha = v; }, "Fade");
}

// The start is fixed at creation, since there is no getter to read it from.
Tween* Float(float from, float to, float duration, std::function<void(float)> setter) {
    TweenManager* m = CurrentManager();
    if (!m) {
        Log::Error("tween Float: no runtime");
        return InertTween();
    }
    return m->Adopt(std::make_unique<ValueTween<float>>(from, to, duration, std::move(setter)));
}

Tween* Float(Object* target, float from, float to, float duration, std::function<void(float)> setter) {
    if (!target || target->IsDestroyed()) {
        Log::Warning("tween Float: no target");
        return InertTween();
    }
    return Float(from, to, duration, std::move(setter))->SetTarget(target);
}

Tween* DelayedCall(float delay, std::function<void()> fn) {
    // A tween of zero duration with no setter: it reaches its end once the delay has passed, and
    // OnComplete runs fn. A delay of 0 fires at the next step with positive time, not inside this
    // call.
    return Float(0, 0, 0, nullptr)->SetEase(Ease::Linear)->SetDelay(delay)->OnComplete(std::move(fn));
}

Sequence* NewSequence() {
    TweenManager* m = CurrentManager();
    if (!m) {
        Log::Error("tween NewSequence: no runtime");
        return InertSequence();
    }
    return m->Adopt(std::make_unique<Sequence>());
}

// Without a runtime there is nothing to act on: this and the wrappers below return 0 or false and
// log nothing.
int Kill(const Object* target, bool complete) {
    TweenManager* m = CurrentManager();
    return m ? m->Kill(target, complete) : 0;
}

int KillAll(bool complete) {
    TweenManager* m = CurrentManager();
    return m ? m->KillAll(complete) : 0;
}

int Pause(const Object* target) {
    TweenManager* m = CurrentManager();
    return m ? m->Pause(target) : 0;
}

int Play(const Object* target) {
    TweenManager* m = CurrentManager();
    return m ? m->Play(target) : 0;
}

bool IsTweening(const Object* target) {
    TweenManager* m = CurrentManager();
    return m && m->IsTweening(target);
}

} // namespace tween

} // namespace engine
