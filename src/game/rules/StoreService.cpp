/*
 * Hands out copies of catalogue cats and draws the next offer by weight. One lookup by level
 * serves the plain copies, the offer set by level and the draw. A purchase copies the held offer
 * first and then draws its successor, for which the player's highest level is read back from the
 * data service through the running game.
 */
#include "game/rules/StoreService.h"

#include "engine/core/Random.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/Notification.h"
#include "game/Game.h"
#include "game/data/GameConfig.h"
#include "game/data/Store.h"
#include "game/rules/DataService.h"

#include <algorithm>

namespace Parlor {

namespace {
// Find and storeItemList return references, so their empty answers must be objects that outlive
// the call.
const std::shared_ptr<Entity> kNoEntity;
const std::vector<std::shared_ptr<Entity>> kNoCatalogue;
} // namespace

StoreService::StoreService(GameConfig& config) : config_(config), store_(config.GetConfig<Store>()) {}

const std::vector<std::shared_ptr<Entity>>& StoreService::storeItemList() const {
    return store_ ? store_->storeConfigs : kNoCatalogue;
}

const std::shared_ptr<Entity>& StoreService::Find(int level) const {
    for (const auto& cat : storeItemList())
        if (cat && cat->level == level) return cat;
    return kNoEntity;
}

std::shared_ptr<Entity> StoreService::GetEntity(int v) const {
    const auto& cat = Find(v);
    return cat ? cat->Clone() : nullptr;
}

std::shared_ptr<Entity> StoreService::BuyEntity(int /*level*/) {
    // Copied before Budget runs, because Budget replaces commodity_; the other order would hand
    // out the next offer instead.
    std::shared_ptr<Entity> bought = commodity_ ? commodity_->Clone() : nullptr;
    Budget();
    return bought;
}

std::shared_ptr<Entity> StoreService::BuyEntity2(int v) {
    const auto& cat = Find(v);
    if (!cat) return nullptr;
    commodity_ = cat;
    return cat->Clone();
}

void StoreService::Budget() {
    int highest = 1;
    if (Game* game = Game::instance())
        if (DataService* data = game->dataService()) highest = data->level();
    Budget(highest);
}

void StoreService::Budget(int highestLevel) {
    int result = 1;
    for (const auto& row : config_.BuyConfigList()) {
        if (!row || row->int_level != highestLevel) continue;
        int sum = 0;
        for (int w : row->int_weight) sum += w;
        if (sum > 0) {
            // r in 0 .. sum-1: the first position wins for r 0 .. S(0), position i for S(i-1)+1 .. S(i).
            int r = engine::Random::Range(0, sum);
            const std::size_t n = std::min(row->int_weight.size(), row->int_buylevel.size());
            for (std::size_t i = 0; i < n; ++i) {
                // With weights 5, 3 and 2 the sum is 10; a draw of 7 goes 7 - 5 = 2, then 2 - 3 =
                // -1, so position 1 wins.
                r -= row->int_weight[i];
                if (r <= 0) {
                    result = row->int_buylevel[i];
                    break;
                }
            }
        }
        break;
    }
    commodity_ = Find(result);
    // Sent after commodity_ is set, so a handler that reads the offer sees the new one.
    Notification(LanternEvent::UpdateImageMask).Send();
}

} // namespace Parlor
