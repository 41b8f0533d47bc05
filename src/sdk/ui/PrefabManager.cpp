/*
 * Resolves view names to template prototypes and clones them into the current scene. New adds the
 * folder, asks Load for the prototype and clones it. Load answers from the shared Prefabs map when
 * the entry belongs to the current runtime, and otherwise goes to the resources and stores the
 * result.
 */
#include "sdk/ui/PrefabManager.h"

#include "engine/core/Guarded.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/io/Resources.h"
#include "engine/platform/Log.h"

namespace QM {

const engine::SceneObject* PrefabManager::Load(std::string_view path) {
    engine::Runtime* rt = engine::Runtime::Current();
    if (!rt) return nullptr;
    auto it = Prefabs.find(path);
    if (it != Prefabs.end() && engine::Runtime::IsCurrent(it->second.runtime)) {
        // A miss stays a miss; a prototype someone destroyed (a cache clear) is loaded again.
        if (engine::SceneObject* prefab = it->second.prefab.Get()) return prefab;
        // Identity tells an entry that never held a prototype from one whose prototype was
        // destroyed: the first returns null without another file check, the second falls through
        // to a reload.
        if (!it->second.prefab.Identity()) return nullptr;
    }
    engine::Resources& res = rt->GetResources();
    const engine::SceneObject* prefab = nullptr;
    // A path without a template file is a plain miss, left to the caller to report.
    if (res.Exists("templates/" + std::string(path) + ".json")) prefab = res.LoadTemplate(path);
    LoadedPrefab entry{engine::Ref<engine::SceneObject>(const_cast<engine::SceneObject*>(prefab)),
                       rt->Token()};
    // Replaces a stale entry for the same path, which a plain insert would keep.
    Prefabs.insert_or_assign(std::string(path), std::move(entry));
    return prefab;
}

engine::SceneObject* PrefabManager::New(std::string_view name, engine::SceneObject* parent) {
    const std::string path = Folder + std::string(name);
    const engine::SceneObject* prefab = Load(path);
    engine::Runtime* rt = engine::Runtime::Current();
    if (!prefab || !rt) {
        engine::Log::Error("资源为空:" + path);
        return nullptr;
    }
    return rt->GetScene().Clone(*prefab, parent);
}

std::string PrefabManager::ViewName(const std::type_info& type) {
    std::string name = engine::TypeName(type);
    // For "QM::QMToastView" the separator is found at 2, so the text from index 4 on is returned.
    const auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

} // namespace QM
