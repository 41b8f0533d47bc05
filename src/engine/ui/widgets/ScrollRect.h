#pragma once
// A scroll view: moves its `content` rect inside the `viewport` rect (its own rect when unset) as the
// pointer drags, and keeps it moving afterwards with inertia.
//
// Positions are worked out in the viewport's local space. The normalized position per axis is 0 when
// the content's left (bottom) edge is at the viewport's left (bottom) edge and 1 when its right (top)
// edge is at the viewport's right (top) edge; so 1 is the top for a vertical list. Content smaller than
// the viewport counts as filling it, placed by its pivot. Movement types: Unrestricted lets the content
// go anywhere, Elastic lets a drag pull it past the edges (with growing resistance) and springs it back
// in `elasticity` seconds, Clamped keeps it inside. Motion after a drag uses the unscaled clock, so a
// paused game still scrolls. onValueChanged reports the normalized position in the frame update after
// the content or the viewport moved or changed size. Linked scroll bars show the position and the
// visible share, and dragging them moves the content.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/input/Event.h"
#include "engine/ui/input/Events.h"

namespace engine {

class SceneObject;
class Scrollbar;

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
    ENGINE_COMPONENT(ScrollRect)
  public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<SceneObject> content;
    Ref<SceneObject> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    // Share of the velocity left after one second of free motion.
    float decelerationRate = 0.135f;
    // Content speed in viewport units per second.
    Vec2 velocity{};
    Ref<Scrollbar> horizontalScrollbar;
    Ref<Scrollbar> verticalScrollbar;
    Event<Vec2> onValueChanged;

    Vec2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    void SetNormalizedPosition(Vec2 p);
    float horizontalNormalizedPosition() const { return NormalizedPosition(0); }
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(0, v); }
    float verticalNormalizedPosition() const { return NormalizedPosition(1); }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(1, v); }
    void StopMovement() { velocity = {}; }
    bool isDragging() const { return dragging_; }

    // The viewport's rect and the content's rect (counted as at least the viewport's size, placed by its
    // pivot), both in the viewport's local space.
    Rect ViewBounds() const;
    Rect ContentBounds() const;

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void RemapReferences(const CloneMap& map) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update(float dt) override;

  private:
    const SceneObject* ViewObject() const;
    float NormalizedPosition(int axis) const;
    void SetNormalizedPosition(int axis, float v);
    // Distance the content (moved by `delta`) must go to be back inside the viewport's bounds.
    Vec2 CalculateOffset(const Rect& view, const Rect& bounds, Vec2 delta) const;
    // Moves the content by `delta` (viewport space); axes that do not scroll are left alone unless
    // `anyAxis`.
    void MoveContent(Vec2 delta, bool anyAxis = false);
    void UpdateScrollbars();
    void RememberState();

    bool dragging_ = false;
    Vec2 pointerStart_{};
    Vec2 contentStart_{};
    // State seen by the last update, to tell when to report a change.
    Rect prevView_{};
    Rect prevContent_{};
    bool havePrev_ = false;
    Ref<Scrollbar> linkedH_, linkedV_;
    int linkH_ = 0, linkV_ = 0;
};

} // namespace engine
