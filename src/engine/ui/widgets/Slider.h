#pragma once
// A value between minValue and maxValue picked by dragging along a rect. The value is always read
// clamped to the current range (and rounded with wholeNumbers), so changing the range through the fields
// is safe. The fill rect's anchors span from the start of the slide area to the value, the handle rect's
// anchors sit at the value; both are updated when the value is set, when the slider enables, and in the
// next frame update after a change of the range or direction through the fields. Pointer presses and drags
// set the value from the pointer's position along the slide area: the parent of the handle (or of the fill)
// rect, else the slider's own rect.
#include "engine/ui/input/Event.h"
#include "engine/ui/widgets/Selectable.h"

namespace engine {

class SceneObject;

class Slider : public Selectable, public IDragHandler {
    ENGINE_COMPONENT(Slider)
  public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Ref<SceneObject> fillRect;
    Ref<SceneObject> handleRect;
    Direction direction = Direction::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Event<float> onValueChanged;

    float value() const;
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    // 0..1 position of the value in the range (0 when the range is empty).
    float normalizedValue() const;
    void SetNormalizedValue(float n);

    // 0 horizontal, 1 vertical.
    int Axis() const;
    bool ReverseValue() const {
        return direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    }

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void RemapReferences(const CloneMap& map) override;

  protected:
    void OnEnable() override;
    void Update(float dt) override;

  private:
    float ClampValue(float v) const;
    void Set(float v, bool sendCallback);
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData& e);
    const SceneObject* SlideArea() const;

    float value_ = 0;
    // What the visuals were placed for.
    float shownNormalized_ = -1;
    Direction shownDirection_ = Direction::LeftToRight;
    Vec2 handleOffset_{}; // pointer offset from the handle centre while dragging the handle
};

} // namespace engine
