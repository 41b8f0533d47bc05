/*
 * Each task becomes a thread with its own Worker record, which a later enqueue or shutdown joins.
 */
#include "devserver/ConnectionThreads.h"

namespace devserver {

void ConnectionThreads::enqueue(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    JoinFinishedLocked();
    auto worker = std::make_unique<Worker>();
    Worker* w = worker.get();
    workers_.push_back(std::move(worker));
    // The raw pointer stays valid because a Worker is destroyed only after its join; done is set
    // last, once fn has returned.
    w->thread = std::thread([w, fn = std::move(fn)] {
        fn();
        w->done = true;
    });
}

void ConnectionThreads::shutdown() {
    std::list<std::unique_ptr<Worker>> workers;
    {
        std::lock_guard lock(mutex_);
        // Swapped out so that the joins run without the lock.
        workers.swap(workers_);
    }
    for (auto& w : workers)
        if (w->thread.joinable()) w->thread.join();
}

void ConnectionThreads::JoinFinishedLocked() {
    for (auto it = workers_.begin(); it != workers_.end();) {
        if ((*it)->done) {
            (*it)->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace devserver
