#pragma once
// A scroll bar: a handle of relative `size` (0..1 of the bar) at a position `value` (0..1). With
// numberOfSteps above 1 the value snaps to that many evenly spaced positions. The handle's anchors span
// its share of its parent rect (the slide area); dragging the handle moves the value with the pointer.
#include "engine/ui/input/Event.h"
#include "engine/ui/widgets/Selectable.h"

namespace engine {

class SceneObject;

class Scrollbar : public Selectable, public IBeginDragHandler, public IDragHandler {
    ENGINE_COMPONENT(Scrollbar)
  public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Ref<SceneObject> handleRect;
    Direction direction = Direction::LeftToRight;
    // Read clamped to 0..1.
    float size = 0.2f;
    int numberOfSteps = 0;
    Event<float> onValueChanged;

    float value() const;
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float clampedSize() const;
    int Axis() const;
    bool ReverseValue() const {
        return direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    }

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void RemapReferences(const CloneMap& map) override;

  protected:
    void OnEnable() override;
    void Update(float dt) override;

  private:
    float Snap(float v) const;
    void Set(float v, bool sendCallback);
    void UpdateVisuals();

    float value_ = 0;
    float shownValue_ = -1, shownSize_ = -1;
    Direction shownDirection_ = Direction::LeftToRight;
    Vec2 grabOffset_{};
};

} // namespace engine
