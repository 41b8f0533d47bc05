/*
 * Moves a reward bubble through chained tweens and turns a tap into a reward. SetAwarData stores
 * what the tap will need and starts the fall; its completion calls Drift, which calls itself again
 * after each leg. OnClick then runs the stored callback or sends the stored values as a message.
 */
#include "game/rewards/BubbleAwardObj.h"

#include "engine/anim/Tween.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/Notification.h"

#include <utility>

void BubbleAwardObj::Start() {
    if (thisButton) thisButton->onClick.AddListener(this, [this] { OnClick(); });
}

void BubbleAwardObj::SetAwarData(int ty, engine::SpritePtr sprite, int parent, int catCount,
                                 std::function<void()> act) {
    AwarTY = ty;
    if (AwarImage) AwarImage->sprite = std::move(sprite);
    ParentID = parent;
    CatCount = catCount;
    thisAction = std::move(act);
    // Ends a tween still running on the object, so that a bubble set up again is not moved by two
    // chains.
    engine::tween::Kill(&Owner());
    engine::Ref<BubbleAwardObj> self(this);
    engine::tween::LocalMoveY(&Owner(), 0, kFallSeconds)->OnComplete([self] {
        if (self) self->Drift();
    });
}

void BubbleAwardObj::Drift() {
    // Whole numbers from -10 to 9 around the slot's origin, not around the current position, so
    // the legs do not add up and carry the bubble away.
    const engine::Vec3 to{static_cast<float>(engine::Random::Range(-10, 10)),
                          static_cast<float>(engine::Random::Range(-10, 10)), 0};
    engine::Ref<BubbleAwardObj> self(this);
    engine::tween::LocalMove(&Owner(), to, kDriftSeconds)->OnComplete([self] {
        if (self) self->Drift();
    });
}

void BubbleAwardObj::OnClick() {
    if (thisAction) {
        // A copy: the callback may change the bubble.
        std::function<void()> act = thisAction;
        act();
        GetScene().Destroy(&Owner());
        return;
    }
    Notification n(LanternEvent::GetBubble);
    n.SetInt("AwarTY", AwarTY);
    n.SetInt("ParentID", ParentID);
    n.SetInt("CatCount", CatCount);
    // Read before sending, because a handler may destroy the bubble; the reference then tells
    // whether it is still there.
    const bool stays = AwarTY == kTicket;
    engine::Ref<engine::SceneObject> owner(&Owner());
    n.Send();
    if (!stays && owner) GetScene().Destroy(owner.Get());
}

void BubbleAwardObj::RemapReferences(const engine::CloneMap& map) {
    map.Remap(AwarImage);
    map.Remap(thisButton);
}
