/*
 * Checks that Singleton and Manager build one instance per type on first request, even when
 * threads race for it or the constructor throws. The test types count constructor runs in static
 * members, which can be read without creating an instance. The manager tests also cover the shared
 * resource loader and coroutines, which start only once Init has supplied a host component.
 */
#include "framework/Singleton.h"
#include "framework/Manager.h"
#include "framework/ResManager.h"

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

#include <atomic>
#include <barrier>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Each test has its own singleton type: instances live for the whole process.
struct Contended : Singleton<Contended> {
    // Atomic, so that two constructors running at once would both be counted.
    static inline std::atomic<int> constructed{0};
    Contended() {
        ++constructed;
        // Keep the window for a second construction wide open.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
};

TEST(SingletonTest, SimultaneousFirstCallsCreateOneInstance) {
    constexpr int kThreads = 16;
    std::barrier start(kThreads);
    std::vector<Contended*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            // The barrier holds the threads until all 16 have arrived, so their first calls come
            // close together.
            start.arrive_and_wait();
            // Each thread writes its own element, so the vector needs no lock; the results are
            // read after the joins.
            seen[i] = &Contended::instance();
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(Contended::constructed.load(), 1);
    for (Contended* p : seen) EXPECT_EQ(p, seen[0]);
}

struct FailsFirst : Singleton<FailsFirst> {
    static inline int attempts = 0;
    int attempt;
    // The count rises before the throw, so the first run sees 1 and fails, and the second sees 2
    // and completes.
    FailsFirst() : attempt(++attempts) {
        if (attempt == 1) throw std::runtime_error("not yet");
    }
};

TEST(SingletonTest, ThrowingConstructorLeavesNoInstanceAndIsRetried) {
    EXPECT_THROW(FailsFirst::instance(), std::runtime_error);
    FailsFirst& second = FailsFirst::instance();
    EXPECT_EQ(second.attempt, 2);
    EXPECT_EQ(&FailsFirst::instance(), &second);
    // Still 2 after three calls to instance(): one failed, one built the object, one returned it.
    EXPECT_EQ(FailsFirst::attempts, 2);
}

// The lock is still usable after a failed construction: threads that raced a throwing constructor all
// end up with the one instance built afterwards.
struct FailsFirstContended : Singleton<FailsFirstContended> {
    static inline std::atomic<int> attempts{0};
    FailsFirstContended() {
        if (++attempts == 1) throw std::runtime_error("first fails");
    }
};

TEST(SingletonTest, ThreadsRacingAThrowingConstructorShareTheRetry) {
    constexpr int kThreads = 8;
    std::barrier start(kThreads);
    std::atomic<int> failures{0};
    std::vector<FailsFirstContended*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            try {
                seen[i] = &FailsFirstContended::instance();
            } catch (const std::runtime_error&) {
                // One thread receives the exception and asks again. By then the counter has passed
                // 1, so this second call cannot throw out of the thread, which would end the
                // process. Whichever thread constructs next makes attempt 2, and the rest share
                // that object.
                ++failures;
                seen[i] = &FailsFirstContended::instance();
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 1);
    EXPECT_EQ(FailsFirstContended::attempts.load(), 2);
    for (auto* p : seen) EXPECT_EQ(p, seen[0]);
}

struct LazyManager : Manager<LazyManager> {
    static inline int constructed = 0;
    LazyManager() { ++constructed; }
};

TEST(ManagerTest, CreatedOnFirstUseOnly) {
    EXPECT_EQ(LazyManager::constructed, 0);
    LazyManager& first = LazyManager::Instance();
    EXPECT_EQ(LazyManager::constructed, 1);
    EXPECT_EQ(&LazyManager::Instance(), &first);
    EXPECT_EQ(LazyManager::constructed, 1);
    // Every manager reaches the one resource loader.
    EXPECT_EQ(&LazyManager::ResMgr(), &ResManager::Instance());
}

struct RoutineManager : Manager<RoutineManager> {};

// The coroutine keeps a copy of the pointer, not of the bool, so the flag must outlive the
// routine.
engine::Routine SetFlag(bool* flag) {
    *flag = true;
    co_return;
}

class Host : public engine::Component {
    ENGINE_COMPONENT(Host)
};

TEST(ManagerTest, StartCoroutineRunsOnlyOnAHostComponent) {
    engine::Runtime rt;
    RoutineManager& m = RoutineManager::Instance();
    bool ran = false;
    engine::RoutineHandle none = m.StartCoroutine(SetFlag(&ran));
    EXPECT_TRUE(none.IsEmpty());
    // A frame is run to show that the routine was dropped and not merely delayed.
    rt.Frame(0.1f);
    EXPECT_FALSE(ran);

    Host* host = rt.GetScene().CreateObject("host")->Add<Host>();
    m.Init(host);
    m.StartCoroutine(SetFlag(&ran));
    // No frame has run since the start, so the body must have run inside StartCoroutine.
    EXPECT_TRUE(ran);
    // The manager outlives `rt`, so the host is cleared before the runtime that owns it goes away.
    m.Init(nullptr);
}

} // namespace
