#pragma once
// The interface every SDK view offers: a view is a component on its template's root object, linked to the
// view it was added to (its parent view) and to the views added to it (its subviews). Views close by
// asking their parent view to remove them.
#include "engine/core/Component.h"

namespace engine {
class SceneObject;
}

class IQMView : public engine::Component {
  public:
    // Closes the view when the back key may close it; true when it closed.
    virtual bool Dismiss() = 0;
    // Drops `view` from the subviews (when listed) and destroys its object.
    virtual void RemoveSubview(IQMView* view) = 0;
    // Lists `view` as a subview (toasts excepted), makes this its parent view and moves its object under
    // this view's object.
    virtual void AddSubview(IQMView* view) = 0;
    // Asks the parent view to remove this view; nothing without a parent view.
    virtual void RemoveFromSuperView() = 0;
    virtual engine::SceneObject* GetGameObject() = 0;
    virtual void SetParent(IQMView* view) = 0;
    virtual IQMView* GetParetn() = 0;
};
