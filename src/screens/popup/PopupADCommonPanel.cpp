/*
 * Offers an action behind a play button while a native ad view is on screen. Each OnLoadData
 * stores the opener's action, plays a sound, sets the buttons from the player's progress and shows
 * the native view; OnDisable takes that view down again. The play button runs the action before
 * closing, the close button just closes.
 */
#include "screens/popup/PopupADCommonPanel.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/PropertyReader.h"
#include "engine/platform/Screen.h"
#include "framework/FrameworkComponents.h"
#include "framework/ResManager.h"
#include "framework/SoundMgr.h"
#include "game/Game.h"
#include "game/ads/AdMgr.h"
#include "game/data/GameConfig.h"
#include "game/data/PlayerData.h"
#include "game/rules/DataService.h"

namespace Parlor {

namespace {
// Show and dismiss have to name the same kind, so both use this constant.
constexpr auto kNativeKind = AdMgr::MixtureType::PopupADCommonPanel;
} // namespace

void PopupADCommonPanel::Start() {
    AddClick(btnClose.Get(), [this](engine::SceneObject*, const std::any&) { OnClose(); });
    AddClick(btnPlay.Get(), [this](engine::SceneObject*, const std::any&) { OnPlay(); });
}

void PopupADCommonPanel::OnLoadData(const ObjectArgs& args) {
    // Reset before reading the arguments, so an opening without an action leaves the play button
    // with nothing to run but the close.
    action = nullptr;
    if (!args.empty())
        if (const auto* act = std::any_cast<std::function<void()>>(&args[0])) action = *act;
    Game* game = Game::instance();
    if (game && game->soundMgr())
        game->soundMgr()->PlayEffectSound(ResManager::Instance().LoadAudio(kSoundPath));
    SetBtnTY();
    // Falls back to a height of 500 when the configuration is absent, so the native view is still
    // requested.
    const float height =
        game && game->gameConfig() ? static_cast<float>(game->gameConfig()->MixtureViewHeight) : 500.0f;
    AdMgr::instance().ShowMixtureView(kNativeKind, static_cast<float>(engine::ScreenOf(*this).height),
                                      height);
}

void PopupADCommonPanel::SetBtnTY() {
    Game* game = Game::instance();
    const PlayerData* player =
        game && game->dataService() ? game->dataService()->playerData().get() : nullptr;
    // The close button and the backdrop are never active together. A firstLogin of 3 shows the
    // close button; 2 or less, or no player record, shows the backdrop and leaves the play button
    // as the way out.
    const bool tutorialOver = player && player->firstLogin > 2;
    if (engine::SceneObject* close = btnClose.Get()) close->SetActive(tutorialOver);
    if (engine::SceneObject* backdrop = btnBG.Get()) backdrop->SetActive(!tutorialOver);
}

// Dismissing here rather than in OnClose and OnPlay covers both buttons and any other way the
// dialog is disabled.
void PopupADCommonPanel::OnDisable() {
    UIPanel::OnDisable();
    AdMgr::instance().DismissMixtureView(kNativeKind);
}

void PopupADCommonPanel::OnClose() { Close(false); }

void PopupADCommonPanel::OnPlay() {
    // A copy: the action may feed this dialog again.
    std::function<void()> act = action;
    if (act) act();
    Close(false);
}

// Covers the three references Register reads; a new template object has to be added to both.
void PopupADCommonPanel::RemapReferences(const engine::CloneMap& map) {
    UIPanel::RemapReferences(map);
    map.Remap(btnClose);
    map.Remap(btnPlay);
    map.Remap(btnBG);
}

void PopupADCommonPanel::Register(engine::ComponentRegistry& registry) {
    registry.Register<PopupADCommonPanel>("Parlor::PopupADCommonPanel",
                                          [](PopupADCommonPanel& c, const engine::PropertyReader& p) {
                                              LoadUIPanelProperties(c, p);
                                              c.btnClose = p.Object("btnClose");
                                              c.btnPlay = p.Object("btnPlay");
                                              c.btnBG = p.Object("btnBG");
                                          });
}

} // namespace Parlor
