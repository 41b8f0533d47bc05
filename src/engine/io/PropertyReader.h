#pragma once
// Typed access to the properties of one component entry of a template (see Resources.h for the format),
// handed to the loader registered for the component's type.
//
// Every read takes a key and, where it makes sense, a default: a missing key or a null value gives the
// default without complaint. A value of the wrong shape is an error: it is reported with the template path
// and the JSON location ("Common/TipsPanel: components[1]/text: ...") and fails the template load; the read
// then gives the default. References ({"ref": "path/from/the/root", "component": "engine::Text"}) resolve
// against the template root, which is complete when loaders run, so they can point anywhere in it.
// Sprites, clips and skeletons are resource paths looked up in the manifests; a path missing there is a
// warning only (the read gives null), so a panel still loads when one picture is missing.
#include "engine/anim/AnimationCurve.h"
#include "engine/anim/SkeletonData.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/io/Sprite.h"

#include <nlohmann/json_fwd.hpp>

#include <initializer_list>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {

class ComponentRegistry;
class Resources;
class SceneObject;

class PropertyReader {
  public:
    struct Context {
        SceneObject* root = nullptr;                 // references resolve from here
        Resources* resources = nullptr;              // sprites, clips, skeletons
        const ComponentRegistry* registry = nullptr; // component names in references
        std::vector<std::string>* errors = nullptr;  // null: errors are logged as they happen
    };

    // `props` must outlive the reader; `location` prefixes every message ("Path: components[0]").
    PropertyReader(const nlohmann::json& props, std::string location, Context ctx);

    const std::string& Location() const { return location_; }
    const Context& GetContext() const { return ctx_; }
    bool Has(std::string_view key) const { return Json(key) != nullptr; }
    // The raw value (null when the key is missing or its value is null).
    const nlohmann::json* Json(std::string_view key) const;

    bool Bool(std::string_view key, bool def) const;
    int Int(std::string_view key, int def) const;
    float Float(std::string_view key, float def) const;
    std::string String(std::string_view key, std::string def = {}) const;
    engine::Vec2 Vec2(std::string_view key, engine::Vec2 def = {}) const;
    // [x, y] or [x, y, z] (z from the default when left out).
    engine::Vec3 Vec3(std::string_view key, engine::Vec3 def = {}) const;
    engine::Vec4 Vec4(std::string_view key, engine::Vec4 def = {}) const;
    // [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
    engine::Color Color(std::string_view key, engine::Color def = engine::Color::White()) const;
    std::vector<std::string> StringList(std::string_view key, std::vector<std::string> def = {}) const;
    std::vector<float> FloatList(std::string_view key, std::vector<float> def = {}) const;
    std::vector<int> IntList(std::string_view key, std::vector<int> def = {}) const;
    // An enumeration given by name (as listed) or by its number.
    template <class E>
    E Enum(std::string_view key, E def, std::initializer_list<std::pair<std::string_view, E>> names) const {
        const nlohmann::json* v = Json(key);
        if (!v) return def;
        std::vector<std::pair<std::string_view, int>> table;
        for (auto& [n, e] : names) table.emplace_back(n, static_cast<int>(e));
        int out = static_cast<int>(def);
        return ReadEnum(key, *v, table, out) ? static_cast<E>(out) : def;
    }
    // A reader over a nested object ("colors": {...}); an empty one when the key is missing.
    PropertyReader Nested(std::string_view key) const;

    // References. A null value gives null; a bad one is an error.
    SceneObject* Object(std::string_view key) const;
    std::vector<SceneObject*> ObjectList(std::string_view key) const;
    // The named component of the referenced object ("component" in the reference), else its first
    // component of type T.
    template <class T> T* Component(std::string_view key) const {
        const nlohmann::json* v = Json(key);
        if (!v) return nullptr;
        return dynamic_cast<T*>(ResolveComponent(*v, std::string(key), &Matches<T>, typeid(T)));
    }
    template <class T> std::vector<T*> ComponentList(std::string_view key) const {
        std::vector<T*> out;
        for (engine::Component* c : ResolveComponentList(key, &Matches<T>, typeid(T)))
            out.push_back(dynamic_cast<T*>(c));
        return out;
    }

    // Resources by path.
    SpritePtr Sprite(std::string_view key, SpritePtr def = nullptr) const;
    std::vector<SpritePtr> SpriteList(std::string_view key) const;
    AudioClipPtr Clip(std::string_view key, AudioClipPtr def = nullptr) const;
    SkeletonDataPtr Skeleton(std::string_view key, SkeletonDataPtr def = nullptr) const;
    AnimationCurve Curve(std::string_view key, AnimationCurve def = {}) const;

    // Reports a problem with the value of `key` (loaders use it for their own checks).
    void Error(std::string_view key, std::string_view message) const;

  private:
    template <class T> static bool Matches(const engine::Component& c) {
        return dynamic_cast<const T*>(&c) != nullptr;
    }
    using Matcher = bool (*)(const engine::Component&);

    bool ReadEnum(std::string_view key, const nlohmann::json& v,
                  const std::vector<std::pair<std::string_view, int>>& table, int& out) const;
    SceneObject* ResolveObject(const nlohmann::json& v, const std::string& where) const;
    engine::Component* ResolveComponent(const nlohmann::json& v, const std::string& where, Matcher matches,
                                        const std::type_info& wanted) const;
    std::vector<engine::Component*> ResolveComponentList(std::string_view key, Matcher matches,
                                                         const std::type_info& wanted) const;
    bool ResourcePath(std::string_view key, const nlohmann::json& v, const char* what) const;
    SpritePtr SpriteAt(const nlohmann::json& v, const std::string& where) const;
    std::string TypeName(const std::type_info& t) const;
    // The location of `key` ("Path: components[0]/key").
    std::string At(std::string_view key) const;

    const nlohmann::json* props_;
    std::string location_;
    Context ctx_;
};

} // namespace engine
