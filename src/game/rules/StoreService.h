#pragma once
// The cat store over the catalogue of the built-in configuration: copies of catalogue cats by level, and
// the current offer (the cat the next purchase gives), chosen at random with the weights of the buy-table
// row of the player's highest level.
//
// Catalogue records never leave the store: every cat handed out is a Clone, so owned cats and the
// catalogue never share a record. The offer itself is the catalogue record.
#include "game/data/Entity.h"

#include <memory>
#include <vector>

namespace Parlor {

class GameConfig;
class Store;

class StoreService {
  public:
    // Takes the catalogue from the configuration's store section; the configuration must outlive the
    // store (the buy table is read from it on every choice).
    explicit StoreService(GameConfig& config);

    // A copy of the first catalogue cat of level `v`; null when there is none.
    std::shared_ptr<Entity> GetEntity(int v) const;
    // A copy of the current offer (null before the first choice), then chooses and announces the next
    // offer. The argument is not used.
    std::shared_ptr<Entity> BuyEntity(int level);
    // Makes the catalogue cat of level `v` the current offer without announcing it, and returns a copy
    // of it; null (and the offer unchanged) when there is none.
    std::shared_ptr<Entity> BuyEntity2(int v);

    // Chooses the next offer from the buy-table row of the player's highest level (the game's data
    // service; level 1 while there is none) and sends message 138.
    void Budget();
    // The same for a given highest level. No buy-table row for it, or a row whose weights add up to 0 or
    // less, gives the level-1 cat.
    void Budget(int highestLevel);

    // The current offer: the catalogue record itself; null until the first choice.
    const std::shared_ptr<Entity>& commodity() const { return commodity_; }
    // The catalogue, shared with the configuration; empty when the configuration has no store section.
    const std::vector<std::shared_ptr<Entity>>& storeItemList() const;

  private:
    const std::shared_ptr<Entity>& Find(int level) const;

    GameConfig& config_;
    std::shared_ptr<Store> store_;
    std::shared_ptr<Entity> commodity_;
};

} // namespace Parlor
