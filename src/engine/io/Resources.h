#pragma once
// Loading of everything under the resource root: object templates, the sprite / audio / skeleton
// manifests and other files read as text.
//
// Paths are resource paths: relative to the root, '/' or '\' between segments. A path with a ".."
// segment, a leading '/', a drive or a scheme (any ':') is refused with an error, so nothing outside the
// root can be reached. The root is "resources" (relative to the working directory) until SetRoot.
//
// Templates: `resources/templates/<path>.json` (the path given without or with ".json") holds one object
// tree:
//
//   { "name": "TipsPanel", "active": true, "tag": "", "layer": 0,
//     "rect": { "anchorMin": [0,0], "anchorMax": [1,1], "pivot": [0.5,0.5], "anchoredPosition": [0,0],
//               "sizeDelta": [0,0], "z": 0, "rotation": [0,0,0], "scale": [1,1,1] },
//     "components": [ { "type": "engine::Image", "enabled": true, "sprite": "Common/bg",
//                       "color": [1,1,1,1] },
//                     { "type": "Parlor::TipsPanel", "layerIndex": 2,
//                       "text": { "ref": "Content/Text", "component": "engine::Text" } } ],
//     "children": [ { ...object... },
//                   { "template": "Common/Button", "name": "Ok", "active": true, "rect": {...} } ] }
//
//  - Every member is optional. "name" defaults to the last segment of the path for the root and to
//    "Object" for a child. In "rect", "offsetMin" / "offsetMax" may stand instead of (or after)
//    "anchoredPosition" / "sizeDelta"; members are applied in the order anchors, pivot, size delta,
//    anchored position, offsets, z, rotation (degrees; a single number is about z), scale. Rect members
//    left out keep the engine's defaults (or, for a nested template, the nested template's values).
//  - "components" are created by type name from the ComponentRegistry; the other members of an entry
//    are the properties its registered loader reads (see PropertyReader). "enabled" switches the
//    component itself.
//  - A child (or the root) with "template" is an instance of that other template; its "name", "active", "tag",
//    "layer" and "rect" members override the nested root's, and its "components" and "children" are added to it.
//  - References are { "ref": "relative/path/from/the/template/root" } ("" or "." is the root), with an
//    optional "component": "engine::Text" naming a component of that object. Paths may go into nested
//    instances ("Ok/Label").
//  - Colours are [r,g,b] / [r,g,b,a] floats in 0..1 or "#RRGGBB" / "#RRGGBBAA"; vectors are arrays.
// Loading runs in two passes: the whole tree with all its components is built first, then the loaders
// run, so references may point anywhere in the template. Any error (unreadable file, unknown component
// type, malformed value, bad reference, nested template cycle) is logged with the template path and the
// JSON location ("Common/TipsPanel: children[1]/components[0]: unknown component type 'Foo'") and the
// load gives null; nothing of it is left in the scene. An unknown member of an object or a rect is a
// warning.
//
// A template is parsed and built once, into a detached prototype that never wakes; Instantiate clones
// it, so the components of the copy wake when it lands under an active parent, and references between
// the copy's own objects point into the copy.
//
// Manifests (objects keyed by resource path):
//   sprites.json   { "cat/cat_01": { "size": [120,130], "pivot": [0.5,0.5], "pixelsPerUnit": 100 } }
//   audio.json     { "music/BGM": { "length": 63.2 } }
//   skeletons.json { "effect/hecheng": { "animations": { "animation": 1.0 } } }
// Each is read once, when first needed; a typed load gives the same shared object every time and null
// (with a warning) for a path the manifest does not list. A malformed entry is logged and left out; a
// missing manifest is a warning. In templates a sprite or clip the manifest lacks is a warning too (the
// property stays null), so one missing picture does not fail a whole panel.
#include "engine/anim/SkeletonData.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Object.h"
#include "engine/io/Sprite.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class ComponentRegistry;
class Runtime;
class SceneObject;

class Resources {
  public:
    explicit Resources(Runtime& rt);
    ~Resources();
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    // Changing the root drops every cache (templates and manifests).
    void SetRoot(std::filesystem::path root);
    const std::filesystem::path& Root() const { return root_; }
    // Registry the templates take their component types from (the global one by default).
    void SetRegistry(const ComponentRegistry& registry) { registry_ = &registry; }
    const ComponentRegistry& Registry() const;

    // The path with '/' separators and no empty or "." segments; nothing when it is refused (with the
    // reason in `why`).
    static std::optional<std::string> NormalizePath(std::string_view path, std::string* why = nullptr);
    // The file of a resource path under the root; nothing (and an error logged) when it is refused.
    std::optional<std::filesystem::path> FilePath(std::string_view path) const;
    bool Exists(std::string_view path) const;
    // Whole content of a resource file ("QMConfig.json"); nothing when it is missing (warning) or refused.
    std::optional<std::string> ReadText(std::string_view path) const;

    // A copy of the template under `parent` (null: a root of the scene); null when it cannot be loaded.
    SceneObject* Instantiate(std::string_view path, SceneObject* parent = nullptr);
    // The cached prototype of a template, loading it when needed; null when it cannot be loaded.
    const SceneObject* LoadTemplate(std::string_view path);
    // Forgets the built prototypes (and the manifests), so files are read again.
    void ClearCache();

    SpritePtr LoadSprite(std::string_view path, bool warnIfMissing = true);
    AudioClipPtr LoadAudio(std::string_view path, bool warnIfMissing = true);
    // The skeleton's name is its resource path.
    SkeletonDataPtr LoadSkeleton(std::string_view path, bool warnIfMissing = true);

  private:
    friend class TemplateLoader;

    struct Manifests;
    SceneObject* BuildTemplate(const std::string& path);
    // Names as the manifests and the template cache key them.
    std::optional<std::string> TemplateKey(std::string_view path, std::string* why) const;
    Manifests& GetManifests();
    std::optional<std::string> ReadManifest(const char* file);

    Runtime& rt_;
    std::filesystem::path root_ = "resources";
    const ComponentRegistry* registry_ = nullptr;
    std::unordered_map<std::string, Ref<SceneObject>> prototypes_;
    // Templates being built, outermost first (nested instances; a repeat is a cycle).
    std::vector<std::string> loading_;
    std::unique_ptr<Manifests> manifests_;
};

} // namespace engine
