#pragma once
// The check-in panel (EnumUI 9, template "Common/SignInPanel"): the next scenic spot of the current city
// (picture, name, description) and, once the walking cat has reached it, the check-in there. Opened from
// the map's check-in node with an empty argument array; the arguments are not read.
//
// The spot shown is landmark r of the current city, r its check-ins so far; it can be checked in while
// r is below the record's `clockCount` (the journey sets that to r + 1 on arrival). A check-in sends 142
// (the main screen starts the next leg), plays the star sound, claims the reward for reward-eligible
// players, sends 112 at once (the data service counts the check-in and moves the journey on) and closes
// into the pool. The reward pop-up opens later, only for a successful reply with awards, and names the
// spot captured at the tap even though the journey has moved on by then.
//
// The handler of 128 (the cat reached the next spot) is registered when the panel object wakes and is
// never removed, so a pooled panel hears it too. Every feed that shows a spot shows the native ad view of
// the kind SignInPanel; it is dismissed whenever the panel's object is disabled.
#include "framework/messages/ObjectArgs.h"
#include "framework/ui/UIPanel.h"

#include "engine/core/Object.h"

#include <memory>
#include <string_view>

class Notification;

namespace engine {
class ComponentRegistry;
class Image;
class SceneObject;
class Text;
} // namespace engine

namespace Parlor {

class Landmark;

class SignInPanel : public UIPanel {
    ENGINE_COMPONENT(SignInPanel)
  public:
    static constexpr std::string_view kButtonOpen = "Texture/btn_1";
    static constexpr std::string_view kButtonDone = "Texture/btn_2";
    static constexpr std::string_view kPhotoFolder = "Texture/mapScenic/";
    static constexpr std::string_view kStarSound = "music/打卡星星飞跃特效";
    static constexpr std::string_view kGameCode = "GameLanternCat";
    // Kind 4 of the reward pop-up is the check-in reward; "1" its multiplier.
    static constexpr std::string_view kPopupKind = "4";
    static constexpr std::string_view kPopupMultiplier = "1";

    // Template objects.
    engine::Ref<engine::SceneObject> btnClose;
    engine::Ref<engine::Text> textTitle;
    engine::Ref<engine::Image> Imagephoto;
    engine::Ref<engine::Text> textIntroduce;
    engine::Ref<engine::SceneObject> textbtn;
    engine::Ref<engine::Image> BtnImage;

    // A check-in is possible now.
    bool IsClock = false;

    void OnLoadData(const ObjectArgs& args) override;

    // Claims the check-in reward of spot `scenicID` (0-based) of city `cityID`; the pop-up that follows
    // a successful reply names the spot as it is now.
    void ClockReward(int cityID, int scenicID);
    // Message 128: the cat reached the next spot.
    void ISClock(Notification& notify);

    // The check-in button and the close button.
    void OnCheckIn();
    void OnClose();

    // Registers "Parlor::SignInPanel" with the template loader: the UIPanel settings and every object
    // above as a reference of its own name.
    static void Register(engine::ComponentRegistry& registry);

  protected:
    void Wake() override;
    void OnDisable() override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    void SetButton(bool open);
    // The configuration's spot behind landmark `index` of the current city; null when there is none.
    static std::shared_ptr<Landmark> Spot(int index);
};

} // namespace Parlor
