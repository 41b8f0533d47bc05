#pragma once
// Settings of the SDK's reward screens: advertisement ids, texts, switches and the lists of daily-task
// kinds, wheel props and countdown envelopes. Read from the resource "QMTemplateConfig"
// (resources/QMTemplateConfig.json), never written by the program; loaded, cached and read like
// QM::QMConfig (exact member names, defaults kept for missing or null members, errors name the file and
// the member). A countdown envelope's type is its number (0 Fix, 1 Auto) or its name ("Fix", "Auto").
// Main thread only.
#include "engine/io/Sprite.h"
#include "sdk/config/CdRedInfo.h"
#include "sdk/config/PropInfo.h"
#include "sdk/config/TaskInfo.h"

#include <memory>
#include <string>
#include <vector>

namespace QM {

class QMTemplateConfig {
  public:
    // Level-pass envelope.
    bool normalRedPreload = false;
    std::string normalRedTitle;
    std::string normalRedTips;
    std::string normalRedVideoAdId;
    std::string normalRedDoubleVideoAdId;
    std::string normalRedNativeAdId;
    std::string normalRedNativeDoubleAdId;
    std::string normalRedInsAdId;
    // Bubble envelope; the preload switch fetches its data after every login.
    bool randomRedPreload = false;
    std::string randomRedVideoAdId;
    std::string randomRedDoubleVideoAdId;
    std::string randomRedNativeAdId;
    std::string randomRedNativeDoubleAdId;
    std::string randomRedInsAdId;
    // Daily tasks.
    std::string daliyTaskDoubleVideoAdId;
    std::string daliyTaskNativeAdId;
    std::string daliyTaskNativeDoubleAdId;
    std::string daliyTaskInsAdId;
    std::vector<TaskInfo> taskInfos;
    // Lucky wheel; a video id that is not empty fetches the wheel's data after every login.
    std::string turntableVideoId;
    std::string turntableDoubleVideoId;
    std::string turntableExchangeVideoId;
    engine::SpritePtr turntablePropSprite;
    std::vector<PropInfo> propInfos;
    // Countdown envelopes.
    std::vector<CdRedInfo> cdRedInfos;
    // Withdrawal entrance.
    std::string withdrawNativeAdId;
    std::string withdrawShareText;
    std::string withdrawDefaultName;
    engine::SpritePtr withdrawDefaultAvatar;
    std::string withdrawQQ;
    // Register reward; enabled, it is fetched after a login with no coins and no money.
    bool registerAwardEnable = false;
    bool registerAwardAuto = false;
    std::string registerNativeAdId;
    std::string registerNativeDoubleAdId;
    std::string registerTitle;
    std::string registerContent;

    // The loaded asset, or null (error logged) when it cannot be loaded now.
    static std::shared_ptr<QMTemplateConfig> Instance();
    // Forgets the cached asset, so the next Instance() reads the file again.
    static void ResetForTests();

  private:
    static std::shared_ptr<QMTemplateConfig> instance;
};

} // namespace QM
