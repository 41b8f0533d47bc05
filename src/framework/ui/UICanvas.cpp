#include "framework/ui/UICanvas.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/PropertyReader.h"
#include "engine/ui/Canvas.h"

engine::SceneObject* UICanvas::getRoot(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= rootList.size()) return nullptr;
    return rootList[static_cast<std::size_t>(index)].Get();
}

engine::SceneObject* UICanvas::getReleasePool() const { return pool.Get(); }

void UICanvas::RemapReferences(const engine::CloneMap& map) {
    map.Remap(rootList);
    map.Remap(pool);
}

void UICanvas::Register(engine::ComponentRegistry& registry) {
    registry.Register<UICanvas>("UICanvas", [](UICanvas& c, const engine::PropertyReader& p) {
        c.rootList.clear();
        for (engine::SceneObject* layer : p.ObjectList("rootList")) c.rootList.emplace_back(layer);
        c.pool = p.Object("pool");
    });
}

void UICanvas::Start() {
    // Only objects at the top of the scene survive a scene load, so the top-most ancestor is kept (this
    // object itself when it is a root). The camera the canvas renders with is kept too: without it a
    // kept camera-mode canvas would fall back to overlay placement.
    engine::SceneObject* top = &Owner();
    while (top->Parent()) top = top->Parent();
    top->SetSurvivesSceneLoad(true);
    if (engine::Canvas* canvas = engine::Canvas::Enclosing(Owner())) {
        canvas = canvas->RootCanvas();
        if (const engine::Camera* cam = canvas->worldCamera.Get()) {
            engine::SceneObject* camTop = &cam->Owner();
            while (camTop->Parent()) camTop = camTop->Parent();
            camTop->SetSurvivesSceneLoad(true);
        }
    }
    Owner().Transform().SetLocalScale({1, 1, 1});
}
