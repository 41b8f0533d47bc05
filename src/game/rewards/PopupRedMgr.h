#pragma once
// Opens the red-envelope pop-up (EnumUI 23) by itself, more often the higher the player's highest cat
// level (`leve` of the save record):
//   below 5    never by level (only the level-4 merges below)
//   5 to 9     with chance 2 in 10 when it starts and at each new highest level (message 131)
//   10 to 19   every 50 to 70 seconds
//   20 and up  every 35 to 50 seconds
// and, at any level, at every merge end that the data service announces with message 132 while its
// level-4 flag is set.
//
// A component of the main screen: it registers its bus handlers and runs the launch step when it
// starts. The timed pop-up is one one-shot action on the game's action timer that re-arms itself
// after every run; since the timer keeps one entry per action, a launch step at levels 10 to 19 leaves
// a pending run where it is, while one at level 20 or more replaces it. Handlers and the timer entry
// hold this component weakly and lapse with it.
#include "engine/core/Component.h"

class Notification;

namespace Parlor {

class PopupRedMgr : public engine::Component {
    ENGINE_COMPONENT(PopupRedMgr)

  public:
    // Bounds of the timed pop-up's interval in seconds, `max` excluded; 0 until a timed schedule starts.
    int min = 0;
    int max = 0;

    // 131: a new highest level; runs the launch step.
    void ISPopupRed(Notification& n);
    // 132: a merge ended while the level-4 flag is set; opens the pop-up.
    void ISPopupRedCatLevel(Notification& n);

    static constexpr const char* kLevel4Key = "弹窗红包(广告红包)_4级猫前_合成奖励";
    static constexpr const char* kChanceKey = "弹窗红包(广告红包)_5级猫后_20%概率奖励";
    static constexpr const char* kLevel10Key = "弹窗红包(广告红包)_10级猫后_50~70s循环奖励";
    static constexpr const char* kLevel20Key = "弹窗红包(广告红包)_20级猫后_35~50s循环奖励";

  protected:
    void Start() override;

  private:
    // Chooses by the save record's highest level what the pop-up does from now on.
    void Launch();
    // The timed pop-up: opens it without arguments and arms the next run.
    void DelayTime();
    // Arms the timed pop-up in a whole number of seconds drawn from [min, max); nothing while one is
    // pending.
    void ScheduleNext();
    // Opens the pop-up for the rewarded video of ad site popRed.
    static void OpenForAdSite();
};

} // namespace Parlor
