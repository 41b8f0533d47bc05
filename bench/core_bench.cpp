// The core rules on the real main screen: one frame of the screen with 14 producing tiles, a merge from
// the drop of a tile to the saved record, and the save alone (its share of the merge).
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/Resources.h"
#include "engine/platform/Log.h"
#include "engine/ui/input/Events.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/messages/Notification.h"
#include "framework/ui/EnumUI.h"
#include "framework/ui/UIManager.h"
#include "framework/ui/UIPanel.h"
#include "game/Game.h"
#include "game/MainPanelBase.h"
#include "game/data/PlayerData.h"
#include "game/grid/Effect_BlendCat.h"
#include "game/grid/GridMgr.h"
#include "game/grid/ItemBox.h"
#include "game/rules/DataService.h"
#include "game/rules/StoreService.h"
#include "host/HostScene.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

// The game started on its scene, with the real main screen open and 14 cats.
class CoreWorld {
  public:
    CoreWorld() : folder_(fs::temp_directory_path() / "lanterncat_core_bench") {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        engine::RuntimeOptions options;
        options.dataFolder = folder_;
        rt_ = std::make_unique<engine::Runtime>(options);
        rt_->GetResources().SetRoot(fs::path(LC_SOURCE_DIR) / "resources");
        engine::Log::SetConsole(false);
        MessageDispacher::Instance().Clear();
        host::RegisterHostComponents();
        if (!host::LoadStartScene(*rt_)) throw std::runtime_error("the start scene did not load");
        for (int i = 0; i < 3; ++i) rt_->Frame(1.0f / 60);
        game_ = Parlor::Game::instance();

        // Past the tutorial, and the loading panel's routing left out: the main screen is opened as the
        // loading panel opens it, then its start-up frame.
        Parlor::DataService& data = *game_->dataService();
        data.playerData()->firstLogin = 3;
        UIManager::Instance().CloseUI(static_cast<int>(EnumUI::LoadingPanel), true);
        UIPanel* panel = UIManager::Instance().OpenUI(EnumUI::MainPanel, ObjectArgs{});
        if (!panel) throw std::runtime_error("the main screen did not open");
        rt_->Frame(1.0f / 60);
        effect_ = Parlor::MainPanelBase::blendCatAnim.Get();
        if (!effect_) throw std::runtime_error("the main screen has no merge effect");
        while (data.playerData()->entityList.size() < 14)
            AddCat(1 + static_cast<int>(data.playerData()->entityList.size()) / 2);
        for (int i = 0; i < 30; ++i) rt_->Frame(1.0f / 60); // pop-ins done
    }
    ~CoreWorld() {
        rt_.reset();
        engine::Log::SetEnabled(true);
        fs::remove_all(folder_);
    }

    void AddCat(int level) {
        Notification n(LanternEvent::AddBoxCat);
        n.SetItem("catData", game_->storeService()->GetEntity(level));
        n.Send();
    }
    // Two tiles of one level (adds a cat of the first tile's level when there is no pair).
    std::pair<Parlor::ItemBox*, Parlor::ItemBox*> Pair() {
        auto& tiles = game_->gridMgr()->ItemBoxList;
        for (auto& a : tiles)
            for (auto& b : tiles)
                if (a && b && a.Get() != b.Get() && a->entity->level == b->entity->level &&
                    a->entity->level < 30)
                    return {a.Get(), b.Get()};
        return {nullptr, nullptr};
    }

    engine::Runtime& rt() { return *rt_; }
    Parlor::Game& game() { return *game_; }
    Effect_BlendCat& effect() { return *effect_; }

  private:
    fs::path folder_;
    std::unique_ptr<engine::Runtime> rt_;
    Parlor::Game* game_ = nullptr;
    Effect_BlendCat* effect_ = nullptr;
};

void BM_GridFrame(benchmark::State& state) {
    CoreWorld world;
    for (auto _ : state) world.rt().Frame(1.0f / 60);
    state.counters["tiles"] = static_cast<double>(world.game().gridMgr()->ItemBoxList.size());
}
BENCHMARK(BM_GridFrame)->Unit(benchmark::kMicrosecond);

// The drop of a tile onto a tile of its level: the merge message, the new cat, the save and the start
// of the effect. The effect's end (the merged tile) runs outside the timing.
void BM_MergeDropToSave(benchmark::State& state) {
    CoreWorld world;
    for (auto _ : state) {
        state.PauseTiming();
        auto [drag, target] = world.Pair();
        if (!drag) {
            world.AddCat(world.game().gridMgr()->ItemBoxList.front()->entity->level);
            std::tie(drag, target) = world.Pair();
        }
        engine::PointerEventData e;
        e.pointerCurrentRaycast.object.Reset(&target->Owner());
        drag->OnBeginDrag(e);
        state.ResumeTiming();
        drag->OnEndDrag(e);
        state.PauseTiming();
        world.effect().EndAnimation();
        world.rt().Frame(1.0f / 60);
        // Back to 14 cats for the next drop.
        while (world.game().dataService()->playerData()->entityList.size() < 14) world.AddCat(1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MergeDropToSave)->Unit(benchmark::kMicrosecond);

void BM_SaveFullRecord(benchmark::State& state) {
    CoreWorld world;
    for (auto _ : state) benchmark::DoNotOptimize(world.game().dataService()->Save());
}
BENCHMARK(BM_SaveFullRecord)->Unit(benchmark::kMicrosecond);

} // namespace
