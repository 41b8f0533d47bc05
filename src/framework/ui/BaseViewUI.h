#pragma once
// Base of every view the panel manager places: screens (UIPanel) and their child widgets (UIWidget).
//
// The panel manager drives the hooks, in this order over a view's life: OnLoad, OnLoadData (once or more),
// OnRelease; then OnLoad, OnLoadData again when the view is reused from the pool. While both `NeedUpdate`
// (a template setting) and `isUpdate` (on between OnLoad and OnRelease) hold, the engine's per-frame update
// calls OnUpdate with the scaled frame time; a parked view sits under the inactive pool parent and gets
// no update at all.
//
// Bus registrations made through AddNotification are remembered per view (one per message id) and
// removed by ClearNotification, which OnRelease runs.
#include "framework/messages/ObjectArgs.h"
#include "framework/ui/UIEvent.h"

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
}
class DelMessageHandle;
class UIWidget;

class BaseViewUI : public engine::Component {
    ENGINE_COMPONENT(BaseViewUI)
  public:
    BaseViewUI();
    // A copy (a cloned view) starts with no bus registrations and no button-event table: both belong to
    // the original's run time, not to its template state.
    BaseViewUI(const BaseViewUI& other);
    ~BaseViewUI() override;

    // The per-frame hook is on; set by OnLoad, cleared by OnRelease.
    bool isUpdate = false;
    // Click actions by id; created empty by OnLoad (absent before); nothing reads or fills it.
    std::unique_ptr<std::map<int, UIEvent::EventDelegate>> btnEvents;
    // Bus registrations made through this view; absent until the first one.
    std::unique_ptr<std::map<int, DelMessageHandle>> notifyDics;
    int Pid = 0;
    // Template path the view was made from; the panel manager sets it and parks the view under it.
    std::string ABPath;
    // Template setting: the per-frame hook runs only when it is true.
    bool NeedUpdate = false;
    // Child widgets, in the order they were added.
    std::vector<engine::Ref<UIWidget>> widgetList;

    // Lifecycle hooks, in slot order.
    // Base: turns the per-frame hook on and creates an empty btnEvents. Overrides call it first.
    virtual void OnLoad();
    // Base: nothing.
    virtual void OnLoadData(const ObjectArgs& args);
    // Base: turns the per-frame hook off and removes this view's bus registrations.
    virtual void OnRelease();
    // Base: nothing. `deltaTime` is the scaled frame time.
    virtual void OnUpdate(float deltaTime);

    // Releases the child widgets (children first, same `isdestroy`), empties widgetList, runs OnRelease,
    // then destroys the view's object or parks it in the panel manager's pool under ABPath.
    void Release(bool isdestroy);

    // Gets or adds the UIEvent of `btn`, stores `param` and `audio` on it and replaces its click handler.
    void AddClick(engine::SceneObject* btn, UIEvent::EventDelegate func, std::any param = {},
                  std::string audio = {});

    // Registers `handle` on the bus for `eventid`, unless this view already registered one for that id.
    void AddNotification(int eventid, const DelMessageHandle& handle);
    // Removes every registration made through AddNotification and drops the record.
    void ClearNotification();

    // Child widgets: a widget of id `ew` from the panel manager, placed under `parent` and loaded with
    // `args`; null when the manager has none.
    UIWidget* CreateWidget(int ew, engine::SceneObject* parent, const ObjectArgs& args);
    // Removes the widget on `go` (if any) from widgetList and releases it.
    void ReleaseWidget(engine::SceneObject* go, bool isDestroy);
    // Last sibling, local position and rotation zero, scale one; added to widgetList unless already there.
    void initWiget(UIWidget* widget);

    void RemapReferences(const engine::CloneMap& map) override;

  protected:
    void Update(float dt) override;
};
