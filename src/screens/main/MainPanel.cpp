/*
 * Runs the home screen: it loads the saved state into the counters, binds taps to entry points,
 * and keeps the figures current through bus notifications and timers. OnLoad sets the first look
 * and the taps; Start then sets up the grid, registers the bus handlers, resumes the journey and
 * arms the delayed work. Services are looked up afresh through Game on each use, and most steps do
 * nothing when a service or widget is missing. The halo component links the buttons and timers: a
 * timer or message puts a halo on a button, and tapping that button quiets or removes it.
 */
#include "screens/main/MainPanel.h"

#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/Tween.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/PropertyReader.h"
#include "engine/platform/Log.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/layout/GridLayoutGroup.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/Slider.h"
#include "framework/FrameworkComponents.h"
#include "framework/ResManager.h"
#include "framework/SoundMgr.h"
#include "framework/data/StaticCategory.h"
#include "framework/messages/DelMessageHandle.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/messages/Notification.h"
#include "framework/ui/EnumUI.h"
#include "framework/ui/UIManager.h"
#include "game/Game.h"
#include "game/Timer.h"
#include "game/data/Config.h"
#include "game/data/GameConfig.h"
#include "game/data/Payload.h"
#include "game/data/PlayerData.h"
#include "game/grid/Effect_BlendCat.h"
#include "game/grid/GridMgr.h"
#include "game/grid/NoOperation.h"
#include "game/grid/catAnimation.h"
#include "game/money/GameClient.h"
#include "game/money/GameTurnTable.h"
#include "game/money/GameTurnTable__Cash.h"
#include "game/money/MoneySystem.h"
#include "game/rules/DataService.h"
#include "game/rules/StoreService.h"
#include "screens/fx/DrawImage.h"
#include "screens/fx/FocusMgr.h"
#include "screens/main/Fx_DaKaStarFly.h"
#include "sdk/SDKMananger.h"
#include "sdk/core/Timer.h"
#include "sdk/net/StepNet.h"
#include "sdk/net/game/GameData.h"

#include <cmath>
#include <cstdio>

namespace Parlor {

namespace {

constexpr const char* kTaskLabel = "任务";
constexpr const char* kRedLabel = "抽奖";
constexpr const char* kPauseKey = "切到后台";
constexpr const char* kPauseLaterKey = "切到后台10";
constexpr const char* kResumeKey = "切回前台";
// Passed to FocusMgr::SetFocus to choose the halo: the saving button uses the first, while the
// task and draw buttons use the second, whose DrawImage label takes a text.
constexpr int kHaloLight = 0;
constexpr int kHaloLabel = 1;

void Track(const std::string& key) { SDKMananger::instance().Track(key); }

void Open(EnumUI id, ObjectArgs args = {}) { UIManager::Instance().OpenUI(id, args); }

void SetText(engine::Text* text, std::string value) {
    if (text) text->SetText(std::move(value));
}

void Show(engine::SceneObject* o, bool on) {
    if (o) o->SetActive(on);
}

// A missing object gives the origin, so callers can pass an unset reference without testing it
// first.
engine::Vec3 WorldOf(engine::SceneObject* o) { return o ? o->Transform().Position() : engine::Vec3{}; }

// The swaying label's text and sway, for the label halos' callbacks.
FocusMgr::HaloAction LabelAction(std::string text) {
    // The text is moved into the callback, which therefore owns it and can run after LabelAction
    // has returned. A halo without a DrawImage is left as it is.
    return [text = std::move(text)](engine::SceneObject* halo) {
        DrawImage* label = halo ? halo->Get<DrawImage>() : nullptr;
        if (!label) return;
        label->SetText(text);
        label->ResumeSway();
    };
}

void PauseLabel(engine::SceneObject* halo) {
    if (DrawImage* label = halo ? halo->Get<DrawImage>() : nullptr) label->PauseSway();
}

} // namespace

DataService* MainPanel::Data() {
    Game* game = Game::instance();
    return game ? game->dataService() : nullptr;
}

// The pointer is borrowed from the data service. Methods here fetch it again for each use and test
// it for null instead of storing it.
PlayerData* MainPanel::Player() {
    DataService* data = Data();
    return data ? data->playerData().get() : nullptr;
}

void MainPanel::PlaySound(const char* path) {
    Game* game = Game::instance();
    // The clip is loaded only once a sound manager is known to exist.
    if (SoundMgr* sound = game ? game->soundMgr() : nullptr)
        sound->PlayEffectSound(ResManager::Instance().LoadAudio(path), false);
}

// The fields left out keep their default values: catAnimObj, renUI, catUI, focusMar, the scenery
// state and the timers. MainPanelBase is default-constructed too, and alive_ gets a token of its
// own, so a callback holding the original's token says nothing about the copy. A new template
// field must be added here as well as in RemapReferences and Register, or clones lose it.
MainPanel::MainPanel(const MainPanel& o)
    : UIPanel(o), BG(o.BG), BG2(o.BG2), BG3(o.BG3), btnPurchase(o.btnPurchase), btnGuide(o.btnGuide),
      btnMap(o.btnMap), btnTask(o.btnTask), btnRed(o.btnRed), btnCash(o.btnCash),
      btnTurnTable(o.btnTurnTable), btnStrategy(o.btnStrategy), btnSignIn(o.btnSignIn),
      btnHeadPortraits(o.btnHeadPortraits), btnSaving(o.btnSaving), RecycleBtn(o.RecycleBtn),
      BuyCatProgress(o.BuyCatProgress), imageScenic(o.imageScenic), imageMap(o.imageMap), devilBG(o.devilBG),
      headPortraits(o.headPortraits), textSignIn(o.textSignIn), speetText(o.speetText), redText(o.redText),
      vcoinText(o.vcoinText), coinText(o.coinText), grid(o.grid), bubbleGrid(o.bubbleGrid), renObj(o.renObj),
      ImageSignIn(o.ImageSignIn), GridHintBG(o.GridHintBG), BtnHintBG(o.BtnHintBG), countText(o.countText),
      imageMask(o.imageMask), imageMaskText(o.imageMaskText), catSpeed(o.catSpeed), moveDis(o.moveDis),
      fx_DaKa(o.fx_DaKa), setCatSpeed(o.setCatSpeed), ImageRecycle(o.ImageRecycle),
      ImageWithdraw(o.ImageWithdraw), totalText(o.totalText) {}

// The fraction is dropped, not rounded: 12.9 shows as 12, and -0.5 shows as 0. The number is
// coloured and the unit set smaller through rich-text tags, so the Text that shows it must accept
// them.
std::string MainPanel::DistanceText(float metres) {
    return "<color=#faf6a4>" + std::to_string(static_cast<long long>(std::trunc(metres))) +
           "</color><size=30>米</size>";
}

std::string MainPanel::SpeedText(float speed) {
    // The widest finite float prints a sign, 39 digits, a point and two decimals, which with the
    // terminator makes 44 characters, so 48 is enough. A speed of 1.2 prints as 1.20.
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(speed));
    return std::string(buffer) + "米/秒";
}

// ---- Opening and start-up ----

void MainPanel::OnLoad() {
    UIPanel::OnLoad();
    HideSpeedBadge();
    BindButtons();
    // With IsMotivate off, these four reward entries are hidden. ShowTips makes the same test, so
    // the quiz reward is left out along with them.
    if (!Game::IsMotivate()) {
        Show(btnRed.Get(), false);
        Show(ImageRecycle.Get(), false);
        Show(ImageWithdraw.Get(), false);
        Show(btnTask.Get(), false);
    }
    PlayerData* player = Player();
    // No save record counts as 0, which shows "0/20" and also meets the refill condition below.
    const int count = player ? player->count : 0;
    SetText(countText.Get(), std::to_string(count) + kCountSuffix);
    if (engine::Slider* bar = BuyCatProgress.Get()) bar->SetValue(0);
    Game* game = Game::instance();
    GameConfig* config = game ? game->gameConfig() : nullptr;
    // An empty count starts the bar over the whole BuyInterval. Later refills arrive through
    // CoolDownTime, which brings its own number of seconds.
    if (count <= 0 && config) CoolDown2(config->config().BuyInterval);
    // The check opens only when the configuration asks for it and a save record exists whose CAIS
    // is not 1. TutorialStart holds the tutorial back while this panel is open.
    if (config && config->certification() == 1 && player && player->CAIS != 1) Open(EnumUI::CAISPanel);
    UpdateImageMask();
    Show(btnSignIn.Get(), false);
}

void MainPanel::BindButtons() {
    // Each tap is stored as a member pointer and called on this panel; the click's own object and
    // argument are ignored. OnCash and OnWithdraw each serve two buttons. RecycleBtn and
    // ImageSignIn are Button widgets, so Start attaches them through onClick instead.
    const auto bind = [this](const engine::Ref<engine::SceneObject>& button, void (MainPanel::*tap)()) {
        AddClick(button.Get(), [this, tap](engine::SceneObject*, const std::any&) { (this->*tap)(); });
    };
    bind(btnPurchase, &MainPanel::OnPurchase);
    bind(btnGuide, &MainPanel::OnGuide);
    bind(btnMap, &MainPanel::OnMap);
    bind(btnSignIn, &MainPanel::OnSignIn);
    bind(btnStrategy, &MainPanel::OnStrategy);
    bind(btnHeadPortraits, &MainPanel::OnHeadPortraits);
    bind(btnRed, &MainPanel::OnRed);
    bind(btnCash, &MainPanel::OnCash);
    bind(btnTurnTable, &MainPanel::OnCash);
    bind(btnSaving, &MainPanel::OnSaving);
    bind(ImageWithdraw, &MainPanel::OnWithdraw);
    bind(ImageRecycle, &MainPanel::OnWithdraw);
    bind(btnTask, &MainPanel::OnTask);
}

void MainPanel::Start() {
    UIPanel::Start();
    if (QM::StepNet* step = QM::StepNet::Instance.Get())
        step->TrackActivated(1);
    else
        engine::Log::Warning("MainPanel: no activation client; step 1 not reported");
    DataService* data = Data();
    if (data) data->SetTime();

    catObj = Owner().GetInChildren<catAnimation>(true);
    blendCatAnim = Owner().GetInChildren<Effect_BlendCat>(true);

    Game* game = Game::instance();
    // InIt gives the controller its "Panel" object before Refresh fills the grid. Both run before
    // RegisterHandlers, so a notification sent during this step does not reach this screen's
    // handlers.
    if (GridMgr* gridMgr = game ? game->gridMgr() : nullptr) {
        gridMgr->InIt(Owner().Find("Panel"));
        gridMgr->Refresh();
    } else {
        engine::Log::Error("MainPanel: no grid controller; the grid stays empty");
    }

    RegisterHandlers();
    if (engine::Button* tutorial = ImageSignIn.Get())
        tutorial->onClick.AddListener(this, [this] { OnTutorialSignIn(); });
    if (engine::Button* recycle = RecycleBtn.Get())
        recycle->onClick.AddListener(this,
                                     [] { Open(EnumUI::ShowTips, ObjectArgs{std::string(kRecycleHint)}); });
    noOperat = Owner().Get<NoOperation>();

    // Both counters start at "0" because UpdataBalance writes a text only when the balance list
    // holds an entry of its type.
    SetText(vcoinText.Get(), "0");
    SetText(redText.Get(), "0");

    LoadPlayerScenic();
    IsCatActive();
    UpdataBalance();
    StartCatWalk(nullptr);

    // The person's animation player is looked up from renObj at run time, so a template without
    // renObj or without a skeleton simply shows no walk.
    if (engine::SceneObject* person = renObj.Get()) renUI = person->Get<engine::SkeletonAnimation>();
    if (engine::SkeletonAnimation* ren = renUI.Get()) {
        ren->timeScale = 0.8f;
        ren->SetAnimation("02_walk", true);
    }
    // Found on this screen's own object. Without it the halo steps are skipped and the buttons
    // still work.
    focusMar = Owner().Get<FocusMgr>();

    const float height = static_cast<float>(engine::ScreenOf(*this).height);
    // The gaps scale with the screen so that the rows keep their proportions. A height of 1334
    // gives 1334 / 26.68 = 50 for the merge grid and 1334 / 19.05, about 70, for the bubble grid.
    if (engine::GridLayoutGroup* g = grid.Get()) g->spacing.y = height / kGridSpacingDivisor;
    if (engine::GridLayoutGroup* g = bubbleGrid.Get()) g->spacing.y = height / kBubbleSpacingDivisor;

    StartScenery();
    CalculateJourney();
    SetDevil();

    Timer::instance().RegisterAction(TimerAction::Of(this, &MainPanel::TutorialStart), kTutorialDelay, false);

    // The reply can come after the screen is gone. The callback therefore holds a weak token and a
    // Ref instead of a bare pointer, and tests both before it touches the panel.
    std::weak_ptr<int> alive = alive_;
    engine::Ref<MainPanel> self(this);
    MoneySystem::GameClient::FetchGameInfo(
        kSavingGame, [self, alive](bool success, const std::optional<std::string>&,
                                   const std::optional<std::string>&, std::shared_ptr<QM::GameData> data) {
            MainPanel* panel = self.Get();
            if (alive.expired() || !panel) return;
            // Only a successful reply tells the state of the pot.
            if (!success || !data || !data->extensions || !data->extensions->gameMoneyBox) return;
            // The field is a string, so it is compared with "0" as text. Any other value leaves
            // the saving button without a halo.
            if (data->extensions->gameMoneyBox->taked != "0") return;
            if (FocusMgr* focus = panel->focusMar.Get())
                focus->SetFocus(panel->btnSaving.Get(), WorldOf(panel->btnSaving.Get()), kHaloLight);
        });

    Open(EnumUI::TaskPanel);
    // The draw button's label first appears 30 seconds after start-up; OnRed arms the same delay
    // again after a tap.
    Timer::instance().RegisterAction(TimerAction::Of(this, &MainPanel::InitRedDraw), kRedDrawDelay, false);
    // The first call sets off the jackpot pulse; from then on each timer calls UIUpdate again.
    UIUpdate();
}

// Called once, from Start. Where a handler's name is overloaded, the static_cast picks the version
// taking Notification&, since the compiler cannot choose from the bare name. StartCatWalk, for
// one, also has a pointer version for resuming, and UpdataBalance has one without arguments that
// other methods here call directly.
void MainPanel::RegisterHandlers() {
    MessageDispacher& bus = MessageDispacher::Instance();
    bus.AddNotification(LanternEvent::ShowTips, DelMessageHandle::Of(this, &MainPanel::ShowTips));
    bus.AddNotification(LanternEvent::itmeChange, DelMessageHandle::Of(this, &MainPanel::ItmeChange2));
    bus.AddNotification(LanternEvent::CoolDownTime, DelMessageHandle::Of(this, &MainPanel::CoolDownTime));
    bus.AddNotification(LanternEvent::MaxUpgrade, DelMessageHandle::Of(this, &MainPanel::MaxUpgrade));
    bus.AddNotification(LanternEvent::MainPanelUpadte,
                        DelMessageHandle::Of(this, static_cast<void (MainPanel::*)(Notification&)>(
                                                       &MainPanel::LoadPlayerScenic)));
    bus.AddNotification(
        LanternEvent::StepGauge,
        DelMessageHandle::Of(this, static_cast<void (MainPanel::*)(Notification&)>(&MainPanel::StepGauge)));
    bus.AddNotification(LanternEvent::StartCatWalk,
                        DelMessageHandle::Of(
                            this, static_cast<void (MainPanel::*)(Notification&)>(&MainPanel::StartCatWalk)));
    bus.AddNotification(LanternEvent::SetCatSpeed, DelMessageHandle::Of(this, &MainPanel::SetCatSpeed));
    bus.AddNotification(LanternEvent::HeadPortraitsUpdata,
                        DelMessageHandle::Of(this, &MainPanel::HeadPortraitsUpdata));
    bus.AddNotification(LanternEvent::UpdataBalance,
                        DelMessageHandle::Of(this, static_cast<void (MainPanel::*)(Notification&)>(
                                                       &MainPanel::UpdataBalance)));
    bus.AddNotification(LanternEvent::stepAward, DelMessageHandle::Of(this, &MainPanel::StepAward));
    bus.AddNotification(LanternEvent::UpdateImageMask,
                        DelMessageHandle::Of(this, static_cast<void (MainPanel::*)(Notification&)>(
                                                       &MainPanel::UpdateImageMask)));
    bus.AddNotification(LanternEvent::InTheCat, DelMessageHandle::Of(this, &MainPanel::InTheCat));
    bus.AddNotification(
        LanternEvent::ISBtnTrue,
        DelMessageHandle::Of(this, static_cast<void (MainPanel::*)(Notification&)>(&MainPanel::ISBtnTrue)));
    bus.AddNotification(LanternEvent::InitTask, DelMessageHandle::Of(this, &MainPanel::InitTask));
}

// ---- Buttons ----

void MainPanel::OnPurchase() {
    PlayerData* player = Player();
    // During the first login a tap also reports tutorial step 1, and it does so before the
    // purchase is requested. The buy message is sent in either case.
    if (player && player->firstLogin == 0) {
        Notification guide(LanternEvent::GuidanceCallback);
        guide.SetInt("GuiTY", 1);
        guide.Send();
    }
    Notification(LanternEvent::buy).Send();
}

void MainPanel::OnGuide() {
    Track("图鉴_入口点击");
    Open(EnumUI::GuidePanel);
}

void MainPanel::OnMap() {
    Track("地图_入口点击");
    Open(EnumUI::MapPanel);
}

void MainPanel::OnStrategy() {
    Track("攻略_入口点击");
    Open(EnumUI::StrategyPanel);
}

void MainPanel::OnHeadPortraits() {
    Track("头像_入口点击");
    engine::Image* avatar = headPortraits.Get();
    // The panel receives the avatar now on show, or an empty sprite when the image is missing, so
    // the argument list keeps its length.
    Open(EnumUI::HeadPortraitsPanel, ObjectArgs{avatar ? avatar->sprite : engine::SpritePtr()});
}

void MainPanel::OnRed() {
    // The label's sway is paused, not removed. InitRedDraw resumes it through LabelAction when the
    // delay armed below runs out, even if the wheel cannot start.
    if (FocusMgr* focus = focusMar.Get(); focus && btnRed)
        focus->SetHaloAct(btnRed->Name(), false, PauseLabel);
    Timer::instance().RegisterAction(TimerAction::Of(this, &MainPanel::InitRedDraw), kRedDrawDelay, false);
    Track("抽红包_入口点击");
    auto wheel = MoneySystem::MoneySystem::instance().GetModel<MoneySystem::GameTurnTable>();
    if (!wheel) {
        engine::Log::Warning("MainPanel: the red-envelope wheel is not running");
        return;
    }
    // The callback captures nothing from the panel, so it needs no check that the screen still
    // exists. A failed start opens no panel.
    wheel->Start([](bool success, std::shared_ptr<QM::GameData> data) {
        if (success) Open(EnumUI::GameTurnTablePanel, ObjectArgs{data});
    });
}

void MainPanel::OnCash() {
    Track("抽现金_入口点击");
    auto wheel = MoneySystem::MoneySystem::instance().GetModel<MoneySystem::GameTurnTable__Cash>();
    if (!wheel) {
        engine::Log::Warning("MainPanel: the cash wheel is not running");
        return;
    }
    wheel->Start([](bool success, std::shared_ptr<QM::GameData> data) {
        if (success) Open(EnumUI::GameTurnTableCashPanel, ObjectArgs{data});
    });
}

void MainPanel::OnSaving() {
    // Start's reply put this halo on, and the tap deletes it outright, unlike the labels on the
    // task and draw buttons, which are only paused.
    if (FocusMgr* focus = focusMar.Get(); focus && btnSaving) focus->DeleHalo(btnSaving->Name());
    Track("存钱罐_入口点击");
    Open(EnumUI::PopupSavingPanel);
}

void MainPanel::OnWithdraw() {
    Track("提现_入口点击");
    Open(EnumUI::WithdrawPanel);
}

void MainPanel::OnTask() {
    // The paused label sways again when an InitTask message with TY 1 arrives.
    if (FocusMgr* focus = focusMar.Get(); focus && btnTask)
        focus->SetHaloAct(btnTask->Name(), false, PauseLabel);
    Track("任务_入口点击");
    Open(EnumUI::TaskPanel);
}

void MainPanel::OnSignIn() {
    PlayerData* player = Player();
    // A returning player checks in at once. A first login, or a missing save record, reports
    // tutorial step 4 instead and turns ImageSignIn off, so that a tap there does not report the
    // same step again.
    if (player && player->firstLogin != 0) {
        Track("打卡_入口点击");
        SignlnBtn();
        return;
    }
    Notification guide(LanternEvent::GuidanceCallback);
    guide.SetInt("GuiTY", 4);
    guide.Send();
    if (engine::Button* tutorial = ImageSignIn.Get()) tutorial->interactable = false;
}

void MainPanel::OnTutorialSignIn() {
    PlayerData* player = Player();
    // Unlike OnSignIn, this handler ignores the tap when there is no save record, and also once
    // the first login is over.
    if (!player || player->firstLogin != 0) return;
    Notification guide(LanternEvent::GuidanceCallback);
    guide.SetInt("GuiTY", 4);
    guide.Send();
    if (engine::Button* tutorial = ImageSignIn.Get()) tutorial->interactable = false;
}

// ---- Bus handlers of the screen ----

void MainPanel::ShowTips(Notification& n) {
    const std::string tips = n.GetString("Tips");
    const int kind = n.GetInt("TipsTY");
    const float bonus = n.GetFloat("Bonus");
    // Kinds 1 and 2 are quiz results and lead to a reward instead of a tip when IsMotivate is on.
    // Kind 3, for example, opens the tip with its text, and so does kind 1 with IsMotivate off.
    if (!Game::IsMotivate() || (kind != 1 && kind != 2)) {
        Open(EnumUI::ShowTips, ObjectArgs{tips});
        return;
    }
    PlayerData* player = Player();
    // Three arguments select the quiz reward. With TipsTY 2 and Bonus 0.5 it receives the current
    // city's id, 2 and 0.5; the id is 0 without a save record.
    ClockReward(player ? player->currentCityID : 0, kind, bonus);
}

void MainPanel::ItmeChange2(Notification& n) {
    SetText(countText.Get(), std::to_string(n.GetInt("count")) + kCountSuffix);
}

void MainPanel::CoolDownTime(Notification& n) {
    const float seconds = n.GetFloat("coolDownTime");
    PlayerData* player = Player();
    Game* game = Game::instance();
    GameConfig* config = game ? game->gameConfig() : nullptr;
    // Without a configuration the limit is 0, so a count of 0 or more goes to the mask branch.
    // With a limit of 20, a count of 19 runs the bar and a count of 20 enables the mask.
    const int max = config ? config->config().MaxFrequency : 0;
    if (player && player->count < max)
        CoolDown2(seconds);
    else if (engine::Image* mask = imageMask.Get())
        mask->SetEnabled(true);
}

void MainPanel::MaxUpgrade(Notification& n) {
    Open(EnumUI::UnlockPanel, ObjectArgs{CatOf(n, "UnlockEntity")});
    // The joined path is a temporary that lives until this statement ends, so PlaySound may read
    // the pointer during the call but must not keep it.
    PlaySound((std::string(kUnlockSound) + "1").c_str());
    Notification(LanternEvent::ISBubble).Send();
    Notification(LanternEvent::ISPopupRed).Send();
    Game* game = Game::instance();
    if (StoreService* store = game ? game->storeService() : nullptr) store->Budget();
}

void MainPanel::HeadPortraitsUpdata(Notification& n) {
    engine::Image* avatar = headPortraits.Get();
    if (!avatar) return;
    // A null result clears the avatar; the old picture is not kept.
    const auto* sprite = n.GetItemAs<engine::SpritePtr>("sprite");
    avatar->sprite = sprite ? *sprite : engine::SpritePtr();
}

void MainPanel::UpdataBalance(Notification&) { UpdataBalance(); }

void MainPanel::UpdataBalance() {
    DataService* data = Data();
    if (!data) return;
    // The entry's own awardType decides the counter, not the dictionary key: 0 goes to redText and
    // 3 to vcoinText, while other types are passed over. Null entries are skipped, and if two
    // entries share a type the later one in the iteration stays on show.
    for (const auto& [type, balance] : data->BalanceInfoDictionary()) {
        if (!balance) continue;
        const std::string amount = Fernwood::SDK::StaticCategory::FormatGeneral(balance->amount, 7);
        if (balance->awardType == 0) SetText(redText.Get(), amount);
        if (balance->awardType == 3) SetText(vcoinText.Get(), amount);
    }
}

void MainPanel::UpdateImageMask(Notification&) { UpdateImageMask(); }

void MainPanel::UpdateImageMask() {
    Game* game = Game::instance();
    StoreService* store = game ? game->storeService() : nullptr;
    // The conditional makes a temporary shared_ptr, and binding it to the reference keeps it, and
    // so the cat, alive to the end of the method. With no cat on sale the earlier picture and
    // level stay.
    const std::shared_ptr<Entity>& cat = store ? store->commodity() : nullptr;
    if (!cat) return;
    if (engine::Image* mask = imageMask.Get())
        mask->sprite = ResManager::Instance().LoadSprite("cat/" + cat->icon);
    SetText(imageMaskText.Get(), std::to_string(cat->level));
}

void MainPanel::InitTask(Notification& n) {
    if (n.GetInt("TY") != 1) return;
    if (FocusMgr* focus = focusMar.Get())
        focus->SetFocus(btnTask.Get(), WorldOf(btnTask.Get()), kHaloLabel, LabelAction(kTaskLabel));
}

// ---- Timers and routines ----

void MainPanel::CoolDown2(float seconds) {
    // Without this stop two routines would write to the same bar in turn and it would jump between
    // their values.
    refill_.Stop();
    refill_ = StartRoutine(CoolDown2Routine(seconds));
}

engine::Routine MainPanel::CoolDown2Routine(float seconds) {
    const float total = seconds;
    float elapsed = 0;
    const auto set = [this](float v) {
        if (engine::Slider* bar = BuyCatProgress.Get()) bar->SetValue(v);
    };
    set(0);
    // This test also guards the division. With a total of 0.05 seconds and frames of 0.02, the bar
    // shows 0, then 0.02 / 0.05 = 0.4, then 0.8; at 0.06 the loop ends and the bar is set to 1.
    if (total > 0) {
        set(elapsed / total);
        // Waiting before the first addition leaves out the frame in which the refill began, whose
        // deltaTime covers time before the start.
        co_await engine::NextFrame{};
        for (;;) {
            elapsed += GetRuntime().Time().deltaTime;
            if (elapsed > total) break;
            set(elapsed / total);
            co_await engine::NextFrame{};
        }
    }
    // A total of 0 or less is a refill already done.
    set(1);
    co_await engine::NextFrame{};
}

void MainPanel::UIUpdate() {
    auto wheel = MoneySystem::MoneySystem::instance().GetModel<MoneySystem::GameTurnTable>();
    // Without a running wheel the figure reads 0, and the pulse and the timer go on, so a wheel
    // that appears later is picked up at the next pulse.
    SetText(totalText.Get(), std::to_string(wheel ? wheel->total : 0) + "元");
    if (engine::Text* text = totalText.Get()) {
        engine::SceneObject* figure = text->OwnerPtr();
        // Tweens still running on the figure are ended first, so that two pulses do not pull its
        // scale in different directions.
        engine::tween::Kill(figure);
        // The growth takes 0.25 seconds and the figure may be gone by then, so the second tween
        // starts only if the reference still holds. With 2 seconds to settle, a pulse lasts 2.25
        // seconds, less than the shortest interval of 5.
        engine::Ref<engine::SceneObject> ref(figure);
        engine::tween::Scale(figure, engine::Vec3{1.2f, 1.2f, 1.2f}, 0.25f)
            ->SetEase(engine::Ease::OutBack)
            ->OnComplete([ref] {
                if (ref)
                    engine::tween::Scale(ref.Get(), engine::Vec3{1, 1, 1}, 2)
                        ->SetEase(engine::Ease::OutElastic);
            });
    }
    // One timer at a time: the one that fired (or any earlier one) goes before the next is made.
    if (jackpotTimer_) jackpotTimer_->Destroy();
    jackpotInterval_ = engine::Random::Range(5, 10);
    // The timer belongs to the SDK, so its callback makes the same two checks as the reply in
    // Start before it calls back into the panel.
    std::weak_ptr<int> alive = alive_;
    engine::Ref<MainPanel> self(this);
    jackpotTimer_ = QM::Timer::Create(
        static_cast<float>(jackpotInterval_), 1,
        [self, alive] {
            if (!alive.expired() && self) self->UIUpdate();
        },
        true);
    jackpotTimer_->Start();
}

void MainPanel::InitRedDraw() {
    // Setting the focus again is also how a label paused by OnRed starts to sway, since
    // LabelAction resumes it.
    if (FocusMgr* focus = focusMar.Get())
        focus->SetFocus(btnRed.Get(), WorldOf(btnRed.Get()), kHaloLabel, LabelAction(kRedLabel));
}

void MainPanel::TutorialStart() {
    PlayerData* player = Player();
    if (!player || player->firstLogin != 0) return;
    // The tutorial's cover would hide the real-name check, which cannot be closed: wait for it to go.
    const auto& open = UIManager::Instance().dicOpenPanels;
    // An entry can be present yet empty, so both the key and its value are tested. While the panel
    // is open the method arms itself again every 0.1 seconds; the first login is tested anew on
    // each pass.
    if (auto it = open.find(static_cast<int>(EnumUI::CAISPanel)); it != open.end() && it->second) {
        Timer::instance().RegisterAction(TimerAction::Of(this, &MainPanel::TutorialStart), kTutorialDelay,
                                         false);
        return;
    }
    Open(EnumUI::GuidancePanel, TutorialArgs());
}

ObjectArgs MainPanel::TutorialArgs() const {
    engine::SceneObject* cells = grid ? grid->OwnerPtr() : nullptr;
    // A cell that does not exist gives an empty reference, so the later arguments keep their
    // places. With two cells in the grid, cell(2) is empty.
    const auto cell = [cells](std::size_t i) {
        return engine::Ref<engine::SceneObject>(cells && i < cells->Children().size() ? cells->Child(i)
                                                                                      : nullptr);
    };
    catAnimation* walking = catObj.Get();
    // The receiver reads these by position, so their order and types must not change without it.
    // The cat's position is a value taken now and does not follow the cat as it walks.
    return ObjectArgs{GridHintBG,
                      BtnHintBG,
                      btnPurchase,
                      cell(0),
                      cell(1),
                      cell(2),
                      WorldOf(walking ? walking->OwnerPtr() : nullptr),
                      engine::Ref<engine::SceneObject>(ImageSignIn ? ImageSignIn->OwnerPtr() : nullptr)};
}

void MainPanel::OnPause(bool paused) {
    if (paused) {
        SDKMananger::instance().Track(kPauseKey, buriedPoint);
        // Besides the event sent at once, PauseTen sends a second one when 10 seconds have passed
        // on the timer. Both carry buriedPoint.
        Timer::instance().RegisterAction(TimerAction::Of(this, &MainPanel::PauseTen), kPauseDelay, false);
    } else {
        Track(kResumeKey);
    }
}

void MainPanel::PauseTen() { SDKMananger::instance().Track(kPauseLaterKey, buriedPoint); }

void MainPanel::OnDestroy() {
    // The timer is ended before the base class tears down, so no pulse starts during the teardown.
    // Clearing the pointer makes JackpotTimer() return null afterwards.
    if (jackpotTimer_) jackpotTimer_->Destroy();
    jackpotTimer_.reset();
    UIPanel::OnDestroy();
}

// ---- Template ----

void MainPanel::RemapReferences(const engine::CloneMap& map) {
    // Copied references still point into the object tree that was cloned; the map turns them to
    // the matching objects of the clone. A reference missing from this method would leave the
    // clone driving the original's widgets.
    UIPanel::RemapReferences(map);
    map.Remap(BG);
    map.Remap(BG2);
    map.Remap(BG3);
    // The list holds pointers so that the loop changes the fields themselves. Its members must
    // share one Ref type, which is why references of other types are remapped on their own.
    for (auto* ref : {&btnPurchase, &btnGuide, &btnMap, &btnTask, &btnRed, &btnCash, &btnTurnTable,
                      &btnStrategy, &btnSignIn, &btnHeadPortraits, &btnSaving, &devilBG, &renObj, &catAnimObj,
                      &GridHintBG, &BtnHintBG, &ImageRecycle, &ImageWithdraw})
        map.Remap(*ref);
    map.Remap(RecycleBtn);
    map.Remap(BuyCatProgress);
    map.Remap(imageScenic);
    map.Remap(imageMap);
    map.Remap(headPortraits);
    for (auto* ref :
         {&textSignIn, &speetText, &redText, &vcoinText, &coinText, &countText, &imageMaskText, &totalText})
        map.Remap(*ref);
    map.Remap(grid);
    map.Remap(bubbleGrid);
    map.Remap(ImageSignIn);
    map.Remap(renUI);
    map.Remap(catUI);
    map.Remap(imageMask);
    map.Remap(fx_DaKa);
    map.Remap(focusMar);
}

void MainPanel::Register(engine::ComponentRegistry& registry) {
    registry.Register<MainPanel>("Parlor::MainPanel", [](MainPanel& c, const engine::PropertyReader& p) {
        // The base settings are read first, then this class's own. Each key must match the name
        // stored in the template. catAnimObj, renUI, catUI and focusMar are absent because they
        // are found at run time.
        LoadUIPanelProperties(c, p);
        const auto image = [&p](const char* key) { return p.Component<engine::Image>(key); };
        const auto text = [&p](const char* key) { return p.Component<engine::Text>(key); };
        c.BG = image("BG");
        c.BG2 = image("BG2");
        c.BG3 = image("BG3");
        c.btnPurchase = p.Object("btnPurchase");
        c.btnGuide = p.Object("btnGuide");
        c.btnMap = p.Object("btnMap");
        c.btnTask = p.Object("btnTask");
        c.btnRed = p.Object("btnRed");
        c.btnCash = p.Object("btnCash");
        c.btnTurnTable = p.Object("btnTurnTable");
        c.btnStrategy = p.Object("btnStrategy");
        c.btnSignIn = p.Object("btnSignIn");
        c.btnHeadPortraits = p.Object("btnHeadPortraits");
        c.btnSaving = p.Object("btnSaving");
        c.RecycleBtn = p.Component<engine::Button>("RecycleBtn");
        c.BuyCatProgress = p.Component<engine::Slider>("BuyCatProgress");
        c.imageScenic = image("imageScenic");
        c.imageMap = image("imageMap");
        c.devilBG = p.Object("devilBG");
        c.headPortraits = image("headPortraits");
        c.textSignIn = text("textSignIn");
        c.speetText = text("speetText");
        c.redText = text("redText");
        c.vcoinText = text("vcoinText");
        c.coinText = text("coinText");
        c.grid = p.Component<engine::GridLayoutGroup>("grid");
        c.bubbleGrid = p.Component<engine::GridLayoutGroup>("bubbleGrid");
        c.renObj = p.Object("renObj");
        c.ImageSignIn = p.Component<engine::Button>("ImageSignIn");
        c.GridHintBG = p.Object("GridHintBG");
        c.BtnHintBG = p.Object("BtnHintBG");
        c.countText = text("countText");
        c.imageMask = image("imageMask");
        c.imageMaskText = text("imageMaskText");
        // The current value is passed as the fallback, so a template without this key keeps the
        // header's 1.2. moveDis and setCatSpeed work the same way, falling back to -1 and 1.
        c.catSpeed = p.Float("catSpeed", c.catSpeed);
        c.moveDis = p.Float("moveDis", c.moveDis);
        c.fx_DaKa = p.Component<Fx_DaKaStarFly>("fx_DaKa");
        c.setCatSpeed = p.Int("setCatSpeed", c.setCatSpeed);
        c.ImageRecycle = p.Object("ImageRecycle");
        c.ImageWithdraw = p.Object("ImageWithdraw");
        c.totalText = text("totalText");
    });
}

} // namespace Parlor
