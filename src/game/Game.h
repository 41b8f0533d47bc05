#pragma once
// The game's root component and single global instance. When its scene object is created (Wake) it makes
// the game's services in a fixed order; one frame after it starts it boots the rest (A/B switches, the
// first cat offer, the merge grid, the panel manager, the loading screen, music, the launch splash).
// Every module of the game reaches the services through Game::instance().
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/Camera.h"

#include <memory>
#include <vector>

class SoundMgr;

namespace QM {
struct StrategyItem;
}

namespace Parlor {

class StoreService;
class DataService;
class GridMgr;
class GameConfig;

class Game : public engine::Component {
    ENGINE_COMPONENT(Game)

  public:
    Game();
    // A copy is a template copy: it owns no services (only the woken original does).
    Game(const Game& o);
    ~Game() override;

    // The woken game of the process; null before the first game object wakes and after it is destroyed.
    static Game* instance();

    // The services. gridMgr is null until the start step has run; the others exist once Wake has run.
    StoreService* storeService() const { return storeService_.get(); }
    DataService* dataService() const { return dataService_.get(); }
    GridMgr* gridMgr() const { return gridMgr_.get(); }
    GameConfig* gameConfig() const { return gameConfig_.get(); }
    SoundMgr* soundMgr() const { return soundMgr_.get(); }

    // The reward-features switch: true from construction; nothing in the game clears it.
    static bool IsMotivate() { return isMotivate_; }
    // Sets the switch (tests).
    static void SetMotivate(bool on) { isMotivate_ = on; }

    // The game's scene camera, set in the scene; off from Wake until the start step.
    engine::Ref<engine::Camera> camera;

    // Stores the A/B switches "certification" and "wxlogin" of a strategy answer in the configuration
    // (each key's last value wins; other keys and values that are not decimal integers change nothing).
    void OnStrategyAnswer(bool success, const std::vector<QM::StrategyItem>& items);

  protected:
    void Wake() override;
    void Start() override;
    void OnDestroy() override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    // The start routine: one frame after Start, the rest of the boot.
    engine::Routine StartStep();

    static Game* instance_;
    static inline bool isMotivate_ = true;

    std::unique_ptr<StoreService> storeService_;
    std::unique_ptr<DataService> dataService_;
    std::unique_ptr<GridMgr> gridMgr_;
    std::unique_ptr<GameConfig> gameConfig_;
    std::unique_ptr<SoundMgr> soundMgr_;
};

} // namespace Parlor
