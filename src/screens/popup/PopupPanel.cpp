/*
 * Turns one feed of awards into texts, pictures, a sound and an ad view, and runs the two-tap
 * claim on top of it. OnLoadData checks and stores the arguments, then calls SetUIData, which
 * draws the stage held in Receive. OnClaim flips Receive and, on the first tap, closes and reopens
 * the dialog with the stored arguments, so the same drawing path produces the second stage.
 * withdrawCount, computed in the feed, decides both the withdrawal picture and whether OnWithdraw
 * reacts.
 */
#include "screens/popup/PopupPanel.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/PropertyReader.h"
#include "engine/platform/Log.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/FrameworkComponents.h"
#include "framework/ResManager.h"
#include "framework/SoundMgr.h"
#include "framework/data/StaticCategory.h"
#include "framework/ui/EnumUI.h"
#include "framework/ui/UIManager.h"
#include "game/Game.h"
#include "game/ads/AdMgr.h"
#include "game/data/GameConfig.h"
#include "game/data/NumberText.h"
#include "game/fx/RewardCollectMgr.h"
#include "game/rules/DataService.h"
#include "sdk/SDKMananger.h"
#include "sdk/net/account/BalanceInfo.h"

#include <optional>
#include <vector>

namespace Parlor {

namespace {

constexpr const char* kClaimCaption = "领取";
constexpr const char* kConfirmCaption = "确定";
constexpr const char* kCheckInCaption = "打卡";
constexpr const char* kFirstTapKey = "通用红包弹窗_点击确定";
constexpr const char* kSecondTapKey = "通用红包弹窗_点击领取";
constexpr const char* kWithdrawKey = "通用红包弹窗_满20000提现";

// One formatter for the amount, the progress line and the flown reward text, so that they agree in
// precision.
std::string General(float value) { return Fernwood::SDK::StaticCategory::FormatGeneral(value, 7); }

// A whole number from a text element (an int element is taken as it is); nothing for anything else.
std::optional<int> WholeNumber(const std::any& value) {
    // The pointer form of any_cast gives null on a type mismatch instead of throwing, so the
    // accepted types can be tried in turn. A string_view matches none of them and ends as nullopt.
    if (const auto* text = std::any_cast<std::string>(&value)) return ParseWholeNumber(*text);
    if (const auto* chars = std::any_cast<const char*>(&value); chars && *chars)
        return ParseWholeNumber(*chars);
    if (const auto* number = std::any_cast<int>(&value)) return *number;
    return std::nullopt;
}

// Switches the component's whole scene object, not just the component; an unset reference or a
// component without an owner is skipped.
void Show(engine::Component* c, bool on) {
    if (c && c->OwnerPtr()) c->Owner().SetActive(on);
}

void SetText(engine::Text* text, std::string value) {
    if (text) text->SetText(std::move(value));
}

// The amount of balance entry 0. Without a game, data service or such an entry the balance counts
// as 0, which makes withdrawCount negative for a positive award.
float CoinBalance() {
    Game* game = Game::instance();
    DataService* data = game ? game->dataService() : nullptr;
    if (!data) return 0;
    const auto& table = data->BalanceInfoDictionary();
    auto it = table.find(0);
    return it != table.end() && it->second ? it->second->amount : 0;
}

void PlayRewardSound() {
    Game* game = Game::instance();
    if (SoundMgr* sound = game ? game->soundMgr() : nullptr)
        sound->PlayEffectSound(ResManager::Instance().LoadAudio(PopupPanel::kRewardSound), false);
}

// The view height comes from the configuration, or is 500 when no configuration is loaded; the
// anchor supplies the screen whose height goes with it.
void ShowAdView(const engine::Component& anchor) {
    Game* game = Game::instance();
    const float height =
        game && game->gameConfig() ? static_cast<float>(game->gameConfig()->MixtureViewHeight) : 500.0f;
    const float screenHeight = static_cast<float>(engine::ScreenOf(anchor).height);
    AdMgr::instance().ShowMixtureView(AdMgr::MixtureType::PopupPanel, screenHeight, height);
}

} // namespace

// SetUIData relies on the empty result: it stops there, so an unknown kind is not tracked. A new
// kind therefore needs a key here as well as a case there.
std::string_view PopupPanel::KindKey(int kind) {
    switch (kind) {
    case 0:
        return "通用红包弹窗_普通红包";
    case 1:
        return "通用红包弹窗_攻略答题红包_正确";
    case 2:
        return "通用红包弹窗_答题红包_错误";
    case 3:
        return "通用红包弹窗_气泡免费红包";
    case 4:
        return "通用红包弹窗_打卡红包";
    default:
        return {};
    }
}

// Clicks are bound here and not in OnLoadData, because the claim feeds the same instance twice.
void PopupPanel::Wake() {
    AddClick(btnClose.Get(), [this](engine::SceneObject*, const std::any&) { OnClaim(); });
    AddClick(btnWithdraw.Get(), [this](engine::SceneObject*, const std::any&) { OnWithdraw(); });
}

void PopupPanel::OnDisable() {
    if (fed_) AdMgr::instance().DismissMixtureView(AdMgr::MixtureType::PopupPanel);
}

// All checks that can reject a feed come before the first write, so a refused feed leaves the
// previous amount, stage and stored arguments intact.
void PopupPanel::OnLoadData(const ObjectArgs& args) {
    UIPanel::OnLoadData(args);
    if (args.size() < 3) {
        engine::Log::Warning("PopupPanel: a feed needs awards, kind and multiplier; got " +
                             std::to_string(args.size()) + " elements, nothing changed");
        return;
    }
    const auto* awards = std::any_cast<std::vector<QM::GameAward>>(&args[0]);
    // front() below needs at least one element. A null pointer, meaning another type, passes this
    // check and is handled further down.
    if (awards && awards->empty()) {
        engine::Log::Warning("PopupPanel: an empty award list cannot be shown, nothing changed");
        return;
    }
    const std::optional<int> kind = WholeNumber(args[1]);
    if (!kind) {
        engine::Log::Warning("PopupPanel: the kind is not a whole number, nothing changed");
        return;
    }
    const int multiplier = WholeNumber(args[2]).value_or(1);

    fed_ = true;
    // A copy first: a reopening feeds the dialog its own stored arguments.
    ObjectArgs kept = args;
    popupArps = std::move(kept);
    // Must precede SetUIData, which builds the picture path from scenicName. A missing or
    // non-string fourth element clears the name, so the picture of an earlier spot is not loaded
    // again.
    if (*kind == 4) {
        const auto* name = popupArps.size() > 3 ? std::any_cast<std::string>(&popupArps[3]) : nullptr;
        scenicName = name ? *name : std::string();
    }

    if (awards) {
        awardType = awards->front();
        for (const QM::GameAward& award : *awards) {
            SetText(packetText.Get(), General(award.amount * static_cast<float>(multiplier)));
            SetUIData(*kind);
        }
        // Takes the award back out of the current balance: a balance of 20300 after an award of
        // 300 gives 20000 and the line "20000/20000".
        withdrawCount = CoinBalance() - awardType.amount;
        SetText(hintText.Get(), General(withdrawCount) + "/20000");
    } else {
        engine::Log::Warning("PopupPanel: element 0 is not an award list");
    }

    // Uses the same comparison as OnWithdraw, so picture and button agree: 20000 shows
    // kWithdrawReady, while 19999 and 20001 both show kWithdrawLocked. Without an award list the
    // count of the previous feed decides.
    if (engine::Image* image = btnWithdrawImage.Get())
        image->sprite = ResManager::Instance().LoadSprite(
            withdrawCount == kWithdrawThreshold ? kWithdrawReady : kWithdrawLocked);
    PlayRewardSound();
    ShowAdView(*this);
}

// Redraws a pooled instance, so whatever an earlier kind or stage left visible has to be set again
// here. The stage-dependent parts come first and apply to unknown kinds too; the title and spot
// picture depend on the kind.
void PopupPanel::SetUIData(int kind) {
    // Hidden up front because just kind 4 shows it again, and then only if its sprite loads.
    Show(reminderTextImage.Get(), false);
    Show(TextGxhd.Get(), !Receive);
    Show(advertisingObj.Get(), !Receive);
    SetText(btnGetText.Get(), Receive ? kClaimCaption : kConfirmCaption);

    const std::string_view key = KindKey(kind);
    if (key.empty()) return;
    SDKMananger::instance().Track(std::string(key));
    switch (kind) {
    case 1:
    case 2:
        if (engine::Image* title = TitleImage.Get()) {
            title->sprite = ResManager::Instance().LoadSprite(kind == 1 ? kTitleRight : kTitleWrong);
            Show(title, true);
        }
        break;
    case 0:
    case 3:
        Show(TitleImage.Get(), false);
        Show(reminderText.Get(), false);
        break;
    case 4: {
        Show(TitleImage.Get(), false);
        engine::Image* picture = reminderTextImage.Get();
        engine::SpritePtr sprite;
        if (!scenicName.empty())
            sprite = ResManager::Instance().LoadSprite(std::string(kScenicFolder) + scenicName);
        // Both the image and the sprite are needed. An empty spot name leaves the picture hidden
        // without a warning; a name whose sprite did not load is logged.
        if (picture && sprite) {
            picture->sprite = sprite;
            picture->SetNativeSize();
            Show(picture, true);
        } else if (!scenicName.empty() && !sprite) {
            engine::Log::Warning("PopupPanel: no picture for the spot \"" + scenicName + "\"");
        }
        // Replaces the caption set at the top: in the first stage a check-in reward says
        // kCheckInCaption instead of kClaimCaption.
        SetText(btnGetText.Get(), Receive ? kCheckInCaption : kConfirmCaption);
        break;
    }
    default:
        break;
    }
}

// Each tap flips Receive, so two taps bring it back to true and the next reward starts in the
// first stage again. The flip comes before the reopening, because the feed reads Receive to choose
// captions and blocks.
void PopupPanel::OnClaim() {
    const bool firstStage = Receive;
    Receive = !Receive;
    if (firstStage) {
        SDKMananger::instance().Track(kFirstTapKey);
        // A separate copy, since the reopened feed replaces popupArps while these arguments are in
        // use.
        ObjectArgs again = popupArps;
        Close(false);
        UIManager::Instance().OpenUI(EnumUI::PopupPanel, again);
        return;
    }
    SDKMananger::instance().Track(kSecondTapKey);
    // The reward flies from the packet picture; without one it starts at a default-constructed
    // position.
    const engine::Vec3 from =
        packetImage && packetImage->OwnerPtr() ? packetImage->Owner().Transform().Position() : engine::Vec3{};
    // Uses awardType as stored by the feed, so it must run on a dialog that accepted an award
    // list.
    SDKWrapper::RewardCollectMgr::instance().Play(awardType.awardType, from, nullptr,
                                                  General(awardType.amount));
    Close(false);
}

// Does nothing unless the count equals the threshold. The pop-up is not closed here, so its claim
// is still pending when the withdrawal panel opens.
void PopupPanel::OnWithdraw() {
    if (withdrawCount != kWithdrawThreshold) return;
    SDKMananger::instance().Track(kWithdrawKey);
    UIManager::Instance().OpenUI(EnumUI::WithdrawPanel, ObjectArgs{});
}

// Repoints the references of a copied dialog from the template's objects to its own. A new
// reference field belongs both here and in Register; missing here, the copy would change the
// template's object.
void PopupPanel::RemapReferences(const engine::CloneMap& map) {
    UIPanel::RemapReferences(map);
    map.Remap(btnClose);
    map.Remap(packetText);
    map.Remap(reminderText);
    map.Remap(reminderTextImage);
    map.Remap(TextGxhd);
    map.Remap(packetImage);
    map.Remap(TitleImage);
    map.Remap(advertisingObj);
    map.Remap(btnWithdraw);
    map.Remap(btnWithdrawImage);
    map.Remap(btnGetText);
    map.Remap(hintText);
}

void PopupPanel::Register(engine::ComponentRegistry& registry) {
    // The strings are the property names looked up in the template, so renaming one here without
    // the template breaks the lookup.
    registry.Register<PopupPanel>("Parlor::PopupPanel", [](PopupPanel& c, const engine::PropertyReader& p) {
        LoadUIPanelProperties(c, p);
        c.btnClose = p.Object("btnClose");
        c.packetText = p.Component<engine::Text>("packetText");
        c.reminderText = p.Component<engine::Text>("reminderText");
        c.reminderTextImage = p.Component<engine::Image>("reminderTextImage");
        c.TextGxhd = p.Component<engine::Text>("TextGxhd");
        c.packetImage = p.Component<engine::Image>("packetImage");
        c.TitleImage = p.Component<engine::Image>("TitleImage");
        c.advertisingObj = p.Component<engine::Image>("advertisingObj");
        c.btnWithdraw = p.Object("btnWithdraw");
        c.btnWithdrawImage = p.Component<engine::Image>("btnWithdrawImage");
        c.btnGetText = p.Component<engine::Text>("btnGetText");
        c.hintText = p.Component<engine::Text>("hintText");
    });
}

} // namespace Parlor
