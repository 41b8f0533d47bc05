// Engine frame costs: a busy frame, a screen instantiation and a raycast.
#include "engine/anim/Tween.h"
#include "engine/core/Routine.h"
#include "engine/core/Runtime.h"
#include "engine/io/Resources.h"
#include "engine/platform/Log.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/input/GraphicRaycaster.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace {

// Each benchmark builds its own runtime with the console log off, prepares the scene outside the
// timed loop and then times one operation per iteration. Spinner and Pulser are the load of the
// frame benchmark: the first costs an update in each frame, the second a routine that sleeps and
// wakes. The screen benchmark first writes a JSON template to the temporary folder and loads it,
// so that its loop measures cloning and destroying, without reading or parsing the file.
class Spinner : public engine::Component {
    ENGINE_COMPONENT(Spinner)
  public:
    float angle = 0;

  protected:
    void Update(float dt) override { angle += dt * 90; }
};

class Pulser : public engine::Component {
    ENGINE_COMPONENT(Pulser)
  public:
    int ticks = 0;
    engine::Routine Pulse() {
        for (;;) {
            // Three frames of 1/60 s make up 0.05 s, so the routine is resumed only in some frames
            // and just waits in the others.
            co_await engine::WaitSeconds{0.05f};
            ++ticks;
        }
    }

  protected:
    void Start() override { StartRoutine(Pulse()); }
};

// 1,000 objects, 300 of them with an updating component, 100 running tweens and 50 routines.
void BM_Frame(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::Runtime rt;
    auto& scene = rt.GetScene();
    std::vector<engine::SceneObject*> objects;
    engine::SceneObject* parent = nullptr;
    for (int i = 0; i < 1000; ++i) {
        // The groups come on top of the 1,000 objects: i = 0, 10, 20 and so on start a new parent,
        // which gives 100 parents of ten children each.
        if (i % 10 == 0) parent = scene.CreateObject("group" + std::to_string(i));
        auto* o = scene.CreateObject("o" + std::to_string(i), parent);
        objects.push_back(o);
        if (i % 10 < 3) o->Add<Spinner>();
    }
    // Indices 5, 25, ... 985 end in 5, the spinners' in 0 to 2 and the tweens' in 7, so no object
    // carries two kinds of load.
    for (int i = 0; i < 50; ++i) objects[i * 20 + 5]->Add<Pulser>();
    // Endless loops keep all 100 tweens alive; a single run would end after 2 s, or 120 frames,
    // and later iterations would measure a lighter frame.
    for (int i = 0; i < 100; ++i)
        engine::tween::MoveY(objects[i * 10 + 7], 5.0f, 2.0f)->SetLoops(-1, engine::LoopType::Yoyo);
    // The components start in this untimed frame, so the loop sees only the steady state.
    rt.Frame(1.0f / 60);
    for (auto _ : state) rt.Frame(1.0f / 60);
}
BENCHMARK(BM_Frame);

std::filesystem::path WriteScreenTemplate() {
    auto root = std::filesystem::temp_directory_path() / "lanterncat-bench-resources";
    std::filesystem::create_directories(root / "templates");
    using nlohmann::json;
    // An explicit array is needed here: a brace list of two-item lists that begin with strings
    // would become a JSON object.
    json children = json::array();
    for (int row = 0; row < 12; ++row) {
        json rowObj = {{"name", "Row" + std::to_string(row)},
                       {"rect", {{"anchoredPosition", {0, -100 * row}}, {"sizeDelta", {700, 90}}}},
                       {"components", json::array({{{"type", "engine::Image"}, {"color", {1, 1, 1, 0.5}}}})},
                       {"children", json::array()}};
        for (int c = 0; c < 4; ++c)
            rowObj["children"].push_back({{"name", "Cell" + std::to_string(c)},
                                          {"components", json::array({{{"type", "engine::Image"}}})}});
        children.push_back(rowObj);
    }
    json screen = {{"name", "Screen"},
                   {"rect", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}},
                   {"components", json::array({{{"type", "engine::CanvasGroup"}}})},
                   {"children", children}};
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the caller loads it.
    std::ofstream(root / "templates" / "Screen.json") << screen.dump(1);
    return root;
}

// A full instantiation (clone of the cached prototype) of a 61-object screen (root, 12 rows of 4 cells), then
// its destruction.
void BM_InstantiateScreen(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::Runtime rt;
    rt.GetResources().SetRoot(WriteScreenTemplate());
    auto* canvasObj = rt.GetScene().CreateObject("Canvas");
    canvasObj->Add<engine::Canvas>();
    if (!rt.GetResources().LoadTemplate("Screen")) state.SkipWithError("template did not load");
    for (auto _ : state) {
        auto* o = rt.GetResources().Instantiate("Screen", canvasObj);
        benchmark::DoNotOptimize(o);
        rt.GetScene().Destroy(o);
        // No frame runs in this loop, so the destruction is carried out here and its cost belongs
        // to the iteration.
        rt.GetScene().FlushDestroyed();
    }
}
BENCHMARK(BM_InstantiateScreen);

// A raycast over 200 graphics on one overlay canvas.
void BM_Raycast(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::Runtime rt;
    auto& scene = rt.GetScene();
    auto* canvasObj = scene.CreateObject("Canvas");
    canvasObj->Add<engine::Canvas>();
    for (int i = 0; i < 200; ++i) {
        auto* o = scene.CreateObject("g" + std::to_string(i), canvasObj);
        o->Transform().SetSizeDelta({80, 80});
        // Ten columns 70 apart run from -315 to 315 and twenty rows 60 apart from -570 to 570. The
        // graphics are 80 wide and high, so neighbours overlap and one point can lie in several of
        // them.
        o->Transform().SetAnchoredPosition({float((i % 10) * 70 - 315), float((i / 10) * 60 - 570)});
        o->Add<engine::Image>();
    }
    rt.Frame(1.0f / 60);
    engine::Vec2 point{375, 667};
    for (auto _ : state) benchmark::DoNotOptimize(engine::GraphicRaycaster::RaycastAll(scene, point));
}
BENCHMARK(BM_Raycast);

} // namespace
