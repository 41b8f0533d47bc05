#pragma once
// Template loaders of the framework's components.
//
// RegisterFrameworkComponents registers every framework component type with the global component
// registry under its class name ("UIPanel", "UIEvent", ...). Call it once at start, before any template
// is loaded; calling it again re-registers the same entries.
//
// The property readers of the view bases are public so that the loaders of derived screens can read the
// base settings first:
//   registry.Register<Parlor::TipsPanel>("Parlor::TipsPanel", [](Parlor::TipsPanel& c, const auto& p) {
//       LoadUIPanelProperties(c, p);
//       c.text = p.Component<engine::Text>("text");
//   });
namespace engine {
class PropertyReader;
}
class BaseViewUI;
class UIPanel;
class UIEvent;

void RegisterFrameworkComponents();

// "NeedUpdate" (bool).
void LoadBaseViewUIProperties(BaseViewUI& c, const engine::PropertyReader& p);
// The BaseViewUI settings, "layerIndex" (int) and "UiType" ("Fixed", "Single", "Normal" or 0..2).
void LoadUIPanelProperties(UIPanel& c, const engine::PropertyReader& p);
// The engine::Button settings and "IsAutoScale" (bool).
void LoadUIEventProperties(UIEvent& c, const engine::PropertyReader& p);
