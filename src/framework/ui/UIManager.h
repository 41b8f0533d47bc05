#pragma once
// The panel manager: opens game screens by id, places them on the canvas layer each screen names, keeps
// track of the focused screen and, on closing, destroys a screen or parks it for reuse.
//
// Screens are templates whose root carries a UIPanel; the registry (ViewMaps) maps every EnumUI id to
// its template path. Init binds the manager to the scene's UICanvas (layer parents and pool parent).
//
// Focus: the key of an open screen is layerIndex * 1000 + its position among the children of its layer
// parent. A newly placed screen takes the focus when its key is at least that of the focused screen;
// closing a screen hands the focus to the open screen with the greatest key (on equal keys the one met
// later in id order), which gets OnFocused again even when it already had the focus.
//
// Pooling: a screen closed without destroying is parked under the root canvas's pool parent (an
// inactive object, so the screen's disable hooks run) in a first-in, first-out list per template path,
// and the next OpenUI of that path takes it back with the state its fields kept.
//
// Everything runs on the main thread. Screens may open and close screens from inside their hooks.
#include "framework/Manager.h"
#include "framework/messages/ObjectArgs.h"
#include "framework/ui/EnumUI.h"

#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Camera;
class Canvas;
class SceneObject;
} // namespace engine
class UICanvas;
class UIPanel;
class UIWidget;

class UIManager : public Manager<UIManager> {
  public:
    UIManager() = default;

    // The root canvas component, its camera and its canvas (the reference resolution), found by Init.
    engine::Ref<UICanvas> UiRoot;
    engine::Ref<engine::Camera> UiCamera;
    engine::Ref<engine::Canvas> canvasScaler;

    // EnumUI id -> template path.
    std::map<int, std::string> dicPanelPath;
    // Widget id -> template path (no widget is registered).
    std::map<int, std::string> dicWedgetPath;
    // EnumUI id -> the open screen of that id (at most one per id).
    std::map<int, engine::Ref<UIPanel>> dicOpenPanels;
    // Second id -> path table; the registry never fills it.
    std::map<int, std::string> dicPanelPath2;
    // Screens hidden by HideOthers, shown again when the screen that hid them closes.
    std::vector<engine::Ref<UIPanel>> hideList;
    engine::Ref<UIPanel> focusedPanel;
    // Id of the screen that hid the others; 0 when none.
    int hidePanelId = 0;
    // Template path -> parked objects, oldest first.
    std::map<std::string, std::deque<engine::Ref<engine::SceneObject>>> elementPools;

    using Manager<UIManager>::Init;
    // Fills the registry and binds the manager to the current scene's UICanvas. Screens, pools, focus and
    // hidden screens of an earlier scene are forgotten (the registry stays: first registration wins).
    void Init() override;

    // Opens the screen of `id`, or, when it is open, only calls its OnLoadData(args) again. Null (the id
    // and path logged, nothing recorded as open, any copy destroyed) for an id without a template path,
    // for FirstTimeCompound, for a missing template, for a template whose root has no UIPanel, and for a
    // screen whose layerIndex is outside the root canvas's layers.
    UIPanel* OpenUI(EnumUI id, const ObjectArgs& args = {});
    // Closes an open screen: shows again what it hid, refocuses, then releases it (destroyed or parked).
    // A screen that is not open is left alone.
    void CloseUI(UIPanel* panel, bool destroy);
    // The same for the open screen of `panelId`; nothing when that id is not open.
    void CloseUI(int panelId, bool destroy);

    // One registry entry. An empty path logs an error and registers nothing; the first path of an id
    // wins. A second path goes to the second table (an error when the id has one there already).
    void RegisterUI(int id, const std::string& path, const std::string& secondPath = {});

    // The oldest parked object of `path` (taken out of the pool); null when none is parked.
    engine::SceneObject* LoadInpool(const std::string& path);
    // Parks `go` under `name`: appended to its list, moved under the pool parent, local position zero and
    // scale one.
    void ReleaseInpool(const std::string& name, engine::SceneObject* go);

    // Deactivates every other open screen that is not Fixed (every other one with `hideAll`) until
    // `panel` closes.
    void HideOthers(UIPanel* panel, bool hideAll);
    // Walks the open screens and changes nothing.
    void setSinglePanel();

    // Widgets: a template path per widget id (same rules as RegisterUI).
    void RegisterWidget(int widget, const std::string& path);
    // The path of a widget id; nothing (with an error log) when none is registered.
    std::optional<std::string> GetWidgetPath(int widget);
    // A parked or new copy of the widget's template, named after the full path, its ABPath set; null when
    // the id has no path, the template is missing or its root has no UIWidget.
    UIWidget* CreateWidget(int widget);

    // Viewport point (x, y in 0..1) of a world position seen by UiCamera; (0, 0) without a camera.
    engine::Vec2 Pos2ViewPoint(engine::Vec3 position) const;
    // A size in reference pixels as fractions of the screen: with f = screen width / reference width,
    // (f * size.x / screen width, f * size.y / screen height); (0, 0) without a root canvas.
    engine::Vec2 Size2ViewPoint(engine::Vec2 size) const;

    // layerIndex * 1000 + the screen's position among its siblings.
    static int FocusKey(const UIPanel& panel);

  private:
    // Places a screen on its layer, records it as open, renames it, runs its load hooks and the focus
    // check.
    void onLoad(UIPanel& panel, int id, const ObjectArgs& args);
    // The open screen of an id (entries whose object is gone are dropped); null when none.
    UIPanel* OpenPanel(int id);
    // Logs why OpenUI of `id` failed.
    static void OpenFailed(int id, const std::string& path, const std::string& why);
};
