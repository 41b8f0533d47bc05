#pragma once
// Task queue for the HTTP library that runs every connection on a thread of its own, so that stalled
// replies and idle keep-alive connections never hold up a new connection (a fixed pool would). Finished
// threads are joined as new ones start; shutdown joins the rest.
#include <httplib.h>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace devserver {

class ConnectionThreads : public httplib::TaskQueue {
  public:
    ConnectionThreads() = default;
    ~ConnectionThreads() override { shutdown(); }

    void enqueue(std::function<void()> fn) override;
    void shutdown() override;

  private:
    struct Worker {
        std::thread thread;
        std::atomic<bool> done{false};
    };
    void JoinFinishedLocked();

    std::mutex mutex_;
    std::list<std::unique_ptr<Worker>> workers_;
};

} // namespace devserver
