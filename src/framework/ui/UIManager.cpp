/*
 * Opens, focuses, hides, closes and pools screens, and builds widgets from the same pools. OpenUI
 * reuses a parked object or loads the template, checks that it can be placed, and passes it to
 * onLoad, which records it, runs its hooks and settles the focus. CloseUI drops the record, moves
 * the focus and calls Release, which parks the object through ReleaseInpool or destroys it. Init
 * must run first, since the root, camera and canvas come from it. Hooks may close or destroy
 * screens midway, so onLoad and CloseUI hold a Ref and test it again afterwards.
 */
#include "framework/ui/UIManager.h"

#include "framework/ResManager.h"
#include "framework/ui/UICanvas.h"
#include "framework/ui/UIPanel.h"
#include "framework/ui/UIWidget.h"
#include "framework/ui/ViewMaps.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Log.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"

namespace {

// For example, "ui/shop/Main" gives "Main"; a path without a slash is returned whole.
std::string FileName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void DestroyObject(engine::SceneObject* go) {
    if (go && !go->IsDestroyed()) go->GetScene().Destroy(go);
}

} // namespace

void UIManager::Init() {
    dicOpenPanels.clear();
    hideList.clear();
    focusedPanel.Reset();
    hidePanelId = 0;
    elementPools.clear();
    UiRoot.Reset();
    UiCamera.Reset();
    canvasScaler.Reset();

    ViewMaps::RegisterUI(*this);

    engine::Runtime* rt = engine::Runtime::Current();
    UICanvas* root = rt ? rt->GetScene().FindComponent<UICanvas>(true) : nullptr;
    if (!root) {
        engine::Log::Error("UIManager: the scene has no UICanvas; screens cannot be placed");
        return;
    }
    UiRoot.Reset(root);
    if (engine::Canvas* canvas = engine::Canvas::Enclosing(root->Owner())) {
        canvas = canvas->RootCanvas();
        canvasScaler.Reset(canvas);
        UiCamera = canvas->worldCamera;
    }
}

// Layer outranks sibling order: layer 2, sibling 3 gives 2003, above layer 1, sibling 40 at 1040.
// This holds while sibling indexes stay below 1000.
int UIManager::FocusKey(const UIPanel& panel) {
    return panel.layerIndex * 1000 + panel.Owner().SiblingIndex();
}

UIPanel* UIManager::OpenPanel(int id) {
    auto it = dicOpenPanels.find(id);
    if (it == dicOpenPanels.end()) return nullptr;
    if (UIPanel* panel = it->second.Get()) return panel;
    // Destroyed behind the manager's back: no longer open.
    dicOpenPanels.erase(it);
    return nullptr;
}

void UIManager::OpenFailed(int id, const std::string& path, const std::string& why) {
    engine::Log::Error("UIManager: cannot open screen " + std::to_string(id) + " \"" + path + "\": " + why);
}

UIPanel* UIManager::OpenUI(EnumUI id, const ObjectArgs& args) {
    const int key = static_cast<int>(id);
    // An open screen only receives the new arguments; its parent, sibling order and focus are not
    // touched here.
    if (UIPanel* open = OpenPanel(key)) {
        open->OnLoadData(args);
        return open;
    }

    auto pathIt = dicPanelPath.find(key);
    const std::string path = pathIt == dicPanelPath.end() ? std::string() : pathIt->second;
    if (id == EnumUI::FirstTimeCompound) {
        OpenFailed(key, path, "this id has no screen");
        return nullptr;
    }
    if (path.empty()) {
        OpenFailed(key, path, "no template path is registered for it");
        return nullptr;
    }

    UIPanel* panel = nullptr;
    engine::SceneObject* go = LoadInpool(path);
    // A parked screen keeps the ABPath and panelId set when it was first built.
    if (go) {
        panel = go->Get<UIPanel>();
    } else {
        go = ResMgr().LoadPrefab(path);
        if (!go) {
            OpenFailed(key, path, "the template is missing or cannot be built");
            return nullptr;
        }
        panel = go->Get<UIPanel>();
        if (panel) {
            panel->ABPath = path;
            panel->panelId = key;
        }
    }
    // This and the later failures destroy the object, even one taken from the pool, because
    // LoadInpool has already removed it from the list.
    if (!panel) {
        DestroyObject(go);
        OpenFailed(key, path, "the template root has no UIPanel");
        return nullptr;
    }
    UICanvas* root = UiRoot.Get();
    if (!root) {
        DestroyObject(go);
        OpenFailed(key, path, "there is no root canvas (UIManager::Init found no UICanvas)");
        return nullptr;
    }
    // onLoad uses this parent unchecked. With three layers, the valid indexes are 0 to 2.
    if (!root->getRoot(panel->layerIndex)) {
        DestroyObject(go);
        OpenFailed(key, path,
                   "layerIndex " + std::to_string(panel->layerIndex) + " is not one of the root canvas's " +
                       std::to_string(root->rootList.size()) + " layers");
        return nullptr;
    }
    onLoad(*panel, key, args);
    return panel;
}

void UIManager::onLoad(UIPanel& panel, int id, const ObjectArgs& args) {
    engine::Ref<UIPanel> self(&panel);
    engine::SceneObject& go = panel.Owner();
    go.SetParent(UiRoot->getRoot(panel.layerIndex), false);
    go.SetAsLastSibling();
    engine::RectTransform& t = go.Transform();
    t.SetLocalEulerAngles({0, 0, 0});
    t.SetLocalScale({1, 1, 1});
    t.SetOffsetMin({0, 0});
    t.SetOffsetMax({0, 0});

    // Recorded before the hooks, so that OpenUI or CloseUI called from them finds this screen.
    dicOpenPanels.try_emplace(id, self);
    go.SetName(FileName(panel.ABPath));

    panel.OnLoad();
    if (self) panel.OnLoadData(args);

    // A screen that closed itself (or was destroyed) from its own hooks does not take the focus.
    if (!self || OpenPanel(id) != &panel) return;
    UIPanel* focused = focusedPanel.Get();
    // With nothing focused the key is 0, which any placed screen reaches, as its layer and sibling
    // indexes are not negative.
    const int focusedKey = focused ? FocusKey(*focused) : 0;
    // A focused screen at 1002 keeps the focus when another opens at 4, but loses it to one at
    // 1003.
    if (FocusKey(panel) >= focusedKey) {
        if (focused && focused != &panel) focused->OnDisfocused();
        focusedPanel = self;
        if (self) panel.OnFocused();
    }
}

void UIManager::CloseUI(UIPanel* panel, bool destroy) {
    if (!panel || panel->IsDestroyed()) return;
    engine::Ref<UIPanel> self(panel);
    const int id = panel->panelId;
    // Closing the screen that hid the others shows them again. The list is taken first, so changes
    // made by activation hooks don't disturb the walk.
    if (hidePanelId == id) {
        auto hidden = std::move(hideList);
        hideList.clear();
        hidePanelId = 0;
        for (auto& h : hidden)
            if (UIPanel* p = h.Get()) p->Owner().SetActive(true);
    }
    // Stops for a screen that is not the one recorded under its id, including a second close made
    // from a hook during this one.
    if (OpenPanel(id) != panel) return;
    dicOpenPanels.erase(id);

    if (focusedPanel.Get() == panel) {
        focusedPanel.Reset();
        panel->OnDisfocused();
    }
    UIPanel* winner = nullptr;
    int best = 0;
    // The highest key among the remaining screens wins: of 3, 1002 and 2000, it is 2000. On a tie
    // the one visited later wins. Screens hidden by HideOthers compete too, and entries of
    // destroyed screens are dropped on the way.
    for (auto it = dicOpenPanels.begin(); it != dicOpenPanels.end();) {
        UIPanel* p = it->second.Get();
        if (!p) {
            it = dicOpenPanels.erase(it);
            continue;
        }
        const int k = FocusKey(*p);
        if (!winner || k >= best) {
            winner = p;
            best = k;
        }
        ++it;
    }
    if (winner) {
        // At most one screen is focused: a focus that the winner takes over from another screen is
        // withdrawn from it first.
        UIPanel* previous = focusedPanel.Get();
        if (previous && previous != winner) previous->OnDisfocused();
        focusedPanel.Reset(winner);
        winner->OnFocused();
    }

    // Comes last, so the focus has moved before the object is parked or destroyed; a hook above
    // may already have destroyed it.
    if (self) self->Release(destroy);
}

void UIManager::CloseUI(int panelId, bool destroy) {
    if (UIPanel* panel = OpenPanel(panelId)) CloseUI(panel, destroy);
}

void UIManager::RegisterUI(int id, const std::string& path, const std::string& secondPath) {
    if (path.empty()) {
        engine::Log::Error("***********注册ui预设不能为空:" + std::to_string(id));
        return;
    }
    dicPanelPath.try_emplace(id, path);
    if (!secondPath.empty()) {
        if (!dicPanelPath2.try_emplace(id, secondPath).second)
            engine::Log::Error("***********注册重复的panelId:" + std::to_string(id));
    }
}

engine::SceneObject* UIManager::LoadInpool(const std::string& path) {
    auto it = elementPools.find(path);
    if (it == elementPools.end()) return nullptr;
    auto& list = it->second;
    // The oldest parked object goes first; entries whose object was destroyed meanwhile are
    // discarded. The result still sits under the pool parent until the caller moves it.
    while (!list.empty()) {
        engine::SceneObject* go = list.front().Get();
        list.pop_front();
        if (go) return go;
    }
    return nullptr;
}

void UIManager::ReleaseInpool(const std::string& name, engine::SceneObject* go) {
    if (!go || go->IsDestroyed()) return;
    engine::SceneObject* pool = UiRoot ? UiRoot->getReleasePool() : nullptr;
    if (!pool) {
        // Nowhere to keep it out of sight: it is not kept at all.
        engine::Log::Error("UIManager: no pool parent to park \"" + name + "\"; the object is destroyed");
        DestroyObject(go);
        return;
    }
    // The key must be the template path, since LoadInpool looks objects up by it.
    elementPools[name].emplace_back(go);
    go->SetParent(pool, false);
    go->Transform().SetLocalPosition({0, 0, 0});
    go->Transform().SetLocalScale({1, 1, 1});
}

void UIManager::HideOthers(UIPanel* panel, bool hideAll) {
    if (!panel) return;
    hidePanelId = panel->panelId;
    // Collected first, because SetActive can run hooks that open or close screens and so change
    // the map being walked.
    std::vector<UIPanel*> others;
    for (auto& [id, ref] : dicOpenPanels)
        if (UIPanel* p = ref.Get(); p && p != panel && (hideAll || p->UiType != UIType::Fixed))
            others.push_back(p);
    for (UIPanel* p : others) {
        p->Owner().SetActive(false);
        hideList.emplace_back(p);
    }
}

// Nothing to do for any open screen; kept as an entry point.
void UIManager::setSinglePanel() {}

void UIManager::RegisterWidget(int widget, const std::string& path) {
    if (path.empty()) {
        engine::Log::Error("***********注册ui预设不能为空:" + std::to_string(widget));
        return;
    }
    dicWedgetPath.try_emplace(widget, path);
}

std::optional<std::string> UIManager::GetWidgetPath(int widget) {
    auto it = dicWedgetPath.find(widget);
    if (it == dicWedgetPath.end()) {
        engine::Log::Error("组建预制null");
        return std::nullopt;
    }
    return it->second;
}

// Runs no load hooks and sets no parent; BaseViewUI::CreateWidget does both.
UIWidget* UIManager::CreateWidget(int widget) {
    auto path = GetWidgetPath(widget);
    if (!path) return nullptr;
    engine::SceneObject* go = LoadInpool(*path);
    if (!go) go = ResMgr().LoadPrefab(*path);
    if (!go) return nullptr;
    UIWidget* w = go->Get<UIWidget>();
    if (!w) {
        engine::Log::Error("UIManager: widget " + std::to_string(widget) + " \"" + *path +
                           "\": the template root has no UIWidget");
        DestroyObject(go);
        return nullptr;
    }
    go->SetName(*path);
    // Set on reused widgets too, so Release parks the widget under the key that LoadInpool uses
    // here.
    w->ABPath = *path;
    return w;
}

engine::Vec2 UIManager::Pos2ViewPoint(engine::Vec3 position) const {
    const engine::Camera* cam = UiCamera.Get();
    if (!cam) return {0, 0};
    engine::Vec3 v = cam->WorldToViewportPoint(position);
    return {v.x, v.y};
}

engine::Vec2 UIManager::Size2ViewPoint(engine::Vec2 size) const {
    const engine::Canvas* scaler = canvasScaler.Get();
    if (!scaler) return {0, 0};
    const engine::Screen& screen = engine::ScreenOf(*scaler);
    const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
    if (w <= 0 || h <= 0 || scaler->referenceResolution.x <= 0) return {0, 0};
    // Both axes scale by the width ratio: with a reference width of 1000, a 2000 by 1000 screen
    // and a size of 100 by 50, f is 2 and the result is 0.1, 0.1.
    const float f = w / scaler->referenceResolution.x;
    return {f * size.x / w, f * size.y / h};
}
