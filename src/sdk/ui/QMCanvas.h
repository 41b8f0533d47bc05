#pragma once
// The SDK canvas: the root of the SDK's views. It is placed in the app's start scene (no code creates it)
// next to the engine canvas its views are drawn on, survives scene loads, creates views from their
// templates and keeps them as its subviews.
#include "engine/core/SceneObject.h"
#include "engine/platform/Log.h"
#include "sdk/ui/PrefabManager.h"
#include "sdk/ui/QMView.h"

#include <typeinfo>

namespace engine {
class Canvas;
}

namespace QM {

class QMCanvas : public QMView<QMCanvas> {
    ENGINE_COMPONENT(QMCanvas)

  public:
    // Reference height the canvas falls back to when its object carries no engine canvas.
    static constexpr float kReferenceHeight = 1334;

    // A new view T from its template on the live canvas, listed as its subview unless `god`; null (and
    // nothing created) without a live canvas or without a template. The view is already T::Instance().
    template <class T> static T* AddView(bool god) {
        QMCanvas* canvas = Instance();
        if (!canvas) return nullptr;
        // Made inside the canvas, so that a view's own canvas lays out as a nested one from the start.
        T* view = canvas->Create<T>(god ? nullptr : canvas->OwnerPtr());
        if (view && !god) canvas->AddSubview(view);
        return view;
    }

    // A copy of T's template under `parent` (null: a root of the scene) and its T component; null when
    // the template is missing or carries no T (the copy is then destroyed).
    template <class T> T* Create(engine::SceneObject* parent = nullptr) {
        const std::string name = PrefabManager::ViewName(typeid(T));
        engine::SceneObject* go = PrefabManager::New(name, parent);
        if (!go) return nullptr;
        T* view = go->Get<T>();
        if (!view) {
            engine::Log::Error("QMCanvas: the template of " + name + " has no " + name + " component");
            go->GetScene().Destroy(go);
        }
        return view;
    }

    // The back-key hook: Dismiss on the last listed subview and its result; false without a live canvas
    // or without listed subviews.
    static bool OnEscapeClicked();

    // The engine canvas on the live SDK canvas's object (null without one).
    static engine::Canvas* EngineCanvas();
    // Its sorting order (0 without); views drawn above the SDK canvas add to it.
    static int SortingOrder();

  protected:
    // Registers the instance, keeps the object across scene loads and publishes the reference height
    // (QMGlobalData::GameHeight).
    void Wake() override;
};

} // namespace QM
