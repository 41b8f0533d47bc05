#pragma once
// The request record of every reward-game call: the game code (null for the daily-task list), the counts
// of cached ads, the device block, the per-game extension fields (null when the call has none) and the ad
// statistics (only on the ad-event call, else null); the inherited `random` is written last.
#include "sdk/net/BaseRequest.h"
#include "sdk/net/RecordWriter.h"
#include "sdk/net/game/GameServerAdStat.h"
#include "sdk/net/game/GameServerBiz.h"
#include "sdk/net/game/GameServerRequestExtends.h"

#include <memory>
#include <optional>
#include <string>

namespace QM {

struct GameServerRequest : BaseRequest {
    std::optional<std::string> gameCode;
    int cachedInterstitial = 0;
    int cachedVideo = 0;
    int cachedNative = 0;
    std::shared_ptr<GameServerBiz> bizAction;
    std::shared_ptr<GameServerRequestExtends> extensions;
    std::shared_ptr<GameServerAdStat> stat;

    void Write(JsonOut& out) const {
        out.Add("gameCode", gameCode)
            .Add("cachedInterstitial", cachedInterstitial)
            .Add("cachedVideo", cachedVideo)
            .Add("cachedNative", cachedNative)
            .Add("bizAction", bizAction)
            .Add("extensions", extensions)
            .Add("stat", stat);
        BaseRequest::Write(out);
    }
};

} // namespace QM
