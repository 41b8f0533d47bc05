#pragma once
// One cat tile of the merge grid: the picture of an owned cat in its cell, with its level and a
// production progress bar. The player drags tiles; the tile decides what a drop means (move, merge,
// give away, send walking) and announces it on the message bus. Every tile also runs the production
// cycle. Instances of the template "itme", created by the grid controller, each a child of its cell.
#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/input/Events.h"
#include "game/data/Entity.h"

#include <memory>

namespace Parlor {

class ItemBox : public engine::Component,
                public engine::IBeginDragHandler,
                public engine::IDragHandler,
                public engine::IEndDragHandler {
    ENGINE_COMPONENT(ItemBox)

  public:
    ItemBox() = default;
    ItemBox(const ItemBox& o);

    // Binds a newly created tile to its cat; the tile has just been made a child of the cat's cell.
    void Init(std::shared_ptr<Entity> entity);
    // Puts the tile back into its home cell (or, when another tile holds it, into the lowest free cell)
    // and applies the opacity (half transparent while catCondition is set).
    void ReturnToTheOrigin();

    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;

    engine::Ref<engine::Text> leveText;
    // The tile's own rectangle, moved while dragging.
    engine::Ref<engine::SceneObject> ts;
    engine::Vec3 newPosition{};
    engine::Ref<engine::CanvasGroup> cg;
    // The production progress bar (fill amount).
    engine::Ref<engine::Image> slider;
    std::shared_ptr<Entity> entity;
    // The home cell.
    engine::Ref<engine::SceneObject> parent;
    engine::Ref<engine::Image> catImage;
    // This tile is the walking cat's.
    bool catCondition = false;
    // Scale over normalised time of the pop-in, and its length in seconds.
    engine::AnimationCurve curve;
    float Duration = 0.3f;
    // Seconds into the current production cycle.
    float rockon = 0;

  protected:
    void Start() override;
    void Update(float dt) override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    // Level text, picture and pop-in from the bound cat.
    void Refresh();
    engine::Routine PopIn();
    // Moves the tile into `cell` at its resting place (local (-10, 0, 0), scale 1).
    void SetIntoCell(engine::SceneObject& cell);
    // The drop rules for the object under the pointer at release.
    void Drop(engine::SceneObject* hit);
    // Another cat of the same level as this tile's.
    bool CanMergeWith(const ItemBox* other) const;
    // Sends the merge of this tile onto `other` when they can merge, else puts this tile back.
    void MergeOrReturn(ItemBox* other);
    void EndProductionCycle();

    // The current drag lifted the tile (it began while no merge was running).
    bool lifted_ = false;
    engine::RoutineHandle popIn_;
};

// Registers "Parlor::ItemBox" with the template loader.
void RegisterTileComponents();

} // namespace Parlor
