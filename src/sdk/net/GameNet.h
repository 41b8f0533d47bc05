#pragma once
// Client of the game-reward server. For any game code it asks the game's state ("/api/v1/game/start"),
// claims its award ("/api/v1/game/finished"), doubles the last award ("/api/v1/game/doubled") and reports
// an ad event ("/api/v1/stat"); it also fetches the daily-task list ("/api/v1/game/dailyTask"). Every
// request is a GameServerRequest (game code, cached-ad counts, the device block, optional extension
// fields) sent as an AES-enciphered POST through the request pipeline.
//
// Every game reply (start, finished, doubled; typed and dynamic) is handled in this order, also when the
// request failed: the balances of its data go to the game's balance table (BalanceSink), the ad block of
// its data (null without data) goes to the delegate's HandleAds, then the caller's callback runs with
// (success, the reply's code as decimal text, its message, its data). Every request ends in exactly one
// callback; no request is retried.
//
// One instance, a component of the SDK's persistent network object; `Instance` is set when it is
// created. The game operations are virtual so that a test can answer in the server's place. Main
// thread only.
#include "sdk/core/DeviceInfo.h"
#include "sdk/net/Endpoints.h"
#include "sdk/net/NetDelegate.h"
#include "sdk/net/QMRequestMgr.h"
#include "sdk/net/game/GameDailyTaskData.h"
#include "sdk/net/game/GameData.h"
#include "sdk/net/game/GameDataDynamic.h"
#include "sdk/net/game/GameServerAds.h"
#include "sdk/net/game/GameServerRequest.h"
#include "sdk/net/game/GameServerRequestExtends.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace QM {

class GameNet : public QMRequestMgr<GameNet> {
    ENGINE_COMPONENT(GameNet)

  public:
    // What the client asks of the SDK for every request: cached-ad counts and the device facts; and
    // where the ad flags of each game reply go.
    class GameNetDelegate {
      public:
        virtual ~GameNetDelegate() = default;
        virtual int GetVideoCacheNum() = 0;
        virtual int GetInsCacheNum() = 0;
        virtual int GetNativeCacheNum() = 0;
        // `data` is null when the reply had no data.
        virtual void HandleAds(std::shared_ptr<GameServerAds> data, const std::string& gameCode) = 0;
        virtual DeviceInfo GetDeviceInfo() = 0;
    };

    // (success, the reply's code as decimal text, its message, its data); data may come with a failure.
    using FetchGameComplete = NetDelegate::FetchGameComplete;
    using FetchGameDynamicComplete = NetDelegate::FetchGameDynamicComplete;
    using FetchGameDailyTaskComplete = NetDelegate::FetchGameDailyTaskComplete;

    static constexpr const char* API_GAME_INFO = Endpoints::API_GAME_START;
    static constexpr const char* API_GAME_REWARD = Endpoints::API_GAME_FINISHED;
    static constexpr const char* API_GAME_DOUBLE = Endpoints::API_GAME_DOUBLED;
    static constexpr const char* API_GAME_DAILY_TASK = Endpoints::API_GAME_DAILY_TASK;
    static constexpr const char* API_GAME_AD = Endpoints::API_GAME_STAT;

    static constexpr const char* GAME_CODE_REGISTER = "GameRegister";
    static constexpr const char* GAME_CODE_BOX = "GameOpenbox";
    static constexpr const char* GAME_CODE_RED = "GameRedEnvelope";
    static constexpr const char* GAME_CODE_RED_PASS = "GamePassEnvelope";
    static constexpr const char* GAME_CODE_TURNTABLE_PLAY = "GameRoundTablePlay";
    static constexpr const char* GAME_CODE_SIGNIN = "GameSignin";
    static constexpr const char* GAME_CODE_TURNTABLE = "GameTurnTable";
    static constexpr const char* GAME_CODE_SCRATCH = "GameLuckyScratch";
    static constexpr const char* GAME_CODE_SLOT = "GameLuckySlot";
    static constexpr const char* GAME_CODE_RANDOM = "GameRandomAward";
    static constexpr const char* GAME_CODE_CUSTOM = "GameEvents";
    static constexpr const char* GAME_CODE_RED_BUBBLE = "GameBubble";
    static constexpr const char* GAME_CODE_RED_CD = "GameBubble";

    // Set by the login bootstrap right after creation. While it is unset a request logs
    // "请先设置 GameNet.gameDelegate" and goes out with zero ad counts and no device facts.
    std::shared_ptr<GameNetDelegate> gameDelegate;

    // The cipher texts of the configuration (QMConfig PPPPP / VVVVV); empty without a configuration.
    // Secrets: never logged.
    static std::string PPPPP();
    static std::string VVVVV();

    // Headers "Content-Type", "productversionname", "productversioncode" (no "channel").
    void Init() override;
    // AES with the configuration's key and IV texts; throws when they are missing or malformed.
    std::string Encrypt(const std::string& input) override;
    // Deciphers Base64 text; any other text (plain JSON) comes back unchanged.
    std::string Decrypt(const std::string& input) override;
    // The configuration's gameUrl (empty without a configuration).
    std::string GetUrl() override;

    virtual void FetchGameInfo(const std::string& gameCode, FetchGameComplete fetchGameComplete);
    virtual void FetchGameInfoDynamic(const std::string& gameCode,
                                      FetchGameDynamicComplete fetchGameComplete);
    // `extends` may be null (sent as JSON null).
    virtual void FetchGameAward(const std::string& gameCode, FetchGameComplete fetchGameComplete,
                                std::shared_ptr<GameServerRequestExtends> extends = nullptr);
    virtual void FetchGameAwardDynamic(const std::string& gameCode,
                                       FetchGameDynamicComplete fetchGameComplete,
                                       std::shared_ptr<GameServerRequestExtends> extends = nullptr);
    virtual void FetchGameDouble(const std::string& gameCode, FetchGameComplete fetchGameComplete);
    // The daily-task list: no game code, extensions with bizCode "dailyTask" and `supportActivitys`.
    virtual void FetchGameDailyTask(const std::string& supportActivitys,
                                    FetchGameDailyTaskComplete fetchGameDailyTaskComplete);
    // An ad event: stat {video 1 for adType 0, interstitial 1 for adType 1, statType adAction}; the
    // reply is ignored.
    virtual void StatAd(const std::string& gameCode, int adType, int adAction);

    // The request record of every game call: a fresh random, the game code (null for the daily-task
    // list), the delegate's cache counts, the device block and `extends`.
    std::shared_ptr<GameServerRequest> CreateRequest(const std::optional<std::string>& gameCode,
                                                     std::shared_ptr<GameServerRequestExtends> extends);

  private:
    // Balances to the game's table, ads to the delegate; both for failed replies too.
    template <class Data> void HandleReply(const std::shared_ptr<Data>& data, const std::string& gameCode);
};

} // namespace QM
