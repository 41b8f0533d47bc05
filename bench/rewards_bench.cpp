// The main screen's reward features, each case beside the floor it is compared with:
//  1. frames of the main screen with two chest bubbles drifting in their slots, the walking cat swaying
//     after a petting (its petting bubble drifting too), the idle hint's hand travelling between two
//     cells and a reward fly effect always in flight, beside a frame of the same screen at rest (in the
//     tutorial, no walking cat, nothing dropped) and an empty frame of a runtime with no scene objects;
//  2. the reward fly effect: a warm Play (pooled icons and label) beside instantiating the icon
//     template "Effect/m_ori" once, the work a cold play repeats ten times;
//  3. the web image cache: LoadImage of an address whose sprite is in memory; of an address with only
//     its cache file beside decoding the same PNG bytes; of a new address (downloaded from the in-process
//     local server, decoded and written as a PNG file) beside a bare engine download of the same picture
//     and beside encoding and atomically writing that PNG file alone;
//  4. the recycling list: a frame in which the content moves one whole row, so every visible row is
//     rebound, beside a frame in which it moves within a row and nothing is rebound (1000 items, rows
//     100 high with 10 between them, a view of six rows).
// Frames run on the manual clock at 1/60 s with the log off, as the game runs.
#include "devserver/BuiltinEndpoints.h"
#include "devserver/Server.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/DataFolder.h"
#include "engine/io/Http.h"
#include "engine/io/Png.h"
#include "engine/io/Resources.h"
#include "engine/platform/Clock.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/widgets/ScrollRect.h"
#include "framework/ResManager.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/ui/UICanvas.h"
#include "framework/ui/UIManager.h"
#include "framework/ui/UIPanel.h"
#include "game/Game.h"
#include "game/data/PlayerData.h"
#include "game/fx/RewardCollectMgr.h"
#include "game/grid/NoOperation.h"
#include "game/grid/catAnimation.h"
#include "game/rewards/BubbleAwardMgr.h"
#include "game/rules/DataService.h"
#include "game/rules/StoreService.h"
#include "host/HostScene.h"
#include "sdk/net/crypto/StringCategory.h"
#include "sdk/ui/WebImageManager.h"
#include "sdk/ui/list/IUListItemView.h"
#include "sdk/ui/list/UListView.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <any>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include <stdlib.h>

namespace fx_bench {

using bench::kFrame;
using bench::Make;
using bench::SecondsOf;

// The start scene with the main screen open.
class FxWorld : public bench::StartScene {
  public:
    FxWorld() : StartScene("lanterncat-fx-bench") {
        if (!UIManager::Instance().OpenUI(EnumUI::MainPanel)) throw std::runtime_error("no main screen");
        Frames(1);
    }
    // Frames until every icon has landed and the label has hidden again.
    void Finish() { Frames(160); }
};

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

namespace image_bench {

namespace fs = std::filesystem;

using bench::FrameUntil;
using bench::kFrame;
using bench::Make;

constexpr const char* kPicture = "avatar.png";

// A runtime on a fresh temporary data folder, the local server with the built-in endpoints and one web
// image manager.
class ImageWorld {
  public:
    ImageWorld() {
        engine::Log::SetConsole(false);
        engine::Log::SetEnabled(false);
        server_.SetLogSink([](const std::string&) {});
        devserver::RegisterBuiltinEndpoints(server_);
        if (!server_.Start(0, {})) throw std::runtime_error("the local server did not start");
        url_ = server_.BaseUrl() + "/images/" + kPicture;
        NewManager();
    }
    ~ImageWorld() {
        server_.Stop();
        engine::Log::SetEnabled(true);
    }

    engine::Runtime& rt() { return rt_; }
    devserver::Server& server() { return server_; }
    const std::string& url() const { return url_; }
    QM::WebImageManager& manager() { return *manager_; }
    fs::path CacheFile() const {
        return fs::path(manager_->ImageCachePath) / (QM::StringCategory::MD5(url_) + ".png");
    }

    // A manager of a later start: empty memory, the same folder.
    void NewManager() {
        if (manager_) rt_.GetScene().Destroy(&manager_->Owner());
        rt_.Frame(kFrame);
        manager_ = rt_.GetScene().CreateObject("QMSDK")->Add<QM::WebImageManager>();
    }

    // LoadImage until answered; false on a null sprite or no answer.
    bool Load() {
        bool done = false;
        engine::SpritePtr sprite;
        manager_->LoadImage(url_, [&](engine::SpritePtr s) {
            done = true;
            sprite = std::move(s);
        });
        return FrameUntil(rt_, [&] { return done; }) && sprite;
    }

  private:
    engine::Runtime rt_;
    devserver::Server server_;
    std::string url_;
    QM::WebImageManager* manager_ = nullptr;
};

void BM_LoadImageMemoryHit(benchmark::State& state) {
    auto world = Make<ImageWorld>(state);
    if (!world || !world->Load()) {
        if (world) state.SkipWithError("the picture did not load");
        return;
    }
    for (auto _ : state) {
        engine::SpritePtr got;
        world->manager().LoadImage(world->url(), [&](engine::SpritePtr s) { got = std::move(s); });
        if (!got) {
            state.SkipWithError("no memory hit");
            break;
        }
        benchmark::DoNotOptimize(got);
    }
}
BENCHMARK(BM_LoadImageMemoryHit);

void BM_LoadImageFileHit(benchmark::State& state) {
    auto world = Make<ImageWorld>(state);
    if (!world || !world->Load()) {
        if (world) state.SkipWithError("the picture did not load");
        return;
    }
    const std::size_t requests = world->server().Requests().size();
    double frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        world->NewManager();
        const std::uint64_t before = world->rt().Time().frameCount;
        state.ResumeTiming();
        if (!world->Load()) {
            state.SkipWithError("the cache file did not load");
            break;
        }
        frames += static_cast<double>(world->rt().Time().frameCount - before);
    }
    if (world->server().Requests().size() != requests) state.SkipWithError("a file hit went to the network");
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LoadImageFileHit)->Unit(benchmark::kMicrosecond);

void BM_DecodeCachedPng(benchmark::State& state) {
    auto world = Make<ImageWorld>(state);
    if (!world || !world->Load()) {
        if (world) state.SkipWithError("the picture did not load");
        return;
    }
    std::ifstream in(world->CacheFile(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string png = bytes.str();
    for (auto _ : state) {
        auto texture = engine::Png::Decode(png, 2048);
        if (!texture) {
            state.SkipWithError("the cache file does not decode");
            break;
        }
        benchmark::DoNotOptimize(texture);
    }
}
BENCHMARK(BM_DecodeCachedPng)->Unit(benchmark::kMicrosecond);

void BM_LoadImageDownload(benchmark::State& state) {
    auto world = Make<ImageWorld>(state);
    if (!world) return;
    for (auto _ : state) {
        state.PauseTiming();
        world->NewManager();
        std::error_code ec;
        fs::remove(world->CacheFile(), ec);
        state.ResumeTiming();
        if (!world->Load()) {
            state.SkipWithError("the download did not load");
            break;
        }
    }
    world->server().ClearRequests();
}
BENCHMARK(BM_LoadImageDownload)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BareEngineDownload(benchmark::State& state) {
    auto world = Make<ImageWorld>(state);
    if (!world) return;
    for (auto _ : state) {
        bool done = false;
        bool ok = false;
        world->rt().Http().Download(world->url(), std::size_t{4} << 20,
                                    [&](const std::string& body, const std::string& error) {
                                        done = true;
                                        ok = error.empty() && !body.empty();
                                    });
        if (!FrameUntil(world->rt(), [&] { return done; }) || !ok) {
            state.SkipWithError("the download failed");
            break;
        }
    }
    world->server().ClearRequests();
}
BENCHMARK(BM_BareEngineDownload)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_EncodeAndWriteCacheFile(benchmark::State& state) {
    auto world = Make<ImageWorld>(state);
    if (!world || !world->Load()) {
        if (world) state.SkipWithError("the picture did not load");
        return;
    }
    std::ifstream in(world->CacheFile(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const auto texture = engine::Png::Decode(bytes.str(), 2048);
    if (!texture) return state.SkipWithError("the cache file does not decode");
    engine::DataFolder folder(world->CacheFile().parent_path());
    const std::string name = world->CacheFile().filename().string();
    for (auto _ : state) {
        if (!folder.AtomicReplace(name, engine::Png::Encode(*texture))) {
            state.SkipWithError("the cache file was not written");
            break;
        }
    }
}
BENCHMARK(BM_EncodeAndWriteCacheFile)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace image_bench

namespace list_bench {

using bench::kFrame;
constexpr int kItems = 1000;
constexpr float kStep = 110; // row height + spacing

// A row as the task list's are: a label written from its item at every binding.
class BenchRow : public QM::IUListItemView {
    ENGINE_COMPONENT(BenchRow)

  public:
    static inline long binds = 0;
    engine::Ref<engine::Text> label;

    void SetData(const std::any& data, const OnClickListener&) override {
        ++binds;
        if (engine::Text* text = label.Get())
            text->SetText("任务 " + std::to_string(std::any_cast<int>(data)));
    }
    void RemapReferences(const engine::CloneMap& map) override { map.Remap(label); }
};

class ListWorld {
  public:
    ListWorld() {
        engine::Log::SetConsole(false);
        engine::Log::SetEnabled(false);
        engine::Scene& scene = rt_.GetScene();
        engine::SceneObject* canvas = scene.CreateObject("Canvas");
        canvas->Add<engine::Canvas>();

        engine::SceneObject* prefab = scene.CreateObject("Row", canvas);
        prefab->Transform().SetSizeDelta({400, 100});
        auto* row = prefab->Add<BenchRow>();
        row->label = scene.CreateObject("Label", prefab)->Add<engine::Text>();
        prefab->SetActive(false);

        engine::SceneObject* go = scene.CreateObject("List", canvas);
        go->Transform().SetSizeDelta({400, 500});
        auto* scroll = go->Add<engine::ScrollRect>();
        scroll->movementType = engine::ScrollRect::MovementType::Unrestricted;
        scroll->inertia = false;
        list_ = go->Add<QM::UListView>();
        list_->spacing = {0, 10};
        list_->needMask = true;
        list_->itemPrefab = prefab;
        auto data = std::make_shared<QM::IUListView::ListData>();
        for (int i = 0; i < kItems; ++i) data->emplace_back(i);
        list_->SetData(data);
        for (int i = 0; i < 3; ++i) rt_.Frame(kFrame);
    }
    ~ListWorld() { engine::Log::SetEnabled(true); }

    // Moves the content to `y` and runs the frame that reports it to the list.
    void ScrollFrame(float y) {
        list_->content->Transform().SetAnchoredPosition({0, y});
        rt_.Frame(kFrame);
    }

  private:
    engine::Runtime rt_;
    QM::UListView* list_ = nullptr;
};

void BM_ListScrollRebinding(benchmark::State& state) {
    ListWorld world;
    const int starts = kItems - 5; // first visible items 0 to 994: six rows each
    int at = 0;
    BenchRow::binds = 0;
    for (auto _ : state) {
        at = (at + 1) % starts;
        world.ScrollFrame(kStep * static_cast<float>(at) + 20);
    }
    const double perFrame = static_cast<double>(BenchRow::binds) / static_cast<double>(state.iterations());
    state.counters["binds_per_frame"] = perFrame;
    if (perFrame < 5) state.SkipWithError("the rows were not rebound");
}
BENCHMARK(BM_ListScrollRebinding)->Unit(benchmark::kMicrosecond);

void BM_ListScrollWithinRow(benchmark::State& state) {
    ListWorld world;
    world.ScrollFrame(kStep * 300 + 10);
    int at = 0;
    BenchRow::binds = 0;
    for (auto _ : state) {
        at = (at + 1) % 9;
        world.ScrollFrame(kStep * 300 + 10 + 10 * static_cast<float>(at)); // 10 to 90 into the row
    }
    state.counters["binds_per_frame"] =
        static_cast<double>(BenchRow::binds) / static_cast<double>(state.iterations());
    if (BenchRow::binds != 0) state.SkipWithError("rows were rebound within one row");
}
BENCHMARK(BM_ListScrollWithinRow)->Unit(benchmark::kMicrosecond);

} // namespace list_bench

namespace frame_bench {

using bench::kFrame;
using bench::Make;

// Frames per measured run: 50 s of game time, inside the 60 s the cat sways after a petting.
constexpr int kFrames = 3000;
// A new fly effect every 1.5 s: each lasts about 1.3 s, so one is nearly always in flight.
constexpr int kFramesPerPlay = 90;

// The start scene past the game's start step.
class World : public bench::StartScene {
  public:
    World() : StartScene("lanterncat-frame-bench") {
        Parlor::Game* game = Parlor::Game::instance();
        if (!game || !game->dataService() || !game->dataService()->playerData())
            throw std::runtime_error("the game did not start");
    }
    Parlor::PlayerData& player() { return *Parlor::Game::instance()->dataService()->playerData(); }
    // Catalogue cats of these levels in cells 0, 1, ...
    void Cats(std::initializer_list<int> levels) {
        auto& store = *Parlor::Game::instance()->storeService();
        player().entityList.clear();
        for (int level : levels) {
            auto cat = store.GetEntity(level);
            if (!cat) throw std::runtime_error("no catalogue cat of level " + std::to_string(level));
            cat->gridId = static_cast<std::int32_t>(player().entityList.size());
            player().entityList.push_back(cat);
        }
    }
    engine::SceneObject& MainScreen() {
        if (!UIManager::Instance().OpenUI(EnumUI::MainPanel)) throw std::runtime_error("no main screen");
        Frames(1);
        engine::SceneObject* screen = rt().GetScene().FindByName("MainPanel", true);
        if (!screen) throw std::runtime_error("the main screen is not in the scene");
        return *screen;
    }
    template <class T> T& Part(engine::SceneObject& screen, const char* path) {
        engine::SceneObject* o = screen.Find(path);
        T* c = o ? o->Get<T>() : nullptr;
        if (!c) throw std::runtime_error(std::string("no component on ") + path);
        return *c;
    }
};

void BM_MainScreenFrameBusy(benchmark::State& state) {
    auto world = Make<World>(state);
    if (!world) return;
    try {
        // Level 4: nothing drops by itself and no pop-up opens, so the scene holds only what is set up here.
        world->player().firstLogin = 3;
        world->player().leve = 4;
        world->Cats({3, 3, 5});
        world->player().exhibitionCat = world->player().entityList[2];
        engine::SceneObject& screen = world->MainScreen();
        auto& bubbles = world->Part<Parlor::BubbleAwardMgr>(screen, "BubbleGrid");
        auto& cat = world->Part<Parlor::catAnimation>(screen, "catAnimation");
        cat.IsCatActive(world->player().exhibitionCat);
        bubbles.Chest();
        bubbles.Chest();
        // The petting hand shows within 9 s, the idle hint after 6 s; the bubbles have fallen after 10 s.
        world->Frames(11 * 60);
        cat.onClick();
        world->Frames(60);
        int drifting = 0;
        for (const char* slot :
             {"BubbleGrid/Slot0", "BubbleGrid/Slot1", "BubbleGrid/Slot2", "catAnimation/TounCatRedTra/Slot0",
              "catAnimation/TounCatRedTra/Slot1", "catAnimation/TounCatRedTra/Slot2"})
            if (engine::SceneObject* o = screen.Find(slot)) drifting += static_cast<int>(o->ChildCount());
        engine::SceneObject* hand = screen.Find("GuidanceImag");
        engine::SceneObject* petting = screen.Find("catAnimation/handImage");
        if (drifting != 3 || !hand || !hand->ActiveSelf() || !petting || petting->ActiveSelf())
            throw std::runtime_error("the bubbles, the petting or the hint are not on screen");
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    auto& fx = SDKWrapper::RewardCollectMgr::instance();
    const engine::Vec3 from{0.5f, 1.0f, -100};
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % kFramesPerPlay == 0) fx.Play(0, from, nullptr, "100");
        world->rt().Frame(kFrame);
    }
}
BENCHMARK(BM_MainScreenFrameBusy)->Unit(benchmark::kMicrosecond)->Iterations(kFrames);

void BM_MainScreenFrameAtRest(benchmark::State& state) {
    auto world = Make<World>(state);
    if (!world) return;
    try {
        // In the tutorial the idle hint stays off; with no walking cat the cat is hidden.
        world->player().firstLogin = 1;
        world->player().leve = 4;
        world->Cats({3, 3, 5});
        world->player().exhibitionCat = nullptr;
        world->MainScreen();
        world->Frames(12 * 60);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    for (auto _ : state) world->rt().Frame(kFrame);
}
BENCHMARK(BM_MainScreenFrameAtRest)->Unit(benchmark::kMicrosecond)->Iterations(kFrames);

void BM_EmptyFrame(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::Log::SetEnabled(false);
    engine::Runtime rt;
    for (auto _ : state) rt.Frame(kFrame);
    engine::Log::SetEnabled(true);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

} // namespace frame_bench
