#pragma once
// Loads the templates of the SDK's views, each once, and makes copies of them. The template of a view
// class lies at "QMViews/" followed by the class's name without namespace ("QMViews/QMToastView").
//
// A loaded template (or the miss, when none is stored at the path) is kept while the runtime it was
// loaded in is the current one; another runtime loads it again.
#include "engine/core/Object.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

namespace engine {
class SceneObject;
}

namespace QM {

class PrefabManager {
  public:
    PrefabManager() = delete;

    static constexpr const char* FileName = "PrefabList";
    static constexpr const char* Filter = "prefab";
    static constexpr const char* Folder = "QMViews/";

    struct LoadedPrefab {
        // The template's prototype; empty when nothing was found at the path.
        engine::Ref<engine::SceneObject> prefab;
        // The runtime it was loaded in (engine::Runtime::Token): the entry counts only there.
        std::weak_ptr<const void> runtime;
    };
    // Resource path -> loaded template.
    static inline std::map<std::string, LoadedPrefab, std::less<>> Prefabs;

    // The template at `path`, loaded on the first call and kept, also when nothing was found (null).
    static const engine::SceneObject* Load(std::string_view path);
    // A copy of the template "QMViews/" + name under `parent` (null: a root of the scene). Null, with the
    // error "资源为空:" + path, when there is no such template.
    static engine::SceneObject* New(std::string_view name, engine::SceneObject* parent = nullptr);

    // The name of a class without its namespace ("QMToastView" for QM::QMToastView).
    static std::string ViewName(const std::type_info& type);
};

} // namespace QM
