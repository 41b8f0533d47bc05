#pragma once
// The idle-hint watcher of the main screen. After more than six seconds without a touch it shows a hint
// hand for the most useful next move, chosen from the player's cats:
//   - two cats of one level (a level picked at random among those with two or more): the hand slides
//     from the lower-numbered cell to the other, again and again, and both tiles pulse;
//   - otherwise, a full grid: the hand slides from the lowest-level cat's cell to the give-away area;
//   - otherwise (or with a single cat): the hand pulses on the buy button.
// The next touch hides the hand, puts the pulsing tiles back at rest and starts the count again. During
// the new-player tutorial the watcher is off; the tutorial's last step switches it on with GetUser.
//
// A hinted cell without a tile (held in a drag, grid not laid out) still gets the hand; nothing pulses
// there. The pulsing tiles are held weakly, so a tile that goes away meanwhile is simply skipped.
//
// When it wakes the watcher registers itself as the main screen's `noOperat`, and clears that field
// again when it is destroyed.
#include "engine/anim/Tween.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "game/data/Entity.h"

#include <memory>
#include <vector>

class NoOperation : public engine::Component {
    ENGINE_COMPONENT(NoOperation)

  public:
    NoOperation() = default;
    // A copy keeps the settings and references; the hint state belongs to the original.
    NoOperation(const NoOperation& o);

    // Switches the watcher on (touch tracking and idle count). The idle count is not restarted: when
    // more than six seconds have passed since the last counted touch, the hint shows on the next frame.
    void GetUser();

    // The cats of the highest level from `level` down to 1 that has more than one cat in `list`; empty
    // when no level does.
    std::vector<std::shared_ptr<Parlor::Entity>>
    MaxLevel(int level, const std::vector<std::shared_ptr<Parlor::Entity>>& list) const;

    // Idle seconds before a hint.
    float responseTime = 6;
    // Game time of the last counted touch, or of the watcher's start.
    float lastTime = 0;
    // Idle time is being counted.
    bool responseBool = false;
    // Touches are watched at all (off during the tutorial).
    bool OnIsCilck = false;
    // The hint hand.
    engine::Ref<engine::SceneObject> GuidanceImag;
    // The container of the grid cells: its child at index n is cell n.
    engine::Ref<engine::SceneObject> GridObj;
    // The buy button.
    engine::Ref<engine::SceneObject> BuyObj;
    // Where the discard hint leads (the give-away area).
    engine::Ref<engine::SceneObject> RecycleObj;
    // The two tiles pulsing under a merge hint, or none.
    engine::Ref<engine::SceneObject> tempCatObj1;
    engine::Ref<engine::SceneObject> tempCatObj2;

  protected:
    void Wake() override;
    void Start() override;
    void Update(float dt) override;
    void OnDestroy() override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    // Picks and shows the hint for the save record's cats (nothing without cats).
    void ShowHint();
    void ShowMergeHint(const Parlor::Entity& first, const Parlor::Entity& second);
    void ShowDiscardHint(const Parlor::Entity& lowest);
    void ShowBuyHint();
    // Shows the hand at `world` and slides it to `goal` in 2 s, starting over at `world` each time.
    void SlideHand(engine::Vec3 world, engine::Vec3 goal);
    // Hides the hand and puts the pulsing tiles back at rest.
    void HideHint();
    // The cell numbered `gridId`, or null.
    engine::SceneObject* Cell(int gridId) const;
    // The tile standing in `cell`, or null.
    static engine::SceneObject* TileIn(engine::SceneObject* cell);
    // Grows `target` to 1.2 and back to 1, each way in 1 s, until stopped.
    static engine::TweenHandle Pulse(engine::SceneObject* target);
    float Now() const;

    engine::TweenHandle handTween_;
    engine::TweenHandle pulse1_;
    engine::TweenHandle pulse2_;
    // The hand's scale at start, given back when a pulse on it is stopped.
    engine::Vec3 handScale_{1, 1, 1};
};
