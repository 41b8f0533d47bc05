#pragma once
// Builds the detached prototype of one template from its parsed JSON (the format is described in
// Resources.h). Pass one creates every object, rect and component (nested templates are cloned in from
// their own prototypes); pass two runs the registered property loaders, so references can point anywhere
// in the finished tree. Problems are collected with their JSON location; when there is any, they are
// logged, the partial tree is destroyed and Build gives null.
#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;
class ComponentRegistry;
class RectTransform;
class Resources;
class Scene;
class SceneObject;

class TemplateLoader {
  public:
    TemplateLoader(Scene& scene, Resources& resources, const ComponentRegistry& registry, std::string path);

    SceneObject* Build(const nlohmann::json& doc);
    const std::vector<std::string>& Errors() const { return errors_; }

  private:
    struct PendingLoad {
        Component* component;
        std::string type;
        const nlohmann::json* props;
        std::string location;
    };

    SceneObject* BuildObject(const nlohmann::json& j, SceneObject& parent, const std::string& loc,
                             bool isRoot);
    SceneObject* InstantiateNested(const nlohmann::json& j, SceneObject& parent, const std::string& loc);
    void ApplyRect(const nlohmann::json& rect, RectTransform& t, const std::string& loc);
    void AddComponents(const nlohmann::json& list, SceneObject& obj, const std::string& loc);
    void AddChildren(const nlohmann::json& list, SceneObject& obj, const std::string& loc);
    void Fail(const std::string& loc, std::string_view message);
    void Warn(const std::string& loc, std::string_view message) const;

    Scene& scene_;
    Resources& resources_;
    const ComponentRegistry& registry_;
    std::string path_;
    std::vector<PendingLoad> pending_;
    std::vector<std::string> errors_;
};

} // namespace engine
