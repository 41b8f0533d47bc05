#include "game/fx/RewardCollectMgr.h"

#include "engine/platform/Log.h"

namespace SDKWrapper {

void RewardCollectMgr::Play(int awardType, engine::Vec3, engine::SpritePtr, std::string amount) {
    engine::Log::Info("RewardCollectMgr Play " + std::to_string(awardType) + " " + amount);
}

} // namespace SDKWrapper
