/*
 * Boots the game in two stages and holds its services. Wake publishes the instance, builds the
 * configuration, store, sound and data services and connects the callbacks from the UI and the
 * SDK. Start then runs StartStep, which waits a frame before it requests the A/B switches, builds
 * the grid, opens the loading panel and applies the saved sound settings. The strategy answer
 * arrives through a callback and ends in OnStrategyAnswer, which writes to the configuration.
 * StartStep uses the services without null checks, so it depends on Wake having completed.
 */
#include "game/Game.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/platform/Log.h"
#include "framework/ResManager.h"
#include "framework/SoundMgr.h"
#include "framework/ui/ClickSound.h"
#include "framework/ui/EnumUI.h"
#include "framework/ui/UIManager.h"
#include "game/MainPanelBase.h"
#include "game/Timer.h"
#include "game/ads/AdMgr.h"
#include "game/data/GameConfig.h"
#include "game/data/PlayerData.h"
#include "game/grid/GridMgr.h"
#include "game/rules/DataService.h"
#include "game/rules/StoreService.h"
#include "sdk/SDKMananger.h"
#include "sdk/ads/SdkMgr.h"
#include "sdk/ads/SplashAd.h"
#include "sdk/core/BalanceSink.h"
#include "sdk/net/StrategyNet.h"

#include <charconv>
#include <optional>
#include <stdexcept>
#include <string>

namespace Parlor {

namespace {

// A whole decimal integer (optional sign), nothing else.
std::optional<int> ParseDecimal(const std::string& text) {
    int value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') ++first;
    auto [end, ec] = std::from_chars(first, last, value);
    // The parse must reach the end of the text, so "1", "+1" and "-1" pass while "", "+", "1.5"
    // and "1 " give nullopt.
    if (ec != std::errc() || end != last || first == last) return std::nullopt;
    return value;
}

} // namespace

Game* Game::instance_ = nullptr;

Game::Game() { isMotivate_ = true; }

// The service pointers are left out and so start null; they are unique_ptrs and cannot be shared
// with the original.
Game::Game(const Game& o) : engine::Component(o), camera(o.camera) {}

Game::~Game() {
    // A copy that never became the instance may be destroyed while the real game lives, so only
    // the current instance clears the pointer.
    if (instance_ == this) instance_ = nullptr;
}

Game* Game::instance() { return instance_; }

void Game::RemapReferences(const engine::CloneMap& map) { map.Remap(camera); }

void Game::Wake() {
    engine::Runtime* rt = engine::Runtime::Current();
    if (!rt) throw std::logic_error("Parlor::Game: no live runtime");

    // The order matters: the store reads the configuration through the instance, and the data service
    // makes the first cat of a new save from the store.
    engine::Log::SetEnabled(false);
    // Set before any service is constructed, because code reached from their constructors may look
    // the game up through instance().
    instance_ = this;
    Timer::instance().Init();
    gameConfig_ = std::make_unique<GameConfig>();
    storeService_ = std::make_unique<StoreService>(*gameConfig_);
    soundMgr_ = std::make_unique<SoundMgr>(*rt);
    ClickSound::SetSink([](engine::AudioClipPtr clip) {
        if (Game* game = Game::instance(); game && game->soundMgr()) game->soundMgr()->PlayEffectSound(clip);
    });
    // Server balances reach the data service's table while this game and its service exist.
    QM::BalanceSink::SetSink([](const QM::BalanceSink::Balances& balances) {
        // The game is looked up on each call instead of being captured, so a call that comes after
        // the game is gone finds null and does nothing.
        if (Game* game = Game::instance(); game && game->dataService())
            game->dataService()->SetBalances(balances);
    });
    // The last analytics key is kept for the main screen while this game exists.
    SDKMananger::SetKeySink([](const std::string& key) {
        if (Game::instance()) MainPanelBase::buriedPoint = key;
    });
    if (engine::Camera* cam = camera.Get()) cam->SetEnabled(false);
    isMotivate_ = true;
    // The DataService constructor already loads or creates the save, so both services passed here
    // must be complete by now.
    dataService_ = std::make_unique<DataService>(*gameConfig_, *storeService_);
    AdMgr::instance().Init();
}

void Game::Start() { StartRoutine(StartStep()); }

engine::Routine Game::StartStep() {
    // One frame later every object of the scene, the SDK entry included, has started.
    co_await engine::NextFrame{};

    if (QM::StrategyNet* strategy = QM::StrategyNet::Instance.Get()) {
        // The answer may come after this object is destroyed. The Ref then yields null and the
        // answer is dropped, where a captured raw pointer would dangle.
        engine::Ref<Game> self(this);
        strategy->startAB("hide-Function,in_ad_config", std::nullopt,
                          [self](bool success, const std::vector<QM::StrategyItem>& items) {
                              if (Game* game = self.Get()) game->OnStrategyAnswer(success, items);
                          });
    } else {
        engine::Log::Warning("Parlor::Game: no strategy client; the A/B switches keep their defaults");
    }

    if (engine::Camera* cam = camera.Get()) cam->SetEnabled(true);
    storeService_->Budget();
    gridMgr_ = std::make_unique<GridMgr>();
    UIManager::Instance().Init();
    UIManager::Instance().OpenUI(EnumUI::LoadingPanel, ObjectArgs{});

    // In the saved settings 0 means on, for music and for sound effects alike, so a new record,
    // which holds 0 in both, starts with sound.
    const auto& player = dataService_->playerData();
    if (player->music == 0)
        soundMgr_->PlayBackgroundMusic(ResManager::Instance().LoadAudio("music/BGM"), true);
    soundMgr_->SetBackgroundMusic(player->music == 0);
    soundMgr_->SetEffectSound(player->soundEffects == 0);

    if (Vel::Lumo::SplashAd* splash = Vel::Lumo::SdkMgr::SplashAd.Get())
        splash->showLaunchGameSplash();
    else
        engine::Log::Warning("Parlor::Game: no splash component; no launch splash");
}

// The success flag is ignored: whatever items arrive are applied, and an empty list leaves the
// switches as they are.
void Game::OnStrategyAnswer(bool, const std::vector<QM::StrategyItem>& items) {
    // The configuration exists only once Wake has created it.
    if (!gameConfig_) return;
    for (const QM::StrategyItem& item : items) {
        for (const QM::StrategyVar& var : item.variables) {
            if (var.var_key != "certification" && var.var_key != "wxlogin") continue;
            std::optional<int> value = ParseDecimal(var.var_value);
            if (!value) {
                engine::Log::Warning("Parlor::Game: A/B value of " + var.var_key + " is not a whole number");
                // A bad value skips just this variable; the remaining ones are still applied.
                continue;
            }
            if (var.var_key == "certification")
                gameConfig_->certification(*value);
            else
                gameConfig_->wxlogin(*value);
        }
    }
}

void Game::OnDestroy() {
    // A copy, or a game that another instance has replaced, must not take down the sink and
    // pointer now in use.
    if (instance_ != this) return;
    // Taps after this point no longer reach the sound service, which is released next.
    ClickSound::SetSink({});
    // The sound service's host object is destroyed while the scene still exists.
    soundMgr_.reset();
    instance_ = nullptr;
}

} // namespace Parlor
