// The reward pop-up, each case beside the floor it is compared with:
//  1. its first opening (no parked instance: the template is copied, placed, fed and shown) beside
//     instantiating its template "Common/PopupPanel" alone and placing it on the pop-up layer;
//  2. its second stage (the first tap: tracked, closed into the pool, taken back and fed again) beside
//     closing a plain panel into the pool and reopening it.
// Frames run on the manual clock at 1/60 s with the log off, as the game runs.
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "framework/ResManager.h"
#include "framework/ui/EnumUI.h"
#include "framework/ui/UICanvas.h"
#include "framework/ui/UIManager.h"
#include "framework/ui/UIPanel.h"
#include "game/Game.h"
#include "game/rules/DataService.h"
#include "screens/popup/PopupPanel.h"
#include "sdk/net/game/GameAward.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <any>
#include <stdexcept>
#include <string>
#include <vector>

namespace popup_bench {

using bench::kFrame;
using bench::Make;
using bench::SecondsOf;

constexpr const char* kTemplate = "Common/PopupPanel";

ObjectArgs RewardArgs() {
    QM::GameAward award;
    award.awardType = 0;
    award.currency = "GOLD";
    award.amount = 3000;
    return ObjectArgs{std::vector<QM::GameAward>{award}, std::string("3"), std::string("1")};
}

// The start scene with the main screen open; the fly effect stays off so that claims only close.
class PopupWorld : public bench::StartScene {
  public:
    PopupWorld() : StartScene("lanterncat-popup-bench") {
        Parlor::Game::SetMotivate(false);
        if (!UIManager::Instance().OpenUI(EnumUI::MainPanel)) throw std::runtime_error("no main screen");
        // The first load builds and keeps the template's prototype; the cases measure copies.
        rt().GetScene().Destroy(ResManager::Instance().LoadPrefab(kTemplate));
        Frames(1);
    }
    ~PopupWorld() { Parlor::Game::SetMotivate(true); }

    Parlor::PopupPanel* Open() {
        return dynamic_cast<Parlor::PopupPanel*>(
            UIManager::Instance().OpenUI(EnumUI::PopupPanel, RewardArgs()));
    }
};

void BM_PopupFirstOpen(benchmark::State& state) {
    auto world = Make<PopupWorld>(state);
    if (!world) return;
    for (auto _ : state) {
        Parlor::PopupPanel* panel = nullptr;
        state.SetIterationTime(SecondsOf([&] { panel = world->Open(); }));
        if (!panel) {
            state.SkipWithError("the pop-up did not open");
            break;
        }
        // Destroyed, so that the next opening finds nothing parked.
        UIManager::Instance().CloseUI(panel, true);
        world->Frames(1);
    }
}
BENCHMARK(BM_PopupFirstOpen)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_PopupTemplateInstantiate(benchmark::State& state) {
    auto world = Make<PopupWorld>(state);
    if (!world) return;
    engine::SceneObject* layer = UIManager::Instance().UiRoot->getRoot(2);
    for (auto _ : state) {
        engine::SceneObject* copy = nullptr;
        state.SetIterationTime(SecondsOf([&] {
            copy = ResManager::Instance().LoadPrefab(kTemplate);
            copy->SetParent(layer, false);
        }));
        world->rt().GetScene().Destroy(copy);
        world->Frames(1);
    }
}
BENCHMARK(BM_PopupTemplateInstantiate)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_PopupSecondStage(benchmark::State& state) {
    auto world = Make<PopupWorld>(state);
    if (!world) return;
    Parlor::PopupPanel* panel = world->Open();
    if (!panel) {
        state.SkipWithError("the pop-up did not open");
        return;
    }
    world->Frames(1);
    for (auto _ : state) {
        state.SetIterationTime(SecondsOf([&] { panel->OnClaim(); }));
        if (panel->Receive) {
            state.SkipWithError("the first tap did not reach the second stage");
            break;
        }
        // The second tap closes it into the pool; the next iteration starts from a first stage again.
        panel->OnClaim();
        if (world->Open() != panel) {
            state.SkipWithError("the pool did not give the same instance back");
            break;
        }
        world->Frames(1);
    }
}
BENCHMARK(BM_PopupSecondStage)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_PlainPanelReopen(benchmark::State& state) {
    auto world = Make<PopupWorld>(state);
    if (!world) return;
    UIPanel* panel = UIManager::Instance().OpenUI(EnumUI::ExplainPanel1, ObjectArgs{});
    if (!panel) {
        state.SkipWithError("the plain panel did not open");
        return;
    }
    world->Frames(1);
    for (auto _ : state) {
        UIPanel* again = nullptr;
        state.SetIterationTime(SecondsOf([&] {
            UIManager::Instance().CloseUI(panel, false);
            again = UIManager::Instance().OpenUI(EnumUI::ExplainPanel1, ObjectArgs{});
        }));
        if (again != panel) {
            state.SkipWithError("the pool did not give the same instance back");
            break;
        }
        world->Frames(1);
    }
}
BENCHMARK(BM_PlainPanelReopen)->Unit(benchmark::kMicrosecond)->UseManualTime();

} // namespace popup_bench
