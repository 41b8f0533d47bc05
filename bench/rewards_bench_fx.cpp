// The reward fly effect: a warm Play (ten pooled icons and the pooled label set up and their flights
// built) beside instantiating the icon template "Effect/m_ori" once under the root canvas, the work a
// cold play repeats ten times. Both on the start scene with the main screen open, the manual clock and
// the log off, as the game runs.
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/Resources.h"
#include "engine/platform/Clock.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/Log.h"
#include "framework/MessageDispacher.h"
#include "framework/ResManager.h"
#include "framework/UICanvas.h"
#include "framework/UIManager.h"
#include "framework/UIPanel.h"
#include "game/fx/RewardCollectMgr.h"
#include "host/HostScene.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <stdlib.h>

namespace fx_bench {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60;

template <class Work> double SecondsOf(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The start scene past the game's start step, without the SDK entry, with the main screen open.
class FxWorld {
  public:
    FxWorld() {
        engine::Log::SetConsole(false);
        MessageDispacher::Instance().Clear();
        std::string pattern = (fs::temp_directory_path() / "lanterncat-fx-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary data folder");
        folder_ = pattern;
        engine::RuntimeOptions options;
        options.dataFolder = folder_;
        rt_ = std::make_unique<engine::Runtime>(options);
        rt_->GetResources().SetRoot(fs::path(LC_SOURCE_DIR) / "resources");
        rt_->GetClock().SetManual(engine::DateTime(2024, 5, 6, 10, 0, 0), engine::Clock::ManualZone::Utc);
        host::RegisterHostComponents();
        if (!host::LoadStartScene(*rt_)) throw std::runtime_error("the start scene did not load");
        if (engine::SceneObject* sdk = rt_->GetScene().FindByName("QMSDK", true))
            rt_->GetScene().Destroy(sdk);
        for (int i = 0; i < 3; ++i) rt_->Frame(kFrame);
        engine::Log::SetEnabled(false);
        if (!UIManager::Instance().OpenUI(EnumUI::MainPanel)) throw std::runtime_error("no main screen");
        rt_->Frame(kFrame);
    }
    ~FxWorld() {
        MessageDispacher::Instance().Clear();
        rt_.reset();
        std::error_code ec;
        fs::remove_all(folder_, ec);
        engine::Log::SetEnabled(true);
    }
    engine::Runtime& rt() { return *rt_; }
    // Frames until every icon has landed and the label has hidden again.
    void Finish() {
        for (int i = 0; i < 160; ++i) rt_->Frame(kFrame);
    }

  private:
    fs::path folder_;
    std::unique_ptr<engine::Runtime> rt_;
};

template <class World> std::unique_ptr<World> Make(benchmark::State& state) {
    try {
        return std::make_unique<World>();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return nullptr;
    }
}

const engine::Vec3 kFrom{0.5f, 1.0f, -100};

void BM_FxWarmPlay(benchmark::State& state) {
    auto world = Make<FxWorld>(state);
    if (!world) return;
    auto& fx = SDKWrapper::RewardCollectMgr::instance();
    fx.Play(0, kFrom, nullptr, "100");
    world->Finish();
    if (fx.PoolSize() != SDKWrapper::RewardCollectMgr::kIcons) {
        state.SkipWithError("the first play did not fill the pool");
        return;
    }
    for (auto _ : state) {
        state.SetIterationTime(SecondsOf([&] { fx.Play(0, kFrom, nullptr, "100"); }));
        world->Finish();
    }
    if (fx.PoolSize() != SDKWrapper::RewardCollectMgr::kIcons || fx.LabelCount() != 1)
        state.SkipWithError("a warm play created objects");
}
BENCHMARK(BM_FxWarmPlay)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_FxIconTemplateInstantiate(benchmark::State& state) {
    auto world = Make<FxWorld>(state);
    if (!world) return;
    engine::SceneObject* canvas = &UIManager::Instance().UiRoot->Owner();
    // The first load builds and keeps the template's prototype; this measures the copies.
    world->rt().GetScene().Destroy(
        ResManager::Instance().LoadPrefab(SDKWrapper::RewardCollectMgr::kIconTemplate));
    world->rt().Frame(kFrame);
    for (auto _ : state) {
        engine::SceneObject* icon = nullptr;
        state.SetIterationTime(SecondsOf([&] {
            icon = ResManager::Instance().LoadPrefab(SDKWrapper::RewardCollectMgr::kIconTemplate);
            icon->Transform().SetLocalPosition({0, 0, 0});
            icon->SetParent(canvas, false);
        }));
        world->rt().GetScene().Destroy(icon);
        world->rt().Frame(kFrame);
    }
}
BENCHMARK(BM_FxIconTemplateInstantiate)->Unit(benchmark::kMicrosecond)->UseManualTime();

} // namespace fx_bench
