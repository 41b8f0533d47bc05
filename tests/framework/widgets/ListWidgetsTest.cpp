// The radio-style list (SelectList, SelectItem) driven by taps through the real event system, and the
// image graphics BaseImage and CircleImage: sprites, sizes, dirty marking, the ring mesh and its click
// area. Templates and sprites come from a small resource folder of the test's own.
#include "framework/FrameworkComponents.h"
#include "framework/ResManager.h"
#include "framework/widgets/BaseImage.h"
#include "framework/widgets/CircleImage.h"
#include "framework/widgets/SelectItem.h"
#include "framework/widgets/SelectList.h"

#include "support/RuntimeFixture.h"
#include "support/ScratchDir.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/Resources.h"
#include "engine/io/Texture.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/input/EventSystem.h"
#include "engine/ui/input/InputDriver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using engine::SceneObject;
using engine::Vec2;

namespace {

// An overlay canvas of 750 x 1334 pixels (one unit per pixel, origin at the centre) and the test's own
// resources: two row sprites, an avatar sprite, a list template whose row template is an inactive child
// of the list, and a ring.
class ListWidgetsTest : public testing_support::RuntimeFixture {
  protected:
    // The component types are registered before any template is loaded, since the templates name
    // them by type. The three files are on disk before SetRoot points the resources at their
    // folder, so the first lookup by LoadPrefab or LoadSprite can find them.
    void SetUp() override {
        RegisterFrameworkComponents();
        resources.Write("sprites.json", R"({
            "rows/on": { "size": [300, 80] }, "rows/off": { "size": [300, 80] },
            "avatar": { "size": [120, 80], "pixelsPerUnit": 200 } })");
        // The list's withdrawItem points at its own child Row, and Row's image reference points at
        // Row itself, where the Image component sits. The two sprite paths are what Look later
        // reads back to tell a selected row from the others.
        resources.Write("templates/Lists/List.json", R"({
            "components": [ { "type": "SelectList", "withdrawItem": { "ref": "Row" } } ],
            "children": [ { "name": "Row", "active": false,
                            "rect": { "sizeDelta": [300, 80] },
                            "components": [
                              { "type": "engine::Image" },
                              { "type": "SelectItem", "image": { "ref": "Row" },
                                "onSelectSprite": "rows/on", "onDeselectSprite": "rows/off" } ] } ] })");
        // The keys carry the exact spelling of the component's fields, segements included. The
        // ring test reads 40 and the unset fill back from the loaded component to show that these
        // values arrived.
        resources.Write("templates/Lists/Ring.json", R"({
            "rect": { "sizeDelta": [100, 100] },
            "components": [ { "type": "CircleImage", "sprite": "avatar", "fill": false, "thickness": 10,
                              "segements": 40 } ] })");
        rt().GetResources().SetRoot(resources.Path());
        rt().GetScreen().SetSize(750, 1334);
        canvas = rt().GetScene().CreateObject("Canvas");
        canvas->Add<engine::Canvas>();
    }

    // Returns null when the template does not load, so callers assert on the result before using
    // it. The name becomes part of the path that a tap uses, as in Canvas/Left/c. The parent is
    // set before the position because an anchored position is relative to the parent.
    SelectList* MakeList(const std::string& name, float x) {
        SceneObject* o = ResManager::Instance().LoadPrefab("Lists/List");
        if (!o) return nullptr;
        o->SetName(name);
        o->SetParent(canvas, false);
        o->Transform().SetAnchoredPosition({x, 0});
        return o->Get<SelectList>();
    }

    // Fills `list` with `items`; each row is named after its item and placed 100 units below the last.
    const std::vector<engine::Ref<SelectItem>>& Fill(SelectList& list,
                                                     const std::vector<std::string>& items) {
        // The returned reference is the list's own row vector, hidden rows included, so its size
        // can exceed items.size(). A row's data is already bound when the first callback runs,
        // which is why the row can be named from it there. The callbacks write to the fixture's
        // vectors, so inits and selected show the order of the calls.
        return list.Init<std::string>(
            items,
            [this](SelectItem* row) {
                row->Owner().SetName(row->data<std::string>());
                inits.push_back(row->data<std::string>());
            },
            [this](SelectItem* row) { selected.push_back(row->data<std::string>()); }, [](SelectItem*) {});
    }
    // Row 0 sits at y 0 and row 2 at y -200. Rows are 80 high, so the step of 100 leaves a gap of
    // 20 and a tap at one row's centre cannot land on its neighbour.
    static void Place(const std::vector<engine::Ref<SelectItem>>& rows) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i]->Owner().Transform().SetAnchoredPosition({0, -100.0f * static_cast<float>(i)});
    }

    // Gives "none" both for an unset image reference and for an image without a sprite, so it can
    // be called on rows of a template that has no Image.
    static std::string Look(const SelectItem* row) {
        const engine::Image* image = row->image.Get();
        return image && image->sprite ? image->sprite->path : "none";
    }
    // Rows left over from a longer fill stay in SelectItemList and are only deactivated, so they
    // are filtered out here. A selected row holding a reads "a:rows/on".
    static std::vector<std::string> Shown(const SelectList& list) {
        std::vector<std::string> out;
        for (const auto& row : list.SelectItemList)
            if (row->Owner().ActiveSelf()) out.push_back(row->data<std::string>() + ":" + Look(row.Get()));
        return out;
    }

    testing_support::ScratchDir resources{"lc_lists"};
    SceneObject* canvas = nullptr;
    // Both logs grow across fills and taps; a test clears them before the step it wants to look at
    // alone.
    std::vector<std::string> inits;
    std::vector<std::string> selected;
};

TEST_F(ListWidgetsTest, InitReusesRowsHidesTheRestAndSelectsTheFirst) {
    SelectList* list = MakeList("List", 0);
    ASSERT_NE(list, nullptr);
    Fill(*list, {"a", "b", "c", "d", "e"});
    ASSERT_EQ(list->SelectItemList.size(), 5u);
    std::vector<SelectItem*> firstRows;
    // The pointers are kept to compare identity after the second fill: equal addresses prove that
    // the rows were reused and not made again.
    for (const auto& row : list->SelectItemList) firstRows.push_back(row.Get());
    EXPECT_EQ(firstRows[0]->Owner().Parent(), &list->Owner());
    // CurrentItem is static, one selection shared by all lists, so the tests read it through the
    // class.
    EXPECT_EQ(SelectList::CurrentItem.Get(), firstRows[0]);
    EXPECT_EQ(selected, std::vector<std::string>{"a"});

    inits.clear();
    selected.clear();
    const auto& rows = Fill(*list, {"x", "y", "z"});
    // Three items over five existing rows: the vector keeps all five, the first three are bound
    // again and the last two are hidden. The init callback runs for the bound ones only.
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(rows[i].Get(), firstRows[i]) << i;
    EXPECT_EQ(inits, (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(selected, std::vector<std::string>{"x"});
    EXPECT_EQ(Shown(*list), (std::vector<std::string>{"x:rows/on", "y:rows/off", "z:rows/off"}));
    EXPECT_FALSE(rows[3]->Owner().ActiveSelf());
    EXPECT_FALSE(rows[4]->Owner().ActiveSelf());
    // The row template itself stays a hidden child.
    EXPECT_FALSE(list->withdrawItem->ActiveSelf());
}

TEST_F(ListWidgetsTest, TappingARowMovesTheSelectionAcrossLists) {
    // With rows 300 wide around x -200 and 200, the lists cover -350 to -50 and 50 to 350. They do
    // not overlap, and both fit the screen's 375 units on either side of the centre.
    SelectList* left = MakeList("Left", -200);
    SelectList* right = MakeList("Right", 200);
    ASSERT_TRUE(left && right);
    Place(Fill(*left, {"a", "b", "c"}));
    Place(Fill(*right, {"p", "q"}));
    // Filling the second list took the selection from the first.
    EXPECT_EQ(Shown(*left), (std::vector<std::string>{"a:rows/off", "b:rows/off", "c:rows/off"}));
    EXPECT_EQ(Shown(*right), (std::vector<std::string>{"p:rows/on", "q:rows/off"}));
    StepFrames(1);

    // Drops the "a" and "p" that the two fills logged, leaving only what the taps select.
    selected.clear();
    engine::InputDriver input(rt());
    ASSERT_TRUE(input.Tap("Canvas/Left/c"));
    EXPECT_EQ(selected, std::vector<std::string>{"c"});
    EXPECT_EQ(Shown(*left), (std::vector<std::string>{"a:rows/off", "b:rows/off", "c:rows/on"}));
    // The tap was in the left list, yet p in the right list loses its selected sprite, because the
    // previous selection is found through the shared CurrentItem.
    EXPECT_EQ(Shown(*right), (std::vector<std::string>{"p:rows/off", "q:rows/off"}));
    EXPECT_EQ(SelectList::CurrentItem.Get(), left->SelectItemList[2].Get());

    ASSERT_TRUE(input.Tap("Canvas/Right/q"));
    EXPECT_EQ(selected, (std::vector<std::string>{"c", "q"}));
    EXPECT_EQ(Shown(*left), (std::vector<std::string>{"a:rows/off", "b:rows/off", "c:rows/off"}));
    EXPECT_EQ(Shown(*right), (std::vector<std::string>{"p:rows/off", "q:rows/on"}));
}

TEST_F(ListWidgetsTest, EmptyListHidesEveryRowAndSelectsNothing) {
    SelectList* list = MakeList("List", 0);
    SelectList* other = MakeList("Other", 200);
    ASSERT_TRUE(list && other);
    Fill(*list, {"a", "b"});
    Fill(*other, {"p"});
    selected.clear();
    inits.clear();

    // The row p of this list is the current one here, since this list was filled last. Filling
    // with nothing must therefore hide it, give it back the deselected sprite and clear
    // CurrentItem, all without a callback.
    const auto& rows = Fill(*other, {});
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_TRUE(Shown(*other).empty());
    EXPECT_EQ(SelectList::CurrentItem.Get(), nullptr);
    // Read straight from the vector, because Shown leaves out hidden rows.
    EXPECT_EQ(Look(other->SelectItemList[0].Get()), "rows/off");
    EXPECT_TRUE(selected.empty());
    EXPECT_TRUE(inits.empty());

    // An empty list that never had rows makes none.
    SelectList* fresh = MakeList("Fresh", -200);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(Fill(*fresh, {}).empty());
    EXPECT_EQ(fresh->Owner().ChildCount(), 1u); // only the row template
}

TEST_F(ListWidgetsTest, CurrentItemLetsGoOfADestroyedRow) {
    SelectList* list = MakeList("List", 0);
    ASSERT_NE(list, nullptr);
    Fill(*list, {"a"});
    // CurrentItem outlives the list that set it. Once the frame has run, the reference must read
    // as null and not as a pointer to the destroyed row.
    rt().GetScene().Destroy(&list->Owner());
    StepFrames(1);
    EXPECT_EQ(SelectList::CurrentItem.Get(), nullptr);
    // A new list fills and selects normally afterwards.
    SelectList* next = MakeList("Next", 0);
    ASSERT_NE(next, nullptr);
    Fill(*next, {"b"});
    EXPECT_EQ(Shown(*next), std::vector<std::string>{"b:rows/on"});
}

TEST_F(ListWidgetsTest, RowWithoutAnImageStillBindsAndSelects) {
    SceneObject* rowTemplate = rt().GetScene().CreateObject("Plain", canvas);
    rowTemplate->SetActive(false);
    rowTemplate->Add<SelectItem>();
    SelectList* list = rt().GetScene().CreateObject("Bare", canvas)->Add<SelectList>();
    // This list is built by hand, so its row template has to be set before Fill. The template is a
    // sibling of the list here, not its child, and its image reference stays unset.
    list->withdrawItem.Reset(rowTemplate);
    const auto& rows = Fill(*list, {"a", "b"});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]->data<std::string>(), "b");
    // Asking for a type other than the bound one gives that type's zero value and does not throw.
    EXPECT_EQ(rows[1]->data<int>(), 0);
    EXPECT_EQ(SelectList::CurrentItem.Get(), rows[0].Get());
}

TEST_F(ListWidgetsTest, BaseImageSizesTextureAndDirtyMarks) {
    SceneObject* o = rt().GetScene().CreateObject("Image", canvas);
    auto* image = o->Add<BaseImage>();
    // No sprite: nothing preferred, the default white texture.
    EXPECT_EQ(image->preferredWidth(), 0);
    EXPECT_EQ(image->preferredHeight(), 0);
    EXPECT_EQ(image->mainTexture(), engine::Graphic::WhiteTexture());
    EXPECT_EQ(image->minWidth(), 0);
    EXPECT_EQ(image->flexibleHeight(), -1);

    engine::SpritePtr avatar = ResManager::Instance().LoadSprite("avatar");
    engine::SpritePtr other = ResManager::Instance().LoadSprite("rows/on");
    ASSERT_TRUE(avatar && other);
    // Counts are compared with this starting value because setting up the component may already
    // have marked it.
    const auto marks = image->dirtyCount();
    image->SetSprite(avatar);
    image->SetSprite(avatar);
    // Two calls with the same sprite add one mark: setting the sprite already in place changes
    // nothing.
    EXPECT_EQ(image->dirtyCount(), marks + 1);
    EXPECT_TRUE(image->IsVerticesDirty());
    // Sprite pixels per unit 200 over the canvas's 100.
    EXPECT_FLOAT_EQ(image->pixelsPerUnit(), 2);
    // The preferred size is the sprite's size divided by the scale: 120 / 2 = 60 and 80 / 2 = 40.
    EXPECT_FLOAT_EQ(image->preferredWidth(), 60);
    EXPECT_FLOAT_EQ(image->preferredHeight(), 40);

    // The override sprite wins the sizes; the scale stays the sprite's.
    image->SetOverrideSprite(other);
    image->SetOverrideSprite(other);
    EXPECT_EQ(image->dirtyCount(), marks + 2);
    EXPECT_EQ(image->activeSprite(), other);
    // The override's width of 300 is divided by the scale 2 of the first sprite, giving 150.
    EXPECT_FLOAT_EQ(image->preferredWidth(), 150);
    image->SetOverrideSprite(nullptr);
    EXPECT_EQ(image->activeSprite(), avatar);
    EXPECT_EQ(image->dirtyCount(), marks + 3);
    StepFrames(1);
    EXPECT_FALSE(image->IsVerticesDirty());
}

TEST_F(ListWidgetsTest, BaseImageReportsTheTextureAndPartOfASpriteMadeAtRunTime) {
    SceneObject* o = rt().GetScene().CreateObject("Image", canvas);
    auto* image = o->Add<BaseImage>();
    // A texture of 4 x 2 pixels with four bytes each, so 32 bytes of 255.
    auto texture = std::make_shared<const engine::Texture>(
        engine::Texture{4, 2, std::vector<std::uint8_t>(4 * 2 * 4, 255)});
    // The right half of the texture, as a downloaded avatar's sprite would be cut.
    image->SetSprite(engine::Sprite::FromTexture(texture, {2, 0, 2, 2}, {0, 0}));
    ASSERT_TRUE(image->sprite());
    EXPECT_EQ(image->mainTexture(), texture);
    // The cut starts at x 2 of 4 and ends at 4, so u runs from 0.5 to 1; it takes the full height
    // of 2, so v runs from 0 to 1.
    EXPECT_EQ(image->outerUV(), (engine::Vec4{0.5f, 0, 1, 1}));

    // A sprite of the manifest has no pixels in the runtime: no texture, the whole of it.
    image->SetSprite(ResManager::Instance().LoadSprite("avatar"));
    // Null here differs from the white texture that an image without any sprite reports.
    EXPECT_EQ(image->mainTexture(), nullptr);
    EXPECT_EQ(image->outerUV(), (engine::Vec4{0, 0, 1, 1}));
}

struct MeshCase {
    const char* name;
    bool fill;
    float fillPercent;
    int segements;
    std::size_t vertices;
    std::size_t triangles;
};

class CircleImageMeshTest : public ListWidgetsTest, public ::testing::WithParamInterface<MeshCase> {};

// The number of edge points n is segements times fillPercent, rounded down: 10 * 0.33 gives 3. A
// disc has n + 1 vertices, the extra one being the centre, and a ring has 2n. A full shape closes
// on itself with n steps, a partial one has n - 1; each step is one triangle in a disc and two in
// a ring, so HalfRing has 2 * 9 = 18.
INSTANTIATE_TEST_SUITE_P(Shapes, CircleImageMeshTest,
                         ::testing::Values(MeshCase{"Disc", true, 1, 20, 21, 20},
                                           MeshCase{"Ring", false, 1, 20, 40, 40},
                                           MeshCase{"HalfDisc", true, 0.5f, 20, 11, 9},
                                           MeshCase{"HalfRing", false, 0.5f, 20, 20, 18},
                                           MeshCase{"SectorRoundsDown", true, 0.33f, 10, 4, 2},
                                           MeshCase{"Nothing", true, 0, 20, 1, 0},
                                           MeshCase{"NoSegments", false, 1, 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(CircleImageMeshTest, VertexAndTriangleCounts) {
    const MeshCase& c = GetParam();
    SceneObject* o = rt().GetScene().CreateObject("Circle", canvas);
    o->Transform().SetSizeDelta({100, 100});
    auto* circle = o->Add<CircleImage>();
    circle->fill = c.fill;
    circle->fillPercent = c.fillPercent;
    circle->segements = c.segements;
    // The fields above are plain members, so the mesh is marked by hand; the frame that follows
    // rebuilds it.
    circle->SetVerticesDirty();
    StepFrames(1);
    EXPECT_EQ(circle->mesh().currentVertCount(), c.vertices);
    EXPECT_EQ(circle->mesh().triangleCount(), c.triangles);
    // The cast turns a negative index into a huge one, so this catches indices below zero as well
    // as those past the last vertex.
    for (int index : circle->mesh().indices()) EXPECT_LT(static_cast<std::size_t>(index), c.vertices);
    EXPECT_EQ(circle->innerVertices.size(), c.fill ? 0u : c.vertices / 2);
}

TEST_F(ListWidgetsTest, RingTemplateAcceptsClicksOnTheRingOnly) {
    SceneObject* ringObject = ResManager::Instance().LoadPrefab("Lists/Ring");
    ASSERT_NE(ringObject, nullptr);
    ringObject->SetParent(canvas, false);
    auto* ring = ringObject->Get<CircleImage>();
    ASSERT_NE(ring, nullptr);
    EXPECT_FALSE(ring->fill);
    EXPECT_EQ(ring->segements, 40);
    StepFrames(1);
    ASSERT_EQ(ring->outterVertices.size(), 40u);
    // Outer radius 50 (width 100, pivot 0.5), inner 40.
    EXPECT_NEAR(ring->outterVertices[0].x, 50, 1e-3);
    EXPECT_NEAR(ring->innerVertices[0].x, 40, 1e-3);

    // One unit is one pixel on this canvas, so the probe offsets below can be read as distances in
    // the ring's own units.
    const Vec2 centre = engine::InputDriver(rt()).CenterOnScreen(*ringObject);
    struct Probe {
        Vec2 offset;
        bool hit;
    };
    // The offset (20, 10) is about 22 from the centre, inside the hole; (-31, 31) is about 44, on
    // the band between 40 and 50. The offset (48, 48) is about 68 away, outside the circle though
    // still within the square rect.
    for (Probe p : {Probe{{0, 0}, false}, Probe{{20, 10}, false}, Probe{{45, 0}, true}, Probe{{0, -46}, true},
                    Probe{{-31, 31}, true}, Probe{{48, 48}, false}}) {
        const Vec2 at{centre.x + p.offset.x, centre.y + p.offset.y};
        EXPECT_EQ(ring->IsRaycastLocationValid(at, nullptr), p.hit) << p.offset.x << "," << p.offset.y;
        // The same point also goes through the event system, to show that the component's answer
        // decides whether the object is hit. The empty check comes first because front() needs at
        // least one hit.
        auto hits = rt().Events().Raycast(at);
        EXPECT_EQ(!hits.empty() && hits.front().object.Get() == ringObject, p.hit);
    }

    // Turned into a disc, the centre is inside once the mesh is rebuilt (until then the last mesh counts).
    ring->fill = true;
    ring->SetVerticesDirty();
    EXPECT_FALSE(ring->IsRaycastLocationValid(centre, nullptr));
    StepFrames(1);
    EXPECT_TRUE(ring->IsRaycastLocationValid(centre, nullptr));
    EXPECT_FALSE(ring->IsRaycastLocationValid({centre.x + 48, centre.y + 48}, nullptr));

    // The thickness is kept within half the width every frame.
    ring->thickness = 80;
    StepFrames(1);
    EXPECT_FLOAT_EQ(ring->thickness, 50);
}

TEST_F(ListWidgetsTest, WithoutSpriteOrEdgesTheClickTestIsSafe) {
    SceneObject* o = rt().GetScene().CreateObject("Circle", canvas);
    o->Transform().SetSizeDelta({100, 100});
    auto* circle = o->Add<CircleImage>();
    circle->segements = 0;
    StepFrames(1);
    const Vec2 centre = engine::InputDriver(rt()).CenterOnScreen(*o);
    // No sprite: the whole rect counts.
    EXPECT_TRUE(circle->IsRaycastLocationValid({centre.x + 48, centre.y + 48}, nullptr));
    // A sprite but no edge points: nothing is inside.
    circle->SetSprite(ResManager::Instance().LoadSprite("avatar"));
    StepFrames(1);
    EXPECT_TRUE(circle->outterVertices.empty());
    EXPECT_FALSE(circle->IsRaycastLocationValid(centre, nullptr));
}

} // namespace
