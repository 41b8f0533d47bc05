// The screens, each case beside the floor it is compared with:
//  1. the reward pop-up's first opening (no parked instance: the template is copied, placed, fed and
//     shown) beside instantiating its template "Common/PopupPanel" alone and placing it on the pop-up
//     layer; its second stage (the first tap: tracked, closed into the pool, taken back and fed again)
//     beside closing a plain panel into the pool and reopening it;
//  2. a frame with the loading panel filling its bar (a fresh panel every 250 frames, so the bar never
//     ends) and a frame with a rising tip (fed again every 50 frames), beside a frame of the same start
//     scene with neither open;
//  3. SetFocus on a target that has no halo yet (the halo made from its template, placed and switched
//     on) beside instantiating and parenting the halo template alone, for both halo kinds;
//  4. opening the travel map on a new city (0: a first opening, the panel made from its template; 1: the
//     pooled map fed again after the journey moved to another city), its nodes built from their
//     template, beside instantiating "Map/MapPanel" alone and placing it on the panel layer;
//  5. the main screen: opening it (OpenUI(1) through its start-up frame) beside instantiating its
//     template "MainPanel" alone on the main layer; a frame of it (14 tiles, a walking cat, the scenery
//     tweens, the jackpot timer) beside a frame of the same scene without it; a check-in from the tap to
//     the saved record beside Utility::Save of that record alone.
// Frames run on the manual clock at 1/60 s with the log off, as the game runs.
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "framework/ResManager.h"
#include "framework/data/Utility.h"
#include "framework/messages/ObjectArgs.h"
#include "framework/ui/EnumUI.h"
#include "framework/ui/UICanvas.h"
#include "framework/ui/UIManager.h"
#include "framework/ui/UIPanel.h"
#include "game/Game.h"
#include "game/data/PlayerData.h"
#include "game/rules/DataService.h"
#include "game/rules/StoreService.h"
#include "screens/fx/FocusMgr.h"
#include "screens/main/MainPanel.h"
#include "screens/map/MapPanel.h"
#include "screens/popup/PopupPanel.h"
#include "sdk/net/game/GameAward.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <any>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench_floor {

// The floor an opening is compared with: copying a screen's template and placing it on the canvas layer
// `layer`, in a world of type World (a bench::StartScene).
template <class World> void InstantiateOnLayer(benchmark::State& state, const char* path, int layer) {
    auto world = bench::Make<World>(state);
    if (!world) return;
    engine::SceneObject* parent = UIManager::Instance().UiRoot->getRoot(layer);
    for (auto _ : state) {
        engine::SceneObject* copy = nullptr;
        state.SetIterationTime(bench::SecondsOf([&] {
            copy = ResManager::Instance().LoadPrefab(path);
            copy->SetParent(parent, false);
        }));
        world->rt().GetScene().Destroy(copy);
        world->Frames(1);
    }
}

} // namespace bench_floor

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
    bench_floor::InstantiateOnLayer<PopupWorld>(state, kTemplate, 2);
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

namespace tipload_bench {

constexpr int kLoadingId = static_cast<int>(EnumUI::LoadingPanel);

// The start scene with the start's loading panel closed.
struct Scene {
    Scene() : start("lanterncat-bench-tipload") {
        UIManager::Instance().CloseUI(kLoadingId, true);
        start.Frames(1);
    }
    bench::StartScene start;
};

void OpenLoading() { UIManager::Instance().OpenUI(EnumUI::LoadingPanel, ObjectArgs{}); }

void FeedTip() { UIManager::Instance().OpenUI(EnumUI::ShowTips, ObjectArgs{std::string("网络连接失败")}); }

void BM_EmptyFrame(benchmark::State& state) {
    auto world = bench::Make<Scene>(state);
    if (!world) return;
    for (auto _ : state) world->start.Frames(1);
}
BENCHMARK(BM_EmptyFrame);

// Timed frames; every `every` frames `refresh` runs outside the timing.
template <class Refresh>
void FramesRefreshed(benchmark::State& state, Scene& world, int every, Refresh refresh) {
    refresh();
    int frames = 0;
    for (auto _ : state) {
        if (++frames == every) {
            state.PauseTiming();
            refresh();
            frames = 0;
            state.ResumeTiming();
        }
        world.start.Frames(1);
    }
}

void BM_LoadingPanelFrame(benchmark::State& state) {
    auto world = bench::Make<Scene>(state);
    if (!world) return;
    FramesRefreshed(state, *world, 250, [&] {
        UIManager::Instance().CloseUI(kLoadingId, true);
        world->start.Frames(1);
        OpenLoading();
    });
}
BENCHMARK(BM_LoadingPanelFrame);

void BM_RisingTipFrame(benchmark::State& state) {
    auto world = bench::Make<Scene>(state);
    if (!world) return;
    FramesRefreshed(state, *world, 50, FeedTip);
}
BENCHMARK(BM_RisingTipFrame);

} // namespace tipload_bench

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

namespace map_bench {

using bench::Make;
using bench::SecondsOf;

constexpr const char* kTemplate = "Map/MapPanel";
constexpr const char* kNodeTemplate = "Map/ClockNode";

// The start scene with the loading panel closed and the records of cities 2 and 3 at hand, so that the
// journey can be moved between them.
class MapWorld : public bench::StartScene {
  public:
    MapWorld() : StartScene("lanterncat-map-bench") {
        UIManager::Instance().CloseUI(static_cast<int>(EnumUI::LoadingPanel), true);
        Parlor::DataService* data = Parlor::Game::instance()->dataService();
        player = data->playerData().get();
        cities[0] = player->currentMap;
        cities[1] = data->GetMap(3);
        // The first loads build and keep the templates' prototypes; the cases measure copies.
        rt().GetScene().Destroy(ResManager::Instance().LoadPrefab(kTemplate));
        rt().GetScene().Destroy(ResManager::Instance().LoadPrefab(kNodeTemplate));
        Frames(1);
    }
    // The journey in city 2 or 3.
    void MoveTo(int index) {
        player->currentCityID = index + 2;
        player->currentMap = cities[index];
    }
    Parlor::MapPanel* Open() {
        return dynamic_cast<Parlor::MapPanel*>(UIManager::Instance().OpenUI(EnumUI::MapPanel, ObjectArgs{}));
    }

    Parlor::PlayerData* player = nullptr;
    std::shared_ptr<Parlor::EntityMap> cities[2];
};

void BM_MapOpenNewCity(benchmark::State& state) {
    auto world = Make<MapWorld>(state);
    if (!world) return;
    const bool pooled = state.range(0) == 1;
    int city = 0;
    for (auto _ : state) {
        if (pooled) world->MoveTo(city = 1 - city);
        Parlor::MapPanel* map = nullptr;
        state.SetIterationTime(SecondsOf([&] { map = world->Open(); }));
        if (!map || map->ClockList.size() != 5) {
            state.SkipWithError("the map did not show the city's five nodes");
            break;
        }
        UIManager::Instance().CloseUI(map, !pooled);
        world->Frames(1);
    }
}
BENCHMARK(BM_MapOpenNewCity)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_MapTemplateInstantiate(benchmark::State& state) {
    bench_floor::InstantiateOnLayer<MapWorld>(state, kTemplate, 1);
}
BENCHMARK(BM_MapTemplateInstantiate)->Unit(benchmark::kMicrosecond)->UseManualTime();

} // namespace map_bench

namespace main_bench {

using bench::Make;
using bench::SecondsOf;

constexpr const char* kTemplate = "MainPanel";
constexpr int kCells = 14;

// The start scene with the start's loading panel closed and a returning player's record: the tutorial
// done, a cat in each of the 14 cells, the first one walking.
class MainWorld : public bench::StartScene {
  public:
    MainWorld() : StartScene("lanterncat-main-bench") {
        UIManager::Instance().CloseUI(static_cast<int>(EnumUI::LoadingPanel), true);
        Parlor::Game* game = Parlor::Game::instance();
        Parlor::PlayerData& record = *game->dataService()->playerData();
        record.firstLogin = 3;
        record.entityList.clear();
        const auto& catalogue = game->storeService()->storeItemList();
        for (int cell = 0; cell < kCells; ++cell) {
            auto cat = catalogue.at(static_cast<std::size_t>(cell % 5))->Clone();
            cat->gridId = cell;
            record.entityList.push_back(cat);
        }
        record.exhibitionCat = record.entityList.front();
        // The first load builds and keeps the template's prototype; the cases measure copies.
        rt().GetScene().Destroy(ResManager::Instance().LoadPrefab(kTemplate));
        Frames(1);
    }
    Parlor::MainPanel* Open() {
        return dynamic_cast<Parlor::MainPanel*>(
            UIManager::Instance().OpenUI(EnumUI::MainPanel, ObjectArgs{}));
    }
    Parlor::PlayerData& Record() { return *Parlor::Game::instance()->dataService()->playerData(); }
};

void BM_MainScreenOpen(benchmark::State& state) {
    auto world = Make<MainWorld>(state);
    if (!world) return;
    for (auto _ : state) {
        Parlor::MainPanel* panel = nullptr;
        state.SetIterationTime(SecondsOf([&] {
            panel = world->Open();
            world->Frames(1);
        }));
        if (!panel) {
            state.SkipWithError("the main screen did not open");
            break;
        }
        UIManager::Instance().CloseUI(panel, true);
        world->Frames(1);
    }
}
BENCHMARK(BM_MainScreenOpen)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_MainTemplateInstantiate(benchmark::State& state) {
    auto world = Make<MainWorld>(state);
    if (!world) return;
    engine::SceneObject* layer = UIManager::Instance().UiRoot->getRoot(0);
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
BENCHMARK(BM_MainTemplateInstantiate)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_MainScreenFrame(benchmark::State& state) {
    auto world = Make<MainWorld>(state);
    if (!world) return;
    if (!world->Open()) {
        state.SkipWithError("the main screen did not open");
        return;
    }
    world->Frames(60);
    for (auto _ : state) world->Frames(1);
}
BENCHMARK(BM_MainScreenFrame);

void BM_SceneFrameWithoutMainScreen(benchmark::State& state) {
    auto world = Make<MainWorld>(state);
    if (!world) return;
    world->Frames(60);
    for (auto _ : state) world->Frames(1);
}
BENCHMARK(BM_SceneFrameWithoutMainScreen);

void BM_MainScreenCheckIn(benchmark::State& state) {
    auto world = Make<MainWorld>(state);
    if (!world) return;
    // No reward claim: nothing goes to the network.
    Parlor::Game::SetMotivate(false);
    Parlor::MainPanel* panel = world->Open();
    if (!panel) {
        state.SkipWithError("the main screen did not open");
        Parlor::Game::SetMotivate(true);
        return;
    }
    world->Frames(1);
    Parlor::PlayerData& record = world->Record();
    for (auto _ : state) {
        // Back at the first spot of the city, reached.
        record.SetRecordCount(0);
        record.clockCount = 1;
        panel->moveDis = 0;
        state.SetIterationTime(SecondsOf([&] { panel->SignlnBtn(); }));
        if (record.GetRecordCount() != 1) {
            state.SkipWithError("the check-in was not counted");
            break;
        }
        world->Frames(1);
    }
    Parlor::Game::SetMotivate(true);
}
BENCHMARK(BM_MainScreenCheckIn)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_SaveRecord(benchmark::State& state) {
    auto world = Make<MainWorld>(state);
    if (!world) return;
    const Parlor::PlayerData& record = world->Record();
    for (auto _ : state) {
        bool saved = false;
        state.SetIterationTime(SecondsOf([&] { saved = Utility::Save(record, "PlayerData"); }));
        if (!saved) {
            state.SkipWithError("the record was not saved");
            break;
        }
    }
}
BENCHMARK(BM_SaveRecord)->Unit(benchmark::kMicrosecond)->UseManualTime();

} // namespace main_bench
