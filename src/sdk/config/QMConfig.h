#pragma once
// The SDK's main settings: app key and token, the four server base addresses, switches, the WeChat and
// crash-reporting app ids and the red-envelope texts, plus the secrets of the reward and strategy
// ciphers. Read from the resource "QMConfig" (resources/QMConfig.json), never written by the program.
//
// Instance() loads the asset through the live runtime's resources on the first call and keeps it for the
// life of the process; while it cannot be loaded (missing file, malformed JSON or a member of the wrong
// shape) it logs an error naming the file (and the member) and returns null, and the next call tries
// again. Members are matched by their exact names; a missing or null member keeps the default, numbers
// in text members become their decimal text, unknown members are ignored. Sprite members are resource
// paths; an unknown sprite reads as null.
//
// The token, the app key, the cipher key and IV texts and the salt are secrets: nothing here logs them.
// Main thread only.
#include "engine/io/JsonFields.h"
#include "engine/io/Sprite.h"
#include "sdk/config/BasicsConfig.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace QM {

class QMConfig {
  public:
    BasicsConfig basicsConfig;
    std::string appToken; // strategy server token (Basic authorisation, cipher key derivation)
    std::string mvAppKey;
    std::string mvAppId;
    std::string sigMobAppKey;
    std::string sigMobAppId;
    std::string splashAdId;
    std::string redAdId; // game-side timed red envelope: rewarded video
    std::string redProductName;
    std::string redTips;
    engine::SpritePtr redIcon;
    std::string channel;
    bool debug = false;
    bool logDisable = false;  // engine log shows errors and exceptions only
    bool weakNetwork = false; // every SDK request waits 3 seconds first
    std::string oxaUrl;       // account server
    std::string gameUrl;      // game-reward server
    std::string strategyUrl;  // strategy server
    std::string stepUrl;      // activation-step server
    bool byWeChat = false;
    bool byAliPay = false;
    std::string wxAppId; // empty: no WeChat sign-in, Alipay withdrawal tiers
    std::string crashReportAppId;
    std::string PPPPP;        // 16-character AES key text of the game-reward body cipher
    std::string VVVVV;        // 16-character AES IV text of the game-reward body cipher
    std::string strategySalt; // 17-character salt of the strategy cipher

    // The loaded asset, or null (error logged) when it cannot be loaded now.
    static std::shared_ptr<QMConfig> Instance();
    // Points the account, game-reward, strategy and step addresses of the asset at `base` (trailing '/'
    // removed), loading the asset first when needed; a warning and nothing else when it cannot be loaded.
    static void OverrideServerUrls(const std::string& base);
    // Forgets the cached asset, so the next Instance() reads the file again.
    static void ResetForTests();

  private:
    static std::shared_ptr<QMConfig> instance;
};

// Shared by the two configuration assets.
namespace config_asset {

// Reads the resource "<name>.json" of the live runtime and hands its top-level object to `read`. False,
// with an error that names the file and, for a value of the wrong shape, its member (never the value),
// when there is no runtime, the file is missing, or the JSON or one of its members is malformed.
bool Read(std::string_view name, const std::function<void(engine::json::Fields&)>& read);

// Reads the sprite member `member` (a resource path) into `out`: a missing or null member keeps `out`,
// "" gives null, a path the sprite manifest does not list gives null with a warning.
void ReadSprite(engine::json::Fields& f, std::string_view member, engine::SpritePtr& out);

} // namespace config_asset

} // namespace QM
