/*
 * Shows the next spot of the current city and settles a check-in there. Each feed reads the
 * check-in count from the player record, looks the spot up in the configuration and sets the
 * button; message 128 can also open the button between feeds. OnCheckIn tests that state against
 * the record, claims the reward through ClockReward and then sends the message that advances the
 * count. The order matters, because the claim needs the city and spot from before the advance.
 */
#include "screens/spot/SignInPanel.h"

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
#include "framework/messages/DelMessageHandle.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/messages/Notification.h"
#include "framework/ui/EnumUI.h"
#include "framework/ui/UIManager.h"
#include "game/Game.h"
#include "game/ads/AdMgr.h"
#include "game/data/GameConfig.h"
#include "game/data/Map.h"
#include "game/money/GameClient.h"
#include "game/rules/DataService.h"
#include "sdk/SDKMananger.h"
#include "sdk/net/game/GameServerRequestExtends.h"

#include <string>
#include <utility>
#include <vector>

namespace Parlor {

namespace {

constexpr const char* kCloseKey = "打卡_关闭";
constexpr const char* kCheckInKey = "打卡_打卡点击";

// A borrowed pointer, null without a game or data service. Callers fetch it anew for each event
// and do not store it.
PlayerData* Record() {
    Game* game = Game::instance();
    DataService* data = game ? game->dataService() : nullptr;
    return data ? data->playerData().get() : nullptr;
}

void SetText(engine::Text* text, std::string value) {
    if (text) text->SetText(std::move(value));
}

} // namespace

void SignInPanel::Wake() {
    // Registered here and not per feed, so that reopening the panel does not register it again.
    MessageDispacher::Instance().AddNotification(LanternEvent::ISClock,
                                                 DelMessageHandle::Of(this, &SignInPanel::ISClock));
    AddClick(btnClose.Get(), [this](engine::SceneObject*, const std::any&) { OnClose(); });
    AddClick(textbtn.Get(), [this](engine::SceneObject*, const std::any&) { OnCheckIn(); });
}

// Also runs after a feed that ended early and showed no view.
void SignInPanel::OnDisable() { AdMgr::instance().DismissMixtureView(AdMgr::MixtureType::SignInPanel); }

// Two steps: the index picks an entry in the player's current city, and that entry's id finds the
// configured landmark with name, description and icon. A negative or too large index, an empty
// entry, a missing configuration or an unknown id all end in null.
std::shared_ptr<Landmark> SignInPanel::Spot(int index) {
    PlayerData* record = Record();
    if (!record || !record->currentMap || index < 0 ||
        index >= static_cast<int>(record->currentMap->landmark.size()))
        return nullptr;
    const std::shared_ptr<Landmark>& entry = record->currentMap->landmark[static_cast<std::size_t>(index)];
    if (!entry) return nullptr;
    Game* game = Game::instance();
    const std::shared_ptr<Map> map =
        game && game->gameConfig() ? game->gameConfig()->GetConfig<Map>() : nullptr;
    return map ? map->FindLandmark(entry->id) : nullptr;
}

// Keeps the flag and the picture together; without an image the flag still changes, and OnCheckIn
// goes by the flag.
void SignInPanel::SetButton(bool open) {
    IsClock = open;
    if (engine::Image* image = BtnImage.Get())
        image->sprite = ResManager::Instance().LoadSprite(open ? kButtonOpen : kButtonDone);
}

void SignInPanel::OnLoadData(const ObjectArgs& args) {
    UIPanel::OnLoadData(args);
    PlayerData* record = Record();
    if (!record || !record->currentMap) {
        engine::Log::Warning("SignInPanel: there is no current city to show");
        return;
    }
    const int r = record->GetRecordCount();
    // r is the count so far and also the 0-based index of the next spot: with 5 landmarks, r = 4
    // is the last one and r = 5 means the city is finished. The button is then closed and no ad
    // view requested.
    if (r >= static_cast<int>(record->currentMap->landmark.size())) {
        engine::Log::Info("打卡点已结束！");
        SetButton(false);
        return;
    }
    // Not yet arrived: the button keeps what its last use or a 128 left.
    if (r < record->clockCount) SetButton(true);

    // An unconfigured spot is logged and leaves the previous texts and photo in place; the ad view
    // still follows.
    if (const std::shared_ptr<Landmark> spot = Spot(r)) {
        SetText(textTitle.Get(), spot->placeName);
        SetText(textIntroduce.Get(), spot->describe);
        if (engine::Image* photo = Imagephoto.Get())
            photo->sprite = ResManager::Instance().LoadSprite(std::string(kPhotoFolder) + spot->icon);
    } else {
        engine::Log::Warning("SignInPanel: spot " + std::to_string(r) +
                             " of the current city is not configured");
    }

    Game* game = Game::instance();
    const float height =
        game && game->gameConfig() ? static_cast<float>(game->gameConfig()->MixtureViewHeight) : 500.0f;
    AdMgr::instance().ShowMixtureView(AdMgr::MixtureType::SignInPanel,
                                      static_cast<float>(engine::ScreenOf(*this).height), height);
}

// Carries no data that is read, and touches only the button, so it works while the panel is
// pooled; the next feed leaves an opened button open.
void SignInPanel::ISClock(Notification& /*notify*/) { SetButton(true); }

void SignInPanel::OnCheckIn() {
    PlayerData* record = Record();
    // A panel that heard 128 before the spot was checked in elsewhere still says "open": the counts
    // decide, so that a spot is settled once.
    if (!IsClock || !record || record->GetRecordCount() >= record->clockCount) {
        engine::Log::Info("不能打卡！");
        return;
    }
    Notification(LanternEvent::ISBtnTrue).Send();
    if (Game* game = Game::instance(); game && game->soundMgr())
        game->soundMgr()->PlayEffectSound(ResManager::Instance().LoadAudio(kStarSound), false);
    SDKMananger::instance().Track(kCheckInKey);
    // Closed before the count advances, so a further tap fails on IsClock whatever the record says
    // by then.
    SetButton(false);
    if (Game::IsMotivate()) {
        // Read before AddRecordCount is sent, as that message moves the count on: for r = 2 the
        // claim is for spot index 2, not 3. Players who are not eligible skip the claim, but their
        // check-in counts all the same.
        const int r = record->GetRecordCount();
        ClockReward(record->currentCityID, r);
    }
    Notification(LanternEvent::AddRecordCount).Send();
    Close(false);
}

void SignInPanel::OnClose() {
    SDKMananger::instance().Track(kCloseKey);
    Close(false);
}

// Sends the claim and returns; the pop-up depends on the reply. The spot name is fixed before the
// request goes out.
void SignInPanel::ClockReward(int cityID, int scenicID) {
    auto extends = std::make_shared<QM::GameServerRequestExtends>();
    extends->cityId = std::to_string(cityID);
    // The request counts spots from 1, the record from 0: spot index 2 is sent as "3".
    extends->punchId = std::to_string(scenicID + 1);
    const std::shared_ptr<Landmark> spot = Spot(scenicID);
    // Falls back to the title on display when the configuration has no such spot.
    std::string name = spot ? spot->placeName : (textTitle ? textTitle->text : std::string());
    MoneySystem::GameClient::FetchGameAward(
        std::string(kGameCode),
        [name = std::move(name)](bool success, const std::optional<std::string>& code,
                                 const std::optional<std::string>& msg, std::shared_ptr<QM::GameData> data) {
            MoneySystem::GameClient::LogAnswer(std::string(kGameCode), "check-in", success, code, msg);
            if (!success || !data || data->awards.empty()) return;
            // Kind and multiplier are wrapped in std::string because the pop-up's argument reader
            // does not accept a string_view; passed bare, the kind would be unreadable and the
            // feed dropped.
            UIManager::Instance().OpenUI(EnumUI::PopupPanel, ObjectArgs{data->awards, std::string(kPopupKind),
                                                                        std::string(kPopupMultiplier), name});
        },
        std::move(extends));
}

// Covers the same references that Register loads; a field added to one must be added to the other.
void SignInPanel::RemapReferences(const engine::CloneMap& map) {
    UIPanel::RemapReferences(map);
    map.Remap(btnClose);
    map.Remap(textTitle);
    map.Remap(Imagephoto);
    map.Remap(textIntroduce);
    map.Remap(textbtn);
    map.Remap(BtnImage);
}

void SignInPanel::Register(engine::ComponentRegistry& registry) {
    registry.Register<SignInPanel>("Parlor::SignInPanel",
                                   [](SignInPanel& c, const engine::PropertyReader& p) {
                                       LoadUIPanelProperties(c, p);
                                       c.btnClose = p.Object("btnClose");
                                       c.textTitle = p.Component<engine::Text>("textTitle");
                                       c.Imagephoto = p.Component<engine::Image>("Imagephoto");
                                       c.textIntroduce = p.Component<engine::Text>("textIntroduce");
                                       c.textbtn = p.Object("textbtn");
                                       c.BtnImage = p.Component<engine::Image>("BtnImage");
                                   });
}

} // namespace Parlor
