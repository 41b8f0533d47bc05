#pragma once
// Components: behaviour attached to a SceneObject.
//
// Lifecycle (the order every component sees):
//  1. Wake      once, the first time the component's object is active in the tree: at once when it is
//               added to an active object, or when an instantiated tree is attached under an active
//               parent, or when an inactive object (or one of its ancestors) is activated.
//  2. OnEnable  right after Wake, and again each time the component becomes live (enabled and its object
//               active in the tree) after having been not live.
//  3. Start     once, at the beginning of the first frame that begins while the component is live, before
//               any Update of that frame. A component added during a frame starts in the next one.
//  4. Update    every frame while live, in tree order (pre-order, components in their order on the object).
//  5. OnDisable when it stops being live: disabled, its object or an ancestor deactivated, moved under an
//               inactive parent, or destroyed while live.
//  6. OnDestroy once, when the component or its object is destroyed, after OnDisable, provided Wake ran.
//  OnPause(bool) reaches every woken component that is not destroyed when the application pauses/resumes.
// Within one activation, objects are visited in pre-order and, on each object, components in order, each
// getting Wake (if due) and then OnEnable. Destruction visits the subtree in pre-order: first OnDisable for
// every live component, then OnDestroy for every woken one; the memory is freed at the end of the frame.
#include "engine/core/Object.h"

#include <memory>
#include <string>

namespace engine {

class SceneObject;
class Scene;
class Runtime;
class CloneMap;
class Routine;
class RoutineHandle;

class Component : public Object {
  public:
    Component() = default;
    Component(const Component& o) : Object(o), enabled_(o.enabled_) {}
    ~Component() override = default;

    SceneObject& Owner() const { return *owner_; }
    SceneObject* OwnerPtr() const { return owner_; }
    Scene& GetScene() const;
    Runtime& GetRuntime() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Enabled and the object active in the tree (and not destroyed).
    bool IsLive() const { return live_; }
    bool HasWoken() const { return woken_; }
    bool HasStarted() const { return started_; }

    // Copy of this component for a cloned object; references are remapped afterwards by RemapReferences.
    virtual std::unique_ptr<Component> CloneComponent() const = 0;
    // Redirect references that point into the cloned subtree to their copies.
    virtual void RemapReferences(const CloneMap&) {}

    // Routines owned by this component (implemented with the routine scheduler).
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

  protected:
    virtual void Wake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update(float /*dt*/) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnPause(bool /*paused*/) {}

  private:
    friend class SceneObject;
    friend class Scene;
    friend class Runtime;

    SceneObject* owner_ = nullptr;
    bool enabled_ = true;
    bool woken_ = false;
    bool live_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroying_ = false;
};

// Put inside a component class body: gives it the copy used when its object is cloned.
#define ENGINE_COMPONENT(Type)                                                                               \
  public:                                                                                                    \
    std::unique_ptr<::engine::Component> CloneComponent() const override {                                   \
        return std::make_unique<Type>(*this);                                                                \
    }                                                                                                        \
                                                                                                             \
  private:

} // namespace engine
