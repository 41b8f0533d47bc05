#pragma once
// The general reward pop-up (EnumUI 14, template "Common/PopupPanel"): shows what a server reward paid,
// a title by the kind of reward and the progress towards the 20000-coin withdrawal, and claims in two
// taps on one pooled instance. The first tap closes the dialog into the pool and reopens it at once with
// the same arguments: the same instance, now in its second stage (caption "确定", the extra caption and
// the advertisement block shown). The second tap flies the first award to its counter and closes.
//
// Arguments: [awards (std::vector<QM::GameAward>), kind (integer text, 0 to 4), multiplier (integer
// text), spot name (text, kind 4 only)]. A feed with fewer than three elements, an empty award list or a
// kind that is not a whole number is logged and changes nothing. An element 0 that is not an award list
// leaves amount, progress line and titles as they were; the withdrawal picture, the sound and the native
// ad view still follow. An unreadable multiplier counts as 1.
//
// Every feed shows the native ad view of the kind PopupPanel; it is dismissed whenever the dialog's
// object is disabled (parked in the pool).
#include "framework/messages/ObjectArgs.h"
#include "framework/ui/UIPanel.h"
#include "sdk/net/game/GameAward.h"

#include "engine/core/Object.h"

#include <string>
#include <string_view>

namespace engine {
class ComponentRegistry;
class Image;
class SceneObject;
class Text;
} // namespace engine

namespace Parlor {

class PopupPanel : public UIPanel {
    ENGINE_COMPONENT(PopupPanel)
  public:
    // The coin count at which the withdrawal button opens the withdrawal panel (exactly that count).
    static constexpr float kWithdrawThreshold = 20000;
    static constexpr std::string_view kTitleRight = "Texture/ui_title2";
    static constexpr std::string_view kTitleWrong = "Texture/ui_title1";
    static constexpr std::string_view kWithdrawReady = "Texture/Btn_determine";
    static constexpr std::string_view kWithdrawLocked = "Texture/Btn_Withdrawal";
    static constexpr std::string_view kScenicFolder = "ClockScenic/";
    static constexpr std::string_view kRewardSound = "music/恭喜获得奖励音效";

    // Template objects.
    engine::Ref<engine::SceneObject> btnClose;
    engine::Ref<engine::Text> packetText;
    engine::Ref<engine::Text> reminderText;
    engine::Ref<engine::Image> reminderTextImage;
    engine::Ref<engine::Text> TextGxhd;
    engine::Ref<engine::Image> packetImage;
    engine::Ref<engine::Image> TitleImage;
    engine::Ref<engine::Image> advertisingObj;
    engine::Ref<engine::SceneObject> btnWithdraw;
    engine::Ref<engine::Image> btnWithdrawImage;
    engine::Ref<engine::Text> btnGetText;
    engine::Ref<engine::Text> hintText;

    // The first award of the last award list.
    QM::GameAward awardType;
    // The arguments of the last accepted feed, for the second stage's reopening.
    ObjectArgs popupArps;
    // True: first stage (not yet confirmed); false: second stage.
    bool Receive = true;
    // The coin balance before this reward.
    float withdrawCount = 0;
    std::string scenicName;

    void OnLoadData(const ObjectArgs& args) override;
    // Title, pictures and captions for a kind, and the kind's analytics key.
    void SetUIData(int kind);

    // The claim button and the withdrawal button.
    void OnClaim();
    void OnWithdraw();

    // The analytics key of a kind; empty for a kind outside 0 to 4.
    static std::string_view KindKey(int kind);

    // Registers "Parlor::PopupPanel" with the template loader: the UIPanel settings and every object
    // above as a reference of its own name.
    static void Register(engine::ComponentRegistry& registry);

  protected:
    void Wake() override;
    void OnDisable() override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    // Set by the first feed: only a dialog that was fed has a native ad view to dismiss.
    bool fed_ = false;
};

} // namespace Parlor
