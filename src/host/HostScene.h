#pragma once
// What the host puts into the runtime before the first frame: its own component types and the scene the
// program starts on (for now the demo panel, so that scripts have something to drive).
namespace engine {
class ComponentRegistry;
class Runtime;
class SceneObject;
} // namespace engine

namespace host {

inline constexpr const char* kStartTemplate = "Demo/DemoPanel";

// Registers the host's component types (host::DemoTitleButton) with `registry`.
void RegisterHostComponents(engine::ComponentRegistry& registry);
// The same with the global registry.
void RegisterHostComponents();

// Instantiates the start template as a root of the scene; null (the error is logged) when it fails.
engine::SceneObject* LoadStartScene(engine::Runtime& rt);

} // namespace host
