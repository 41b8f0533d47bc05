#pragma once
// A UI canvas. A root canvas (no canvas above it) sizes its own rect to the screen divided by the scale
// factor and, in camera mode, sits in front of its camera scaled to 1 / referencePixelsPerUnit, so one
// canvas unit is one reference pixel and 100 reference pixels make one world unit.
#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1 };

class Canvas : public Component {
    ENGINE_COMPONENT(Canvas)
  public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera;
    int sortingOrder = 0;
    bool overrideSorting = false;
    Vec2 referenceResolution{750, 1334};
    float referencePixelsPerUnit = 100;
    // 0: match width, 1: match height (logarithmic blend between, as usual for canvas scalers).
    float matchWidthOrHeight = 0.5f;

    bool IsRootCanvas() const;
    Canvas* RootCanvas();
    // Sorting order that decides raycast priority (own when root or override, else the parent's).
    int EffectiveSortingOrder() const;
    // Screen pixels per canvas unit.
    float ScaleFactor() const;
    // Camera used for events (null in overlay mode).
    const Camera* EventCamera() const;
    // Re-applies the root canvas placement (size, scale, position) from the screen and camera.
    void ApplyLayout();

    // Screen point (pixels, origin lower-left) to the local space of `rect`'s object; false when the
    // point does not map (no camera in camera mode).
    static bool ScreenPointToLocalPoint(const class SceneObject& rect, Vec2 screenPoint, const Camera* cam,
                                        Vec2& local);
    static bool RectangleContainsScreenPoint(const class SceneObject& rect, Vec2 screenPoint, const Camera* cam);
    static Vec2 WorldToScreenPoint(const Camera* cam, Vec3 world);

  protected:
    void OnEnable() override;
};

} // namespace engine
