// The money system and the SDK's ad-side helpers, each beside the floor it cannot go below:
//  - the money system's start (Init until the "GameLanternCat" state answer has been handled) beside one
//    bare "GameLanternCat" state round trip, on the same runtime and the same in-process server;
//  - a counted task step (message 137, a purchase on a task below its target: count and save "tasks")
//    beside saving the task record alone;
//  - a strategy request built and enciphered (startAB with no network, so nothing is sent) beside bare
//    DES of the same payload bytes; FetchStrategy with no network shows what the Java-side calls of
//    startAB's failed answers add;
//  - the toast's first open (view creation from the loaded template), a Show while its pop-up is on
//    screen and one on the idle view after it, beside cloning the template alone;
//  - a frame with the loading overlay open beside an empty frame of a runtime with the SDK canvas.
// Frames run on the manual clock at 1/60 s; the log is off where the game would have switched it off.
#include "devserver/BuiltinEndpoints.h"
#include "devserver/GameEndpoints.h"
#include "devserver/Server.h"
#include "devserver/Tokens.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/Resources.h"
#include "engine/platform/Clock.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/Log.h"
#include "engine/platform/Network.h"
#include "engine/ui/Canvas.h"
#include "framework/data/Utility.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/messages/Notification.h"
#include "game/money/MoneySystem.h"
#include "game/money/StepSystem.h"
#include "game/money/TaskSystem.h"
#include "host/HostScene.h"
#include "host/java_sim/SimulatedJavaSide.h"
#include "sdk/SdkComponents.h"
#include "sdk/config/QMConfig.h"
#include "sdk/net/GameNet.h"
#include "sdk/net/OxaNet.h"
#include "sdk/net/StrategyNet.h"
#include "sdk/net/crypto/DESUtil.h"
#include "sdk/ui/PrefabManager.h"
#include "sdk/ui/QMCanvas.h"
#include "sdk/ui/QMLoadingView.h"
#include "sdk/ui/QMToastView.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <stdlib.h>

namespace {

namespace fs = std::filesystem;

using bench::FrameUntil;
using bench::kFrame;
using bench::Make;
using bench::SecondsOf;

constexpr const char* kLanternCat = "GameLanternCat";

fs::path ResourcesRoot() { return fs::path(LC_SOURCE_DIR) / "resources"; }

void UseManualClock(engine::Runtime& rt) {
    rt.GetClock().SetManual(engine::DateTime(2024, 5, 6, 10, 0, 0), engine::Clock::ManualZone::Utc);
}

// Frames with the same short waits for `seconds` of real time.
void FrameFor(engine::Runtime& rt, double seconds) {
    FrameUntil(
        rt, [] { return false; }, seconds);
}

// --- 1. The money system's start -------------------------------------------------------------------

// The game client's delegate: counts the game replies (the ads hook runs for each, failed ones too,
// right before the caller's callback), per game code.
class ReplyCounter : public QM::GameNet::GameNetDelegate {
  public:
    std::map<std::string, int> replies;
    int total = 0;
    int GetVideoCacheNum() override { return 2; }
    int GetInsCacheNum() override { return 2; }
    int GetNativeCacheNum() override { return 2; }
    void HandleAds(std::shared_ptr<QM::GameServerAds>, const std::string& gameCode) override {
        ++replies[gameCode];
        ++total;
    }
    QM::DeviceInfo GetDeviceInfo() override { return {}; }
    void Reset() {
        replies.clear();
        total = 0;
    }
};

// The game on its start scene (without the SDK's login), the game client on a "Net" object and the
// local server with the built-in endpoints and the configuration's game cipher settings.
class MoneyWorld {
  public:
    MoneyWorld() {
        engine::Log::SetConsole(false);
        MessageDispacher::Instance().Clear();
        host::RegisterHostComponents();
        UseManualClock(rt_);
        rt_.GetResources().SetRoot(ResourcesRoot());
        java_ = host::java_sim::AttachTo(rt_, nlohmann::json::object());
        auto config = QM::QMConfig::Instance();
        if (!config) throw std::runtime_error("no SDK configuration");
        server_.SetLogSink([](const std::string&) {});
        devserver::RegisterBuiltinEndpoints(server_);
        server_.SetSetting(devserver::GameEndpoints::kKeySetting, config->PPPPP);
        server_.SetSetting(devserver::GameEndpoints::kIvSetting, config->VVVVV);
        if (!server_.Start(0, {})) throw std::runtime_error("the local server did not start");
        QM::QMConfig::OverrideServerUrls(server_.BaseUrl());
        QM::OxaNet::token = devserver::Tokens::Issue(server_.States());

        if (!host::LoadStartScene(rt_)) throw std::runtime_error("the start scene did not load");
        if (engine::SceneObject* sdk = rt_.GetScene().FindByName("QMSDK", true)) rt_.GetScene().Destroy(sdk);
        for (int i = 0; i < 3; ++i) rt_.Frame(kFrame);
        net_ = rt_.GetScene().CreateObject("Net")->Add<QM::GameNet>();
        net_->gameDelegate = counter_;
        MoneySystem::MoneySystem::instance().Clear();
    }
    ~MoneyWorld() {
        MoneySystem::MoneySystem::instance().Clear();
        MessageDispacher::Instance().Clear();
        server_.Stop();
        QM::OxaNet::token.clear();
        QM::QMConfig::ResetForTests();
        engine::Log::SetEnabled(true);
    }

    engine::Runtime& rt() { return rt_; }
    devserver::Server& server() { return server_; }
    QM::GameNet& net() { return *net_; }
    ReplyCounter& counter() { return *counter_; }

  private:
    engine::Runtime rt_;
    std::shared_ptr<host::java_sim::SimulatedJavaSide> java_;
    devserver::Server server_;
    QM::GameNet* net_ = nullptr;
    std::shared_ptr<ReplyCounter> counter_ = std::make_shared<ReplyCounter>();
};

void BM_MoneySystemInitToLanternCatState(benchmark::State& state) {
    auto world = Make<MoneyWorld>(state);
    if (!world) return;
    MoneySystem::MoneySystem& registry = MoneySystem::MoneySystem::instance();
    auto lanternCatAnswered = [&] { return world->counter().replies[kLanternCat] > 0; };

    // One start outside the timing: how many requests it makes, so that each timed one can be let
    // settle before the next.
    registry.Init(true);
    FrameFor(world->rt(), 0.5);
    const int requestsPerInit = world->counter().total;
    if (requestsPerInit == 0 || !registry.GetModel<MoneySystem::StepSystem>()) {
        state.SkipWithError("the money system's start got no GameLanternCat state");
        return;
    }

    double frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        registry.Clear();
        world->counter().Reset();
        world->server().ClearRequests();
        const std::uint64_t before = world->rt().Time().frameCount;
        state.ResumeTiming();

        registry.Init(true);
        if (!FrameUntil(world->rt(), lanternCatAnswered)) {
            state.SkipWithError("no GameLanternCat state answer");
            break;
        }

        state.PauseTiming();
        frames += static_cast<double>(world->rt().Time().frameCount - before);
        if (!registry.GetModel<MoneySystem::StepSystem>()) state.SkipWithError("the answer was not handled");
        // The other state requests of this start finish before the next one.
        FrameUntil(world->rt(), [&] { return world->counter().total >= requestsPerInit; });
        state.ResumeTiming();
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["requests"] = requestsPerInit;
}
BENCHMARK(BM_MoneySystemInitToLanternCatState)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_LanternCatStateRoundTrip(benchmark::State& state) {
    auto world = Make<MoneyWorld>(state);
    if (!world) return;
    double frames = 0;
    for (auto _ : state) {
        bool done = false;
        bool ok = false;
        const std::uint64_t before = world->rt().Time().frameCount;
        world->net().FetchGameInfo(kLanternCat,
                                   [&](bool success, const std::optional<std::string>&,
                                       const std::optional<std::string>&, std::shared_ptr<QM::GameData>) {
                                       done = true;
                                       ok = success;
                                   });
        if (!FrameUntil(world->rt(), [&] { return done; }) || !ok) {
            state.SkipWithError("no successful GameLanternCat state answer");
            break;
        }
        frames += static_cast<double>(world->rt().Time().frameCount - before);
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    world->server().ClearRequests();
}
BENCHMARK(BM_LanternCatStateRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

// --- 2. A counted task step ------------------------------------------------------------------------

// A runtime with its data folder in a fresh temporary directory and a task system holding the usual
// first list (tasks 1, 2 and 8) with task 1, the purchases, far below its target.
class TaskWorld {
  public:
    TaskWorld() {
        engine::Log::SetConsole(false);
        engine::Log::SetEnabled(false); // as the game runs it
        MessageDispacher::Instance().Clear();
        std::string pattern = (fs::temp_directory_path() / "lanterncat-money-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary data folder");
        folder_ = pattern;
        engine::RuntimeOptions options;
        options.dataFolder = folder_;
        rt_ = std::make_unique<engine::Runtime>(options);
        rt_->GetResources().SetRoot(ResourcesRoot());
        UseManualClock(*rt_);

        system_ = std::make_shared<MoneySystem::TaskSystem>();
        system_->Init(std::nullopt);
        system_->tasks.day = 3;
        const struct {
            int id;
            const char* describe;
            int target;
        } rows[] = {{1, "购买猫咪", 1 << 30}, {2, "合成猫咪", 30}, {8, "完成所有任务", 7}};
        for (const auto& row : rows) {
            auto task = std::make_shared<MoneySystem::Task>();
            task->id = row.id;
            task->taskType = static_cast<MoneySystem::TaskType>(row.id);
            task->describe = row.describe;
            task->taget = row.target;
            task->award.id = "e" + std::to_string(row.id);
            task->award.currency = "GOLD";
            task->award.amount = 100 * row.id;
            task->multiple = "2";
            system_->tasks.tasksList.push_back(task);
        }
    }
    ~TaskWorld() {
        system_.reset();
        MessageDispacher::Instance().Clear();
        rt_.reset();
        std::error_code ec;
        fs::remove_all(folder_, ec);
        engine::Log::SetEnabled(true);
    }
    MoneySystem::TaskSystem& system() { return *system_; }

  private:
    fs::path folder_;
    std::unique_ptr<engine::Runtime> rt_;
    std::shared_ptr<MoneySystem::TaskSystem> system_;
};

void BM_TaskStepCounted(benchmark::State& state) {
    auto world = Make<TaskWorld>(state);
    if (!world) return;
    const int start = world->system().tasks.tasksList[0]->current;
    for (auto _ : state) {
        Notification n(LanternEvent::FulfilTask);
        n.SetItem("TaskType", MoneySystem::TaskType::purchase);
        n.Send();
    }
    if (world->system().tasks.tasksList[0]->current - start != static_cast<int>(state.iterations()))
        state.SkipWithError("not every message counted a step");
    if (!fs::exists(Utility::FilePath(MoneySystem::TaskSystem::kSaveName)))
        state.SkipWithError("the steps were not saved");
}
BENCHMARK(BM_TaskStepCounted)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TaskRecordSave(benchmark::State& state) {
    auto world = Make<TaskWorld>(state);
    if (!world) return;
    for (auto _ : state) {
        ++world->system().tasks.tasksList[0]->current;
        if (!Utility::Save(world->system().tasks, MoneySystem::TaskSystem::kSaveName)) {
            state.SkipWithError("the record was not saved");
            break;
        }
    }
}
BENCHMARK(BM_TaskRecordSave)->Unit(benchmark::kMicrosecond)->UseRealTime();

// --- 3. A strategy request -------------------------------------------------------------------------

class DeviceFacts : public QM::StrategyNet::StrategyNetDelegate {
  public:
    QM::DeviceInfo GetDeviceInfo() override {
        QM::DeviceInfo d;
        d.androidId = "9774d56d682e549c";
        d.mac = "020000000000";
        d.country = "CN";
        return d;
    }
    std::string GetSDKVersion() override { return "2.3.0"; }
    std::string GetSDKVersionCode() override { return "7"; }
};

constexpr const char* kGameStrategyCodes = "hide-Function,in_ad_config";

// A runtime with the simulated Java side and the strategy client. The payload of its requests is read
// back from one startAB sent to the local server, so that the bare cipher runs over the very bytes.
class StrategyWorld {
  public:
    StrategyWorld() {
        engine::Log::SetConsole(false);
        UseManualClock(rt_);
        rt_.GetResources().SetRoot(ResourcesRoot());
        java_ = host::java_sim::AttachTo(rt_, nlohmann::json::object());
        config_ = QM::QMConfig::Instance();
        if (!config_) throw std::runtime_error("no SDK configuration");

        devserver::Server server;
        server.SetLogSink([](const std::string&) {});
        devserver::RegisterBuiltinEndpoints(server);
        if (!server.Start(0, {})) throw std::runtime_error("the local server did not start");
        QM::QMConfig::OverrideServerUrls(server.BaseUrl());

        net_ = rt_.GetScene().CreateObject("Net")->Add<QM::StrategyNet>();
        net_->strategyDelegate = std::make_shared<DeviceFacts>();
        net_->startAB(kGameStrategyCodes, std::nullopt, nullptr);
        if (!FrameUntil(rt_, [&] { return !server.Requests().empty(); }))
            throw std::runtime_error("the strategy request did not arrive");
        const auto body = nlohmann::json::parse(server.Requests().front().body);
        cipherText_ = body.at("data").get<std::string>();
        key_ = QM::StrategyNet::KeyText(config_->appToken, config_->strategySalt);
        payload_ = QM::DESUtil::Decrypt(cipherText_, key_);
        if (QM::DESUtil::Encrypt(payload_, key_) != cipherText_)
            throw std::runtime_error("the payload read back does not encipher to the request's data");
        FrameUntil(rt_, [&] { return server.Requests().size() >= 2; });
        for (int i = 0; i < 10; ++i) rt_.Frame(kFrame);
        server.Stop();

        // From here on nothing is sent: each request fails at once.
        rt_.GetNetwork().Set(engine::Reachability::NotReachable);
        engine::Log::SetEnabled(false); // as while the game runs
    }
    ~StrategyWorld() {
        QM::QMConfig::ResetForTests();
        engine::Log::SetEnabled(true);
    }

    QM::StrategyNet& net() { return *net_; }
    // A frame every 256 calls frees the finished request routines, as the frames between requests would.
    void Tick(std::int64_t call) {
        if (call % 256 == 255) rt_.Frame(kFrame);
    }
    const std::string& payload() const { return payload_; }
    const std::string& key() const { return key_; }
    const std::string& cipherText() const { return cipherText_; }

  private:
    engine::Runtime rt_;
    std::shared_ptr<host::java_sim::SimulatedJavaSide> java_;
    std::shared_ptr<QM::QMConfig> config_;
    QM::StrategyNet* net_ = nullptr;
    std::string payload_, key_, cipherText_;
};

void BM_StrategyStartABNoNetwork(benchmark::State& state) {
    auto world = Make<StrategyWorld>(state);
    if (!world) return;
    std::int64_t calls = 0;
    for (auto _ : state) {
        world->net().startAB(kGameStrategyCodes, std::nullopt, nullptr);
        world->Tick(calls++);
    }
    state.counters["payload_bytes"] = static_cast<double>(world->payload().size());
}
BENCHMARK(BM_StrategyStartABNoNetwork)->Unit(benchmark::kMicrosecond);

void BM_StrategyFetchNoNetwork(benchmark::State& state) {
    auto world = Make<StrategyWorld>(state);
    if (!world) return;
    std::int64_t calls = 0, answers = 0;
    for (auto _ : state) {
        world->net().FetchStrategy(kGameStrategyCodes, std::nullopt,
                                   [&](bool, const std::vector<QM::StrategyItem>&) { ++answers; });
        world->Tick(calls++);
    }
    if (answers != calls) state.SkipWithError("a request did not answer");
}
BENCHMARK(BM_StrategyFetchNoNetwork)->Unit(benchmark::kMicrosecond);

void BM_StrategyPayloadBareDes(benchmark::State& state) {
    auto world = Make<StrategyWorld>(state);
    if (!world) return;
    for (auto _ : state) benchmark::DoNotOptimize(QM::DESUtil::Encrypt(world->payload(), world->key()));
    state.counters["payload_bytes"] = static_cast<double>(world->payload().size());
}
BENCHMARK(BM_StrategyPayloadBareDes)->Unit(benchmark::kMicrosecond);

// --- 4. and 5. The SDK's views -----------------------------------------------------------------------

// A runtime with the SDK canvas, as the start scene places it.
class ViewWorld {
  public:
    ViewWorld() {
        engine::Log::SetConsole(false);
        RegisterSdkComponents();
        UseManualClock(rt_);
        rt_.GetResources().SetRoot(ResourcesRoot());
        canvas_ = rt_.GetScene().CreateObject("QMCanvas");
        canvas_->Add<engine::Canvas>()->sortingOrder = 10;
        canvas_->Add<QM::QMCanvas>();
        rt_.Frame(kFrame);
    }
    engine::Runtime& rt() { return rt_; }
    engine::SceneObject& canvas() { return *canvas_; }

    // Destroys the toast and frees it, so that the next Show creates one again.
    void DropToast() {
        if (QM::QMToastView* view = QM::QMToastView::Instance()) rt_.GetScene().Destroy(&view->Owner());
        rt_.Frame(kFrame);
    }

  private:
    engine::Runtime rt_;
    engine::SceneObject* canvas_ = nullptr;
};

const std::string kToastText = "已复制到剪贴板";

void BM_ToastFirstOpen(benchmark::State& state) {
    ViewWorld world;
    // The template is loaded by the runtime's first open and kept; this measures the view's creation.
    QM::QMToastView::Show(kToastText, false, 2);
    if (!QM::QMToastView::Instance()) {
        state.SkipWithError("the toast did not open");
        return;
    }
    for (auto _ : state) {
        world.DropToast();
        state.SetIterationTime(SecondsOf([] { QM::QMToastView::Show(kToastText, false, 2); }));
    }
    if (!QM::QMToastView::Instance() || !QM::QMToastView::Instance()->running)
        state.SkipWithError("the toast did not open");
}
BENCHMARK(BM_ToastFirstOpen)->Unit(benchmark::kMicrosecond)->UseManualTime();

// A Show while the pop-up is on screen: only the text changes.
void BM_ToastShowWhileLive(benchmark::State& state) {
    ViewWorld world;
    QM::QMToastView::Show(kToastText, false, 2);
    world.rt().Frame(kFrame);
    const std::string texts[] = {"已复制", "网络异常，请稍后再试"};
    int i = 0;
    for (auto _ : state) QM::QMToastView::Show(texts[++i & 1], false, 2);
    if (!QM::QMToastView::Instance() || !QM::QMToastView::Instance()->running)
        state.SkipWithError("the toast was not live");
}
BENCHMARK(BM_ToastShowWhileLive)->Unit(benchmark::kMicrosecond);

// A Show on the live view after its pop-up has ended: a new pop-up, the four tweens started again.
void BM_ToastShowAgainAfterPopUp(benchmark::State& state) {
    ViewWorld world;
    QM::QMToastView::Show(kToastText, false, 2);
    for (auto _ : state) {
        world.rt().RunFor(2.7, kFrame);
        if (QM::QMToastView::Instance()->running) state.SkipWithError("the pop-up did not end");
        state.SetIterationTime(SecondsOf([] { QM::QMToastView::Show(kToastText, false, 2); }));
    }
}
BENCHMARK(BM_ToastShowAgainAfterPopUp)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(20000);

void BM_ToastTemplateClone(benchmark::State& state) {
    ViewWorld world;
    const engine::SceneObject* prefab = QM::PrefabManager::Load("QMViews/QMToastView");
    if (!prefab) {
        state.SkipWithError("no toast template");
        return;
    }
    engine::Scene& scene = world.rt().GetScene();
    for (auto _ : state) {
        engine::SceneObject* copy = nullptr;
        state.SetIterationTime(SecondsOf([&] { copy = scene.Clone(*prefab, &world.canvas()); }));
        scene.Destroy(copy);
        world.rt().Frame(kFrame);
    }
}
BENCHMARK(BM_ToastTemplateClone)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_FrameEmpty(benchmark::State& state) {
    ViewWorld world;
    for (auto _ : state) world.rt().Frame(kFrame);
}
BENCHMARK(BM_FrameEmpty)->Unit(benchmark::kMicrosecond);

void BM_FrameLoadingOverlayOpen(benchmark::State& state) {
    ViewWorld world;
    QM::QMLoadingView::Show([] {});
    // Its start (spinner tween, tap handler) and the three-second wait are behind it.
    world.rt().RunFor(3.5, kFrame);
    if (!QM::QMLoadingView::Instance()) {
        state.SkipWithError("the overlay did not open");
        return;
    }
    for (auto _ : state) world.rt().Frame(kFrame);
    if (!QM::QMLoadingView::Instance()) state.SkipWithError("the overlay closed");
}
BENCHMARK(BM_FrameLoadingOverlayOpen)->Unit(benchmark::kMicrosecond);

} // namespace
