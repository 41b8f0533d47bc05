/*
 * Places root canvases on the screen or in front of their camera, and maps screen points into the
 * local space of UI rects. Nested canvases find their root by walking up the scene tree, and take
 * their scale factor and event camera from it. Enabling a canvas lays it out and registers it with
 * the event system; after that RefreshLayout compares a snapshot of the inputs with the last
 * applied one and repeats the layout only on a difference. The hit tests are static and keep no
 * state.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/platform/Screen.h"
#include "engine/ui/input/EventSystem.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Disabled and destroyed canvases are passed over, so a canvas below a disabled one attaches to
// the next enabled one higher up, or becomes a root.
Canvas* EnabledCanvasOn(const SceneObject& o) {
    for (auto& c : o.Components())
        if (!c->IsDestroyed() && c->Enabled())
            if (auto* canvas = dynamic_cast<Canvas*>(c.get())) return canvas;
    return nullptr;
}

} // namespace

Canvas* Canvas::Enclosing(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->Parent())
        if (Canvas* c = EnabledCanvasOn(*o)) return c;
    return nullptr;
}

Canvas* Canvas::ParentCanvas() const {
    if (!OwnerPtr()) return nullptr;
    // The search starts at the parent object; starting at the owner would find this canvas itself
    // and RootCanvas would never end.
    const SceneObject* parent = Owner().Parent();
    return parent ? Enclosing(*parent) : nullptr;
}

bool Canvas::IsRootCanvas() const { return ParentCanvas() == nullptr; }

const Canvas* Canvas::RootCanvas() const {
    const Canvas* c = this;
    while (const Canvas* p = c->ParentCanvas()) c = p;
    return c;
}

Canvas* Canvas::RootCanvas() { return const_cast<Canvas*>(static_cast<const Canvas*>(this)->RootCanvas()); }

int Canvas::EffectiveSortingOrder() const {
    // Recursion climbs until a canvas overrides sorting or has no parent canvas. With root order 5
    // and a nested canvas of order 9, the nested one reports 5, or 9 once overrideSorting is set.
    if (overrideSorting) return sortingOrder;
    const Canvas* parent = ParentCanvas();
    return parent ? parent->EffectiveSortingOrder() : sortingOrder;
}

float Canvas::OwnScaleFactor() const {
    const Screen& s = ScreenOf(*this);
    // Sizes must be positive here: the logarithms below are undefined otherwise, and ApplyLayout
    // divides by the result.
    if (s.width <= 0 || s.height <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    float logW = std::log2(static_cast<float>(s.width) / referenceResolution.x);
    float logH = std::log2(static_cast<float>(s.height) / referenceResolution.y);
    // Blending logarithms makes doubling and halving cancel out. A 1500 x 1334 screen with a 750 x
    // 1334 reference gives logs 1 and 0; at match 0.5 the factor is 2^0.5, about 1.41.
    return std::exp2(Lerp(logW, logH, std::clamp(matchWidthOrHeight, 0.0f, 1.0f)));
}

float Canvas::ScaleFactor() const { return RootCanvas()->OwnScaleFactor(); }

const Camera* Canvas::EventCamera() const {
    // Mode and camera come from the root, so those set on a nested canvas have no effect on
    // events.
    const Canvas* root = RootCanvas();
    if (root->renderMode != RenderMode::ScreenSpaceCamera) return nullptr;
    return root->worldCamera.Get();
}

Canvas::LayoutInputs Canvas::CurrentInputs() const {
    const Screen& s = ScreenOf(*this);
    LayoutInputs in;
    in.screenW = s.width;
    in.screenH = s.height;
    in.mode = renderMode;
    // Camera values are filled in only when a camera is in use. Otherwise they keep their
    // defaults, and changing planeDistance in overlay mode does not cause a new layout.
    if (renderMode == RenderMode::ScreenSpaceCamera)
        if (const Camera* cam = worldCamera.Get()) {
            in.camera = cam;
            in.cameraPos = cam->Owner().Transform().Position();
            in.orthographicSize = cam->orthographicSize;
            in.planeDistance = planeDistance;
        }
    in.reference = referenceResolution;
    in.match = matchWidthOrHeight;
    in.parent = OwnerPtr() ? Owner().Parent() : nullptr;
    return in;
}

void Canvas::ApplyLayout() {
    if (!OwnerPtr() || !IsRootCanvas()) return;
    const Screen& s = ScreenOf(*this);
    const float sw = static_cast<float>(s.width), sh = static_cast<float>(s.height);
    const float factor = OwnScaleFactor();
    const Vec2 size{sw / factor, sh / factor};

    RectTransform& t = Owner().Transform();
    t.SetAnchorMin({0.5f, 0.5f});
    t.SetAnchorMax({0.5f, 0.5f});
    t.SetPivot({0.5f, 0.5f});
    t.SetSizeDelta(size);
    t.SetLocalEulerAngles({0, 0, 0});

    // Overlay placement is the starting point and stays in force when the camera is missing or its
    // orthographicSize is not positive.
    Vec3 position{sw / 2, sh / 2, 0};
    float scale = factor;
    const Camera* cam = renderMode == RenderMode::ScreenSpaceCamera ? worldCamera.Get() : nullptr;
    if (cam && cam->orthographicSize > 0 && size.y > 0) {
        Vec3 c = cam->Owner().Transform().Position();
        position = {c.x, c.y, c.z - planeDistance};
        // With orthographicSize 6.67 and a canvas height of 1334 this is 13.34 / 1334 = 0.01, so
        // 100 canvas units span one world unit.
        scale = 2 * cam->orthographicSize / size.y;
    }
    // The wanted scale is in world terms; undo whatever scale the (non-canvas) parents add.
    Vec3 parentScale = Vec3::One();
    if (const SceneObject* p = Owner().Parent()) parentScale = p->Transform().LossyScale();
    // A parent scale of zero cannot be undone, so the wanted scale is kept rather than dividing by
    // zero.
    auto undo = [](float want, float parent) { return parent != 0 ? want / parent : want; };
    t.SetLocalScale({undo(scale, parentScale.x), undo(scale, parentScale.y), undo(scale, parentScale.z)});
    t.SetPosition(position);

    // The snapshot must be taken whenever a layout is applied, since RefreshLayout trusts it to
    // decide whether to skip.
    applied_ = CurrentInputs();
    layoutApplied_ = true;
}

bool Canvas::RefreshLayout() {
    if (!OwnerPtr() || !IsRootCanvas()) return false;
    // The flag forces the first layout even if the current inputs happen to equal a default
    // LayoutInputs.
    if (layoutApplied_ && applied_ == CurrentInputs()) return false;
    ApplyLayout();
    return true;
}

bool Canvas::ScreenPointToLocalPoint(const SceneObject& rect, Vec2 screenPoint, const Camera* cam,
                                     Vec2& local) {
    // A line through the screen point along the view direction, intersected with the rect's plane in
    // the rect's local space (this handles rotation and scale of the rect and its parents).
    Vec3 origin{screenPoint.x, screenPoint.y, 0};
    Vec3 direction{0, 0, 1};
    if (cam) {
        // The line starts on the camera's own plane (z = 0 in screen terms) and runs down -z, the
        // way the camera looks.
        origin = cam->ScreenToWorldPoint(origin);
        direction = {0, 0, -1};
    }
    Matrix4 toLocal = rect.Transform().WorldToLocal();
    Vec3 o = toLocal.MultiplyPoint(origin);
    Vec3 d = toLocal.MultiplyVector(direction);
    float len = d.Length();
    // Comparing d.z with the length of d makes the edge-on test independent of the rect's scale. A
    // zero length is caught separately.
    if (len == 0 || std::fabs(d.z) <= 1e-6f * len) return false;
    // Solves o.z + t * d.z = 0, the local plane of the rect. t may be negative, so a rect behind
    // the starting point is hit as well.
    float t = -o.z / d.z;
    local = {o.x + t * d.x, o.y + t * d.y};
    return true;
}

bool Canvas::RectangleContainsScreenPoint(const SceneObject& rect, Vec2 screenPoint, const Camera* cam) {
    Vec2 local;
    return ScreenPointToLocalPoint(rect, screenPoint, cam, local) &&
           rect.Transform().LocalRect().Contains(local);
}

Vec2 Canvas::WorldToScreenPoint(const Camera* cam, Vec3 world) {
    return cam ? cam->WorldToScreenPoint(world).xy() : world.xy();
}

void Canvas::RemapReferences(const CloneMap& map) { map.Remap(worldCamera); }

void Canvas::OnEnable() {
    ApplyLayout();
    if (Runtime* rt = GetScene().GetRuntime()) rt->Events().RegisterCanvas(*this);
}

void Canvas::OnDisable() {
    if (Runtime* rt = GetScene().GetRuntime()) rt->Events().UnregisterCanvas(*this);
}

} // namespace engine
