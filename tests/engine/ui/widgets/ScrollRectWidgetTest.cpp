// Scroll views: normalized positions, dragging, elasticity, inertia and linked scroll bars.
#include "engine/core/Runtime.h"
#include "engine/ui/widgets/ScrollRect.h"
#include "engine/ui/widgets/Scrollbar.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// A 200 x 400 view centred on the origin (no canvas, so screen points are world points) holding a
// 600 x 1000 content whose pivot and anchor are its top centre, first shown with its top-left corner at
// the view's top-left corner.
class ScrollRectWidgetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        view = rt.GetScene().CreateObject("Scroll View");
        view->Transform().SetSizeDelta({200, 400});
        content = rt.GetScene().CreateObject("Content", view);
        content->Transform().SetAnchorMin({0.5f, 1});
        content->Transform().SetAnchorMax({0.5f, 1});
        content->Transform().SetPivot({0.5f, 1});
        content->Transform().SetSizeDelta({600, 1000});
        // The content is 400 wider than the view and centred on its anchor, so it must move right
        // by half of that, 200, for the left edges to meet. At y = 0 the top edges meet.
        content->Transform().SetAnchoredPosition({200, 0});
        scroll = view->Add<ScrollRect>();
        scroll->content = content;
    }
    // Offset of the content's top centre from the view's top centre. Scrolling to the right end
    // lowers x from 200 to -200; scrolling to the bottom raises y from 0 to 600.
    Vec2 ContentPos() const { return content->Transform().AnchoredPosition(); }
    // Calls the handlers in the order of a real drag, without the event system. With the default
    // frameDt no frame runs, so the content moves by the drag alone. With a positive one a frame
    // follows each move, which lets the scroll view measure a velocity. Expects at least one step,
    // or no move is sent.
    void Drag(Vec2 from, Vec2 to, int steps, float frameDt = 0) {
        PointerEventData e;
        e.position = e.pressPosition = from;
        scroll->OnInitializePotentialDrag(e);
        scroll->OnBeginDrag(e);
        for (int i = 1; i <= steps; ++i) {
            // The cast keeps the division from being done in integers, which would give 0 for each
            // step but the last. The last step lands on the end point.
            e.position = from + (to - from) * (static_cast<float>(i) / steps);
            scroll->OnDrag(e);
            if (frameDt > 0) rt.Frame(frameDt);
        }
        scroll->OnEndDrag(e);
    }

    testing_support::LogCapture log;
    Runtime rt;
    SceneObject* view = nullptr;
    SceneObject* content = nullptr;
    ScrollRect* scroll = nullptr;
};

TEST_F(ScrollRectWidgetTest, NormalizedPositionRoundTrip) {
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-5) << "top edges aligned";
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0, 1e-5) << "left edges aligned";
    struct Case {
        Vec2 set;
        // The position is 200 - 400 * x across and 600 * (1 - y) down, as a vertical position of 1
        // means the top. For (0.25, 0.75) that is (100, 150).
        Vec2 contentPos; // hidden lengths: 400 across, 600 down
    };
    std::vector<Case> cases = {
        {{0, 0}, {200, 600}},     {{1, 1}, {-200, 0}}, {{0.25f, 0.75f}, {100, 150}},
        {{0.5f, 0.5f}, {0, 300}}, {{-1, 2}, {200, 0}}, // out of range: clamped
    };
    for (auto& c : cases) {
        scroll->SetNormalizedPosition(c.set);
        Vec2 expect{std::clamp(c.set.x, 0.0f, 1.0f), std::clamp(c.set.y, 0.0f, 1.0f)};
        EXPECT_NEAR(scroll->horizontalNormalizedPosition(), expect.x, 1e-5) << c.set.x;
        EXPECT_NEAR(scroll->verticalNormalizedPosition(), expect.y, 1e-5) << c.set.y;
        EXPECT_NEAR(ContentPos().x, c.contentPos.x, 1e-3) << c.set.x;
        EXPECT_NEAR(ContentPos().y, c.contentPos.y, 1e-3) << c.set.y;
    }
}

TEST_F(ScrollRectWidgetTest, ContentSmallerThanTheViewSitsByItsPivot) {
    content->Transform().SetSizeDelta({200, 100});
    content->Transform().SetAnchoredPosition({0, 0});
    // A content of 100 in a view of 400 has no hidden length to divide by, so the position has to
    // be a fixed value and not a quotient.
    EXPECT_EQ(scroll->verticalNormalizedPosition(), 0);
    // Pinned to the top by its pivot: a clamped drag downwards or upwards leaves it there.
    scroll->movementType = ScrollRect::MovementType::Clamped;
    Drag({0, 0}, {0, 150}, 3);
    EXPECT_NEAR(ContentPos().y, 0, 1e-3);
}

TEST_F(ScrollRectWidgetTest, DragMovesTheContentWithinTheMovementRules) {
    struct Case {
        ScrollRect::MovementType type;
        bool horizontal;
        // Without a frame the expected position is the start (200, 0) plus the drag, with x held
        // to -200..200 and y to 0..600 when clamped. A drag of 900 up therefore stops at 600, and
        // with horizontal off the x part is dropped.
        Vec2 drag;
        Vec2 expect;
    };
    using MT = ScrollRect::MovementType;
    std::vector<Case> cases = {
        {MT::Clamped, true, {-50, 120}, {150, 120}},
        {MT::Clamped, true, {50, -80}, {200, 0}}, // already at the top-left: cannot go further
        {MT::Clamped, true, {0, 900}, {200, 600}},
        {MT::Clamped, false, {-50, 120}, {200, 120}},
        {MT::Unrestricted, true, {50, -80}, {250, -80}},
    };
    for (auto& c : cases) {
        // The cases share one scroll view, so each must start from the same place.
        content->Transform().SetAnchoredPosition({200, 0});
        scroll->movementType = c.type;
        scroll->horizontal = c.horizontal;
        Drag({0, 0}, c.drag, 4);
        EXPECT_NEAR(ContentPos().x, c.expect.x, 1e-3) << static_cast<int>(c.type) << " " << c.drag.x;
        EXPECT_NEAR(ContentPos().y, c.expect.y, 1e-3) << static_cast<int>(c.type) << " " << c.drag.y;
    }
}

TEST_F(ScrollRectWidgetTest, ElasticPullPastTheEdgeResistsAndSpringsBack) {
    scroll->movementType = ScrollRect::MovementType::Elastic;
    scroll->horizontal = false;
    // Pulls the content down from its top position, where any move in that direction is already
    // past the edge.
    Drag({0, 0}, {0, -100}, 4);
    float pulled = ContentPos().y;
    EXPECT_LT(pulled, 0);
    EXPECT_GT(pulled, -100) << "the pull is damped";
    rt.RunFor(1.0);
    EXPECT_NEAR(ContentPos().y, 0, 0.01);
    // An exact comparison: the spring has to end by setting the velocity to zero, not just by
    // letting it fade.
    EXPECT_EQ(scroll->velocity, (Vec2{0, 0}));
}

TEST_F(ScrollRectWidgetTest, InertiaCarriesTheContentOnUntilItStops) {
    scroll->movementType = ScrollRect::MovementType::Clamped;
    scroll->horizontal = false;
    rt.Frame(1.0f / 60);
    // Ten moves of 10 units at 60 frames a second, about 600 units a second. The frames between
    // the moves are what gives the content a velocity at release.
    Drag({0, 0}, {0, 100}, 10, 1.0f / 60);
    float released = ContentPos().y;
    EXPECT_GT(scroll->velocity.y, 0);
    rt.Frame(1.0f / 60);
    EXPECT_GT(ContentPos().y, released);
    rt.RunFor(5.0);
    float settled = ContentPos().y;
    // After five seconds the glide has ended with a velocity of exactly zero, so a further frame
    // must leave the position unchanged to the last bit. Being clamped, it cannot have passed the
    // hidden length of 600.
    EXPECT_EQ(scroll->velocity.y, 0);
    rt.Frame(1.0f / 60);
    EXPECT_EQ(ContentPos().y, settled);
    EXPECT_LE(settled, 600);

    // StopMovement ends the glide at once; without inertia there is none.
    scroll->SetNormalizedPosition({0, 1});
    Drag({0, 0}, {0, 100}, 10, 1.0f / 60);
    scroll->StopMovement();
    float stopped = ContentPos().y;
    rt.Frame(1.0f / 60);
    EXPECT_EQ(ContentPos().y, stopped);
    scroll->inertia = false;
    // This drag starts near 100 and ends near 200, well short of the limit of 600, so the content
    // stands still because inertia is off and not because it has reached an end.
    Drag({0, 0}, {0, 100}, 10, 1.0f / 60);
    stopped = ContentPos().y;
    rt.Frame(1.0f / 60);
    EXPECT_EQ(ContentPos().y, stopped);
}

TEST_F(ScrollRectWidgetTest, ValueChangesAreReportedInTheFrameUpdate) {
    std::vector<Vec2> seen;
    scroll->onValueChanged.AddListener([&](Vec2 p) { seen.push_back(p); });
    rt.Frame(0.016f);
    EXPECT_TRUE(seen.empty()) << "nothing moved";
    scroll->SetNormalizedPosition({0, 0.5f});
    EXPECT_TRUE(seen.empty()) << "reported by the update, not at once";
    rt.Frame(0.016f);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NEAR(seen[0].y, 0.5f, 1e-5);
    rt.Frame(0.016f);
    EXPECT_EQ(seen.size(), 1u);
    // A content that grows changes the position too.
    content->Transform().SetSizeDelta({600, 1600});
    // The hidden length grows from 600 to 1200 while the content stays 300 down, so the vertical
    // position changes from 0.5 to 1 - 300 / 1200 = 0.75 although nothing scrolled.
    rt.Frame(0.016f);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(ScrollRectWidgetTest, LinkedScrollbarShowsAndDrivesThePosition) {
    SceneObject* barObj = rt.GetScene().CreateObject("Scrollbar Vertical");
    auto* bar = barObj->Add<Scrollbar>();
    // Makes the bar's 1 the top, the same sense as the vertical normalized position, so that
    // values pass between the two without being flipped.
    bar->direction = Scrollbar::Direction::BottomToTop;
    scroll->verticalScrollbar = bar;
    // The bar was assigned while the scroll view was already enabled. Turning it off and on makes
    // it take up the link and show its state: a handle size of 400 / 1000 = 0.4 and a value of 1.
    scroll->SetEnabled(false);
    scroll->SetEnabled(true);
    EXPECT_NEAR(bar->size, 0.4f, 1e-5);
    EXPECT_NEAR(bar->value(), 1, 1e-5);
    // The bar moves the content at once. The other way round, below, the bar is checked after a
    // frame update.
    bar->SetValue(0.25f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.25f, 1e-5);
    scroll->SetNormalizedPosition({0, 0.75f});
    rt.Frame(0.016f);
    EXPECT_NEAR(bar->value(), 0.75f, 1e-5);
    // Once disabled the scroll view no longer follows the bar.
    scroll->SetEnabled(false);
    bar->SetValue(0);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.75f, 1e-5);
}

} // namespace
