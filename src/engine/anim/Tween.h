#pragma once
// Tweens: values that change over time toward a goal (positions, scale, rotation, colours, alphas, plain
// floats), stepped by the runtime once per frame after the routines.
//
//     engine::tween::MoveY(obj, 2.0f, 0.3f)->SetEase(Ease::InCubic)->SetDelay(0.2f)->OnComplete(fn);
//
// Timing. A tween waits its delay (once), then plays its duration `loops` times (-1: forever). Start values
// are read from the target when the tween starts playing, after the delay; a relative tween ends at start
// + the given amount. Loops restart from the start, go back and forth (Yoyo) or continue from the previous
// end by the same change (Incremental). OnStart fires when play begins, OnUpdate after every step that
// changed the target, OnStepComplete when a loop ends, OnComplete once after the last loop, OnKill when the
// tween stops (completed or killed, not when its target died). Tweens run on scaled time unless
// SetUpdate(true); their own time scale multiplies the frame time. Every tween is stepped in creation
// order, so of two tweens on one property the later one wins. OutQuad is the default ease.
//
// Targets are held weakly: a tween keeps running while its object is inactive, and is killed silently
// (no further callbacks) once its target is destroyed. SetTarget links a tween without an object (Float,
// DelayedCall, a Sequence) to an object's lifetime and makes it reachable by tween::Kill(target).
//
// Ownership. The TweenManager owns every tween. A `Tween*` returned by the factories is for configuring
// the tween right away; its memory stays valid until the end of the tween step of the frame in which the
// tween stops, and calls on a stopped tween do nothing. To refer to a tween across frames keep a
// TweenHandle: it reads as inactive (and Get() as null) once the tween is killed or completed.
#include "engine/anim/Ease.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Runtime;
class SceneObject;
class Graphic;
class CanvasGroup;
class AnimationCurve;
class Sequence;
class TweenManager;

enum class LoopType { Restart, Yoyo, Incremental };

// Fast: each Euler angle takes the shortest way to its goal (never more than half a turn); the start
// angle may be re-expressed by whole turns for that, so the tween ends exactly on the goal.
// FastBeyond360: the angles are interpolated as numbers, so 0 -> 360 is one whole turn.
enum class RotateMode { Fast, FastBeyond360 };

class Tween : public Object {
  public:
    using Callback = std::function<void()>;

    ~Tween() override;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // Configuration (chainable). Meant to be called before the tween starts playing; calls on a stopped
    // tween are ignored.
    Tween* SetEase(Ease ease);
    // The curve maps progress 0..1 to eased progress (its keys usually span times 0..1).
    Tween* SetEase(const AnimationCurve& curve);
    Tween* SetDelay(float seconds);
    // Number of plays in total (-1: endless; 0 counts as 1).
    Tween* SetLoops(int loops, LoopType type = LoopType::Restart);
    // The goal is an amount added to the start value.
    Tween* SetRelative(bool relative = true);
    // true: runs on unscaled time, unaffected by the runtime's time scale.
    Tween* SetUpdate(bool unscaled);
    Tween* SetTimeScale(float scale);
    // Links the tween to `target`'s lifetime and to Kill/IsTweening by target. Tweens made on an object
    // or component keep that one.
    Tween* SetTarget(Object* target);
    Tween* OnStart(Callback fn);
    Tween* OnUpdate(Callback fn);
    Tween* OnStepComplete(Callback fn);
    Tween* OnComplete(Callback fn);
    Tween* OnKill(Callback fn);
    // The target jumps to the given value now and tweens back to the value it had. With `relative` (or
    // after SetRelative) the given value is an offset from the current one; SetRelative after From has no
    // effect. Not for sequences.
    Tween* From(bool relative = false);

    // Control.
    // Stops the tween; with `complete` it first jumps to its end values and fires OnComplete. An endless
    // tween completes at the end of its current loop.
    void Kill(bool complete = false);
    // Jumps to the end and fires OnComplete; a tween that is not inside a sequence then stops.
    void Complete();
    void Pause();
    void Play();

    // State.
    bool IsActive() const { return !IsDestroyed(); }
    bool IsPlaying() const { return !IsDestroyed() && !paused_; }
    bool IsPaused() const { return paused_; }
    bool HasStarted() const { return started_; }
    // Length of one loop.
    float Duration() const { return static_cast<float>(duration_); }
    // Delay plus every loop; infinity for endless tweens.
    double FullDuration() const;
    float Delay() const { return static_cast<float>(delay_); }
    // Time since the tween was created (its delay included), as driven so far.
    float Elapsed() const { return static_cast<float>(elapsed_); }
    int Loops() const { return loops_; }
    LoopType GetLoopType() const { return loopType_; }
    std::int64_t CompletedLoops() const { return completedLoops_; }
    Ease GetEase() const { return ease_; }
    float TimeScale() const { return timeScale_; }
    bool IsUnscaled() const { return unscaled_; }
    bool IsRelative() const { return relative_; }
    bool IsFrom() const { return from_; }
    // The target (null when it has none or it was destroyed).
    Object* Target() const { return target_.Get(); }
    // The sequence driving this tween, if any.
    Sequence* Parent() const { return parent_; }

  protected:
    explicit Tween(float duration);

    // Reads start values; called once, when play begins.
    virtual void Setup() {}
    // Shows the state of loop `loop` at eased progress `eased` (0 = loop start, 1 = loop end).
    virtual void Render(std::int64_t loop, float eased) = 0;
    // True while Render runs to jump back to the start (an enclosing sequence rewinding).
    bool Rewinding() const { return rewinding_; }
    // Applies From(); false when the tween cannot do it.
    virtual bool ApplyFrom(bool relative);
    // The tween stopped; a sequence stops its children too.
    virtual void OnStopped() {}

    // True while the tween runs and its target (if any) lives; a dead target kills the tween silently.
    bool CheckAlive();
    // Calls `fn` with exceptions logged, not thrown.
    void Invoke(const Callback& fn, const char* what);
    // Stops the tween; `notify` fires OnKill.
    void Stop(bool notify);

    bool relative_ = false;
    bool from_ = false;
    Ref<Object> target_;
    bool hasTarget_ = false;
    bool fixedTarget_ = false;

  private:
    friend class TweenManager;
    friend class Sequence;

    // Moves the tween to `t` seconds after its creation (delay included), clamped to its length.
    void GotoTime(double t);
    void GotoTimeNow(double t);
    // One top-level step of `dt` seconds (already scaled); stops the tween when it completes.
    void Advance(double dt);
    float EaseProgress(float f) const;
    bool Configurable() const { return !IsDestroyed() && !started_; }

    double duration_ = 0;
    double delay_ = 0;
    double elapsed_ = 0;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    Ease ease_ = Ease::OutQuad;
    std::shared_ptr<const AnimationCurve> curve_;
    float timeScale_ = 1;
    bool unscaled_ = false;
    bool paused_ = false;
    bool started_ = false;
    bool completed_ = false;
    bool atStart_ = true;
    bool busy_ = false;
    bool pendingComplete_ = false;
    bool pendingKill_ = false;
    bool reap_ = false;
    bool rewinding_ = false;
    std::int64_t completedLoops_ = 0;
    Sequence* parent_ = nullptr;
    Callback onStart_, onUpdate_, onStepComplete_, onComplete_, onKill_;
};

// Weak handle to a tween: safe to keep after the tween stopped (it then reads as inactive).
class TweenHandle {
  public:
    TweenHandle() = default;
    TweenHandle(Tween* tween) : ref_(tween) {}
    // Null once the tween stopped.
    Tween* Get() const { return ref_.Get(); }
    bool IsActive() const { return ref_.Get() != nullptr; }
    bool IsPlaying() const { return ref_ && ref_->IsPlaying(); }
    explicit operator bool() const { return IsActive(); }
    void Kill(bool complete = false) const {
        if (Tween* t = ref_.Get()) t->Kill(complete);
    }
    void Complete() const {
        if (Tween* t = ref_.Get()) t->Complete();
    }
    void Pause() const {
        if (Tween* t = ref_.Get()) t->Pause();
    }
    void Play() const {
        if (Tween* t = ref_.Get()) t->Play();
    }
    void Reset() { ref_.Reset(); }

  private:
    Ref<Tween> ref_;
};

// Owns and steps every tween of a runtime.
class TweenManager {
  public:
    explicit TweenManager(Runtime& rt);
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    Runtime& GetRuntime() const { return rt_; }

    // Called by the runtime once per frame. Tweens created during the step start in the next frame.
    void Step(float scaledDt, float unscaledDt);

    // Takes ownership of a new tween; it is stepped from the next tween step on.
    template <class T> T* Adopt(std::unique_ptr<T> tween) {
        T* raw = tween.get();
        tweens_.push_back(std::move(tween));
        return raw;
    }

    // Tweens whose target is `target` (also inside sequences). Return how many were affected.
    int Kill(const Object* target, bool complete = false);
    int Pause(const Object* target);
    int Play(const Object* target);
    // Stops every tween that is not inside a sequence (their children go with them).
    int KillAll(bool complete = false);
    bool IsTweening(const Object* target) const;
    // Running tweens that are not inside a sequence.
    std::size_t ActiveCount() const;

  private:
    template <class F> int ForTarget(const Object* target, F&& f);

    Runtime& rt_;
    std::vector<std::unique_ptr<Tween>> tweens_;
};

// Factories: each creates a tween in the current runtime's manager. A null or destroyed target gives an
// inert tween (already stopped) so that chained calls stay harmless.
namespace tween {

// World position.
Tween* Move(SceneObject* obj, Vec3 to, float duration);
Tween* MoveX(SceneObject* obj, float to, float duration);
Tween* MoveY(SceneObject* obj, float to, float duration);
Tween* MoveZ(SceneObject* obj, float to, float duration);
// Local position.
Tween* LocalMove(SceneObject* obj, Vec3 to, float duration);
Tween* LocalMoveX(SceneObject* obj, float to, float duration);
Tween* LocalMoveY(SceneObject* obj, float to, float duration);
Tween* LocalMoveZ(SceneObject* obj, float to, float duration);
// Anchored position of the rect transform.
Tween* AnchorPos(SceneObject* obj, Vec2 to, float duration);
Tween* AnchorPosX(SceneObject* obj, float to, float duration);
Tween* AnchorPosY(SceneObject* obj, float to, float duration);
// Local scale (per axis or uniform).
Tween* Scale(SceneObject* obj, Vec3 to, float duration);
Tween* Scale(SceneObject* obj, float to, float duration);
// Local Euler angles in degrees.
Tween* LocalRotate(SceneObject* obj, Vec3 to, float duration, RotateMode mode = RotateMode::Fast);
// Colour / alpha of a graphic; alpha of a canvas group.
Tween* Tint(Graphic* graphic, Color to, float duration);
Tween* Fade(Graphic* graphic, float to, float duration);
Tween* Fade(CanvasGroup* group, float to, float duration);
// A plain value from `from` to `to`, handed to `setter` every step. With a target, the tween dies with it.
Tween* Float(float from, float to, float duration, std::function<void(float)> setter);
Tween* Float(Object* target, float from, float to, float duration, std::function<void(float)> setter);
// Calls `fn` after `delay` seconds (scaled unless SetUpdate(true)).
Tween* DelayedCall(float delay, std::function<void()> fn);
Sequence* NewSequence();

int Kill(const Object* target, bool complete = false);
int KillAll(bool complete = false);
int Pause(const Object* target);
int Play(const Object* target);
bool IsTweening(const Object* target);

} // namespace tween

} // namespace engine
