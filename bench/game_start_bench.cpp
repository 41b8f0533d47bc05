// Game start: from the creation of the game object to the end of its start step (configuration unpack
// and parse, save load, first offer, panel manager, loading screen), with a full save of 14 cats.
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/io/Resources.h"
#include "engine/platform/Log.h"
#include "framework/data/Utility.h"
#include "framework/messages/MessageDispacher.h"
#include "game/Game.h"
#include "game/data/GameConfig.h"
#include "game/data/PlayerData.h"
#include "game/rules/DataService.h"
#include "game/rules/StoreService.h"
#include "host/HostScene.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

namespace {

std::filesystem::path Resources() { return std::filesystem::path(LC_SOURCE_DIR) / "resources"; }

// A saved record after the tutorial, with the grid full.
void WriteFullSave() {
    Parlor::GameConfig config;
    Parlor::StoreService store(config);
    Parlor::DataService data(config, store);
    auto player = data.playerData();
    player->firstLogin = 3;
    player->entityList.clear();
    for (int cell = 0; cell < 14; ++cell) {
        auto cat = store.GetEntity(1 + cell * 2);
        cat->gridId = cell;
        player->entityList.push_back(cat);
    }
    player->exhibitionCat = player->entityList[3];
    player->leve = 27;
    if (!Utility::Save(player, "PlayerData")) throw std::runtime_error("cannot write the save");
}

void BM_GameStart(benchmark::State& state) {
    auto folder = std::filesystem::temp_directory_path() / "lanterncat_game_start_bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    engine::RuntimeOptions options;
    options.dataFolder = folder;
    engine::Runtime rt(options);
    rt.GetResources().SetRoot(Resources());
    engine::Log::SetConsole(false);
    host::RegisterHostComponents();
    WriteFullSave();

    for (auto _ : state) {
        MessageDispacher::Instance().Clear();
        if (!host::LoadStartScene(rt)) {
            state.SkipWithError("the start scene did not load");
            break;
        }
        rt.Frame(1.0f / 60); // starts
        rt.Frame(1.0f / 60); // start step
        benchmark::DoNotOptimize(Parlor::Game::instance()->gridMgr());
        state.PauseTiming();
        rt.GetScene().DestroyAll();
        rt.Frame(1.0f / 60);
        state.ResumeTiming();
    }
    engine::Log::SetEnabled(true);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_GameStart)->Unit(benchmark::kMicrosecond);

// The two parts of the start that depend on data: unpacking and decoding the configuration, and
// loading and checking the full save.
void BM_ConfigDecode(benchmark::State& state) {
    for (auto _ : state) {
        Parlor::GameConfig config;
        benchmark::DoNotOptimize(config.BuyConfigList().size());
    }
}
BENCHMARK(BM_ConfigDecode)->Unit(benchmark::kMicrosecond);

void BM_SaveLoad(benchmark::State& state) {
    auto folder = std::filesystem::temp_directory_path() / "lanterncat_save_load_bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    engine::RuntimeOptions options;
    options.dataFolder = folder;
    engine::Runtime rt(options);
    rt.GetResources().SetRoot(Resources());
    engine::Log::SetConsole(false);
    WriteFullSave();
    Parlor::GameConfig config;
    Parlor::StoreService store(config);
    for (auto _ : state) {
        MessageDispacher::Instance().Clear();
        Parlor::DataService data(config, store);
        benchmark::DoNotOptimize(data.playerData()->entityList.size());
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SaveLoad)->Unit(benchmark::kMicrosecond);

} // namespace
