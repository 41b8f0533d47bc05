#pragma once
// A UI canvas. A root canvas (no canvas above it) sizes its own rect to the screen divided by the scale
// factor and, in camera mode, sits in front of its camera scaled to 1 / referencePixelsPerUnit, so one
// canvas unit is one reference pixel and 100 reference pixels make one world unit.
//
// Root canvas placement (ApplyLayout):
//  - scale factor (screen pixels per canvas unit): logarithmic blend of screenW / refW and
//    screenH / refH by matchWidthOrHeight;
//  - rect: anchors and pivot centred, size = screen size / scale factor;
//  - overlay: centred on the screen, local scale = scale factor (world units are screen pixels);
//  - camera: at the camera's x/y, planeDistance in front of it (the camera looks down -z), scaled so the
//    canvas height fills the camera's view height (2 * orthographicSize). Camera mode without a camera
//    behaves as overlay.
// The layout is applied in OnEnable and again, before input is delivered, whenever what it depends on
// (screen size, mode, camera, reference values) changed. Nested canvases are placed like ordinary rects.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Camera.h"

namespace engine {

class SceneObject;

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
    // Camera mode: world distance of the canvas plane in front of the camera.
    float planeDistance = 100;

    bool IsRootCanvas() const;
    Canvas* RootCanvas();
    const Canvas* RootCanvas() const;
    // Nearest enabled canvas above this one (null for a root canvas).
    Canvas* ParentCanvas() const;
    // Nearest enabled canvas on `object` or one of its ancestors.
    static Canvas* Enclosing(const SceneObject& object);
    // Sorting order that decides raycast priority (own when root or override, else the parent's).
    int EffectiveSortingOrder() const;
    // Screen pixels per canvas unit (a nested canvas uses its root's).
    float ScaleFactor() const;
    // Camera used for events (null in overlay mode, and in camera mode without a camera).
    const Camera* EventCamera() const;
    // Re-applies the root canvas placement (size, scale, position) from the screen and camera. Does
    // nothing for a nested canvas.
    void ApplyLayout();
    // Applies the layout only when its inputs changed since the last time; true when it did.
    bool RefreshLayout();

    // Screen point (pixels, origin lower-left) to the local space of `rect`'s object; false when the
    // point does not map (the rect's plane is seen edge-on, or its scale is zero). A null camera means
    // overlay: screen pixels are world units.
    static bool ScreenPointToLocalPoint(const SceneObject& rect, Vec2 screenPoint, const Camera* cam,
                                        Vec2& local);
    static bool RectangleContainsScreenPoint(const SceneObject& rect, Vec2 screenPoint, const Camera* cam);
    static Vec2 WorldToScreenPoint(const Camera* cam, Vec3 world);

    void RemapReferences(const CloneMap& map) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    // What the root layout depends on; compared to skip unchanged layouts.
    struct LayoutInputs {
        int screenW = 0, screenH = 0;
        RenderMode mode = RenderMode::ScreenSpaceOverlay;
        const void* camera = nullptr;
        Vec3 cameraPos{};
        float orthographicSize = 0;
        Vec2 reference{};
        float match = 0;
        float planeDistance = 0;
        const void* parent = nullptr;
        bool operator==(const LayoutInputs&) const = default;
    };
    LayoutInputs CurrentInputs() const;
    float OwnScaleFactor() const;

    LayoutInputs applied_{};
    bool layoutApplied_ = false;
};

} // namespace engine
