/*
 * Registers component types and turns scene files into live root objects. Registration has to come
 * before loading, since the template loader builds components through the registry. A scene is
 * read as text, parsed as JSON, built as one tree and then split up, with its children becoming
 * roots. Failures to read or parse are logged and give an empty result.
 */
#include "host/HostScene.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/io/PropertyReader.h"
#include "engine/io/Resources.h"
#include "engine/io/TemplateLoader.h"
#include "engine/platform/Log.h"
#include "engine/ui/Text.h"
#include "framework/FrameworkComponents.h"
#include "game/GameComponents.h"
#include "host/DemoTitleButton.h"
#include "screens/ScreenComponents.h"
#include "sdk/SdkComponents.h"

#include <nlohmann/json.hpp>

#include <string>

namespace host {

void RegisterHostComponents(engine::ComponentRegistry& registry) {
    registry.Register<DemoTitleButton>("host::DemoTitleButton",
                                       [](DemoTitleButton& c, const engine::PropertyReader& p) {
                                           c.title = p.Component<engine::Text>("title");
                                           // The component's own initial text is passed as the
                                           // fallback for a file that does not set the property.
                                           c.clickedText = p.String("clickedText", c.clickedText);
                                       });
}

void RegisterHostComponents() {
    RegisterFrameworkComponents();
    RegisterSdkComponents();
    RegisterGameComponents();
    RegisterScreenComponents();
    RegisterHostComponents(engine::ComponentRegistry::Global());
}

std::vector<engine::SceneObject*> LoadScene(engine::Runtime& rt, std::string_view path) {
    std::string key(path);
    // "scenes/Main.json" and "scenes/Main" both become the key "scenes/Main", which also labels
    // the log messages.
    if (key.ends_with(".json")) key.resize(key.size() - 5);
    engine::Resources& resources = rt.GetResources();
    auto text = resources.ReadText(key + ".json");
    if (!text) {
        engine::Log::Error(key + ": scene file not found");
        return {};
    }
    // The last two arguments turn exceptions off, so bad input yields a discarded value to test,
    // and allow comments in the file.
    nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false, true);
    if (doc.is_discarded()) {
        engine::Log::Error(key + ": the scene file is not valid JSON");
        return {};
    }
    // Built like a template, into a detached (inactive) tree; its children then move to the top of the
    // scene one by one, waking in file order, and the emptied root goes away.
    engine::TemplateLoader loader(rt.GetScene(), resources, resources.Registry(), key);
    engine::SceneObject* built = loader.Build(doc);
    if (!built) return {};
    // The children are listed first because SetParent changes the list they come from. Refs are
    // used instead of plain pointers so that an object destroyed along the way reads as null.
    std::vector<engine::Ref<engine::SceneObject>> moving;
    for (engine::SceneObject* o : built->Children()) moving.emplace_back(o);
    std::vector<engine::SceneObject*> roots;
    for (auto& ref : moving) {
        // A component that woke earlier may have destroyed a later object.
        engine::SceneObject* o = ref.Get();
        if (!o) continue;
        o->SetParent(nullptr, false);
        roots.push_back(o);
    }
    rt.GetScene().Destroy(built);
    return roots;
}

bool LoadStartScene(engine::Runtime& rt) { return !LoadScene(rt, kStartScene).empty(); }

engine::SceneObject* LoadDemoScene(engine::Runtime& rt) {
    return rt.GetResources().Instantiate(kDemoTemplate);
}

} // namespace host
