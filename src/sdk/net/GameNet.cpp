/*
 * Builds game-server requests, sends them through the inherited StartRequest and spreads each
 * reply to its receivers. CreateRequest gathers the delegate's counts and device facts into one
 * record, which the fetch methods pair with a path and a reply type. The inherited pipeline is
 * served by the overrides for headers, address and cipher, which read the configuration afresh at
 * each call. Game replies pass through HandleReply before the caller's callback; the daily-task
 * list and ad events bypass it. The shared delegate must be set before the first request for the
 * device facts to be filled in.
 */
#include "sdk/net/GameNet.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "sdk/ads/Utils.h"
#include "sdk/config/QMConfig.h"
#include "sdk/core/BalanceSink.h"
#include "sdk/core/DeviceUtil.h"
#include "sdk/net/BaseResponse.h"
#include "sdk/net/crypto/AESUtil.h"
#include "sdk/net/crypto/StringCategory.h"
#include "sdk/net/game/GameDailyTask.h"
#include "sdk/net/game/GameServerAdStat.h"
#include "sdk/net/game/GameServerBiz.h"
#include "sdk/net/game/GameServerDynamicResponse.h"
#include "sdk/net/game/GameServerResponse.h"

#include <utility>

namespace QM {

namespace {

constexpr const char* kNoDelegate = "请先设置 GameNet.gameDelegate";
constexpr const char* kDailyTaskBizCode = "dailyTask";
constexpr int kVideoAd = 0;
constexpr int kInterstitialAd = 1;

} // namespace

std::string GameNet::PPPPP() {
    std::shared_ptr<QMConfig> config = QMConfig::Instance();
    // The local shared pointer keeps the configuration alive while the text is copied out.
    return config ? config->PPPPP : std::string();
}

std::string GameNet::VVVVV() {
    std::shared_ptr<QMConfig> config = QMConfig::Instance();
    return config ? config->VVVVV : std::string();
}

void GameNet::Init() {
    // Set on the client once, so these values do not follow later changes, while the version in
    // the request body is read again for each request.
    HeaderDict.Set("Content-Type", "application/json");
    HeaderDict.Set("productversionname", DeviceUtil::GetVersionName());
    HeaderDict.Set("productversioncode", std::to_string(DeviceUtil::GetVersionCode()));
}

std::string GameNet::Encrypt(const std::string& input) { return AESUtil::Encrypt(input, PPPPP(), VVVVV()); }

std::string GameNet::Decrypt(const std::string& input) {
    // JSON objects contain braces and quotes, which are outside the Base64 alphabet, so a plain
    // reply takes this early return and never reaches the cipher.
    if (!StringCategory::IsBase64String(input)) return input;
    return AESUtil::Decrypt(input, PPPPP(), VVVVV());
}

std::string GameNet::GetUrl() {
    std::shared_ptr<QMConfig> config = QMConfig::Instance();
    return config ? config->gameUrl : std::string();
}

std::shared_ptr<GameServerRequest> GameNet::CreateRequest(const std::optional<std::string>& gameCode,
                                                          std::shared_ptr<GameServerRequestExtends> extends) {
    auto request = std::make_shared<GameServerRequest>();
    request->gameCode = gameCode;

    // Declared outside the branch so that the block below can be filled from its defaults when
    // there is no delegate.
    DeviceInfo device;
    if (gameDelegate) {
        request->cachedVideo = gameDelegate->GetVideoCacheNum();
        request->cachedNative = gameDelegate->GetNativeCacheNum();
        request->cachedInterstitial = gameDelegate->GetInsCacheNum();
        device = gameDelegate->GetDeviceInfo();
    } else {
        engine::Log::Error(kNoDelegate);
    }

    // The version and channel come from static helpers, so they are present even without a
    // delegate; the remaining facts come from the delegate's device record.
    auto biz = std::make_shared<GameServerBiz>();
    biz->productversionname = DeviceUtil::GetVersionName();
    biz->productversioncode = std::to_string(DeviceUtil::GetVersionCode());
    biz->channel = Vel::Lumo::Utils::GetChannelName();
    biz->is_vpn = device.isVpn;
    biz->is_root = device.isRoot;
    biz->is_debug = device.isDebug;
    biz->is_agency = device.isAgency;
    // The field named white_list carries the device's androidId.
    biz->white_list = device.androidId;
    biz->country_code_client = device.country;

    request->bizAction = std::move(biz);
    // Both parts are moved in, so neither local pointer may be used after this. A null extends
    // stays null in the record.
    request->extensions = std::move(extends);
    return request;
}

// One template serves the typed and the dynamic replies; it needs only that Data has balances and
// ads.
template <class Data>
void GameNet::HandleReply(const std::shared_ptr<Data>& data, const std::string& gameCode) {
    // Balances go first, so the delegate and the caller's callback run after the push. Without
    // data there is nothing to push, but the delegate is still called, with null ads.
    if (data) BalanceSink::Push(data->balances);
    if (gameDelegate) gameDelegate->HandleAds(data ? data->ads : nullptr, gameCode);
}

void GameNet::FetchGameInfo(const std::string& gameCode, FetchGameComplete fetchGameComplete) {
    // The component may be destroyed before the reply comes. The callback therefore holds a
    // reference it can test instead of a bare this.
    engine::Ref<GameNet> self(this);
    StartRequest<GameServerResponse>(
        CreateRequest(gameCode, nullptr), API_GAME_INFO,
        [self, gameCode, done = std::move(fetchGameComplete)](bool success, GameServerResponse reply) {
            // When the client is gone, balances and ads are skipped, yet the caller's callback
            // below still runs.
            if (GameNet* net = self.Get()) net->HandleReply(reply.data, gameCode);
            // An empty callback is allowed and skipped. The code is passed as text, so 0 arrives
            // as "0" and -1 as "-1".
            if (done) done(success, std::to_string(reply.code), reply.msg, reply.data);
        });
}

void GameNet::FetchGameInfoDynamic(const std::string& gameCode, FetchGameDynamicComplete fetchGameComplete) {
    engine::Ref<GameNet> self(this);
    // Same path and request as FetchGameInfo; the reply type alone decides how the data is read.
    StartRequest<GameServerDynamicResponse>(
        CreateRequest(gameCode, nullptr), API_GAME_INFO,
        [self, gameCode, done = std::move(fetchGameComplete)](bool success, GameServerDynamicResponse reply) {
            if (GameNet* net = self.Get()) net->HandleReply(reply.data, gameCode);
            if (done) done(success, std::to_string(reply.code), reply.msg, reply.data);
        });
}

void GameNet::FetchGameAward(const std::string& gameCode, FetchGameComplete fetchGameComplete,
                             std::shared_ptr<GameServerRequestExtends> extends) {
    engine::Ref<GameNet> self(this);
    // Differs from the state request in its path and in passing on the caller's extension fields,
    // which are handed over by move.
    StartRequest<GameServerResponse>(
        CreateRequest(gameCode, std::move(extends)), API_GAME_REWARD,
        [self, gameCode, done = std::move(fetchGameComplete)](bool success, GameServerResponse reply) {
            if (GameNet* net = self.Get()) net->HandleReply(reply.data, gameCode);
            if (done) done(success, std::to_string(reply.code), reply.msg, reply.data);
        });
}

void GameNet::FetchGameAwardDynamic(const std::string& gameCode, FetchGameDynamicComplete fetchGameComplete,
                                    std::shared_ptr<GameServerRequestExtends> extends) {
    engine::Ref<GameNet> self(this);
    // The dynamic twin of FetchGameAward: the server gets the same request, and the caller gets
    // the dynamic data type.
    StartRequest<GameServerDynamicResponse>(
        CreateRequest(gameCode, std::move(extends)), API_GAME_REWARD,
        [self, gameCode, done = std::move(fetchGameComplete)](bool success, GameServerDynamicResponse reply) {
            if (GameNet* net = self.Get()) net->HandleReply(reply.data, gameCode);
            if (done) done(success, std::to_string(reply.code), reply.msg, reply.data);
        });
}

void GameNet::FetchGameDouble(const std::string& gameCode, FetchGameComplete fetchGameComplete) {
    // Takes no extension fields, so the server is told only the game code besides the common
    // device and cache facts.
    engine::Ref<GameNet> self(this);
    StartRequest<GameServerResponse>(
        CreateRequest(gameCode, nullptr), API_GAME_DOUBLE,
        [self, gameCode, done = std::move(fetchGameComplete)](bool success, GameServerResponse reply) {
            if (GameNet* net = self.Get()) net->HandleReply(reply.data, gameCode);
            if (done) done(success, std::to_string(reply.code), reply.msg, reply.data);
        });
}

void GameNet::FetchGameDailyTask(const std::string& supportActivitys,
                                 FetchGameDailyTaskComplete fetchGameDailyTaskComplete) {
    auto extends = std::make_shared<GameServerRequestExtends>();
    extends->bizCode = kDailyTaskBizCode;
    extends->supportActivitys = supportActivitys;
    // The callback captures no reference to the client because this reply touches neither balances
    // nor ads. The code is passed as nullopt, which keeps it distinct from an empty string.
    StartRequest<GameDailyTask>(
        CreateRequest(std::nullopt, std::move(extends)), API_GAME_DAILY_TASK,
        [done = std::move(fetchGameDailyTaskComplete)](bool success, GameDailyTask reply) {
            if (done) done(success, std::to_string(reply.code), reply.msg, reply.data);
        });
}

void GameNet::StatAd(const std::string& gameCode, int adType, int adAction) {
    std::shared_ptr<GameServerRequest> request = CreateRequest(gameCode, nullptr);
    auto stat = std::make_shared<GameServerAdStat>();
    // The two flags exclude each other: adType 0 gives video 1 and interstitial 0, adType 1 gives
    // the reverse, and another value gives 0 for both.
    stat->video = adType == kVideoAd ? 1 : 0;
    stat->interstitial = adType == kInterstitialAd ? 1 : 0;
    stat->statType = adAction;
    // The stat part is added after CreateRequest, which leaves it unset for the other calls.
    request->stat = std::move(stat);
    // The envelope type is enough here, since the empty callback drops the result, failures
    // included.
    StartRequest<BaseResponse>(std::move(request), API_GAME_AD, [](bool, BaseResponse) {});
}

} // namespace QM
