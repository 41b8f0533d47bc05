#pragma once
// Base of the main-thread services that are plain objects with one instance (UIManager, ResManager).
//
//     class UIManager : public Manager<UIManager> { public: void Init() override; ... };
//     UIManager::Instance().OpenUI(...);
//
// The instance is created on first use without any lock (main thread only) and lives until the process
// ends. A manager may be given a host component to run routines on; without one, StartCoroutine starts
// nothing.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <memory>
#include <utility>

class ResManager;

namespace manager_detail {
// Names U through a type that depends on T, so that a use of U inside Manager<T> is only checked where it
// is instantiated (ResManager is itself a Manager and is complete only after this header).
template <class, class U> struct DependentType { using type = U; };
} // namespace manager_detail

template <class T> class Manager {
  public:
    virtual ~Manager() = default;

    static T& Instance() {
        if (!instance) instance = std::make_unique<T>();
        return *instance;
    }
    // The resource loader (framework/ResManager.h must be included where this is called).
    static ResManager& ResMgr() {
        return Manager<typename manager_detail::DependentType<T, ResManager>::type>::Instance();
    }

    // Host component of the routines of StartCoroutine.
    virtual void Init(engine::Component* mono) { monoBehaviour.Reset(mono); }
    // Set-up of the manager; nothing in the base.
    virtual void Init() {}
    // Starts the routine on the host component; an empty handle (and nothing started) without a live host.
    virtual engine::RoutineHandle StartCoroutine(engine::Routine routine) {
        engine::Component* host = monoBehaviour.Get();
        if (!host || !host->IsLive()) return {};
        return host->StartRoutine(std::move(routine));
    }

    engine::Ref<engine::Component> monoBehaviour;

  protected:
    Manager() = default;
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    static inline std::unique_ptr<T> instance;
};
