#pragma once
// The home screen (EnumUI 1, template "MainPanel"), opened once per run and never closed. It hosts the
// merge grid and the bubble grid, the counters (cat coins, red-packet coins, gold ingots, city name), the
// buy button with the cat on sale and its refill bar, the entry buttons of the other screens and their
// halos, the pulsing jackpot figure, the avatar, and the walking cat with its journey.
//
// MainPanel.cpp holds the opening, the start-up, the buttons, the counters, the timers and the bus
// handlers of the screen; MainPanelJourney.cpp the journey: legs, the once-a-second pedometer, arrival,
// scenery, check-in, petting, quiz and step rewards.
//
// Journey states: no cat walking (moveDis -1, clockStartShop true), walking (moveDis > 0), waiting at a
// spot (moveDis 0, clockStartShop false, scene frozen, btnSignIn shown with its halo), journey ended
// (moveDis -1, clockStartShop false, "已到终点"). The leg in progress is never saved: every run starts the
// current leg at its full distance.
//
// Bus handlers are registered on the bus itself at start-up (not through BaseViewUI::AddNotification) and
// are never removed. Main thread only.
#include "framework/ui/UIPanel.h"
#include "game/MainPanelBase.h"

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class FocusMgr;
class Notification;
class Fx_DaKaStarFly;

namespace engine {
class Button;
class ComponentRegistry;
class GridLayoutGroup;
class Image;
class SceneObject;
class SkeletonAnimation;
class Slider;
class Text;
} // namespace engine

namespace QM {
class Timer;
}

namespace Parlor {

class DataService;
class Landmark;
class PlayerData;

class MainPanel : public UIPanel, public MainPanelBase {
    ENGINE_COMPONENT(MainPanel)
  public:
    // Texts and formats.
    static constexpr const char* kCountSuffix = "/20";
    static constexpr const char* kReached = "可以";
    static constexpr const char* kEnded = "已到终点";
    static constexpr const char* kRecycleHint = "多出的猫咪可以赠送给好友哦";
    static constexpr const char* kScenicFolder = "Texture\\mainScenic\\";
    static constexpr const char* kIconFolder = "Texture\\mainIcon\\";
    static constexpr const char* kUnlockSound = "music/首次合成高级猫-猫叫声";
    static constexpr const char* kWalkSound = "music/将猫拖上景点旅游时";
    static constexpr const char* kReachSound = "music/达成打卡条件时";
    static constexpr const char* kCheckInSound = "music/打卡星星飞跃特效";
    static constexpr const char* kPetSound = "music/撸猫音效";
    static constexpr const char* kGameCode = "GameLanternCat";
    static constexpr const char* kSavingGame = "GameMoneyBox";
    // Scenery: the stations' x and the tiles' speeds (units per second).
    static constexpr float kStationLeft = -1335;
    static constexpr float kStationMid = 585;
    static constexpr float kStationRight = 2505;
    static constexpr float kWalkSpeed = 7.5f;
    static constexpr float kRunSpeed = 25;
    // Grid spacings: screen height divided by these.
    static constexpr float kGridSpacingDivisor = 26.68f;
    static constexpr float kBubbleSpacingDivisor = 19.05f;
    static constexpr float kTutorialDelay = 0.1f;
    static constexpr float kRedDrawDelay = 30;
    static constexpr float kPauseDelay = 10;

    MainPanel() = default;
    // A copy keeps the template fields; what the screen starts at run time (timers, routines, the halo
    // component) belongs to the original.
    MainPanel(const MainPanel& o);

    // Template fields, in declared order.
    engine::Ref<engine::Image> BG, BG2, BG3;
    engine::Ref<engine::SceneObject> btnPurchase, btnGuide, btnMap, btnTask, btnRed, btnCash, btnTurnTable,
        btnStrategy, btnSignIn, btnHeadPortraits, btnSaving;
    engine::Ref<engine::Button> RecycleBtn;
    engine::Ref<engine::Slider> BuyCatProgress;
    engine::Ref<engine::Image> imageScenic, imageMap;
    engine::Ref<engine::SceneObject> devilBG;
    engine::Ref<engine::Image> headPortraits;
    engine::Ref<engine::Text> textSignIn, speetText, redText, vcoinText, coinText;
    engine::Ref<engine::GridLayoutGroup> grid, bubbleGrid;
    engine::Ref<engine::SceneObject> renObj;
    // The walking cat's current model; set at run time.
    engine::Ref<engine::SceneObject> catAnimObj;
    engine::Ref<engine::Button> ImageSignIn;
    engine::Ref<engine::SceneObject> GridHintBG, BtnHintBG;
    // The person's and the cat's animation players; set at run time.
    engine::Ref<engine::SkeletonAnimation> renUI, catUI;
    engine::Ref<engine::Text> countText;
    engine::Ref<engine::Image> imageMask;
    engine::Ref<engine::Text> imageMaskText;
    float catSpeed = 1.2f;
    float moveDis = -1;
    engine::Ref<Fx_DaKaStarFly> fx_DaKa;
    int setCatSpeed = 1;
    int BuyCatCount = 0;
    // Run-time fields.
    std::array<engine::Vec3, 3> run{};
    std::array<int, 3> sub{0, 1, 2};
    float RunSpeed = 100;
    float SpeedF = kWalkSpeed;
    bool ISRun = true;
    int devilID = 0;
    engine::Ref<FocusMgr> focusMar;
    // Template fields.
    engine::Ref<engine::SceneObject> ImageRecycle, ImageWithdraw;
    engine::Ref<engine::Text> totalText;

    void OnLoad() override;

    // The distance text of `metres` (truncated toward zero) and the speed text.
    static std::string DistanceText(float metres);
    static std::string SpeedText(float speed);

    // Registers "Parlor::MainPanel" with the template loader: the UIPanel settings, every object field
    // by its own name, and the stored values `catSpeed`, `moveDis`, `setCatSpeed`.
    static void Register(engine::ComponentRegistry& registry);

    // ---- Bus handlers (registered at start-up) ----
    void ShowTips(Notification& n);
    void ItmeChange2(Notification& n);
    void CoolDownTime(Notification& n);
    void MaxUpgrade(Notification& n);
    void LoadPlayerScenic(Notification& n);
    void StepGauge(Notification& n);
    void StartCatWalk(Notification& n);
    void SetCatSpeed(Notification& n);
    void HeadPortraitsUpdata(Notification& n);
    void UpdataBalance(Notification& n);
    void StepAward(Notification& n);
    void UpdateImageMask(Notification& n);
    void InTheCat(Notification& n);
    void ISBtnTrue(Notification& n);
    void InitTask(Notification& n);

    // ---- The journey (MainPanelJourney.cpp) ----
    void LoadPlayerScenic();
    void IsCatActive();
    // `message` null: resuming at start-up.
    void StartCatWalk(Notification* message);
    void StepGauge();
    void Pedometer();
    void ClockStop();
    void ClockStart();
    void BGMove(engine::Image* tile, int id);
    void CalculateJourney();
    void SetDevil();
    void SignlnBtn();
    void ISBtnTrue();
    void ClockReward(int cityID, int scenicID);
    // The quiz answer reward.
    void ClockReward(int scenicID, int answerID, float Bonus);

    // ---- The screen (MainPanel.cpp) ----
    // The refill bar over `seconds`; a new start stops the one running.
    void CoolDown2(float seconds);
    void UpdateImageMask();
    void UpdataBalance();
    // The jackpot figure and its pulse; re-arms one SDK timer of 5 to 9 seconds.
    void UIUpdate();
    void InitRedDraw();
    void TutorialStart();
    // The tutorial's arguments: GridHintBG, BtnHintBG, btnPurchase, the first three cells (each an
    // engine::Ref<engine::SceneObject>), the walking cat's world position (engine::Vec3), ImageSignIn's
    // object (engine::Ref<engine::SceneObject>).
    ObjectArgs TutorialArgs() const;

    // The live jackpot timer (null before the first pulse); for tests.
    const std::shared_ptr<QM::Timer>& JackpotTimer() const { return jackpotTimer_; }
    // The duration of the last jackpot timer armed, in whole seconds.
    int JackpotInterval() const { return jackpotInterval_; }

  protected:
    void Start() override;
    void OnPause(bool paused) override;
    void OnDestroy() override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    void RegisterHandlers();
    void BindButtons();
    // Button taps.
    void OnPurchase();
    void OnGuide();
    void OnMap();
    void OnSignIn();
    void OnStrategy();
    void OnHeadPortraits();
    void OnRed();
    void OnCash();
    void OnSaving();
    void OnWithdraw();
    void OnTask();
    // ImageSignIn: the tutorial's check-in step.
    void OnTutorialSignIn();
    void PauseTen();

    engine::Routine CoolDown2Routine(float seconds);
    // Plays an effect clip once.
    static void PlaySound(const char* path);
    // The game's data service and the save record; null before the game exists.
    static DataService* Data();
    static PlayerData* Player();
    // The current city's spot at index `index` (the last one past the end); null without spots.
    static std::shared_ptr<Landmark> SpotAt(int index);
    // The cat's walking animation ("move" when its model has it, else "walk"), or "run" with `running`.
    void PlayCatWalk(bool running);
    // Speed badge: shown with the walking cat's speed x setCatSpeed.
    void ShowSpeedBadge();
    void HideSpeedBadge();
    // The walking cat's speed: the tile's cat, else the saved walking cat (a tile mid-merge or gone).
    float WalkingSpeed() const;
    // The scenery's start: stations and two tile tweens.
    void StartScenery();

    engine::RoutineHandle refill_;
    std::shared_ptr<QM::Timer> jackpotTimer_;
    int jackpotInterval_ = 0;
    // Callbacks of server replies check this to know the screen still exists.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace Parlor
