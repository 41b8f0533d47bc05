// Attention halos: SetFocus on a target that has no halo yet (it makes the halo from its template,
// places it and switches it on) beside instantiating and parenting the halo template alone, for both
// halo kinds. Frames run on the manual clock at 1/60 s with the log off, as the game runs.
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "framework/ResManager.h"
#include "framework/ui/UICanvas.h"
#include "framework/ui/UIManager.h"
#include "screens/fx/FocusMgr.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace halos_bench {

using bench::kFrame;
using bench::Make;
using bench::SecondsOf;

// The start scene with a button-sized target on the UI root and a halo manager beside it.
class HaloWorld : public bench::StartScene {
  public:
    HaloWorld() : StartScene("lanterncat-halos-bench") {
        engine::SceneObject* root = &UIManager::Instance().UiRoot->Owner();
        engine::Scene& scene = rt().GetScene();
        mgr = scene.CreateObject("Halos", root)->Add<FocusMgr>();
        target = scene.CreateObject("btnTask", root);
        Frames(1);
        // The first load builds and keeps each template's prototype; the cases measure the copies.
        for (int kind : {0, 1}) scene.Destroy(ResManager::Instance().LoadPrefab(FocusMgr::GetPath(kind)));
        Frames(1);
    }
    FocusMgr* mgr = nullptr;
    engine::SceneObject* target = nullptr;
};

void BM_SetFocusCreatesHalo(benchmark::State& state) {
    auto world = Make<HaloWorld>(state);
    if (!world) return;
    const int kind = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.SetIterationTime(SecondsOf([&] { world->mgr->SetFocus(world->target, {0, 0, 0}, kind); }));
        if (world->target->ChildCount() != 1) {
            state.SkipWithError("SetFocus made no halo");
            break;
        }
        world->mgr->DeleHalo("btnTask");
        world->rt().Frame(kFrame);
    }
}
BENCHMARK(BM_SetFocusCreatesHalo)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_HaloTemplateInstantiate(benchmark::State& state) {
    auto world = Make<HaloWorld>(state);
    if (!world) return;
    const std::string path = FocusMgr::GetPath(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        engine::SceneObject* halo = nullptr;
        state.SetIterationTime(SecondsOf([&] {
            halo = ResManager::Instance().LoadPrefab(path);
            halo->SetParent(world->target, false);
        }));
        world->rt().GetScene().Destroy(halo);
        world->rt().Frame(kFrame);
    }
}
BENCHMARK(BM_HaloTemplateInstantiate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseManualTime();

} // namespace halos_bench
