// The journey of the main screen: the walking cat's legs from spot to spot, the pedometer, arrival and
// check-in, the scenery, petting, and the quiz and walking-step rewards.
#include "screens/main/MainPanel.h"

#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/Tween.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/widgets/Button.h"
#include "framework/ResManager.h"
#include "framework/data/StaticCategory.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/Notification.h"
#include "framework/ui/EnumUI.h"
#include "framework/ui/UIManager.h"
#include "game/Game.h"
#include "game/Timer.h"
#include "game/data/GameConfig.h"
#include "game/data/Map.h"
#include "game/data/NumberText.h"
#include "game/data/Payload.h"
#include "game/data/PlayerData.h"
#include "game/fx/RewardCollectMgr.h"
#include "game/grid/ItemBox.h"
#include "game/grid/catAnimation.h"
#include "game/money/GameClient.h"
#include "game/money/TaskType.h"
#include "game/rules/DataService.h"
#include "screens/fx/FocusMgr.h"
#include "screens/main/Fx_DaKaStarFly.h"
#include "sdk/net/game/GameAward.h"
#include "sdk/net/game/GameData.h"
#include "sdk/net/game/GameServerRequestExtends.h"

#include <algorithm>

namespace Parlor {

namespace {

constexpr int kHaloLight = 0;

// Looks the map up anew on each call and gives null while the game or its config does not exist,
// so callers must test the result before using it.
std::shared_ptr<Map> MapConfig() {
    Game* game = Game::instance();
    return game && game->gameConfig() ? game->gameConfig()->GetConfig<Map>() : nullptr;
}

// A distance that is not a whole number counts as 0 metres after a warning. A leg of 0 metres
// started by StepGauge ends on the first tick that Pedometer counts and adds nothing to the walked
// total.
float Distance(const Landmark& spot) {
    const std::optional<int> metres = ParseWholeNumber(spot.distance);
    if (!metres) engine::Log::Warning("MainPanel: spot " + std::to_string(spot.id) + " has no distance");
    return static_cast<float>(metres.value_or(0));
}

// The spot ids of a city row, in order; parts that are not whole numbers are skipped.
std::vector<int> SpotIds(const Scenic& city) {
    std::vector<int> ids;
    for (const std::string& part : Map::LandmarkIds(city))
        if (const std::optional<int> id = ParseWholeNumber(part)) ids.push_back(*id);
    return ids;
}

// Metres of the journey up to and including the first `spotsHere` spots of the current city: every spot
// of the earlier cities (ids missing from the landmark list are skipped) plus those spots.
float WalkedTotal(const Map& map, int currentCity, int spotsHere) {
    float total = 0;
    for (const auto& city : map.map) {
        if (!city) continue;
        const std::vector<int> ids = SpotIds(*city);
        // Later cities keep 0 here. Example: city 1 has spots of 100 and 200 metres, city 2 has
        // spots of 50 and 70; with currentCity 2 and spotsHere 1 the total is 100 + 200 + 50 =
        // 350. A negative spotsHere is raised to 0 before the cast, since as an unsigned size it
        // would become huge and take the whole city.
        std::size_t take = 0;
        if (city->level < currentCity)
            take = ids.size();
        else if (city->level == currentCity)
            take = std::min(ids.size(), static_cast<std::size_t>(std::max(spotsHere, 0)));
        for (std::size_t i = 0; i < take; ++i)
            if (const auto spot = map.FindLandmark(ids[i])) total += Distance(*spot);
    }
    return total;
}

void Show(engine::SceneObject* o, bool on) {
    if (o) o->SetActive(on);
}

void Send(int id) { Notification(id).Send(); }

// Shows the first `count` marks under `parent` and hides the rest.
void ShowMarks(engine::SceneObject* parent, int count) {
    if (!parent) return;
    const auto& marks = parent->Children();
    // The comparison is signed, so a count of 0 or less hides all marks, and a count above the
    // number of children shows them all.
    for (std::size_t i = 0; i < marks.size(); ++i) marks[i]->SetActive(static_cast<int>(i) < count);
}

} // namespace

// The index is the number of check-ins already made, which makes it the zero-based position of the
// next spot. It is clamped to the list: with 5 spots, 7 gives the last one and -1 the first. The
// result is null when there is no player, no current city or the city has no spots.
std::shared_ptr<Landmark> MainPanel::SpotAt(int index) {
    PlayerData* player = Player();
    if (!player || !player->currentMap || player->currentMap->landmark.empty()) return nullptr;
    const auto& spots = player->currentMap->landmark;
    const std::size_t i = index < 0 ? 0 : std::min(static_cast<std::size_t>(index), spots.size() - 1);
    return spots[i];
}

// The tile placed as the walking cat comes first, then the cat stored with the player. The second
// case covers a stored cat that has no tile in catItem; without either the speed is 0.
float MainPanel::WalkingSpeed() const {
    if (ItemBox* tile = catItem.Get(); tile && tile->entity) return tile->entity->speed;
    PlayerData* player = Player();
    return player && player->exhibitionCat ? player->exhibitionCat->speed : 0;
}

void MainPanel::ShowSpeedBadge() {
    engine::Text* text = speetText.Get();
    if (!text) return;
    // Uses the same product as Pedometer, so the badge shows the metres taken off per tick: a cat
    // of speed 5 with setCatSpeed 2 shows 10.
    text->SetText(SpeedText(WalkingSpeed() * static_cast<float>(setCatSpeed)));
    Show(text->Owner().Parent(), true);
}

void MainPanel::HideSpeedBadge() {
    if (engine::Text* text = speetText.Get()) Show(text->Owner().Parent(), false);
}

// Sets the time scale together with the animation, which also wakes a cat that ClockStop froze at
// time scale 0.
void MainPanel::PlayCatWalk(bool running) {
    engine::SkeletonAnimation* cat = catUI.Get();
    if (!cat) return;
    if (running) {
        cat->timeScale = 1.5f;
        cat->SetAnimation("run", true);
        return;
    }
    cat->timeScale = 1;
    // Models differ in the name of their walking animation, so "move" is used where the model has
    // it and "walk" otherwise.
    cat->SetAnimation(cat->HasAnimation("move") ? "move" : "walk", true);
}

// ---- City, walking cat, legs ----

void MainPanel::LoadPlayerScenic(Notification&) { LoadPlayerScenic(); }

// Puts the current city on screen and clears the check-in marks, which SetDevil or the callback in
// ISBtnTrue fill again from the record count. The city name is also the sprite name in both
// folders; when a sprite does not load, the previous picture stays.
void MainPanel::LoadPlayerScenic() {
    PlayerData* player = Player();
    if (!player || !player->currentMap) return;
    const std::string& name = player->currentMap->name;
    if (engine::Text* text = coinText.Get()) text->SetText(name);
    devilID = 0;
    ShowMarks(devilBG.Get(), 0);
    if (engine::SpritePtr scenery = ResManager::Instance().LoadSprite(kScenicFolder + name)) {
        if (engine::Image* tile = BG.Get()) tile->sprite = scenery;
        if (engine::Image* tile = BG2.Get()) tile->sprite = scenery;
    }
    if (engine::SpritePtr icon = ResManager::Instance().LoadSprite(kIconFolder + name))
        if (engine::Image* map = imageMap.Get()) map->sprite = icon;
}

void MainPanel::IsCatActive() {
    PlayerData* player = Player();
    catAnimation* walking = catObj.Get();
    if (!player || !player->exhibitionCat || !walking) return;
    walking->Owner().SetActive(true);
    // The model may be null, and then catUI is null too; the animation calls on catUI test for
    // that. catAnimObj and catUI are set as a pair so that they refer to the same model.
    engine::SceneObject* model = walking->IsCatActive(player->exhibitionCat);
    catAnimObj = model;
    catUI = model ? model->Get<engine::SkeletonAnimation>() : nullptr;
    PlayCatWalk(setCatSpeed != 1);
    ShowSpeedBadge();
}

void MainPanel::StartCatWalk(Notification& n) { StartCatWalk(&n); }

// Starts or resumes the walk. With a message, the tile under "CatData" takes over as the walking
// cat; with null, the cat stored with the player goes on. The order matters: the finished journey
// is handled first, then the swap of tiles, and a leg is started last, when the new cat is known.
void MainPanel::StartCatWalk(Notification* message) {
    PlayerData* player = Player();
    DataService* data = Data();
    if (!player || !data) return;
    if (player->firstLogin == 0) {
        Notification guide(LanternEvent::GuidanceCallback);
        guide.SetInt("GuiTY", 3);
        guide.Send();
    }
    ItemBox* dropped = message ? TileOf(*message, "CatData") : nullptr;
    if (!data->Finish()) {
        if (engine::Text* text = textSignIn.Get()) text->SetText(kEnded);
        HideSpeedBadge();
        // A negative remainder means that no leg exists. It is the value that the last line of
        // this method tests before starting one, so if Finish later returns true, the next call
        // begins a new leg.
        moveDis = -1;
        clockStartShop = false;
        destinationHind = kEnded;
        // The journey is over: a tile dropped now does not become the walking cat.
        if (dropped && dropped != catItem.Get()) {
            dropped->catCondition = false;
            dropped->ReturnToTheOrigin();
        }
        return;
    }
    if (message) {
        if (ItemBox* current = catItem.Get()) {
            // Dropping the walking cat onto its own place changes nothing. Without this return the
            // tile would be sent back to its origin while still being the walking cat.
            if (dropped == current) return;
            // The old tile is released before catItem is overwritten, because afterwards nothing
            // here refers to it.
            current->catCondition = false;
            current->ReturnToTheOrigin();
        }
        PlaySound(kWalkSound);
        catItem = dropped;
        if (dropped && dropped->entity) {
            player->exhibitionCat = dropped->entity;
            data->speed(dropped->entity->speed);
            catAnimation* walking = catObj.Get();
            engine::SceneObject* model = walking ? walking->LoadCat(dropped->entity->icon) : nullptr;
            catAnimObj = model;
            catUI = model ? model->Get<engine::SkeletonAnimation>() : nullptr;
            PlayCatWalk(setCatSpeed != 1);
        }
    }
    if (!player->exhibitionCat) return;
    if (catAnimation* walking = catObj.Get()) walking->Owner().SetActive(true);
    ShowSpeedBadge();
    data->Save();
    // A remainder of 0 or more is left alone: at 0 the cat stands at a reached spot, and a
    // positive value is a leg whose metres must not be reset by changing the cat.
    if (moveDis < 0) StepGauge();
}

void MainPanel::StepGauge(Notification&) { StepGauge(); }

// Begins a leg when nothing is left to walk, otherwise resumes the present one with its remaining
// metres. Both paths end by registering Pedometer as the timer action. With no spot in the city it
// returns before that, so no timer action is registered.
void MainPanel::StepGauge() {
    PlayerData* player = Player();
    if (!player) return;
    if (moveDis <= 0) {
        // The record count is the index of the spot after the last one checked in: after 2
        // check-ins, index 2 is the third spot.
        const std::shared_ptr<Landmark> spot = SpotAt(player->GetRecordCount());
        if (!spot) {
            engine::Log::Error("MainPanel: the current city has no spots; no leg starts");
            return;
        }
        moveDis = Distance(*spot);
        PlaySound(kReachSound);
    } else {
        Show(btnSignIn.Get(), false);
    }
    if (engine::Text* text = textSignIn.Get()) text->SetText(DistanceText(moveDis));
    Timer::instance().RegisterAction(TimerAction::Of(this, &MainPanel::Pedometer), 1, true);
    ShowSpeedBadge();
}

// One tick of the walk. It takes the cat's metres off the leg and adds them to the player's total,
// and on arrival it stops itself, opens the check-in and halts the scenery. Without a cat tile in
// catItem the tick returns early and the leg does not shrink.
void MainPanel::Pedometer() {
    ItemBox* tile = catItem.Get();
    if (!tile || !tile->entity) return;
    PlayerData* player = Player();
    DataService* data = Data();
    if (!player || !data) return;
    const float v = tile->entity->speed * static_cast<float>(setCatSpeed);
    moveDis -= v;
    data->currentSpeed(v);
    player->step += v;
    // The overshoot is taken back: the walked total grows by exactly the leg.
    if (moveDis <= 0) player->step += moveDis;

    Notification walked(LanternEvent::AlreadyJourney);
    walked.SetFloat("Step", v);
    walked.Send();

    if (engine::Text* text = textSignIn.Get()) text->SetText(DistanceText(moveDis));
    if (moveDis > 0) {
        Show(btnSignIn.Get(), false);
        return;
    }

    // The action must equal the one registered in StepGauge, the same object and method, for the
    // timer to find it.
    Timer::instance().RemoveAction(TimerAction::Of(this, &MainPanel::Pedometer));
    // Reads catItem again instead of using the tile fetched before the notification was sent. The
    // plain cat speed replaces the v reported above, which included setCatSpeed.
    if (ItemBox* still = catItem.Get(); still && still->entity) data->currentSpeed(still->entity->speed);
    if (engine::Text* text = textSignIn.Get()) text->SetText(kReached);
    Show(btnSignIn.Get(), true);
    HideSpeedBadge();
    PlaySound(kReachSound);
    // Must be 0 and not the negative overshoot: StartCatWalk would take a negative value for a
    // missing leg and start the next one before the check-in.
    moveDis = 0;
    // One more than the check-ins made, which is what lets SignlnBtn accept exactly one. With 2
    // check-ins it becomes 3; the button passes at 2 < 3 and refuses once the count is 3.
    player->clockCount = player->GetRecordCount() + 1;
    // The sums of a whole leg of float ticks drift by metres: the walked total is put on the exact
    // distance up to the reached spot, so that the next city starts at 0 walked.
    if (const std::shared_ptr<Map> map = MapConfig())
        player->step = WalkedTotal(*map, player->currentCityID, player->clockCount);
    Send(LanternEvent::ISClock);
    Send(LanternEvent::UPCrtyName);
    ClockStop();
    if (FocusMgr* focus = focusMar.Get(); focus && btnSignIn)
        focus->SetFocus(btnSignIn.Get(), btnSignIn->Transform().Position(), kHaloLight);
}

// ---- Scene ----

void MainPanel::ClockStop() {
    // Halts the scenery where it stands. The tiles keep their position and their entry in sub, and
    // ISRun is set to false, so the next BGMove goes on to the same station instead of picking a
    // new one.
    if (BG) engine::tween::Kill(BG->OwnerPtr());
    if (BG2) engine::tween::Kill(BG2->OwnerPtr());
    if (catAnimation* walking = catObj.Get()) engine::tween::Kill(walking->OwnerPtr());
    if (engine::SkeletonAnimation* ren = renUI.Get()) {
        ren->timeScale = 0;
        ren->SetAnimation("02_walk", true);
    }
    if (engine::SkeletonAnimation* cat = catUI.Get()) {
        cat->timeScale = 0;
        cat->SetAnimation(cat->HasAnimation("move") ? "move" : "walk", true);
    }
    ISRun = false;
    clockStartShop = false;
}

void MainPanel::ClockStart() {
    if (engine::SkeletonAnimation* ren = renUI.Get()) {
        ren->timeScale = 0.8f;
        ren->SetAnimation("02_walk", true);
    }
    PlayCatWalk(false);
    // BGMove has to run before ISRun turns true. After ClockStop the flag is false, and each tile
    // finishes its interrupted stretch; with the flag already true it would move on to another
    // station halfway.
    BGMove(BG.Get(), 0);
    BGMove(BG2.Get(), 1);
    ISRun = true;
    clockStartShop = true;
}

// Lays the tiles out side by side: BG on the left, BG2 in the middle, BG3 on the right. The
// stations in run must be filled before BGMove, which reads its targets from them. BG and BG2 are
// the tiles set moving here.
void MainPanel::StartScenery() {
    for (engine::Image* tile : {BG.Get(), BG2.Get(), BG3.Get()})
        if (tile) tile->Owner().Transform().SetLocalPosition({kStationMid, 0, 0});
    if (BG) BG->Owner().Transform().SetLocalPosition({kStationLeft, 0, 0});
    if (BG3) BG3->Owner().Transform().SetLocalPosition({kStationRight, 0, 0});
    run = {engine::Vec3{kStationLeft, 0, 0}, engine::Vec3{kStationMid, 0, 0},
           engine::Vec3{kStationRight, 0, 0}};
    BGMove(BG.Get(), 0);
    BGMove(BG2.Get(), 1);
}

// Moves one tile to its next station and calls itself again on completion, which makes the scroll
// endless. sub[id] holds the index in run of the station the tile is heading for. Ids other than 0
// and 1 are refused.
void MainPanel::BGMove(engine::Image* tile, int id) {
    if (!tile || id < 0 || id > 1) return;
    engine::SceneObject& object = tile->Owner();
    int& next = sub[static_cast<std::size_t>(id)];
    if (ISRun) {
        // A tile at station 0 jumps to station 2 and heads for 1. On arrival the index falls from
        // 1 to 0 and it heads for 0, then the jump follows again.
        if (next <= 0) {
            next = 2;
            engine::Vec3 at = object.Transform().LocalPosition();
            at.x = run[2].x;
            object.Transform().SetLocalPosition(at);
        }
        next -= 1;
    }
    const float target = run[static_cast<std::size_t>(std::clamp(next, 0, 2))].x;
    const float x = object.Transform().LocalPosition().x;
    // Despite its name this is the duration of the tween, distance over speed: 300 units at SpeedF
    // 100 give 3. It is computed from the present position, so a tile stopped halfway keeps its
    // pace. A tile at or beyond its target gets 0, not a negative duration.
    RunSpeed = std::max(0.0f, (x - target) / SpeedF);
    engine::Ref<MainPanel> self(this);
    engine::Ref<engine::Image> ref(tile);
    // One tween per tile: a resume while the tile still moves replaces its tween.
    engine::tween::Kill(&object);
    engine::tween::LocalMoveX(&object, target, RunSpeed)
        ->SetEase(engine::Ease::Linear)
        ->OnComplete([self, ref, id] {
            // The tween may outlive the panel or the tile, so both are held as weak references and
            // tested here. Setting ISRun makes the following call choose a new station, since this
            // one is reached.
            MainPanel* panel = self.Get();
            if (!panel || !ref) return;
            panel->ISRun = true;
            panel->BGMove(ref.Get(), id);
        });
}

void MainPanel::SetCatSpeed(Notification& n) {
    setCatSpeed = n.GetInt("SetCatSpeed");
    if (BG) engine::tween::Kill(BG->OwnerPtr());
    if (BG2) engine::tween::Kill(BG2->OwnerPtr());
    // With the flag off, the BGMove calls below restart each tile towards the station it was
    // heading for, now with the new SpeedF.
    ISRun = false;
    engine::SkeletonAnimation* ren = renUI.Get();
    if (setCatSpeed == 1) {
        SpeedF = kWalkSpeed;
        if (ren) {
            ren->timeScale = 0.8f;
            ren->SetAnimation("02_walk", true);
        }
        PlayCatWalk(false);
        // PlayCatWalk has just set the cat's time scale to 1. If the journey stands still,
        // ClockStop freezes cat and scenery again.
        if (!clockStartShop) {
            ClockStop();
            return;
        }
    } else {
        SpeedF = kRunSpeed;
        if (ren) {
            ren->timeScale = 1;
            ren->SetAnimation("02_run", true);
        }
        PlayCatWalk(true);
        Notification task(LanternEvent::FulfilTask);
        task.SetItem("TaskType", MoneySystem::TaskType::Rolled);
        task.Send();
        PlaySound(kPetSound);
    }
    ShowSpeedBadge();
    BGMove(BG.Get(), 0);
    BGMove(BG2.Get(), 1);
    ISRun = true;
    // Refreshes the distance text and registers Pedometer for an unfinished leg. The test matters
    // because StepGauge would start a new leg at 0 or below.
    if (moveDis > 0) StepGauge();
}

// ---- Journey total and marks ----

void MainPanel::CalculateJourney() {
    PlayerData* player = Player();
    const std::shared_ptr<Map> map = MapConfig();
    if (!player || !map) return;
    const int checkIns = player->GetRecordCount();
    player->clockCount = checkIns;
    player->step = WalkedTotal(*map, player->currentCityID, checkIns);
}

void MainPanel::SetDevil() {
    PlayerData* player = Player();
    devilID = player ? player->GetRecordCount() : 0;
    ShowMarks(devilBG.Get(), devilID);
}

// ---- Check-in ----

void MainPanel::SignlnBtn() {
    PlayerData* player = Player();
    if (!player) return;
    const int checkIns = player->GetRecordCount();
    // One check-in per reached spot.
    if (checkIns >= player->clockCount) {
        engine::Log::Info("不能打卡！");
        return;
    }
    PlaySound(kCheckInSound);
    ISBtnTrue();
    // The count is read before AddRecordCount is sent, so the reward belongs to the spot being
    // checked in and not to the one after it.
    if (Game::IsMotivate()) ClockReward(player->currentCityID, checkIns);
    Send(LanternEvent::AddRecordCount);
}

void MainPanel::ISBtnTrue(Notification&) { ISBtnTrue(); }

void MainPanel::ISBtnTrue() {
    ClockStart();
    if (FocusMgr* focus = focusMar.Get(); focus && btnSignIn) focus->SetHaloAct(btnSignIn->Name(), false);
    Show(btnSignIn.Get(), false);
    if (Fx_DaKaStarFly* effect = fx_DaKa.Get()) {
        engine::Ref<MainPanel> self(this);
        // Runs when the stars have flown, after the check-in was counted: the marks of the city shown then.
        effect->CallBack([self] {
            MainPanel* panel = self.Get();
            if (!panel) return;
            PlayerData* player = Player();
            panel->devilID = player ? player->GetRecordCount() : 0;
            ShowMarks(panel->devilBG.Get(), panel->devilID);
        });
        effect->StartAnimation();
    }
}

void MainPanel::ClockReward(int cityID, int scenicID) {
    // The spot of this check-in, taken now: the reply comes after the journey has moved on.
    const std::shared_ptr<Landmark> spot = SpotAt(scenicID);
    auto extends = std::make_shared<QM::GameServerRequestExtends>();
    extends->cityId = std::to_string(cityID);
    // The request numbers spots from 1, while scenicID is a zero-based index: the first spot, 0,
    // is sent as "1".
    extends->punchId = std::to_string(scenicID + 1);
    MoneySystem::GameClient::FetchGameAward(
        kGameCode,
        [spot](bool success, const std::optional<std::string>&, const std::optional<std::string>&,
               std::shared_ptr<QM::GameData> data) {
            // An empty award list would show the pop-up with its previous reward.
            if (!success || !data || data->awards.empty()) return;
            std::string name = spot ? spot->placeName : std::string();
            if (const std::shared_ptr<Map> map = MapConfig(); map && spot)
                if (const auto configured = map->FindLandmark(spot->id)) name = configured->placeName;
            UIManager::Instance().OpenUI(EnumUI::PopupPanel,
                                         ObjectArgs{data->awards, std::string("4"), std::string("1"), name});
        },
        extends);
}

// The reward for a quiz answer. The bonus is turned into text before the request, so the callback
// carries plain values and needs nothing from the panel.
void MainPanel::ClockReward(int scenicID, int answerID, float Bonus) {
    auto extends = std::make_shared<QM::GameServerRequestExtends>();
    extends->scenicId = std::to_string(scenicID);
    extends->answerId = std::to_string(answerID);
    const std::string bonus = Fernwood::SDK::StaticCategory::FormatGeneral(Bonus, 7);
    MoneySystem::GameClient::FetchGameAward(
        kGameCode,
        [answerID, bonus](bool success, const std::optional<std::string>&, const std::optional<std::string>&,
                          std::shared_ptr<QM::GameData> data) {
            // Failed replies carry data too: only a paid answer opens the pop-up.
            if (!success || !data || data->awards.empty()) return;
            UIManager::Instance().OpenUI(EnumUI::PopupPanel,
                                         ObjectArgs{data->awards, std::to_string(answerID), bonus});
        },
        extends);
}

// ---- Step awards and the cat's model ----

void MainPanel::StepAward(Notification& n) {
    // The pointer is null when the message holds no such list, and then nothing plays. Each award
    // flies from the walking cat, or from the zero position when there is none.
    const auto* awards = n.GetItemAs<std::vector<QM::GameAward>>("stepAward");
    if (!awards) return;
    catAnimation* walking = catObj.Get();
    const engine::Vec3 from = walking ? walking->Owner().Transform().Position() : engine::Vec3{};
    for (const QM::GameAward& award : *awards)
        SDKWrapper::RewardCollectMgr::instance().Play(
            award.awardType, from, nullptr, Fernwood::SDK::StaticCategory::FormatGeneral(award.amount, 7));
}

// Takes over a model announced by message; a missing or dead one clears both references. The
// animation starts only while the walk is on, because PlayCatWalk sets a running time scale and
// would make a halted cat walk on the spot.
void MainPanel::InTheCat(Notification& n) {
    const auto* model = n.GetItemAs<engine::Ref<engine::SceneObject>>("catObj");
    engine::SceneObject* object = model ? model->Get() : nullptr;
    catAnimObj = object;
    catUI = object ? object->Get<engine::SkeletonAnimation>() : nullptr;
    if (clockStartShop) PlayCatWalk(setCatSpeed != 1);
}

} // namespace Parlor
