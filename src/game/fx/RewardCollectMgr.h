#pragma once
// The reward fly-to-counter effect: icons fly from a world position to the counter of an award type.
//
// For now only the entry point exists: Play logs "RewardCollectMgr Play <type> <amount>" and shows
// nothing. The flying icons and the counter targets come with the fly effect.
#include "engine/core/Math.h"
#include "engine/io/Sprite.h"
#include "framework/Singleton.h"

#include <string>

namespace SDKWrapper {

class RewardCollectMgr : public Singleton<RewardCollectMgr> {
  public:
    // Plays the effect of `awardType` from the world position `from`, with `sprite` (null: the type's
    // own icon) and the amount text `amount`.
    void Play(int awardType, engine::Vec3 from, engine::SpritePtr sprite, std::string amount);
};

} // namespace SDKWrapper
