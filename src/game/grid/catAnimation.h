#pragma once
// The walking cat of the main screen: the animated model of the cat on the journey (a child of
// `catTrans`, from the template "CatModel/" + the cat's icon) and its petting.
//
// Petting: 5 to 9 seconds after the hint is armed a rocking hand shows on the cat. A tap while the hand
// shows and the cat is on its way doubles the walking speed for 60 seconds (message 117 with 2, then the
// same message with 1), sways the cat for those 60 seconds, shows a tip (108) and drops a free
// red-envelope bubble into one of the three slots of `TounCatRedTra`; the first petting also starts an
// endless 300-second cycle that arms the hint again. A tap while the cat is not on its way shows
// `MainPanelBase::destinationHind` and keeps the hand. Main thread only.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/widgets/Button.h"

#include <memory>
#include <string>
#include <vector>

class Notification;

namespace Parlor {

class Entity;

class catAnimation : public engine::Component {
    ENGINE_COMPONENT(catAnimation)

  public:
    static constexpr const char* kModelFolder = "CatModel/";
    static constexpr const char* kPettingTip = "猫咪感受到关怀，速度x2";
    static constexpr float kSpeedSeconds = 60;
    static constexpr float kCycleSeconds = 300;
    static constexpr float kSway = 10;

    // The hint hand, the model's parent and the petting bubbles' slot container (set in the template).
    engine::Ref<engine::SceneObject> handImage;
    engine::Ref<engine::SceneObject> catTrans;
    engine::Ref<engine::SceneObject> TounCatRedTra;
    // Petting bubbles on screen, at most 3, and the free slots among 0, 1, 2.
    int dailyEnvelope = 0;
    std::vector<int> TounCatProID{0, 1, 2};
    // The current model instance.
    engine::Ref<engine::SceneObject> catObj;
    engine::Ref<engine::Button> thisBtn;
    // Petting is blocked (until the hand shows).
    bool isTouch = true;

    // Replaces the model by the one of icon `patn`; returns the new instance, or null (and no model) when
    // the icon has no model template.
    engine::SceneObject* LoadCat(const std::string& patn);
    // Loads the model of `thisCat`.
    engine::SceneObject* IsCatActive(const std::shared_ptr<Entity>& thisCat);
    // With a model shown: reloads it from the save record's walking cat and sends 139 with the new model.
    void SetCatImage();
    // The petting, wired to the cat's button.
    void onClick();

    // Arms the hint: 5 to 9 seconds later the hand shows (ignored while such a showing is pending).
    void TouchCat();

  protected:
    void Start() override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    void ShowHand();
    void DropBubble();
    void EndSpeedUp();

    // The message 117 of the last petting, sent again with 1 when its 60 seconds end.
    std::shared_ptr<Notification> speedMessage_;
    // The cat's local x when the sway started; restored when it ends.
    float swayX_ = 0;
    bool swaying_ = false;
};

// Registers "Parlor::catAnimation" ("handImage", "catTrans", "TounCatRedTra": object references,
// "thisBtn": button) with the template loader.
void RegisterCatComponents();

} // namespace Parlor
