#pragma once
// Registers every engine component type ("engine::Image", "engine::Canvas", ...) with its template
// property loader. Template properties are named after the component's fields ("fillAmount",
// "sortingOrder"); enumerations are given by their value names ("Filled", "MiddleCenter") or numbers;
// nested settings are objects ("colors": {"pressedColor": ...}, "padding": {"left": 4, ...}).
// Widgets also read the properties of their bases (a Button reads the Selectable ones, an Image the
// Graphic ones). As "type" names the component, Image's type is read from "imageType". Calling it again
// re-registers the same entries.
namespace engine {

class ComponentRegistry;

void RegisterEngineComponents(ComponentRegistry& registry);

} // namespace engine
