#pragma once
// The game's message bus: process-wide, synchronous, keyed by int message ids (LanternEvent).
//
// - AddNotification appends a handler to the id's list unless an equal handle (same owner and method,
//   DelMessageHandle) is already there; null handles are ignored.
// - SendNotification runs every handler of the id at once, in registration order, inside the call. It
//   walks the live list by position, re-reading its length before every step: a handler added during a
//   delivery runs in that same delivery; a handler removed during it shifts the ones after it. A handler
//   may send further messages; each nested delivery completes before the next handler runs.
// - A handler whose owner was destroyed is skipped and dropped from its list. An exception of a handler
//   passes out of SendNotification to the sender: the handlers after it do not run for that message,
//   every registration stays.
// - An id is present only while its list holds a handle; removing the last one removes the id.
// Main thread only; nothing is queued, copied or prioritised.
#include "framework/messages/DelMessageHandle.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

class Notification;

class MessageDispacher {
  public:
    // The process-wide bus, created on first use; it lives to the end of the process.
    static MessageDispacher& Instance();

    MessageDispacher(const MessageDispacher&) = delete;
    MessageDispacher& operator=(const MessageDispacher&) = delete;
    ~MessageDispacher();

    void AddNotification(int notifyId, const DelMessageHandle& handle);
    // Registration by object and callback: not implemented, throws std::logic_error at once. Numbers
    // are refused at compile time, so that a lambda passed with a message id is a compile error
    // (register lambdas with DelMessageHandle::Bind) instead of a throw at run time.
    template <class Target>
    requires(!std::is_arithmetic_v<Target>)
        [[noreturn]] void AddNotification(const Target&, const std::function<void(Notification&)>&) {
        ThrowNotImplemented();
    }
    // Removes the first handle equal to `handle`; unknown ids and handles are ignored.
    void RemoveNotification(int notifyId, const DelMessageHandle& handle);
    void SendNotification(int notifyId, Notification& notify);
    void SendNotification(int notifyId, Notification&& notify) { SendNotification(notifyId, notify); }

    // Whether any handler is registered for the id.
    bool HasNotification(int notifyId) const;
    // Handlers registered for the id, counting dead-owner ones not dropped yet.
    std::size_t HandlerCount(int notifyId) const;
    // Drops every registration (a delivery in progress stops after its current handler). The game never
    // calls it; tests use it to start from an empty bus.
    void Clear();

  private:
    MessageDispacher();
    [[noreturn]] static void ThrowNotImplemented();

    struct HandleList {
        std::vector<DelMessageHandle> handles;
        // Deliveries walking this list right now (nested sends of one id count each). Entries of dead
        // owners are dropped only when no other walk could be moved off its position by that.
        int walking = 0;
    };

    void DropIfEmpty(int notifyId, const std::shared_ptr<HandleList>& list);

    // Lists are shared so that a delivery keeps walking its list when a handler empties it and the id
    // is removed meanwhile.
    std::unordered_map<int, std::shared_ptr<HandleList>> msgDict;

    static std::unique_ptr<MessageDispacher> dispacher;
};
