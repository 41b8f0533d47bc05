#pragma once
// A list of callbacks that UI components raise (onClick, onValueChanged, ...).
//
// AddListener returns an id for RemoveListener. Invoke calls the listeners in the order they were added;
// a listener added during an Invoke first runs in the next one, and one removed during an Invoke (by
// itself or by an earlier listener) is not called any more. A listener may be tied to an owner object:
// once the owner is destroyed it is skipped and dropped. Copying a component copies none of the listeners
// (they were added at run time and point at the original's world), so a copy starts empty.
#include "engine/core/Object.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <class... Args> class Event {
  public:
    using Listener = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) {}
    Event& operator=(const Event&) = delete;

    int AddListener(Listener fn) { return Add(std::move(fn), nullptr); }
    // The listener is skipped (and dropped) once `owner` is destroyed.
    int AddListener(const Object* owner, Listener fn) {
        return Add(std::move(fn), owner ? owner->Control() : std::shared_ptr<ControlBlock>{});
    }
    bool RemoveListener(int id) {
        auto it = std::find_if(slots_.begin(), slots_.end(), [&](const SlotPtr& s) { return s->id == id; });
        if (it == slots_.end()) return false;
        (*it)->removed = true;
        slots_.erase(it);
        return true;
    }
    void RemoveAllListeners() {
        for (auto& s : slots_) s->removed = true;
        slots_.clear();
    }
    std::size_t ListenerCount() const { return slots_.size(); }

    void Invoke(Args... args) {
        // The snapshot keeps the slots alive even if a listener clears this event.
        std::vector<SlotPtr> snapshot = slots_;
        bool dropDead = false;
        for (auto& s : snapshot) {
            if (s->removed) continue;
            if (s->owned && (!s->owner || !s->owner->ptr)) {
                dropDead = true;
                continue;
            }
            s->fn(args...);
        }
        if (dropDead)
            std::erase_if(slots_, [](const SlotPtr& s) {
                if (!s->owned || (s->owner && s->owner->ptr)) return false;
                s->removed = true;
                return true;
            });
    }

  private:
    struct Slot {
        int id = 0;
        Listener fn;
        std::shared_ptr<ControlBlock> owner;
        bool owned = false;
        bool removed = false;
    };
    using SlotPtr = std::shared_ptr<Slot>;

    int Add(Listener fn, std::shared_ptr<ControlBlock> owner) {
        auto s = std::make_shared<Slot>();
        s->id = nextId_++;
        s->fn = std::move(fn);
        s->owned = owner != nullptr;
        s->owner = std::move(owner);
        if (!s->fn) s->removed = true;
        int id = s->id;
        if (!s->removed) slots_.push_back(std::move(s));
        return id;
    }

    std::vector<SlotPtr> slots_;
    int nextId_ = 1;
};

} // namespace engine
