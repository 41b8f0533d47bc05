/*
 * Turns a parsed JSON template into an object tree under the scene's detached holder. BuildObject,
 * AddComponents and AddChildren walk the document and create objects at once, but component
 * properties wait in pending_ until Build replays that queue through the registry. Failures from
 * both stages collect in errors_, where a single entry makes the whole build give null; warnings
 * go straight to the log. The queue holds raw pointers into the tree and the document, so the
 * document must stay alive and unchanged until Build returns.
 */
#include "engine/io/TemplateLoader.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/io/PropertyReader.h"
#include "engine/io/Resources.h"
#include "engine/platform/Log.h"

#include <cstdint>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <initializer_list>

namespace engine {

namespace {

// Builds the location shown in messages: "children[0]" and "components[1]" give
// "children[0]/components[1]". The root has an empty location, which adds no leading slash.
std::string Join(const std::string& loc, const std::string& part) {
    return loc.empty() ? part : loc + "/" + part;
}

std::string Indexed(const char* name, std::size_t i) {
    return std::string(name) + "[" + std::to_string(i) + "]";
}

// "cat/cat_01" gives "cat_01"; a path without a slash comes back whole, and one ending in a slash
// gives an empty text.
std::string LastSegment(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Members a template knows; anything else is most likely a typo worth a warning.
bool Known(std::string_view key, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), key) != names.end();
}

} // namespace

TemplateLoader::TemplateLoader(Scene& scene, Resources& resources, const ComponentRegistry& registry,
                               std::string path)
    : scene_(scene), resources_(resources), registry_(registry), path_(std::move(path)) {}

// Only records the problem and does not stop the walk, so callers return or continue themselves.
// That lets one build report several mistakes.
void TemplateLoader::Fail(const std::string& loc, std::string_view message) {
    errors_.push_back(path_ + ": " + (loc.empty() ? "" : loc + ": ") + std::string(message));
}

// Leaves errors_ alone, so a template with unknown members still builds.
void TemplateLoader::Warn(const std::string& loc, std::string_view message) const {
    Log::Warning(path_ + ": " + (loc.empty() ? "" : loc + ": ") + std::string(message));
}

// The result stays owned by the scene; the caller gets a plain pointer, or null after a failure.
SceneObject* TemplateLoader::Build(const nlohmann::json& doc) {
    // Starting empty lets the same loader build again; Errors() then tells about the latest build
    // only.
    pending_.clear();
    errors_.clear();
    SceneObject* root = nullptr;
    if (!doc.is_object())
        Fail("", "the template must be a JSON object");
    else
        root = BuildObject(doc, scene_.DetachedHolder(), "", true);

    // Property loaders run only on a complete structure, since a reference could otherwise look
    // for an object that failed to build.
    if (errors_.empty() && root) {
        PropertyReader::Context ctx{root, &resources_, &registry_, &errors_};
        for (auto& p : pending_) {
            // A loader run earlier in this loop may have destroyed this component; it is then
            // skipped without an error.
            if (p.component->IsDestroyed()) continue;
            PropertyReader reader(*p.props, path_ + ": " + p.location, ctx);
            // Catching per component turns an exception into one recorded error, and the remaining
            // components still load.
            try {
                registry_.Load(p.type, *p.component, reader);
            } catch (const std::exception& e) {
                Fail(p.location, "loading " + p.type + " failed: " + e.what());
            }
        }
    }
    pending_.clear();

    // A loader can destroy the root without reporting anything. That case gets its own message, so
    // a null result is explained in the log.
    if (!errors_.empty() || !root || root->IsDestroyed()) {
        if (errors_.empty()) Fail("", "the template root was destroyed while loading");
        for (auto& e : errors_) Log::Error(e);
        if (root) scene_.Destroy(root);
        return nullptr;
    }
    return root;
}

// Gives null only when `j` is not an object or its nested template fails. A bad member is recorded
// and the walk goes on with the next one, so the returned object may belong to a build that will
// be thrown away.
SceneObject* TemplateLoader::BuildObject(const nlohmann::json& j, SceneObject& parent, const std::string& loc,
                                         bool isRoot) {
    if (!j.is_object()) {
        Fail(loc, "expected an object, got " + std::string(j.type_name()));
        return nullptr;
    }
    for (auto& [key, value] : j.items())
        if (!Known(key, {"name", "active", "tag", "layer", "rect", "components", "children", "template"}))
            Warn(loc, "unknown member '" + key + "'");

    SceneObject* obj = nullptr;
    // The clone has to exist before the other members are read: name, tag, rect and the rest then
    // override what the nested template set, while components and children are added to its own.
    if (j.contains("template")) {
        obj = InstantiateNested(j, parent, loc);
        if (!obj) return nullptr;
    } else {
        // An unnamed root is called after its path, so "ui/Shop" becomes "Shop"; an unnamed child
        // is called "Object".
        obj = scene_.CreateObject(isRoot ? LastSegment(path_) : "Object", &parent);
    }

    // A null name is an error, whereas null in the members below counts as absent.
    if (auto it = j.find("name"); it != j.end()) {
        if (it->is_string())
            obj->SetName(it->get<std::string>());
        else
            Fail(Join(loc, "name"), "expected a string");
    }
    if (auto it = j.find("tag"); it != j.end() && !it->is_null()) {
        if (it->is_string())
            obj->SetTag(it->get<std::string>());
        else
            Fail(Join(loc, "tag"), "expected a string");
    }
    if (auto it = j.find("layer"); it != j.end() && !it->is_null()) {
        // The range is tested on 64 bits before narrowing to int, so 4294967297 is refused instead
        // of wrapping to layer 1. A value written as 3.0 is refused too, being no integer in JSON
        // terms.
        if (it->is_number_integer() && it->get<std::int64_t>() >= 0 && it->get<std::int64_t>() <= 31)
            obj->SetLayer(it->get<int>());
        else
            Fail(Join(loc, "layer"), "expected a whole number from 0 to 31");
    }
    if (auto it = j.find("active"); it != j.end() && !it->is_null()) {
        if (it->is_boolean())
            obj->SetActive(it->get<bool>());
        else
            Fail(Join(loc, "active"), "expected true or false");
    }
    if (auto it = j.find("rect"); it != j.end() && !it->is_null()) {
        if (it->is_object())
            ApplyRect(*it, obj->Transform(), Join(loc, "rect"));
        else
            Fail(Join(loc, "rect"), "expected an object");
    }
    // Components are queued before the children are visited, so pass two loads a parent's own
    // components before those of its descendants.
    if (auto it = j.find("components"); it != j.end() && !it->is_null()) AddComponents(*it, *obj, loc);
    if (auto it = j.find("children"); it != j.end() && !it->is_null()) AddChildren(*it, *obj, loc);
    return obj;
}

// Components that arrive with the clone are not put in pending_; only those listed in the current
// document are loaded by pass two.
SceneObject* TemplateLoader::InstantiateNested(const nlohmann::json& j, SceneObject& parent,
                                               const std::string& loc) {
    const nlohmann::json& name = j["template"];
    std::string where = Join(loc, "template");
    if (!name.is_string()) {
        Fail(where, "expected a template path");
        return nullptr;
    }
    std::string why;
    auto key = resources_.TemplateKey(name.get<std::string>(), &why);
    if (!key) {
        Fail(where, "refused template path '" + name.get<std::string>() + "': " + why);
        return nullptr;
    }
    // The check must come before LoadTemplate, which could otherwise recurse without end. With a
    // chain of A, B and a key of A the message reads "A -> B -> A"; a key of B gives "B -> B".
    auto& chain = resources_.loading_;
    if (std::find(chain.begin(), chain.end(), *key) != chain.end()) {
        std::string cycle;
        for (auto it = std::find(chain.begin(), chain.end(), *key); it != chain.end(); ++it)
            cycle += *it + " -> ";
        Fail(loc, "nested template cycle: " + cycle + *key);
        return nullptr;
    }
    const SceneObject* proto = resources_.LoadTemplate(*key);
    if (!proto) {
        Fail(loc, "nested template '" + *key + "' could not be loaded");
        return nullptr;
    }
    return scene_.Clone(*proto, &parent);
}

// Each read falls back to the transform's current value, so a missing member keeps what a nested
// template has set. Read errors land in errors_ through the context; its other pointers are null
// because a rect holds plain numbers and no references.
void TemplateLoader::ApplyRect(const nlohmann::json& rect, RectTransform& t, const std::string& loc) {
    for (auto& [key, value] : rect.items())
        if (!Known(key, {"anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta", "offsetMin",
                         "offsetMax", "z", "rotation", "scale"}))
            Warn(loc, "unknown member '" + key + "'");

    PropertyReader r(rect, path_ + ": " + loc, PropertyReader::Context{nullptr, nullptr, nullptr, &errors_});
    t.SetAnchorMin(r.Vec2("anchorMin", t.AnchorMin()));
    t.SetAnchorMax(r.Vec2("anchorMax", t.AnchorMax()));
    t.SetPivot(r.Vec2("pivot", t.Pivot()));
    t.SetSizeDelta(r.Vec2("sizeDelta", t.SizeDelta()));
    t.SetAnchoredPosition(r.Vec2("anchoredPosition", t.AnchoredPosition()));
    // Offsets are written only when present and after size and position, so their fallback values
    // are read from the already updated transform.
    if (r.Has("offsetMin")) t.SetOffsetMin(r.Vec2("offsetMin", t.OffsetMin()));
    if (r.Has("offsetMax")) t.SetOffsetMax(r.Vec2("offsetMax", t.OffsetMax()));
    if (r.Has("z")) {
        Vec3 p = t.LocalPosition();
        p.z = r.Float("z", p.z);
        t.SetLocalPosition(p);
    }
    // A single number turns about the z axis: 90 becomes (0, 0, 90). Other forms, and a missing
    // member, go through the three-part read.
    if (const nlohmann::json* rot = r.Json("rotation"); rot && rot->is_number())
        t.SetLocalEulerAngles({0, 0, rot->get<float>()});
    else
        t.SetLocalEulerAngles(r.Vec3("rotation", t.LocalEulerAngles()));
    t.SetLocalScale(r.Vec3("scale", t.LocalScale()));
}

void TemplateLoader::AddComponents(const nlohmann::json& list, SceneObject& obj, const std::string& loc) {
    if (!list.is_array()) {
        Fail(Join(loc, "components"), "expected a list");
        return;
    }
    // A bad entry is skipped rather than ending the loop, so later entries are still checked.
    // Indices in messages count from zero.
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string where = Join(loc, Indexed("components", i));
        const nlohmann::json& entry = list[i];
        if (!entry.is_object()) {
            Fail(where, "expected an object");
            continue;
        }
        auto type = entry.find("type");
        if (type == entry.end() || !type->is_string()) {
            Fail(where, "missing component \"type\"");
            continue;
        }
        std::string name = type->get<std::string>();
        std::unique_ptr<Component> c = registry_.Create(name);
        if (!c) {
            Fail(where, "unknown component type '" + name + "'");
            continue;
        }
        // Set before the component is attached, so it joins the object already in its enabled or
        // disabled state.
        if (auto en = entry.find("enabled"); en != entry.end() && !en->is_null()) {
            if (en->is_boolean())
                c->SetEnabled(en->get<bool>());
            else
                Fail(Join(where, "enabled"), "expected true or false");
        }
        // Ownership moves to the object here; the raw pointer is kept for the queue.
        Component* raw = obj.AddComponent(std::move(c));
        pending_.push_back({raw, std::move(name), &entry, where});
    }
}

void TemplateLoader::AddChildren(const nlohmann::json& list, SceneObject& obj, const std::string& loc) {
    if (!list.is_array()) {
        Fail(Join(loc, "children"), "expected a list");
        return;
    }
    // A null result needs no handling, because the failure is already in errors_ and the siblings
    // are still worth checking.
    for (std::size_t i = 0; i < list.size(); ++i)
        BuildObject(list[i], obj, Join(loc, Indexed("children", i)), false);
}

} // namespace engine
