#include "engine/core/Routine.h"

#include "engine/core/Component.h"
#include "engine/core/Guarded.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Log.h"

#include <algorithm>
#include <string>
#include <typeinfo>

namespace engine {

// The scheduler's record of one started routine. It owns the routine's outermost coroutine frame; the
// frames of awaited child routines are owned by their parents' frames, so freeing the outermost frame
// frees the whole chain.
struct RoutineTask {
    enum class Wait { None, Frame, ScaledTime, Realtime, Until };

    RoutineScheduler* scheduler = nullptr;
    std::uint64_t id = 0;
    Ref<Component> owner;
    Ref<SceneObject> object;
    const std::type_info* ownerType = nullptr;
    Routine root;
    // The innermost coroutine of the chain: the one suspended on a wait, resumed when it is over.
    Routine::Handle leaf;
    Wait wait = Wait::None;
    std::uint64_t waitFrame = 0; // frame in which the wait began; it ends in a later one
    double until = 0;
    std::function<bool()> predicate;
    bool running = false;  // being resumed right now (its code is on the stack)
    bool finished = false; // ended or stopped; the frame is freed as soon as it is not running
};

namespace {

// Slack for comparing the clock with a wait's end: the clock sums float frame times, so a wait of
// exactly N frames could otherwise end one frame late.
constexpr double kTimeEpsilon = 1e-5;

} // namespace

// ---- Routine ------------------------------------------------------------------------------------------

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        Reset();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

void Routine::Reset() noexcept {
    if (h_) {
        Handle h = h_;
        h_ = {};
        h.destroy();
    }
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) const noexcept {
    std::coroutine_handle<> parent = h.promise().continuation;
    return parent ? parent : std::noop_coroutine();
}

std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) const noexcept {
    promise_type& p = child.promise();
    p.task = parent.promise().task;
    p.continuation = parent;
    // A routine stopped while it runs goes on to its next suspension; it starts no child from there.
    if (p.task && p.task->finished) return std::noop_coroutine();
    return child;
}

void Routine::ChildAwaiter::await_resume() const {
    if (child && child.promise().error) std::rethrow_exception(child.promise().error);
}

// ---- Awaitables ---------------------------------------------------------------------------------------

bool WaitSeconds::await_suspend(Routine::Handle h) const {
    RoutineTask* t = h.promise().task;
    if (!t) return false;
    t->scheduler->SuspendForTime(*t, h, seconds, false);
    return true;
}

bool WaitRealtime::await_suspend(Routine::Handle h) const {
    RoutineTask* t = h.promise().task;
    if (!t) return false;
    t->scheduler->SuspendForTime(*t, h, seconds, true);
    return true;
}

bool NextFrame::await_suspend(Routine::Handle h) const {
    RoutineTask* t = h.promise().task;
    if (!t) return false;
    t->scheduler->SuspendForFrame(*t, h);
    return true;
}

bool WaitUntil::await_suspend(Routine::Handle h) {
    RoutineTask* t = h.promise().task;
    if (!t) return false;
    t->scheduler->SuspendUntil(*t, h, std::move(predicate));
    return true;
}

// ---- RoutineHandle ------------------------------------------------------------------------------------

bool RoutineHandle::IsRunning() const {
    auto t = task_.lock();
    return t && !t->finished;
}

void RoutineHandle::Stop() const {
    if (auto t = task_.lock()) t->scheduler->Stop(*t);
}

// ---- RoutineScheduler ---------------------------------------------------------------------------------

RoutineScheduler::RoutineScheduler(Runtime& rt) : rt_(rt) {}

RoutineScheduler::~RoutineScheduler() {
    // Owners are normally gone by now (the scene is torn down first); free whatever is left.
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        auto t = tasks_[i];
        Stop(*t);
    }
    tasks_.clear();
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    auto t = std::make_shared<RoutineTask>();
    t->scheduler = this;
    t->id = nextId_++;
    t->owner.Reset(&owner);
    t->object.Reset(owner.OwnerPtr());
    t->ownerType = &typeid(owner);
    t->root = std::move(routine);
    t->leaf = t->root.h_;
    t->root.h_.promise().task = t.get();
    tasks_.push_back(t);
    RoutineHandle handle(t, t->id);
    Run(*t);
    return handle;
}

void RoutineScheduler::Run(RoutineTask& task) {
    task.running = true;
    task.wait = RoutineTask::Wait::None;
    task.leaf.resume();
    task.running = false;
    bool done = task.root.Done();
    if (done && task.root.h_.promise().error) LogFailure(task, task.root.h_.promise().error);
    if (done || task.finished) {
        task.finished = true;
        Finish(task);
    }
}

void RoutineScheduler::Stop(RoutineTask& task) {
    if (task.finished) return;
    task.finished = true;
    // A running routine cannot be freed under its own feet: Run frees it when it suspends.
    if (!task.running) Finish(task);
}

void RoutineScheduler::Finish(RoutineTask& task) {
    // Moved out first: destructors of the routine's locals may call back into the scheduler.
    Routine frame = std::move(task.root);
    std::function<bool()> predicate = std::move(task.predicate);
    task.predicate = nullptr;
    task.leaf = {};
    task.wait = RoutineTask::Wait::None;
}

void RoutineScheduler::StopAllFor(const Component& owner) {
    if (tasks_.empty()) return;
    const void* id = owner.Control().get();
    // By index and through a copy: stopping may start routines, which appends to the list.
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        auto t = tasks_[i];
        if (!t->finished && t->owner.Identity() == id) Stop(*t);
    }
}

std::size_t RoutineScheduler::RunningCount() const {
    return static_cast<std::size_t>(
        std::count_if(tasks_.begin(), tasks_.end(), [](const auto& t) { return !t->finished; }));
}

void RoutineScheduler::SuspendForTime(RoutineTask& task, Routine::Handle leaf, double seconds,
                                      bool realtime) {
    const TimeState& time = rt_.Time();
    task.leaf = leaf;
    task.wait = realtime ? RoutineTask::Wait::Realtime : RoutineTask::Wait::ScaledTime;
    task.waitFrame = time.frameCount;
    task.until = (realtime ? time.realtimeSinceStartup : time.time) + seconds;
}

void RoutineScheduler::SuspendForFrame(RoutineTask& task, Routine::Handle leaf) {
    task.leaf = leaf;
    task.wait = RoutineTask::Wait::Frame;
    task.waitFrame = rt_.Time().frameCount;
}

void RoutineScheduler::SuspendUntil(RoutineTask& task, Routine::Handle leaf,
                                    std::function<bool()> predicate) {
    task.leaf = leaf;
    task.wait = RoutineTask::Wait::Until;
    task.waitFrame = rt_.Time().frameCount;
    task.predicate = std::move(predicate);
}

bool RoutineScheduler::IsDue(const RoutineTask& task) const {
    const TimeState& time = rt_.Time();
    if (time.frameCount <= task.waitFrame) return false;
    switch (task.wait) {
    case RoutineTask::Wait::None:
        return false;
    case RoutineTask::Wait::Frame:
        return true;
    case RoutineTask::Wait::ScaledTime:
        return time.time >= task.until - kTimeEpsilon;
    case RoutineTask::Wait::Realtime:
        return time.realtimeSinceStartup >= task.until - kTimeEpsilon;
    case RoutineTask::Wait::Until:
        return !task.predicate || task.predicate();
    }
    return false;
}

void RoutineScheduler::Step() {
    if (stepping_) return;
    stepping_ = true;
    // Routines started during this step are appended past `count`: they already ran once, and wait for
    // the next frame. Nothing is removed from the list before the step ends.
    const std::size_t count = tasks_.size();
    for (std::size_t i = 0; i < count; ++i) {
        std::shared_ptr<RoutineTask> t = tasks_[i];
        if (t->finished || t->running) continue;
        const Component* owner = t->owner.Get();
        if (!owner || !owner->IsLive()) {
            Stop(*t);
            continue;
        }
        bool due = false;
        try {
            due = IsDue(*t);
        } catch (...) {
            LogFailure(*t, std::current_exception());
            Stop(*t);
            continue;
        }
        if (due) Run(*t);
    }
    tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(), [](const auto& t) { return t->finished; }),
                 tasks_.end());
    stepping_ = false;
}

void RoutineScheduler::LogFailure(const RoutineTask& task, const std::exception_ptr& error) const {
    Log::Exception("Routine of " + DescribeComponent(*task.ownerType, task.object.Get()) +
                   " failed: " + ErrorText(error));
}

// ---- Component ----------------------------------------------------------------------------------------

RoutineHandle Component::StartRoutine(Routine routine) {
    Runtime* rt = owner_ && !IsDestroyed() ? owner_->GetScene().GetRuntime() : nullptr;
    if (!IsLive() || !rt) {
        Log::Warning("StartRoutine: " + DescribeComponent(typeid(*this), IsDestroyed() ? nullptr : owner_) +
                     " is not live (disabled, inactive or destroyed); the routine is not started");
        return {};
    }
    if (!routine.Valid()) {
        Log::Warning("StartRoutine: empty routine given to " + DescribeComponent(typeid(*this), owner_));
        return {};
    }
    return rt->Routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& handle) {
    auto t = handle.task_.lock();
    if (!t || t->finished || t->owner.Identity() != Control().get()) return;
    t->scheduler->Stop(*t);
}

void Component::StopAllRoutines() {
    if (!owner_) return;
    if (Runtime* rt = owner_->GetScene().GetRuntime()) rt->Routines().StopAllFor(*this);
}

} // namespace engine
