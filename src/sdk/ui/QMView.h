#pragma once
// Base of the SDK's views: T is the view class itself. Keeps the one live view of each class (the one
// created last) and links views into a tree whose root is the SDK canvas (QMCanvas).
//
// A view registers itself as Instance() when its object is created, before its first frame; from its
// destruction on Instance() reads null, so the next open creates a fresh view. The usual way to open a
// view T: `if (!T::Instance()) QMCanvas::AddView<T>(false);`, then configure Instance(). A view closes
// itself with RemoveFromSuperView().
//
// Only Dismiss may be overridden: a view that holds something (listeners, an ad view) releases it there
// and then calls the base.
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "sdk/ui/IQMView.h"
#include "sdk/ui/PrefabManager.h"

#include <algorithm>
#include <string>
#include <vector>

namespace QM {

template <class T> class QMView : public IQMView {
  public:
    QMView() = default;
    // A copy (a clone of the template) keeps the template's flag; links and the instance are its own.
    QMView(const QMView& other) : IQMView(other), canRemoveByEscape(other.canRemoveByEscape) {}

    // The live view of class T (the newest one); null when none lives.
    static T* Instance() { return _instance.Get(); }

    // Whether Dismiss (the back key) may close the view.
    bool canRemoveByEscape = false;
    // The listed subviews, in the order they were added.
    std::vector<engine::Ref<IQMView>> subViews;
    // The view this one was added to; none for the canvas.
    engine::Ref<IQMView> parentView;

    void RemoveSubview(IQMView* view) final {
        if (!view) return;
        std::erase_if(subViews, [view](const engine::Ref<IQMView>& v) { return v.Get() == view; });
        if (engine::SceneObject* go = view->GetGameObject()) go->GetScene().Destroy(go);
    }

    void AddSubview(IQMView* view) final {
        if (!view || !view->GetGameObject()) return;
        // Toasts float over everything: they are parented but never listed, so the back key skips them.
        const bool toast = view->GetGameObject()->Name().find("Toast") != std::string::npos ||
                           PrefabManager::ViewName(typeid(*view)).find("Toast") != std::string::npos;
        if (!toast) subViews.emplace_back(view);
        view->SetParent(this);
        // The child keeps the local layout of its template.
        view->GetGameObject()->SetParent(OwnerPtr(), false);
    }

    void RemoveFromSuperView() final {
        if (IQMView* parent = parentView.Get()) parent->RemoveSubview(this);
    }

    engine::SceneObject* GetGameObject() final { return OwnerPtr(); }
    void SetParent(IQMView* view) final { parentView.Reset(view); }
    IQMView* GetParetn() final { return parentView.Get(); }

    // True when the view closed: it may close by the back key and has a parent view to leave.
    bool Dismiss() override {
        if (!canRemoveByEscape || !parentView) return false;
        RemoveFromSuperView();
        return true;
    }

  protected:
    // Registers the view as Instance(). A view with a wake step of its own calls this first.
    void Wake() override { _instance.Reset(static_cast<T*>(this)); }

    static inline engine::Ref<T> _instance;
};

} // namespace QM
