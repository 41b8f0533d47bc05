// The recycling list: its layout and binding in both directions, rebinding only when the first visible
// item changes, empty and short lists, overscrolling past either end, clicks on rows, in the gaps and
// before any data, and the bound number of rows.
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/input/InputDriver.h"
#include "engine/ui/widgets/ScrollRect.h"
#include "sdk/ui/list/IUListItemView.h"
#include "sdk/ui/list/UListView.h"

#include <any>
#include <memory>
#include <string>
#include <vector>

namespace {

using QM::Alignment;
using QM::Layout;

// A row that remembers what it was bound to.
class TestRow : public QM::IUListItemView {
    ENGINE_COMPONENT(TestRow)

  public:
    // The cast throws std::bad_any_cast for anything but an int, so the test data must hold plain
    // ints, as Items makes them. Counting each call here is what lets a test see needless
    // rebinding.
    void SetData(const std::any& data, const OnClickListener& onClickListener) override {
        item = std::any_cast<int>(data);
        listener = onClickListener;
        ++binds;
    }

    // -1 marks a row that was never bound; real items start at 0.
    int item = -1;
    int binds = 0;
    // The list's callback as it was at the last bind. A listener set later reaches the row only
    // when the row is bound again.
    OnClickListener listener;
};

// The list with its hooks recorded.
class TestList : public QM::UListView {
    ENGINE_COMPONENT(TestList)

  public:
    std::vector<int> clicked;
    // Starts outside the values the list reports, so a missing OnProgress call shows up as -1.
    float progress = -1;
    int MaxShown() { return GetMaxShowItemNum(); }

  protected:
    // Only records the index. The list works out which row lies under the press before it calls
    // this hook.
    void OnClick(int index) override { clicked.push_back(index); }
    void OnProgress(float p) override { progress = p; }
};

// Each value equals its index, so the items read back from the rows are also their positions in
// the list. Items(0) gives an empty list, not a null pointer.
std::shared_ptr<QM::IUListView::ListData> Items(int n) {
    auto data = std::make_shared<QM::IUListView::ListData>();
    for (int i = 0; i < n; ++i) data->emplace_back(i);
    return data;
}

// With these defaults a row and its gap take 100 + 10 = 110 units, the step that nearly every
// position in the tests is built from. The view of 500 shows parts of at most 6 rows: 500 / 110
// rounded up is 5, plus one.
struct Geometry {
    Layout layout = Layout::Vertical;
    Alignment alignment = Alignment::Mid;
    engine::Vec2 view{400, 500};
    engine::Vec2 row{400, 100};
    engine::Vec2 spacing{0, 10};
};

// Tests set data and positions through the helpers here, then read the pooled rows back: which are
// active, which item each shows and how often they were bound.
class UListViewTest : public testing_support::RuntimeFixture {
  protected:
    // A list on a scroll view under an overlay canvas (canvas units are pixels on the default screen);
    // the scroll view holds any position it is given.
    void Build(const Geometry& g = {}) {
        engine::Scene& scene = rt().GetScene();
        engine::SceneObject* canvas = scene.CreateObject("Canvas");
        canvas->Add<engine::Canvas>();

        engine::SceneObject* prefab = scene.CreateObject("RowTemplate", canvas);
        prefab->Transform().SetSizeDelta(g.row);
        prefab->Add<TestRow>();
        // Keeps the template itself from being drawn on the canvas. Rows made from it must be
        // switched on by the list, which Shown relies on.
        prefab->SetActive(false);

        engine::SceneObject* go = scene.CreateObject("List", canvas);
        go->Transform().SetSizeDelta(g.view);
        scroll = go->Add<engine::ScrollRect>();
        scroll->movementType = engine::ScrollRect::MovementType::Unrestricted;
        // Rolling on after a move would shift the content between ScrollTo and the checks, and
        // positions past the ends, such as -150, would not hold.
        scroll->inertia = false;
        list = go->Add<TestList>();
        list->layout = g.layout;
        list->alignment = g.alignment;
        list->spacing = g.spacing;
        list->needMask = true;
        list->itemPrefab = prefab;
    }

    // Sets the data and lets the scroll view see its new content.
    void SetData(std::shared_ptr<QM::IUListView::ListData> data) {
        list->SetData(std::move(data));
        // Tests that need to see what SetData does on its own, before any frame, call the list
        // directly instead of this helper.
        StepFrames(1);
    }

    // Moves the content as a drag would and lets the scroll view report it.
    void ScrollTo(engine::Vec2 anchored) {
        list->content->Transform().SetAnchoredPosition(anchored);
        // The list learns of the move only through the scroll view's report, which comes with the
        // frame; without it the rows would still show the old position.
        StepFrames(1);
    }

    // Includes rows that are switched off, so the size is that of the whole pool and not the
    // number on show.
    std::vector<engine::SceneObject*> Rows() const {
        std::vector<engine::SceneObject*> rows;
        for (const auto& r : list->lstItems) rows.push_back(r.Get());
        return rows;
    }
    // The items the active rows show, by slot.
    std::vector<int> Shown() const {
        std::vector<int> items;
        for (engine::SceneObject* r : Rows())
            if (r->ActiveSelf()) items.push_back(r->Get<TestRow>()->item);
        return items;
    }
    // Sums over all pooled rows, active or not, so the total never drops when a row is switched
    // off.
    int Binds() const {
        int n = 0;
        for (engine::SceneObject* r : Rows()) n += r->Get<TestRow>()->binds;
        return n;
    }
    engine::SceneObject* RowShowing(int item) const {
        // Inactive rows are passed over because they still remember the last item they showed.
        for (engine::SceneObject* r : Rows())
            if (r->ActiveSelf() && r->Get<TestRow>()->item == item) return r;
        return nullptr;
    }

    // Both pointers are set anew by Build. After DestroyAll they point at destroyed components
    // until Build runs again.
    engine::ScrollRect* scroll = nullptr;
    TestList* list = nullptr;
};

TEST_F(UListViewTest, HundredItemsScrolledToTwoHundredTwenty) {
    Build();
    SetData(Items(100));
    engine::SceneObject* content = list->content.Get();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->Name(), "content");
    EXPECT_EQ(content->Parent(), &list->Owner());
    EXPECT_EQ(scroll->content.Get(), content);
    EXPECT_TRUE(scroll->vertical);
    EXPECT_FALSE(scroll->horizontal);
    EXPECT_NE(list->Owner().Get<engine::Mask>(), nullptr);
    EXPECT_EQ(content->Transform().Pivot(), (engine::Vec2{0, 1}));
    // 100 rows but only 99 gaps between them: 10000 + 990 = 10990.
    const float h = 100 * 100 + 10 * 99;
    EXPECT_EQ(content->Transform().Size(), (engine::Vec2{400, h}));
    EXPECT_EQ(list->MaxShown(), 6);
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // Progress is the first visible item plus one, over the 96 items (0 to 95) that can be first.
    // Item 0 gives 1/96, and item 2 after the scroll gives 3/96.
    EXPECT_FLOAT_EQ(list->progress, 1.0f / 96);

    // 220 is exactly two steps of 110, so item 2 sits flush with the top of the view.
    ScrollTo({0, 220});
    EXPECT_EQ(Shown(), (std::vector<int>{2, 3, 4, 5, 6, 7}));
    for (int item = 2; item <= 7; ++item) {
        SCOPED_TRACE(item);
        engine::SceneObject* row = RowShowing(item);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Parent(), content);
        EXPECT_EQ(row->Transform().Pivot(), (engine::Vec2{0.5f, 0.5f}));
        EXPECT_EQ(row->Transform().AnchorMin(), (engine::Vec2{0.5f, 0.5f}));
        // Rows are placed from the middle of the content: half its height up to the top edge, half
        // a row down, then 110 for each item. Item 2 lands at 5495 - 50 - 220 = 5225.
        EXPECT_FLOAT_EQ(row->Transform().AnchoredPosition().y, h / 2 - 50 - 110.0f * item);
        EXPECT_FLOAT_EQ(row->Transform().AnchoredPosition().x, 0);
    }
    EXPECT_FLOAT_EQ(list->progress, 3.0f / 96);
    // Still six after the scroll: the rows were bound to new items, and none were added.
    EXPECT_EQ(Rows().size(), 6u);

    // Each row hands the list's callback on with its own item.
    std::vector<int> claimed;
    // Set after the rows were bound, so they hold no such callback yet. The scroll to 330 changes
    // the first item to 3, which rebinds the rows and hands it to them, item 8 included.
    list->SetOnClickListener([&](const std::any& item) { claimed.push_back(std::any_cast<int>(item)); });
    ScrollTo({0, 330});
    engine::SceneObject* row = RowShowing(8);
    ASSERT_NE(row, nullptr);
    row->Get<TestRow>()->listener(8);
    EXPECT_EQ(claimed, (std::vector<int>{8}));
}

TEST_F(UListViewTest, ScrollingWithinARowRebindsNothing) {
    Build();
    SetData(Items(100));
    const int binds = Binds();
    // All three positions lie below 110, so item 0 stays the first visible one and no row has to
    // change.
    for (float y : {10.0f, 60.0f, 109.0f}) ScrollTo({0, y});
    EXPECT_EQ(Binds(), binds);
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    ScrollTo({0, 111});
    // When the first item changes, all six rows are bound again, not just the one that comes into
    // view.
    EXPECT_EQ(Binds(), binds + 6);
    EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // 200 / 110 is still 1, so the move from 111 changes nothing.
    ScrollTo({0, 200});
    EXPECT_EQ(Binds(), binds + 6);
}

TEST_F(UListViewTest, AnEmptyListShowsNothingAndKeepsItsRows) {
    Build();
    SetData(Items(5));
    // Five items need only five rows, although up to six could show.
    ASSERT_EQ(Shown().size(), 5u);
    SetData(Items(0));
    // The plain formula, n rows and n - 1 gaps, would give -10 for no items; the height must be 0
    // instead.
    EXPECT_FLOAT_EQ(list->content->Transform().Size().y, 0);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Rows().size(), 5u); // deactivated, not destroyed
    EXPECT_FLOAT_EQ(list->progress, 1);
    EXPECT_EQ(list->GetCurrentShowItemNum(), 0);

    SetData(Items(3)); // the rows come back for new data
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Rows().size(), 5u);
    // Three rows take 320 of the 500 units, so there is nothing to scroll and progress is full.
    EXPECT_FLOAT_EQ(list->progress, 1);
}

TEST_F(UListViewTest, AnEmptyFirstListBuildsTheListWithoutRows) {
    Build();
    SetData(Items(0));
    // Having no items still counts as a finished set-up, so a later SetData finds the content
    // already built.
    EXPECT_TRUE(list->initialized);
    EXPECT_TRUE(Rows().empty());
    EXPECT_FLOAT_EQ(list->progress, 1);
}

TEST_F(UListViewTest, ANewListRedrawsFromTheCurrentPosition) {
    Build();
    auto data = Items(100);
    SetData(data);
    ScrollTo({0, 220});
    (*data)[3] = 300;
    // Called on the list directly, with no frame after it, so the redraw must happen inside
    // SetData. The list object is the same one with a changed entry: the rows must be bound again
    // all the same, and the first item stays 2 instead of going back to 0.
    list->SetData(data);
    EXPECT_EQ(Shown(), (std::vector<int>{2, 300, 4, 5, 6, 7}));
}

TEST_F(UListViewTest, OverscrollingPastEitherEndBindsFromTheFirstItem) {
    Build();
    SetData(Items(100));
    ScrollTo({0, 220});
    ASSERT_EQ(Shown().front(), 2);
    // A negative position has no first item of its own, so the list falls back to item 0 and puts
    // it at its normal place in the content, not at the top of the view.
    ScrollTo({0, -150}); // pulled down above the top
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_FLOAT_EQ(RowShowing(0)->Transform().AnchoredPosition().y,
                    list->content->Transform().Size().y / 2 - 50);

    ScrollTo({0, 110 * 50});
    ASSERT_EQ(Shown().front(), 50);
    // 11040 / 110 gives 100, one past the last index of 99. Like a negative start, it falls back
    // to item 0, and progress drops to 1/96 with it.
    ScrollTo({0, 110 * 100 + 40}); // pushed past the end: the start would be 100
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_FLOAT_EQ(list->progress, 1.0f / 96);
}

TEST_F(UListViewTest, HorizontalRowsAlongAndAcross) {
    struct Case {
        Alignment alignment;
        float y;
    };
    // The view is 300 high and the rows 80, so a row at the top or bottom edge sits (300 - 80) / 2
    // = 110 from the middle.
    for (const Case& c :
         {Case{Alignment::Top, 110}, Case{Alignment::Mid, 0}, Case{Alignment::Bottom, -110}}) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        rt().GetScene().DestroyAll();
        Geometry g;
        g.layout = Layout::Horizontal;
        g.alignment = c.alignment;
        g.view = {500, 300};
        g.row = {100, 80};
        g.spacing = {10, 0};
        Build(g);
        SetData(Items(20));
        EXPECT_TRUE(scroll->horizontal);
        EXPECT_FALSE(scroll->vertical);
        // Twenty rows and nineteen gaps: 2000 + 190 = 2190. Across the scroll direction the
        // content keeps the view's 300.
        const float w = 20 * 100 + 19 * 10;
        EXPECT_EQ(list->content->Transform().Size(), (engine::Vec2{w, 300}));
        EXPECT_EQ(list->MaxShown(), 6); // ceil(500 / 110) + 1
        // Sideways the content moves to negative x to show later items: 340 / 110 is 3, so item 3
        // comes first.
        ScrollTo({-340, 0});            // three rows and a bit to the left
        EXPECT_EQ(Shown(), (std::vector<int>{3, 4, 5, 6, 7, 8}));
        for (int item = 3; item <= 8; ++item) {
            SCOPED_TRACE(item);
            const engine::Vec2 at = RowShowing(item)->Transform().AnchoredPosition();
            // Counts from the left edge, at -w / 2, plus half a row. Item 3 sits at 50 - 1095 +
            // 330 = -715.
            EXPECT_FLOAT_EQ(at.x, 50 - w / 2 + 110.0f * item);
            EXPECT_FLOAT_EQ(at.y, c.y);
        }
        ScrollTo({340, 0}); // pulled right before the start
        EXPECT_EQ(Shown().front(), 0);
    }
}

TEST_F(UListViewTest, VerticalRowsSitByTheirAlignment) {
    struct Case {
        Alignment alignment;
        float x;
    };
    // Rows 200 wide in a view 400 wide leave (400 - 200) / 2 = 100 to either side of the middle.
    for (const Case& c :
         {Case{Alignment::Left, -100}, Case{Alignment::Mid, 0}, Case{Alignment::Right, 100}}) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        rt().GetScene().DestroyAll();
        Geometry g;
        g.alignment = c.alignment;
        g.row = {200, 100};
        Build(g);
        SetData(Items(3));
        for (int item = 0; item < 3; ++item)
            EXPECT_FLOAT_EQ(RowShowing(item)->Transform().AnchoredPosition().x, c.x);
    }
}

TEST_F(UListViewTest, AClickReachesTheRowUnderItAndNothingInTheGaps) {
    // At scale 1 and on a screen twice the reference size (canvas scale 2).
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        // The canvas and the list from the pass at scale 1 must go first, since Build creates a
        // whole new set.
        rt().GetScene().DestroyAll();
        rt().GetScreen().SetSize(750 * scale, 1334 * scale);
        Build();
        list->Owner().Add<engine::Image>(); // takes presses before the list is built too
        engine::InputDriver input(rt());
        StepFrames(1);
        // Pressed before the list has data, when there are no rows to look up; the press must pass
        // without a call to OnClick.
        const engine::Vec2 middle = input.CenterOnScreen(list->Owner());
        input.DownAt(middle);
        input.UpAt(middle);
        EXPECT_TRUE(list->clicked.empty()) << "before any data";

        SetData(Items(100));
        // 250 / 110 is 2, with 30 units of item 2 hidden above the view. The click lookup must
        // take this part step into account.
        ScrollTo({0, 250}); // items 2 to 7; item 2 partly above the view
        const engine::Vec2 a = input.CenterOnScreen(*RowShowing(3));
        const engine::Vec2 b = input.CenterOnScreen(*RowShowing(4));
        struct Click {
            engine::Vec2 at;
            std::vector<int> hits;
        };
        // A row reaches 50 units from its centre, so 49 is one unit inside. Screen points grow
        // with the canvas scale, hence the factor; a lookup that forgot it would miss at scale 2.
        const float edge = 49.0f * scale; // just inside a row's edge
        // The centres of rows 3 and 4 are 110 apart, so the point halfway is 55 from each, 5
        // beyond either edge and inside the gap. The last click lies 190 to the side in a row that
        // reaches 200.
        for (const Click& c :
             {Click{a, {3}}, Click{b, {4}}, Click{(a + b) / 2, {}}, Click{{a.x, a.y - edge}, {3}},
              Click{{b.x, b.y + edge}, {4}}, Click{{a.x + 190.0f * scale, a.y}, {3}}}) {
            SCOPED_TRACE(std::to_string(c.at.x) + ", " + std::to_string(c.at.y));
            list->clicked.clear();
            input.DownAt(c.at);
            input.UpAt(c.at);
            EXPECT_EQ(list->clicked, c.hits);
        }
    }
    rt().GetScreen().SetSize(750, 1334);
}

TEST_F(UListViewTest, RowsStayBoundedThroughAWholeScroll) {
    Build();
    SetData(Items(100));
    const std::size_t most = static_cast<std::size_t>(list->MaxShown());
    // The furthest position without overscroll: the content height less the view, 10990 - 500 =
    // 10490.
    const float end = 100 * 100 + 99 * 10 - 500;
    // Steps of 37 are shorter than a row, so every item from 0 to 95 comes first at least once, at
    // varying offsets within the row.
    for (float y = 0; y <= end; y += 37) {
        ScrollTo({0, y});
        ASSERT_LE(Rows().size(), most) << "at " << y;
        // Counts the content's children too, which catches rows left in the scene after the list
        // stopped tracking them.
        ASSERT_LE(list->content->Children().size(), most) << "at " << y;
        const std::vector<int> shown = Shown();
        const int first = static_cast<int>(y / 110);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front(), first) << "at " << y;
        // Slots must hold consecutive items, so no item is skipped or shown twice.
        for (std::size_t i = 1; i < shown.size(); ++i) ASSERT_EQ(shown[i], shown[i - 1] + 1) << "at " << y;
    }
    // The loop stops at 10471, since one more step would pass the end, so the exact end is checked
    // here. Item 95 comes first there and 99 last: five rows on show, and progress is 96/96.
    ScrollTo({0, end});
    EXPECT_EQ(Shown().back(), 99);
    EXPECT_FLOAT_EQ(list->progress, 1);
}

} // namespace
