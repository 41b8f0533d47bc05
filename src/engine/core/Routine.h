#pragma once
// Routines: C++20 coroutines owned by a component and stepped once per frame by the runtime.
//
//     engine::Routine Blink() {
//         co_await engine::WaitSeconds{0.5f};   // scaled game time
//         co_await engine::NextFrame{};
//         co_await FadeOut();                   // runs a child routine to its end
//     }
//     auto handle = StartRoutine(Blink());
//
// A routine starts lazily: StartRoutine runs it at once up to its first suspension, then the scheduler
// resumes it in the routine step of the frame in which its wait is over. Every wait ends in a later frame
// than the one it began in, so each `co_await` of a wait costs at least one frame. Routines resume in the
// order they were started, each at most once per step.
//
// A routine is stopped from outside (handle, StopRoutine, StopAllRoutines) or when its owner stops being
// live or is destroyed. A stopped routine's frame is freed without resuming it. An exception escaping a
// routine is logged with its owner and ends that routine only.
//
// Beware of coroutine lambdas: a lambda's captures live in the lambda object, not in the coroutine frame,
// so the lambda must outlive the routine. Prefer member functions and free functions with parameters
// taken by value. And with g++ 12, keep aggregate temporaries that own resources out of `co_await`
// expressions (`co_await Show(Options{name})`): the compiler destroys such a temporary twice. Bind it to
// a local first.
#include "engine/core/Object.h"

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class Runtime;
class Component;
class RoutineScheduler;
struct RoutineTask;
struct WaitSeconds;
struct WaitRealtime;
struct NextFrame;
struct WaitUntil;

class Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    // Resumes the awaiting parent when a child routine ends; a started routine just stops there.
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) const noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        // The started routine this coroutine runs in (set on start, or when awaited as a child).
        RoutineTask* task = nullptr;
        std::coroutine_handle<> continuation;
        std::exception_ptr error;

        Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        // Only the engine waits and other routines can be awaited: each of them tells the scheduler what
        // the routine waits for, which a foreign awaitable would not.
        template <class A> A&& await_transform(A&& awaitable) const noexcept {
            using T = std::remove_cvref_t<A>;
            static_assert(std::is_same_v<T, WaitSeconds> || std::is_same_v<T, WaitRealtime> ||
                              std::is_same_v<T, NextFrame> || std::is_same_v<T, WaitUntil> ||
                              std::is_same_v<T, Routine>,
                          "a routine can co_await only WaitSeconds, WaitRealtime, NextFrame, WaitUntil or a "
                          "Routine");
            return std::forward<A>(awaitable);
        }
    };

    // `co_await child` runs the child inside the awaiting routine and resumes when it ends; an exception
    // from the child is rethrown in the parent.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) const noexcept;
        void await_resume() const;
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    // False for a default or moved-from routine.
    bool Valid() const { return static_cast<bool>(h_); }
    bool Done() const { return h_ && h_.done(); }

    ChildAwaiter operator co_await() const noexcept { return ChildAwaiter{h_}; }

  private:
    friend class RoutineScheduler;
    explicit Routine(Handle h) : h_(h) {}
    void Reset() noexcept;

    Handle h_;
};

// The waits have constructors on purpose: g++ 12 destroys an aggregate-initialised temporary awaited
// with `co_await` twice, which breaks a wait holding a std::function.

// Waits `seconds` of scaled game time (Runtime::Time().time); never ends while the time scale is 0.
struct WaitSeconds {
    explicit WaitSeconds(double s) : seconds(s) {}
    double seconds;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Waits `seconds` of unscaled time (Runtime::Time().realtimeSinceStartup), whatever the time scale.
struct WaitRealtime {
    explicit WaitRealtime(double s) : seconds(s) {}
    double seconds;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes in the routine step of the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes in the first routine step (of a later frame) in which the predicate is true; it is checked
// once per step. An exception from the predicate ends the routine like one from its body.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// Weak handle to a started routine. Copyable; a default handle is empty.
class RoutineHandle {
  public:
    RoutineHandle() = default;

    // True while the routine has neither finished nor been stopped.
    bool IsRunning() const;
    // Stops the routine (no effect once it ended). A routine may stop itself: it goes on to its next
    // suspension and is freed there.
    void Stop() const;
    // True for a default handle and for the handle of a routine that could not be started.
    bool IsEmpty() const { return empty_; }

    bool operator==(const RoutineHandle& o) const { return id_ == o.id_; }

  private:
    friend class RoutineScheduler;
    friend class Component;
    RoutineHandle(const std::shared_ptr<RoutineTask>& task, std::uint64_t id)
        : task_(task), id_(id), empty_(false) {}

    std::weak_ptr<RoutineTask> task_;
    std::uint64_t id_ = 0;
    bool empty_ = true;
};

// Owned by the runtime; steps every started routine once per frame, after Update.
class RoutineScheduler {
  public:
    explicit RoutineScheduler(Runtime& rt);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Resumes, in start order, every routine whose wait is over.
    void Step();
    // Stops every routine owned by `owner` (also after it has been marked destroyed).
    void StopAllFor(const Component& owner);
    // Routines started and neither finished nor stopped.
    std::size_t RunningCount() const;

  private:
    friend class Component;
    friend class RoutineHandle;
    friend struct WaitSeconds;
    friend struct WaitRealtime;
    friend struct NextFrame;
    friend struct WaitUntil;

    // Runs `routine` for `owner` (which must be live) at once up to its first suspension.
    RoutineHandle Start(Component& owner, Routine routine);
    void Stop(RoutineTask& task);
    // Record what the suspended coroutine `leaf` of a routine waits for.
    void SuspendForTime(RoutineTask& task, Routine::Handle leaf, double seconds, bool realtime);
    void SuspendForFrame(RoutineTask& task, Routine::Handle leaf);
    void SuspendUntil(RoutineTask& task, Routine::Handle leaf, std::function<bool()> predicate);
    void Run(RoutineTask& task);
    bool IsDue(const RoutineTask& task) const;
    void Finish(RoutineTask& task);
    void LogFailure(const RoutineTask& task, const std::exception_ptr& error) const;

    Runtime& rt_;
    std::vector<std::shared_ptr<RoutineTask>> tasks_;
    std::uint64_t nextId_ = 1;
    bool stepping_ = false;
};

} // namespace engine
