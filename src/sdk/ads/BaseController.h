#pragma once
// Base of the ad bridge's controller behaviour: one live instance per controller type T, created as a
// child object named after T (T::kObjectName) under a given parent.
//
//   class ImpController : public BaseController<ImpController> {
//       ENGINE_COMPONENT(ImpController)
//     public:
//       static constexpr const char* kObjectName = "ImpController";
//   };
//   ImpController* c = ImpController::Start(host);  // host/"ImpController" with the component
//
// The instance is a weak handle: it reads null once the component is gone (a new runtime starts empty).
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

template <class T> class BaseController : public engine::Component {
  public:
    static T* Instance() { return _instance.Get(); }

    // Creates the object T::kObjectName under `lfTransform` (a root object when null) with the component
    // T, keeps it as the instance and returns it. Null without a parent and without a live runtime.
    static T* Start(engine::SceneObject* lfTransform) {
        engine::Scene* scene = nullptr;
        if (lfTransform) {
            scene = &lfTransform->GetScene();
        } else if (engine::Runtime* rt = engine::Runtime::Current()) {
            scene = &rt->GetScene();
        }
        if (!scene) return nullptr;
        engine::SceneObject* object = scene->CreateObject(T::kObjectName, lfTransform);
        T* component = object->Add<T>();
        _instance.Reset(component);
        return component;
    }

    // Lets an adopted component (one found on an existing object) stand as the instance.
    static void SetInstance(T* component) { _instance.Reset(component); }

    // The controller under `host`: the component T of its child T::kObjectName when there is one (added
    // to that child when missing), else a new child made by Start. Either way it becomes the instance.
    static T* AdoptOrStart(engine::SceneObject* host) {
        if (host) {
            if (engine::SceneObject* child = host->Find(T::kObjectName)) {
                T* adopted = child->GetOrAdd<T>();
                SetInstance(adopted);
                return adopted;
            }
        }
        return Start(host);
    }

  protected:
    static inline engine::Ref<T> _instance;
};
