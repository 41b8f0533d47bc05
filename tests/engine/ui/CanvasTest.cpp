/*
 * Checks canvas layout, coordinate mapping between world, screen and local rects, and how nested
 * canvases and canvas groups inherit from their ancestors. Most canvas tests build a small world
 * holding a runtime, a camera and a root canvas that is laid out at once, then compare positions
 * with worked values. Changes made after that take effect through another layout call or a frame.
 * Many tests are tables of cases that start from a fresh world or runtime, so no state passes
 * between rows.
 */
#include "engine/ui/Canvas.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

class Box : public Graphic {
    ENGINE_COMPONENT(Box)
};

// A failure is reported at the lines in this helper rather than at the caller, which is why the
// table tests add a scoped trace naming the row.
void ExpectNear(Vec2 actual, Vec2 expected, float eps = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
}

void ExpectNear(Vec3 actual, Vec3 expected, float eps = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

struct World {
    // The runtime's scene holds the objects behind both pointers below, so they are usable only
    // while this struct lives.
    Runtime rt;
    Camera* cam = nullptr;
    Canvas* canvas = nullptr;

    // A root canvas; in camera mode its camera sits at (3, -2, -10).
    World(int w, int h, RenderMode mode, float match = 0.5f) {
        // The screen size is set before the layout at the end of the constructor, which derives
        // the canvas size and scale from it.
        rt.GetScreen().SetSize(w, h);
        SceneObject* camObj = rt.GetScene().CreateObject("Camera");
        camObj->Transform().SetPosition({3, -2, -10});
        cam = camObj->Add<Camera>();
        canvas = rt.GetScene().CreateObject("Canvas")->Add<Canvas>();
        canvas->renderMode = mode;
        canvas->worldCamera = cam;
        canvas->matchWidthOrHeight = match;
        // Laid out by hand because no frame has run yet, and several tests read the transform
        // without running one.
        canvas->ApplyLayout();
    }
    SceneObject& CanvasObject() { return canvas->Owner(); }
    Vec2 ScreenCentre() {
        // Dividing as float keeps the half pixel: a width of 1125 gives 562.5, where integer
        // division would give 562.
        return {static_cast<float>(rt.GetScreen().width) / 2, static_cast<float>(rt.GetScreen().height) / 2};
    }
};

TEST(CanvasLayout, RootCanvasFillsTheScreen) {
    // The rows fit a 750 x 1334 reference. With match 0.5 the factor is the geometric mean of both
    // ratios: 1125 x 1334 gives sqrt(1.5 * 1) = 1.2247, so the canvas is 1125 / 1.2247 = 918.56
    // units wide. Match 0 uses the width ratio alone and match 1 the height ratio. In camera mode
    // the canvas lies 100 units in front of the camera, so z is -10 - 100 = -110.
    struct Case {
        int w, h;
        RenderMode mode;
        float match;
        Vec2 size;
        float worldPerUnit;
        Vec3 position;
    };
    const RenderMode cam = RenderMode::ScreenSpaceCamera, ovl = RenderMode::ScreenSpaceOverlay;
    const std::vector<Case> cases = {
        {750, 1334, cam, 0.5f, {750, 1334}, 0.01f, {3, -2, -110}},
        {750, 1334, ovl, 0.5f, {750, 1334}, 1.0f, {375, 667, 0}},
        {1080, 1920, cam, 0.5f, {750.1875f, 1333.6666f}, 0.0100025f, {3, -2, -110}},
        {1125, 1334, ovl, 0.5f, {918.5587f, 1089.2064f}, 1.2247449f, {562.5f, 667, 0}},
        {1500, 1334, ovl, 0.0f, {750, 667}, 2.0f, {750, 667, 0}},
        {750, 2668, cam, 1.0f, {375, 1334}, 0.01f, {3, -2, -110}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) +
                     (c.mode == cam ? " camera" : " overlay"));
        World world(c.w, c.h, c.mode, c.match);
        const RectTransform& t = world.CanvasObject().Transform();
        ExpectNear(t.Size(), c.size, 2e-3f);
        // The lossy scale is the world size of one canvas unit. An overlay uses pixels as world
        // units, so it equals the scale factor. In camera mode the view is 13.34 units high, and
        // 13.34 / 1334 = 0.01.
        EXPECT_NEAR(t.LossyScale().x, c.worldPerUnit, 1e-6f);
        EXPECT_NEAR(t.LossyScale().y, c.worldPerUnit, 1e-6f);
        ExpectNear(t.Position(), c.position);
        // Whatever the mode, the canvas corners land on the screen corners.
        auto corners = t.WorldCorners();
        const Camera* ec = world.canvas->EventCamera();
        // Corner 0 is the lower left and corner 2 the upper right. The event camera is null for an
        // overlay, where world positions already are screen pixels.
        ExpectNear(Canvas::WorldToScreenPoint(ec, corners[0]), {0, 0}, 0.05f);
        ExpectNear(Canvas::WorldToScreenPoint(ec, corners[2]), {float(c.w), float(c.h)}, 0.05f);
    }
}

TEST(CanvasLayout, CameraModeWithoutCameraActsAsOverlay) {
    World world(750, 1334, RenderMode::ScreenSpaceCamera);
    // The constructor has already laid the canvas out in front of the camera, so a new layout is
    // needed after clearing it. The canvas then moves to the screen centre at scale 1.
    world.canvas->worldCamera = nullptr;
    world.canvas->ApplyLayout();
    EXPECT_EQ(world.canvas->EventCamera(), nullptr);
    ExpectNear(world.CanvasObject().Transform().Position(), {375, 667, 0});
    EXPECT_NEAR(world.CanvasObject().Transform().LossyScale().x, 1.0f, 1e-6f);
}

TEST(CanvasLayout, FollowsScreenAndCameraChangesOnTheNextFrame) {
    struct Case {
        const char* name;
        RenderMode mode;
        std::function<void(World&)> change;
        Vec2 cornerScreen; // upper-right corner of the canvas on screen after the change
        Vec3 canvasPosition;
    };
    const std::vector<Case> cases = {
        {"overlay resize",
         RenderMode::ScreenSpaceOverlay,
         [](World& w) { w.rt.GetScreen().SetSize(1080, 1920); },
         {1080, 1920},
         {540, 960, 0}},
        {"camera resize",
         RenderMode::ScreenSpaceCamera,
         [](World& w) { w.rt.GetScreen().SetSize(1080, 1920); },
         {1080, 1920},
         {3, -2, -110}},
        {"camera moved",
         RenderMode::ScreenSpaceCamera,
         [](World& w) {
             w.cam->Owner().Transform().SetPosition({10, 20, 0});
         },
         {750, 1334},
         {10, 20, -100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world(750, 1334, c.mode);
        SceneObject* corner = world.rt.GetScene().CreateObject("Corner", &world.CanvasObject());
        // Anchors and pivot at (1, 1) pin this child's upper-right corner to that of the canvas,
        // whatever its own size. Its corner 2 therefore shows whether children follow the new
        // canvas size too.
        corner->Transform().SetAnchorMin({1, 1});
        corner->Transform().SetAnchorMax({1, 1});
        corner->Transform().SetPivot({1, 1});
        corner->Transform().SetSizeDelta({10, 10});
        // The change only alters the screen or the camera. No layout is requested here, so the
        // frame below has to pick it up.
        c.change(world);
        world.rt.Frame(0.016f);
        const Camera* ec = world.canvas->EventCamera();
        ExpectNear(Canvas::WorldToScreenPoint(ec, corner->Transform().WorldCorners()[2]), c.cornerScreen,
                   0.05f);
        ExpectNear(world.CanvasObject().Transform().Position(), c.canvasPosition);
    }
}

TEST(CameraMapping, WorldScreenViewport) {
    struct Case {
        int w, h;
        // Half the visible world height. At 6.67 a 1334 pixel screen shows 13.34 units, or 100
        // pixels per unit, so a point 3.75 units right of the camera lands at 375 + 375 = 750.
        // Halving the value doubles that to 200 pixels per unit. Width uses the same ratio, so
        // shapes are not stretched.
        float ortho;
        Vec3 world;
        Vec3 screen;
    };
    // The camera sits at (1, 2, 5) looking down -z; z on screen is the distance in front of it.
    const std::vector<Case> cases = {
        {750, 1334, 6.67f, {1, 2, 0}, {375, 667, 5}},
        {750, 1334, 6.67f, {4.75f, 8.67f, -3}, {750, 1334, 8}},
        {750, 1334, 3.335f, {2, 2, 0}, {575, 667, 5}},
        {1080, 1920, 6.67f, {2, 1, 0}, {540 + 143.92804f, 960 - 143.92804f, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Runtime rt;
        rt.GetScreen().SetSize(c.w, c.h);
        SceneObject* o = rt.GetScene().CreateObject("Camera");
        o->Transform().SetPosition({1, 2, 5});
        Camera* cam = o->Add<Camera>();
        cam->orthographicSize = c.ortho;
        ExpectNear(cam->WorldToScreenPoint(c.world), c.screen, 2e-3f);
        ExpectNear(cam->ScreenToWorldPoint(c.screen), c.world, 1e-4f);
        // Viewport coordinates are the screen position divided by the screen size, while z stays a
        // distance in world units.
        ExpectNear(cam->WorldToViewportPoint(c.world), {c.screen.x / c.w, c.screen.y / c.h, c.screen.z},
                   1e-5f);
    }
}

// A rect 200 x 100 at (100, 0) from the canvas centre, rotated 90 degrees and scaled (2, 0.5): on screen it
// covers x in [75, 125] and y in [-200, 200] around the canvas centre (in canvas units).
TEST(CanvasCoordinates, ScreenToLocalForRotatedScaledRect) {
    struct Mode {
        const char* name;
        int w, h;
        RenderMode mode;
    };
    const std::vector<Mode> modes = {
        {"overlay reference", 750, 1334, RenderMode::ScreenSpaceOverlay},
        {"camera reference", 750, 1334, RenderMode::ScreenSpaceCamera},
        {"camera 1080x1920", 1080, 1920, RenderMode::ScreenSpaceCamera},
        {"overlay 1125x1334", 1125, 1334, RenderMode::ScreenSpaceOverlay},
    };
    struct Point {
        Vec2 offset; // canvas units from the canvas centre
        // Found by undoing the transform: subtract the rect's position, rotate by -90 degrees,
        // then divide by the scale. Offset (120, -190) becomes (20, -190), then (-190, -20), then
        // (-95, -40). That is inside the half size of 100 x 50, whereas (130, 0) ends at (0, -60),
        // past the lower edge.
        Vec2 local;
        bool inside;
    };
    const std::vector<Point> points = {
        {{100, 150}, {75, 0}, true},
        {{130, 0}, {0, -60}, false},
        {{120, -190}, {-95, -40}, true},
        {{100, 210}, {105, 0}, false},
    };
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.name);
        World world(m.w, m.h, m.mode);
        SceneObject* r = world.rt.GetScene().CreateObject("R", &world.CanvasObject());
        r->Transform().SetAnchoredPosition({100, 0});
        r->Transform().SetSizeDelta({200, 100});
        r->Transform().SetLocalEulerAngles({0, 0, 90});
        r->Transform().SetLocalScale({2, 0.5f, 1});
        const Camera* cam = world.canvas->EventCamera();
        EXPECT_EQ(cam, m.mode == RenderMode::ScreenSpaceCamera ? world.cam : nullptr);
        // Offsets in the table are in canvas units, so they are multiplied by this to become
        // pixels. The same points then serve every screen size, for example at about 1.44 on 1080
        // x 1920.
        float factor = world.canvas->ScaleFactor();
        for (const Point& p : points) {
            SCOPED_TRACE(std::to_string(p.offset.x) + "," + std::to_string(p.offset.y));
            Vec2 screen = world.ScreenCentre() + p.offset * factor;
            Vec2 local;
            // Asserts instead of expecting, because the comparison below has no meaning if nothing
            // was written to the local point. The call also succeeds for points outside the rect,
            // since it maps onto the rect's plane; containment is checked separately.
            ASSERT_TRUE(Canvas::ScreenPointToLocalPoint(*r, screen, cam, local));
            ExpectNear(local, p.local, 0.02f);
            EXPECT_EQ(Canvas::RectangleContainsScreenPoint(*r, screen, cam), p.inside);
            // And back: the local point's world position shows up at the same screen point.
            ExpectNear(Canvas::WorldToScreenPoint(cam, r->Transform().TransformPoint(p.local)), screen,
                       0.05f);
        }
    }
}

TEST(CanvasCoordinates, EdgeOnRectDoesNotMap) {
    World world(750, 1334, RenderMode::ScreenSpaceCamera);
    SceneObject* r = world.rt.GetScene().CreateObject("R", &world.CanvasObject());
    // Turned 90 degrees about y, the rect's plane runs parallel to the viewing direction, so a ray
    // from the screen has no single point where it meets that plane. Both calls must report
    // failure.
    r->Transform().SetLocalEulerAngles({0, 90, 0});
    Vec2 local;
    EXPECT_FALSE(Canvas::ScreenPointToLocalPoint(*r, {375, 667}, world.cam, local));
    EXPECT_FALSE(Canvas::RectangleContainsScreenPoint(*r, {375, 667}, world.cam));
}

TEST(CanvasHierarchy, NestedCanvasesFollowTheirRoot) {
    // With match 0 only the width counts, so the scale factor is 1500 / 750 = 2, the value
    // expected from the innermost canvas further down.
    World world(1500, 1334, RenderMode::ScreenSpaceCamera, 0.0f);
    world.canvas->sortingOrder = 3;
    Scene& s = world.rt.GetScene();
    SceneObject* nestedObj = s.CreateObject("Nested", &world.CanvasObject());
    nestedObj->Transform().SetSizeDelta({200, 100});
    nestedObj->Transform().SetAnchoredPosition({50, 60});
    Canvas* nested = nestedObj->Add<Canvas>();
    nested->sortingOrder = 7;
    Canvas* overriding = s.CreateObject("Override", nestedObj)->Add<Canvas>();
    overriding->sortingOrder = -2;
    // Without this flag a nested canvas takes its root's sorting order. That is why the middle
    // canvas reports 3 despite its own 7, while this one reports -2.
    overriding->overrideSorting = true;
    Graphic* leaf = s.CreateObject("Leaf", &overriding->Owner())->Add<Box>();

    EXPECT_TRUE(world.canvas->IsRootCanvas());
    EXPECT_FALSE(nested->IsRootCanvas());
    EXPECT_EQ(overriding->RootCanvas(), world.canvas);
    EXPECT_EQ(world.canvas->EffectiveSortingOrder(), 3);
    EXPECT_EQ(nested->EffectiveSortingOrder(), 3);
    EXPECT_EQ(overriding->EffectiveSortingOrder(), -2);
    EXPECT_FLOAT_EQ(overriding->ScaleFactor(), 2.0f);
    EXPECT_EQ(overriding->EventCamera(), world.cam);

    // A nested canvas is laid out like any rect: the root layout leaves it alone.
    world.rt.GetScreen().SetSize(1080, 1920);
    world.rt.Frame(0.016f);
    // Called directly on the nested canvas as well, to show that even an explicit layout does not
    // stretch it to the screen as it would a root.
    nested->ApplyLayout();
    ExpectNear(nestedObj->Transform().Size(), {200, 100});
    ExpectNear(nestedObj->Transform().AnchoredPosition(), {50, 60});

    // A graphic belongs to its nearest enabled ancestor canvas. Disabling them from the inside out
    // moves the leaf to the middle canvas and then to the root, and a graphic with no canvas above
    // it gets null.
    EXPECT_EQ(leaf->GetCanvas(), overriding);
    overriding->SetEnabled(false);
    EXPECT_EQ(leaf->GetCanvas(), nested);
    nested->SetEnabled(false);
    EXPECT_EQ(leaf->GetCanvas(), world.canvas);
    EXPECT_EQ(s.CreateObject("Loose")->Add<Box>()->GetCanvas(), nullptr);
}

TEST(CanvasHierarchy, CloneKeepsTheCanvasOnTheClonedCamera) {
    Runtime rt;
    Scene& s = rt.GetScene();
    SceneObject* ui = s.CreateObject("UI");
    Camera* innerCam = s.CreateObject("Cam", ui)->Add<Camera>();
    Camera* outerCam = s.CreateObject("Outer")->Add<Camera>();
    Canvas* inner = s.CreateObject("Inner", ui)->Add<Canvas>();
    inner->worldCamera = innerCam;
    Canvas* outer = s.CreateObject("OuterCanvas", ui)->Add<Canvas>();
    outer->worldCamera = outerCam;

    // Only the UI subtree is copied. A reference to a camera inside it must point to the copied
    // camera, while a reference to the camera outside it must stay on the original.
    SceneObject* copy = s.Clone(*ui, nullptr);
    EXPECT_EQ(copy->Find("Inner")->Get<Canvas>()->worldCamera.Get(), copy->Find("Cam")->Get<Camera>());
    EXPECT_EQ(copy->Find("OuterCanvas")->Get<Canvas>()->worldCamera.Get(), outerCam);
}

// Alpha multiplies up the tree, and one false flag is enough to make the result false. With all
// groups applied it is 0.5 * 0.4 * 0.5 = 0.1. A group that ignores its parents ends the walk at
// itself: from the middle group this gives 0.4 * 0.5 = 0.2, and the outer group's interactable
// flag no longer counts. A disabled group is left out, which gives the same 0.2.
TEST(CanvasGroupTest, GroupsCombineDownTheTree) {
    struct Case {
        const char* name;
        // The arguments are the outer, middle and inner group, in that order. It runs after the
        // common values are set, so each row states only its difference.
        std::function<void(CanvasGroup&, CanvasGroup&, CanvasGroup&)> setup;
        float alpha; // effective alpha of the innermost group, and the alpha at a leaf below it
        bool interactable;
        bool blocks;
    };
    // Outer (0.5, not interactable) > Middle (0.4, not blocking) > Inner (0.5) > leaf.
    const std::vector<Case> cases = {
        {"all apply", [](CanvasGroup&, CanvasGroup&, CanvasGroup&) {}, 0.1f, false, false},
        {"middle ignores parents",
         [](CanvasGroup&, CanvasGroup& m, CanvasGroup&) { m.ignoreParentGroups = true; }, 0.2f, true, false},
        {"inner ignores parents",
         [](CanvasGroup&, CanvasGroup&, CanvasGroup& i) { i.ignoreParentGroups = true; }, 0.5f, true, true},
        {"outer disabled", [](CanvasGroup& o, CanvasGroup&, CanvasGroup&) { o.SetEnabled(false); }, 0.2f,
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime rt;
        Scene& s = rt.GetScene();
        SceneObject* outerObj = s.CreateObject("Outer");
        SceneObject* middleObj = s.CreateObject("Middle", outerObj);
        SceneObject* innerObj = s.CreateObject("Inner", middleObj);
        SceneObject* leaf = s.CreateObject("Leaf", innerObj);
        auto* outer = outerObj->Add<CanvasGroup>();
        outer->alpha = 0.5f;
        outer->interactable = false;
        auto* middle = middleObj->Add<CanvasGroup>();
        middle->alpha = 0.4f;
        middle->blocksRaycasts = false;
        auto* inner = innerObj->Add<CanvasGroup>();
        inner->alpha = 0.5f;
        c.setup(*outer, *middle, *inner);
        EXPECT_NEAR(inner->EffectiveAlpha(), c.alpha, 1e-6f);
        // The leaf has no group of its own, so its values come from the groups above it and its
        // alpha must match that of the innermost group.
        EXPECT_NEAR(CanvasGroup::AlphaAt(*leaf), c.alpha, 1e-6f);
        EXPECT_EQ(CanvasGroup::InteractableAt(*leaf), c.interactable);
        EXPECT_EQ(CanvasGroup::BlocksRaycastsAt(*leaf), c.blocks);
    }
}

} // namespace
