/*
 * Runs the petting cycle of the exhibited cat and swaps its model. TouchCat sets a random wait,
 * ShowHand then brings out the hand and opens the cat for a click, and onClick closes it again,
 * drops a bubble, starts the sway and the speed-up, and schedules both their end and the next
 * TouchCat. isTouch links these steps: while it is true, clicks are ignored. Separately, LoadCat
 * keeps a single model under catTrans, replaced through IsCatActive or SetCatImage.
 */
#include "game/grid/catAnimation.h"

#include "engine/anim/Tween.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/PropertyReader.h"
#include "engine/platform/Log.h"
#include "framework/ResManager.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/Notification.h"
#include "framework/ui/EnumUI.h"
#include "framework/ui/UIManager.h"
#include "game/Game.h"
#include "game/MainPanelBase.h"
#include "game/Timer.h"
#include "game/data/Entity.h"
#include "game/data/PlayerData.h"
#include "game/money/GameClient.h"
#include "game/rewards/BubbleAwardMgr.h"
#include "game/rewards/BubbleAwardObj.h"
#include "game/rules/DataService.h"
#include "sdk/net/game/GameData.h"

#include <optional>
#include <utility>

namespace Parlor {

namespace {

PlayerData* Player() {
    Game* game = Game::instance();
    DataService* data = game ? game->dataService() : nullptr;
    return data ? data->playerData().get() : nullptr;
}

} // namespace

void catAnimation::Start() {
    PlayerData* player = Player();
    // Without an exhibited cat the object is switched off, but the button listener and the first
    // hand timer are still set up.
    if (!player || !player->exhibitionCat) Owner().SetActive(false);
    isTouch = true;
    if (handImage) handImage->SetActive(false);
    if (thisBtn) thisBtn->onClick.AddListener(this, [this] { onClick(); });
    TouchCat();
}

void catAnimation::TouchCat() {
    Timer::instance().RegisterAction(TimerAction::Of(this, &catAnimation::ShowHand),
                                     static_cast<float>(engine::Random::Range(5, 10)), false);
}

void catAnimation::ShowHand() {
    // Cleared before the hand is looked up, so petting opens even when there is no hand image.
    isTouch = false;
    engine::SceneObject* hand = handImage.Get();
    if (!hand) return;
    hand->SetActive(true);
    // Ends a swing left from an earlier showing, so that two rotations do not compete for the
    // hand.
    engine::tween::Kill(hand);
    engine::Ref<engine::SceneObject> ref(hand);
    // The first turn goes from the current angle to 15 degrees; the endless swing between 15 and
    // -15 starts from there. The callback checks its reference because the hand may be gone by
    // then.
    engine::tween::LocalRotate(hand, {0, 0, 15}, 1)->OnComplete([ref] {
        if (ref) engine::tween::LocalRotate(ref.Get(), {0, 0, -15}, 1)->SetLoops(-1, engine::LoopType::Yoyo);
    });
}

void catAnimation::onClick() {
    if (isTouch) return;
    // This way out leaves isTouch false and the hand showing, so the player can click again once
    // clockStartShop is set.
    if (!MainPanelBase::clockStartShop) {
        UIManager::Instance().OpenUI(EnumUI::ShowTips, ObjectArgs{MainPanelBase::destinationHind});
        return;
    }
    if (handImage) handImage->SetActive(false);
    DropBubble();
    isTouch = true;
    if (handImage) engine::tween::Kill(handImage.Get());

    // A sway still running keeps the x it started from.
    if (!swaying_) swayX_ = Owner().Transform().LocalPosition().x;
    swaying_ = true;
    engine::tween::Kill(&Owner());
    // The cat goes back to its resting x before the new sway. With a rest at 100 and a click that
    // catches it at 104, the sway starts from 100 again, so repeated petting does not make the cat
    // drift.
    engine::Vec3 at = Owner().Transform().LocalPosition();
    at.x = swayX_;
    Owner().Transform().SetLocalPosition(at);
    engine::tween::LocalMoveX(&Owner(), swayX_ + kSway, 1)->SetLoops(-1, engine::LoopType::Yoyo);

    Notification tips(LanternEvent::ShowTips);
    tips.SetString("Tips", kPettingTip);
    tips.Send();

    speedMessage_ = std::make_shared<Notification>(LanternEvent::SetCatSpeed);
    speedMessage_->SetInt("SetCatSpeed", 2);
    speedMessage_->Send();

    Timer& timer = Timer::instance();
    timer.RegisterAction(TimerAction::Of(this, &catAnimation::TouchCat), kCycleSeconds, true);
    // The callback keeps its own hold on this message, because a later click replaces
    // speedMessage_. It refers to the component only through a checked reference, so sending speed
    // 1 does not need the component to exist.
    std::shared_ptr<Notification> message = speedMessage_;
    engine::Ref<catAnimation> self(this);
    timer.RegisterAction(TimerAction::Unique(this,
                                             [self, message] {
                                                 if (self) self->EndSpeedUp();
                                                 message->SetInt("SetCatSpeed", 1);
                                                 message->Send();
                                             }),
                         kSpeedSeconds, false);
}

void catAnimation::EndSpeedUp() {
    // Does nothing when no sway is on, since swayX_ would then be out of date. Clearing the flag
    // at the end lets the next click read the resting x afresh.
    if (!swaying_) return;
    engine::tween::Kill(&Owner());
    engine::Vec3 at = Owner().Transform().LocalPosition();
    at.x = swayX_;
    Owner().Transform().SetLocalPosition(at);
    swaying_ = false;
}

void catAnimation::DropBubble() {
    // Bubbles drop while dailyEnvelope is 2 or less; at 3 no more come until a bubble's callback
    // lowers it. TounCatProID holds the free slots, each a child index under TounCatRedTra.
    if (dailyEnvelope > 2 || TounCatProID.empty() || !TounCatRedTra) return;
    engine::SceneObject* go = ResManager::Instance().LoadPrefab(BubbleAwardMgr::kBubbleTemplate);
    BubbleAwardObj* bubble = go ? go->Get<BubbleAwardObj>() : nullptr;
    if (!bubble) {
        if (go) GetScene().Destroy(go);
        engine::Log::Error(std::string("catAnimation: \"") + BubbleAwardMgr::kBubbleTemplate +
                           "\" has no BubbleAwardObj");
        return;
    }
    // Counted only once the bubble is known to be usable, so a failed load costs neither a slot
    // nor a place in the count.
    ++dailyEnvelope;
    const std::size_t pick =
        static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(TounCatProID.size())));
    const int slot = TounCatProID[pick];
    // Taking the slot out keeps two bubbles from sharing it. With free slots 4, 7, 9 and pick 1,
    // slot 7 is used and 4, 9 remain; the callback later appends 7, giving 4, 9, 7.
    TounCatProID.erase(TounCatProID.begin() + static_cast<std::ptrdiff_t>(pick));
    go->SetParent(TounCatRedTra->Child(static_cast<std::size_t>(slot)), false);
    go->Transform().SetLocalPosition({0, 1000, 0});
    go->Transform().SetLocalScale({1, 1, 1});

    engine::Ref<catAnimation> self(this);
    bubble->SetAwarData(
        BubbleAwardObj::kFree, ResManager::Instance().LoadSprite(BubbleAwardMgr::kFreePicture), slot, 0,
        [self, slot] {
            // If the component is gone, no slot is returned and no award is fetched.
            if (!self) return;
            self->TounCatProID.push_back(slot);
            --self->dailyEnvelope;
            MoneySystem::GameClient::FetchGameAward(
                "GameBubble__free",
                [](bool success, const std::optional<std::string>&, const std::optional<std::string>&,
                   std::shared_ptr<QM::GameData> data) {
                    // The popup opens only for a successful answer with data. The slot is already
                    // free by then, so a failed fetch does not hold it back.
                    if (!success || !data) return;
                    UIManager::Instance().OpenUI(
                        EnumUI::PopupPanel, ObjectArgs{data->awards, std::string("3"), std::string("1")});
                });
        });
}

engine::SceneObject* catAnimation::LoadCat(const std::string& patn) {
    // The old model goes before the new one is loaded, so a failed load leaves no cat and an empty
    // catObj. SetCatImage then does nothing until IsCatActive has loaded a model.
    if (engine::SceneObject* old = catObj.Get()) GetScene().Destroy(old);
    catObj.Reset();
    engine::SceneObject* model = ResManager::Instance().LoadPrefab(kModelFolder + patn);
    if (!model) return nullptr;
    model->SetParent(catTrans.Get(), false);
    model->Transform().SetLocalPosition({0, -50, 0});
    // The scale depends on the model name alone: "3072" gets 0.15, other names 0.4.
    const float scale = patn == "3072" ? 0.15f : 0.4f;
    model->Transform().SetLocalScale({scale, scale, 1});
    catObj = model;
    return model;
}

engine::SceneObject* catAnimation::IsCatActive(const std::shared_ptr<Entity>& thisCat) {
    // A null cat leaves the current model standing.
    return thisCat ? LoadCat(thisCat->icon) : nullptr;
}

void catAnimation::SetCatImage() {
    // Only replaces a model that is already there; it does not bring in the first one.
    if (!catObj) return;
    PlayerData* player = Player();
    if (!player || !player->exhibitionCat) return;
    engine::SceneObject* model = LoadCat(player->exhibitionCat->icon);
    if (!model) return;
    // Sent after the swap, so receivers get the new model and not the destroyed one.
    Notification n(LanternEvent::InTheCat);
    n.SetItem("catObj", engine::Ref<engine::SceneObject>(model));
    n.Send();
}

void catAnimation::RemapReferences(const engine::CloneMap& map) {
    map.Remap(handImage);
    map.Remap(catTrans);
    map.Remap(TounCatRedTra);
    map.Remap(catObj);
    map.Remap(thisBtn);
}

void RegisterCatComponents() {
    engine::ComponentRegistry::Global().Register<catAnimation>(
        "Parlor::catAnimation", [](catAnimation& c, const engine::PropertyReader& p) {
            // Properties absent from the template keep their defaults. catObj is not read here, as
            // LoadCat fills it at run time.
            if (p.Has("handImage")) c.handImage = p.Object("handImage");
            if (p.Has("catTrans")) c.catTrans = p.Object("catTrans");
            if (p.Has("TounCatRedTra")) c.TounCatRedTra = p.Object("TounCatRedTra");
            if (p.Has("thisBtn")) c.thisBtn = p.Component<engine::Button>("thisBtn");
        });
}

} // namespace Parlor
