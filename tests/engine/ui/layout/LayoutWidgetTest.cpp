// Layout groups, layout elements and content size fitting.
#include "engine/core/Runtime.h"
#include "engine/ui/Image.h"
#include "engine/ui/layout/ContentSizeFitter.h"
#include "engine/ui/layout/GridLayoutGroup.h"
#include "engine/ui/layout/HorizontalLayoutGroup.h"
#include "engine/ui/layout/LayoutElement.h"
#include "engine/ui/layout/VerticalLayoutGroup.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

// A child's rect as offsets from its parent's upper-left corner (x right, y down) and its size, read from
// world corners so that the check does not depend on how the group writes anchors and positions.
struct Placed {
    float x, y, w, h;
};

// Corner 0 is lower left, 1 upper left and 2 upper right. World y grows upwards, so the y offset
// is parent minus child, which makes it positive for a child below the parent's top edge. Width
// and height are read along one axis each, so the result holds for rects that are not rotated.
Placed PlacedIn(const SceneObject& parent, const SceneObject& child) {
    Vec3 parentUL = parent.Transform().WorldCorners()[1];
    auto c = child.Transform().WorldCorners();
    return {c[1].x - parentUL.x, parentUL.y - c[1].y, c[2].x - c[1].x, c[1].y - c[0].y};
}

// The four values are checked with EXPECT rather than ASSERT, so one wrong placement reports each
// side that is off and the rest of the table still runs. The text in what names the table row or
// the stage of the test.
void ExpectPlaced(const SceneObject& parent, const SceneObject& child, Placed want, const std::string& what) {
    Placed got = PlacedIn(parent, child);
    EXPECT_NEAR(got.x, want.x, 1e-3) << what << " " << child.Name() << " x";
    EXPECT_NEAR(got.y, want.y, 1e-3) << what << " " << child.Name() << " y";
    EXPECT_NEAR(got.w, want.w, 1e-3) << what << " " << child.Name() << " width";
    EXPECT_NEAR(got.h, want.h, 1e-3) << what << " " << child.Name() << " height";
}

class LayoutWidgetTest : public ::testing::Test {
  protected:
    // The size delta equals the real size only while both anchors sit at one point, as they do for
    // the objects made here. With stretched anchors it would be added to the parent's size.
    // Without a parent the object becomes a root of the scene. The scene keeps the object, so
    // tests hold plain pointers.
    SceneObject* Make(const std::string& name, Vec2 size, SceneObject* parent = nullptr) {
        SceneObject* o = rt.GetScene().CreateObject(name, parent);
        o->Transform().SetSizeDelta(size);
        return o;
    }

    // Declared before the runtime so that it is constructed first and destroyed last, and so
    // covers the whole life of the runtime, its teardown included.
    testing_support::LogCapture log;
    Runtime rt;
};

TEST_F(LayoutWidgetTest, VerticalLayoutTable) {
    struct Case {
        const char* name;
        std::function<void(VerticalLayoutGroup&, SceneObject& a, SceneObject& b)> setup;
        Placed a, b;
    };
    // Clears all four flags so that a row does not depend on the group's defaults. Each row calls
    // this first and then turns on just the flags it is about.
    auto noControl = [](VerticalLayoutGroup& g) {
        g.childControlWidth = g.childControlHeight = false;
        g.childForceExpandWidth = g.childForceExpandHeight = false;
    };
    // Gives a child the heights that a group reads when it controls the height. The children have
    // no graphic and no group of their own, so without this element they would have no content to
    // take a preferred height from.
    auto prefer = [](SceneObject& o, float minH, float prefH) {
        auto* e = o.Add<LayoutElement>();
        e->minHeight = minH;
        e->preferredHeight = prefH;
    };
    // Group 200 x 300, padding left/right 5, top/bottom 10, spacing 4; children 50 x 20 and 60 x 30.
    std::vector<Case> cases = {
        {"sizes kept, upper left",
         [&](auto& g, auto&, auto&) { noControl(g); },
         {5, 10, 50, 20},
         {5, 34, 60, 30}},
        {"sizes kept, middle centre",
         [&](auto& g, auto&, auto&) {
             noControl(g);
             // Content is 20 + 4 + 30 = 54 high in an inner height of 280, so 226 are spare and
             // half of that, 113, goes above: A starts at 10 + 113 = 123. Across, each child is
             // centred by its own width: 5 + (190 - 50) / 2 = 75 and 5 + (190 - 60) / 2 = 70.
             g.childAlignment = TextAnchor::MiddleCenter;
         },
         {75, 123, 50, 20},
         {70, 147, 60, 30}},
        {"sizes kept, lower right",
         [&](auto& g, auto&, auto&) {
             noControl(g);
             // All 226 spare units go above the content, so A starts at 10 + 226 = 236 and B at
             // 236 + 20 + 4 = 260. Each child's right edge ends at 195, the inner right edge.
             g.childAlignment = TextAnchor::LowerRight;
         },
         {145, 236, 50, 20},
         {135, 260, 60, 30}},
        {"width controlled and expanded, heights preferred",
         [&](auto& g, auto& a, auto& b) {
             noControl(g);
             // Both sizes are controlled but just the width is expanded: each child fills the
             // inner width of 190, while the heights stay at the preferred 20 and 30 and the spare
             // height is left below them.
             g.childControlWidth = g.childControlHeight = true;
             g.childForceExpandWidth = true;
             prefer(a, -1, 20);
             prefer(b, -1, 30);
         },
         {5, 10, 190, 20},
         {5, 34, 190, 30}},
        {"height controlled and expanded shares the spare space",
         [&](auto& g, auto& a, auto& b) {
             noControl(g);
             // The spare 226 is split evenly and added to the preferred heights: 20 + 113 = 133
             // and 30 + 113 = 143. B then starts at 10 + 133 + 4 = 147 and ends at 290, the inner
             // bottom edge. The widths are not controlled and stay 50 and 60.
             g.childControlHeight = g.childForceExpandHeight = true;
             prefer(a, -1, 20);
             prefer(b, -1, 30);
         },
         {5, 10, 50, 133},
         {5, 147, 60, 143}},
        {"too long: shrunk from preferred towards min",
         [&](auto& g, auto& a, auto& b) {
             noControl(g);
             g.childControlHeight = true;
             // With the spacing the children prefer 404 and need at least 104, but 280 are
             // available. Both move the same fraction of the way from minimum to preferred, (280 -
             // 104) / (404 - 104) = 0.5867, which gives 50 + 150 * 0.5867 = 138.
             prefer(a, 50, 200);
             prefer(b, 50, 200);
         },
         {5, 10, 50, 138},
         {5, 152, 60, 138}},
        {"sizes kept, expanded into equal slots, middle left",
         [&](auto& g, auto&, auto&) {
             noControl(g);
             // Expanding without control leaves the child sizes alone and widens their slots by
             // 113 each, to 133 and 143. Each child is then centred in its slot: A at 10 + (133 -
             // 20) / 2 = 66.5, B at 147 + (143 - 30) / 2 = 203.5.
             g.childForceExpandHeight = true;
             g.childAlignment = TextAnchor::MiddleLeft;
         },
         {5, 66.5f, 50, 20},
         {5, 203.5f, 60, 30}},
        {"reversed",
         [&](auto& g, auto&, auto&) {
             noControl(g);
             // B is placed first, at the top padding of 10, and A follows at 10 + 30 + 4 = 44. The
             // order of the children in the scene is not changed by this.
             g.reverseArrangement = true;
         },
         {5, 44, 50, 20},
         {5, 10, 60, 30}},
    };
    for (auto& c : cases) {
        SceneObject* root = Make(c.name, {200, 300});
        SceneObject* a = Make("A", {50, 20}, root);
        SceneObject* b = Make("B", {60, 30}, root);
        // Pivots vary so that placement cannot silently assume one.
        b->Transform().SetPivot({0, 1});
        auto* g = root->Add<VerticalLayoutGroup>();
        g->padding = {5, 5, 10, 10};
        g->spacing = 4;
        c.setup(*g, *a, *b);
        // Called directly so that the result can be read without running a frame. The setup has to
        // come before it, as the flags and layout elements are its input.
        g->ApplyLayout();
        ExpectPlaced(*root, *a, c.a, c.name);
        ExpectPlaced(*root, *b, c.b, c.name);
        // The group pins a placed child to the parent's upper-left corner but has to keep the
        // child's pivot and allow for it in the position. In the first row A, with a centred
        // pivot, belongs at (30, -20), while B, with an upper-left pivot, belongs at (5, -34).
        EXPECT_EQ(a->Transform().AnchorMin(), (Vec2{0, 1})) << c.name;
        EXPECT_EQ(a->Transform().AnchorMax(), (Vec2{0, 1})) << c.name;
        EXPECT_EQ(a->Transform().Pivot(), (Vec2{0.5f, 0.5f})) << c.name;
    }
}

TEST_F(LayoutWidgetTest, HorizontalLayoutPlacesLeftToRight) {
    SceneObject* root = Make("row", {300, 100});
    SceneObject* a = Make("A", {50, 20}, root);
    SceneObject* b = Make("B", {60, 30}, root);
    auto* g = root->Add<HorizontalLayoutGroup>();
    g->childControlWidth = g->childControlHeight = false;
    g->childForceExpandWidth = g->childForceExpandHeight = false;
    // The order is left, right, top, bottom. With a top padding of 5 the inner height is 95, so
    // the children are centred at 5 + (95 - 20) / 2 and 5 + (95 - 30) / 2.
    g->padding = {10, 0, 5, 0};
    g->spacing = 8;
    g->childAlignment = TextAnchor::MiddleRight;
    g->ApplyLayout();
    // Content 118 wide in an inner width of 290: starts at 10 + 172.
    ExpectPlaced(*root, *a, {182, 5 + 37.5f, 50, 20}, "row");
    // B follows A's width and the spacing: 182 + 50 + 8 = 240. Its right edge is then at 300, the
    // group's right edge, as the right padding is 0.
    ExpectPlaced(*root, *b, {240, 5 + 32.5f, 60, 30}, "row");
}

// The first row sets no constraint, so the column count comes from the width: (195 + 10) / (40 +
// 10) = 4.1, which gives four columns. The fifth child wraps to the next row at y = 10 + 30 + 5 =
// 45.
TEST_F(LayoutWidgetTest, GridLayoutTable) {
    using G = GridLayoutGroup;
    struct Case {
        const char* name;
        std::function<void(G&)> setup;
        std::vector<Vec2> cells; // upper-left offsets of the five children
    };
    // Group 200 x 300 with padding left 5, top 10; cells 40 x 30, spacing 10 x 5.
    std::vector<Case> cases = {
        {"flexible fills rows of what fits", [](G&) {}, {{5, 10}, {55, 10}, {105, 10}, {155, 10}, {5, 45}}},
        {"two columns",
         [](G& g) {
             g.constraint = G::Constraint::FixedColumnCount;
             g.constraintCount = 2;
         },
         {{5, 10}, {55, 10}, {5, 45}, {55, 45}, {5, 80}}},
        {"two columns from the upper right",
         [](G& g) {
             g.constraint = G::Constraint::FixedColumnCount;
             g.constraintCount = 2;
             // The start corner mirrors the order inside the block of cells, not inside the group.
             // The block is 90 wide and stays at the upper left, so the first cell is at x = 55
             // and the fifth, alone in its row, is also in the right column.
             g.startCorner = G::Corner::UpperRight;
         },
         {{55, 10}, {5, 10}, {55, 45}, {5, 45}, {55, 80}}},
        {"two columns from the lower left",
         [](G& g) {
             g.constraint = G::Constraint::FixedColumnCount;
             g.constraintCount = 2;
             // Five children in two columns make three rows, at y = 10, 45 and 80. Filling from
             // the bottom puts the first pair at 80 and the single fifth child at the top.
             g.startCorner = G::Corner::LowerLeft;
         },
         {{5, 80}, {55, 80}, {5, 45}, {55, 45}, {5, 10}}},
        {"two rows filled column by column",
         [](G& g) {
             g.constraint = G::Constraint::FixedRowCount;
             g.constraintCount = 2;
             // The vertical axis fills a column before moving right, so the second child is below
             // the first. Two rows for five children give a third column at x = 5 + 2 * 50 = 105.
             g.startAxis = G::Axis::Vertical;
         },
         {{5, 10}, {5, 45}, {55, 10}, {55, 45}, {105, 10}}},
        {"two columns centred",
         [](G& g) {
             g.constraint = G::Constraint::FixedColumnCount;
             g.constraintCount = 2;
             // The block is 90 x 100 in an inner area of 195 x 290, so it starts at 5 + 52.5 =
             // 57.5 and 10 + 95 = 105. The block is centred as a whole: the single child of the
             // last row stays in the left column.
             g.childAlignment = TextAnchor::MiddleCenter;
         },
         {{57.5f, 105}, {107.5f, 105}, {57.5f, 140}, {107.5f, 140}, {57.5f, 175}}},
    };
    for (auto& c : cases) {
        SceneObject* root = Make(c.name, {200, 300});
        std::vector<SceneObject*> kids;
        // The children start at 10 x 10, unlike the cell size, so the 40 x 30 expected below shows
        // that the grid sets their size.
        for (int i = 0; i < 5; ++i) kids.push_back(Make("item" + std::to_string(i), {10, 10}, root));
        auto* g = root->Add<G>();
        g->padding = {5, 0, 10, 0};
        g->cellSize = {40, 30};
        g->spacing = {10, 5};
        c.setup(*g);
        g->ApplyLayout();
        for (int i = 0; i < 5; ++i)
            ExpectPlaced(*root, *kids[i], {c.cells[i].x, c.cells[i].y, 40, 30}, c.name);
    }
}

TEST_F(LayoutWidgetTest, SkippedChildrenAndChangesSeenByTheFrameUpdate) {
    SceneObject* root = Make("list", {200, 400});
    auto* g = root->Add<VerticalLayoutGroup>();
    g->childControlWidth = g->childControlHeight = false;
    g->childForceExpandWidth = g->childForceExpandHeight = false;
    SceneObject* a = Make("A", {100, 50}, root);
    SceneObject* ignored = Make("Ignored", {100, 50}, root);
    ignored->Add<LayoutElement>()->ignoreLayout = true;
    // Set before the first frame so that a group that wrongly placed this child would overwrite
    // it.
    ignored->Transform().SetAnchoredPosition({7, 7});
    SceneObject* hidden = Make("Hidden", {100, 50}, root);
    hidden->SetActive(false);
    SceneObject* b = Make("B", {100, 50}, root);
    // The frame update does the layout here, with no call to ApplyLayout. Neither the ignored nor
    // the inactive child takes up a slot, so B comes directly after A at y = 50.
    rt.Frame(0.016f);
    ExpectPlaced(*root, *a, {0, 0, 100, 50}, "first frame");
    ExpectPlaced(*root, *b, {0, 50, 100, 50}, "first frame");
    EXPECT_EQ(ignored->Transform().AnchoredPosition(), (Vec2{7, 7})) << "an ignored child is left alone";

    // Hidden was created between A and B and takes that place once active: A is now 80 high, so
    // Hidden starts at 80 and B at 80 + 50 = 130.
    hidden->SetActive(true);
    a->Transform().SetSizeDelta({100, 80});
    rt.Frame(0.016f);
    ExpectPlaced(*root, *hidden, {0, 80, 100, 50}, "after changes");
    ExpectPlaced(*root, *b, {0, 130, 100, 50}, "after changes");

    // Moving a child by hand sticks until something the layout depends on changes.
    b->Transform().SetAnchoredPosition({30, -300});
    rt.Frame(0.016f);
    EXPECT_EQ(b->Transform().AnchoredPosition(), (Vec2{30, -300}));
}

TEST_F(LayoutWidgetTest, ContentSizeFitterGrowsTheContentWithItsChildren) {
    SceneObject* content = Make("Content", {300, 0});
    // With the pivot on the top edge the content grows downwards and its top stays where it is
    // when the fitter changes the height.
    content->Transform().SetPivot({0.5f, 1});
    auto* g = content->Add<VerticalLayoutGroup>();
    g->childControlWidth = true;
    g->childControlHeight = false;
    g->childForceExpandWidth = true;
    g->childForceExpandHeight = false;
    g->padding = {0, 0, 6, 4};
    g->spacing = 10;
    auto* fit = content->Add<ContentSizeFitter>();
    fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 0; i < 3; ++i) Make("row" + std::to_string(i), {100, 50}, content);
    // Laying out the group must also bring the fitter's height up to date, since the size is read
    // right after it with no frame in between. The width has no fit mode set here and stays 300.
    g->ApplyLayout();
    EXPECT_FLOAT_EQ(content->Transform().Size().y, 6 + 3 * 50 + 2 * 10 + 4);
    EXPECT_FLOAT_EQ(content->Transform().Size().x, 300);
    // The third row is at 6 + 2 * (50 + 10) = 126 and is widened from 100 to the full 300, as the
    // group controls and expands the width.
    ExpectPlaced(*content, *content->Child(2), {0, 126, 300, 50}, "fitted");

    // Adding a child is enough for the next frame to lay out and fit again: the height goes from
    // 180 to 240 and the new row is at 6 + 3 * 60 = 186.
    Make("row3", {100, 50}, content);
    rt.Frame(0.016f);
    EXPECT_FLOAT_EQ(content->Transform().Size().y, 6 + 4 * 50 + 3 * 10 + 4);
    ExpectPlaced(*content, *content->Child(3), {0, 186, 300, 50}, "grown");
}

TEST_F(LayoutWidgetTest, NestedGroupAndSpriteGivePreferredSizes) {
    SceneObject* root = Make("column", {400, 400});
    auto* g = root->Add<VerticalLayoutGroup>();
    // Controlling both sizes replaces the 1 x 1 given to the children below by their preferred
    // sizes. Without expansion they get no more than that, so the checks read the preferred sizes
    // directly.
    g->childControlWidth = g->childControlHeight = true;
    g->childForceExpandWidth = g->childForceExpandHeight = false;
    SceneObject* icon = Make("Icon", {1, 1}, root);
    icon->Add<Image>()->sprite = std::make_shared<Sprite>(Sprite{"ui/icon", "icon", {64, 48}});
    SceneObject* row = Make("Row", {1, 1}, root);
    auto* inner = row->Add<GridLayoutGroup>();
    inner->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    inner->constraintCount = 3;
    inner->cellSize = {20, 20};
    for (int i = 0; i < 4; ++i) Make("cell", {5, 5}, row);
    // The test applies just the outer group, so the grid's preferred size has to be available
    // without a layout call on the grid itself. Four cells in three columns need two rows: 3 * 20
    // = 60 wide and 2 * 20 = 40 high, below the 48 of the icon.
    g->ApplyLayout();
    ExpectPlaced(*root, *icon, {0, 0, 64, 48}, "sprite size");
    ExpectPlaced(*root, *row, {0, 48, 60, 40}, "grid of three columns, two rows");
}

} // namespace
