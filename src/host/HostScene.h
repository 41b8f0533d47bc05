#pragma once
// What the host puts into the runtime before the first frame: the component types the scene needs and
// the scene the program starts on.
//
// A scene is a file under the resource folder's "scenes/" ("scenes/Main.json") written in the template
// format (see engine/Resources.h); the children of its root object become the root objects of the scene,
// in file order, and the root object itself only names the scene. References between those objects are
// written from the file's root ("Canvas/UIRoot/Pool"), as in a template.
#include <string_view>
#include <vector>

namespace engine {
class ComponentRegistry;
class Runtime;
class SceneObject;
} // namespace engine

namespace host {

// The scene the program starts on.
inline constexpr const char* kStartScene = "scenes/Main";
// A small stand-alone panel (template) that the host tests drive with scripts.
inline constexpr const char* kDemoTemplate = "Demo/DemoPanel";

// Registers the host's own component types (host::DemoTitleButton) with `registry`.
void RegisterHostComponents(engine::ComponentRegistry& registry);
// The host's types, the framework's and the game's (the start scene uses them) with the global registry.
void RegisterHostComponents();

// Loads the scene file at `path` (resource path, with or without ".json") into the runtime's scene and
// returns the root objects it added, in order. Empty (the error is logged, nothing is left in the scene)
// when the file is missing, malformed or a component cannot be loaded.
std::vector<engine::SceneObject*> LoadScene(engine::Runtime& rt, std::string_view path);
// Loads kStartScene; false (the error is logged) when it fails.
bool LoadStartScene(engine::Runtime& rt);
// Instantiates the demo template as a root of the scene; null (the error is logged) when it fails.
engine::SceneObject* LoadDemoScene(engine::Runtime& rt);

} // namespace host
