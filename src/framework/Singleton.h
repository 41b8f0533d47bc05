#pragma once
// Base of the services that are plain objects with one process-wide instance, reachable from any thread.
//
//     class SDKMananger : public Singleton<SDKMananger> { public: SDKMananger(); ... };
//     SDKMananger::instance().Track("key");
//
// The instance is created on first use, at most once, under a lock of its own type: the first reader
// checks without locking, a miss takes the lock and checks again before constructing. A constructor that
// throws lets the exception reach the caller and leaves no instance, so the next call tries again. The
// instance lives until the process ends; nothing resets it.
#include <atomic>
#include <memory>
#include <mutex>

template <class T> class Singleton {
  public:
    static T& instance() {
        if (T* p = Singleton_Instance.load(std::memory_order_acquire)) return *p;
        std::lock_guard<std::mutex> lock(Singleton_Lock);
        T* p = Singleton_Instance.load(std::memory_order_relaxed);
        if (!p) {
            // Ownership is taken only once the constructor returned.
            Singleton_Owner = std::make_unique<T>();
            p = Singleton_Owner.get();
            Singleton_Instance.store(p, std::memory_order_release);
        }
        return *p;
    }

  protected:
    Singleton() = default;
    ~Singleton() = default;

  private:
    // Each T has its own instance, owner and lock.
    static inline std::atomic<T*> Singleton_Instance{nullptr};
    static inline std::unique_ptr<T> Singleton_Owner;
    static inline std::mutex Singleton_Lock;
};
