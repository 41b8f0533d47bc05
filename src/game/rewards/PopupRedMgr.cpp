/*
 * Opens the red-envelope pop-up from a chance draw, a repeating timer or a bus message. Launch
 * picks between draw and timer by the highest level and sets min and max, which ScheduleNext reads
 * when it arms a run. DelayTime opens the pop-up and arms the next run, so the cycle goes on
 * without Launch.
 */
#include "game/rewards/PopupRedMgr.h"

#include "engine/core/Random.h"
#include "framework/messages/DelMessageHandle.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/messages/ObjectArgs.h"
#include "framework/ui/EnumUI.h"
#include "framework/ui/UIManager.h"
#include "game/Game.h"
#include "game/Timer.h"
#include "game/TimerAction.h"
#include "game/ads/AdMgr.h"
#include "game/rules/DataService.h"
#include "sdk/SDKMananger.h"

#include <any>

namespace Parlor {

namespace {

// Chance trigger: an integer drawn from 0 to 9 below this opens the pop-up.
constexpr int kChanceInTen = 2;

// Gives 0 while the game or its data service is missing, which Launch treats as a level below 5.
int HighestLevel() {
    Game* game = Game::instance();
    DataService* data = game ? game->dataService() : nullptr;
    return data ? data->level() : 0;
}

void Track(const char* key) { SDKMananger::instance().Track(key); }

} // namespace

void PopupRedMgr::Start() {
    MessageDispacher& bus = MessageDispacher::Instance();
    bus.AddNotification(LanternEvent::ISPopupRed, DelMessageHandle::Of(this, &PopupRedMgr::ISPopupRed));
    bus.AddNotification(LanternEvent::ISPopupRedCatLevel,
                        DelMessageHandle::Of(this, &PopupRedMgr::ISPopupRedCatLevel));
    // A save already at level 10 or more needs its timer armed now; otherwise it would wait for
    // the next new highest level.
    Launch();
}

void PopupRedMgr::ISPopupRed(Notification&) { Launch(); }

void PopupRedMgr::ISPopupRedCatLevel(Notification&) {
    Track(kLevel4Key);
    OpenForAdSite();
}

void PopupRedMgr::Launch() {
    const int leve = HighestLevel();
    if (leve < 5) return;
    if (leve < 10) {
        if (engine::Random::Range(0, 10) < kChanceInTen) {
            Track(kChanceKey);
            OpenForAdSite();
        }
        return;
    }
    if (leve < 20) {
        min = 50;
        max = 71;
        Track(kLevel10Key);
        ScheduleNext();
        return;
    }
    min = 35;
    max = 51;
    Track(kLevel20Key);
    // Without the removal a run armed at level 19, up to 70 seconds long, would stay pending, and
    // the shorter interval would begin only after it.
    Timer::instance().RemoveAction(TimerAction::Of(this, &PopupRedMgr::DelayTime));
    ScheduleNext();
}

void PopupRedMgr::DelayTime() {
    UIManager::Instance().OpenUI(EnumUI::PopupRedPanel, ObjectArgs{});
    ScheduleNext();
}

void PopupRedMgr::ScheduleNext() {
    const int seconds = engine::Random::Range(min, max);
    Timer::instance().RegisterAction(TimerAction::Of(this, &PopupRedMgr::DelayTime),
                                     static_cast<float>(seconds), false);
}

void PopupRedMgr::OpenForAdSite() {
    UIManager::Instance().OpenUI(EnumUI::PopupRedPanel, ObjectArgs{std::any(AdMgr::Adsite::popRed)});
}

} // namespace Parlor
