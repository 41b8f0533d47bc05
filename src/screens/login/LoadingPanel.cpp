/*
 * Runs the start-up wait as one routine, started by OnLoad: a timed bar first, then a
 * frame-by-frame wait for the user record, then Route. Route relies on that order, because it
 * reads the record without checking it. The avatar picture is not waited for; it goes out as a
 * message whenever it arrives.
 */
#include "screens/login/LoadingPanel.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Log.h"
#include "engine/ui/Image.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/Notification.h"
#include "framework/ui/UIManager.h"
#include "game/Game.h"
#include "game/data/GameConfig.h"
#include "game/money/MoneySystem.h"
#include "sdk/QMSDK.h"
#include "sdk/core/QMGlobalData.h"
#include "sdk/net/account/UserInfo.h"
#include "sdk/ui/WebImageManager.h"

#include <string>

namespace {

// The avatar's answer: made once, holds nothing of the panel, so it still reports after the panel is
// gone.
const ImageCache::Callback& AvatarCallback() {
    static const ImageCache::Callback callback = [](engine::SpritePtr sprite) {
        Notification n(LanternEvent::HeadPortraitsUpdata);
        n.SetItem("sprite", sprite);
        n.Send();
    };
    return callback;
}

} // namespace

void LoadingPanel::Start() {
    UIPanel::Start();
    if (engine::Image* bar = ImageSlider.Get()) bar->SetFillAmount(0);
}

void LoadingPanel::OnLoad() {
    UIPanel::OnLoad();
    StartRoutine(Loading());
}

engine::Routine LoadingPanel::Loading() {
    const float total = kBarSeconds;
    float duration = 0;
    while (duration < total) {
        duration += GetRuntime().Time().deltaTime;
        if (engine::Image* bar = ImageSlider.Get()) {
            engine::RectTransform& t = bar->Owner().Transform();
            const float f = duration / total;
            // Moving the centre while widening keeps the left edge still, given a centred pivot.
            // At f = 0.4 the width is 186.4 and x is -139.8, so the left edge is at -139.8 - 93.2
            // = -233, as it is for every f.
            t.SetLocalPosition({(1 - f) * -(kBarWidth / 2), 0, 0});
            t.SetSizeDelta({f * kBarWidth, kBarHeight});
        }
        co_await engine::NextFrame{};
    }

    float showTips = 0;
    // A record that came while the bar was filling skips this loop, and with it the tip.
    while (!QM::QMGlobalData::userInfo) {
        if (showTips > kRetrySeconds) {
            UIManager::Instance().OpenUI(EnumUI::ShowTips, ObjectArgs{std::string(kRetryTip)});
            // The routine does not wait on this call; the loop's own test of userInfo notices when
            // the login has worked.
            if (QM::QMSDK* sdk = QM::QMSDK::Instance.Get())
                sdk->Init(nullptr);
            else
                engine::Log::Warning("LoadingPanel: no SDK entry; no new login");
            showTips = 0;
        }
        showTips += GetRuntime().Time().deltaTime;
        co_await engine::NextFrame{};
    }
    Route();
}

void LoadingPanel::Route() {
    MoneySystem::MoneySystem::instance().Init(true);

    // This copy shares ownership, so the record outlives a replacement of the global one during
    // the calls below.
    const std::shared_ptr<QM::UserInfo> user = QM::QMGlobalData::userInfo;
    const Parlor::Game* game = Parlor::Game::instance();
    const int wxlogin = game && game->gameConfig() ? game->gameConfig()->wxlogin() : 0;
    EnumUI next = EnumUI::WeChatLogInPanel;
    // The sign-in panel needs both wxlogin 1 and a thirdPartType other than 1. A missing game or
    // config reads as wxlogin 0 and so leads to the main screen.
    if (wxlogin != 1 || user->thirdPartType == 1) next = EnumUI::MainPanel;

    // On the other route the sign-in panel requests the avatar itself, once its login has
    // succeeded.
    if (next == EnumUI::MainPanel) {
        if (QM::WebImageManager* images = QM::WebImageManager::instance.Get())
            images->LoadImage(user->avatar, AvatarCallback());
        else
            engine::Log::Warning("LoadingPanel: no web image manager; no avatar");
    }
    UIManager::Instance().OpenUI(next, ObjectArgs{});
    // Destroyed at the frame's end; the routine ends with this call.
    Close(true);
}

void LoadingPanel::RemapReferences(const engine::CloneMap& map) {
    UIPanel::RemapReferences(map);
    map.Remap(ImageSlider);
}
