// The shared test fixtures themselves: runtime fixture, pointer helpers.
#include "support/PointerHelpers.h"
#include "support/RuntimeFixture.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/DataFolder.h"
#include "engine/io/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/input/Events.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Probe components are added without arguments, so they reach the running test's log through this
// global. It is null outside a test, and Rec then drops the event.
std::vector<std::string>* gEvents = nullptr;

class Probe : public Graphic,
              public IPointerClickHandler,
              public IBeginDragHandler,
              public IDragHandler,
              public IEndDragHandler,
              public IDropHandler {
    ENGINE_COMPONENT(Probe)
  public:
    void OnPointerClick(PointerEventData&) override { Rec("click"); }
    void OnBeginDrag(PointerEventData&) override { Rec("begin"); }
    void OnDrag(PointerEventData&) override { Rec("drag"); }
    void OnEndDrag(PointerEventData&) override { Rec("end"); }
    void OnDrop(PointerEventData&) override { Rec("drop"); }

  private:
    // An entry joins the object's name and the event, for example "Ok:click".
    void Rec(const char* what) {
        if (gEvents) gEvents->push_back(Owner().Name() + ":" + what);
    }
};

class FixturesTest : public testing_support::RuntimeFixture {
  protected:
    void SetUp() override { gEvents = &events; }
    // The pointer is cleared first, so events sent while the base class tears the runtime down are
    // not recorded.
    void TearDown() override {
        gEvents = nullptr;
        RuntimeFixture::TearDown();
    }
    SceneObject* Rect(const char* name, SceneObject* parent, Vec2 pos) {
        SceneObject* o = rt().GetScene().CreateObject(name, parent);
        o->Transform().SetAnchoredPosition(pos);
        o->Transform().SetSizeDelta({100, 100});
        o->Add<Probe>();
        return o;
    }
    // Hands over the log and leaves it empty, so an expectation sees the events since the previous
    // Take.
    std::vector<std::string> Take() { return std::exchange(events, {}); }

    std::vector<std::string> events;
};

} // namespace

TEST_F(FixturesTest, DataFolderIsPrivateToTheTestAndRemovedAtTearDown) {
    const fs::path data = DataPath();
    ASSERT_FALSE(data.empty());
    EXPECT_TRUE(fs::is_directory(data));
    EXPECT_TRUE(fs::is_empty(data));
    EXPECT_EQ(rt().Data().Path(), data);
    ASSERT_TRUE(rt().Data().AtomicReplace("PlayerData", "bytes"));
    EXPECT_TRUE(fs::exists(data / "PlayerData"));

    // Called by hand to look at the folder afterwards; googletest calls it again after the body,
    // so TearDown has to bear a second run.
    TearDown();
    EXPECT_FALSE(fs::exists(data));
}

TEST_F(FixturesTest, ResourcesComeFromTheRepository) {
    EXPECT_EQ(rt().GetResources().Root(), ResourcesRoot());
    EXPECT_TRUE(fs::is_regular_file(ResourcesRoot() / "sprites.json"));
    EXPECT_TRUE(rt().GetResources().Exists("sprites.json"));
}

TEST_F(FixturesTest, StepAndRunUntilAdvanceGameTimeOnly) {
    // One second of game time is 60 frames, so three more give 63.
    Step(1.0);
    EXPECT_EQ(rt().Time().frameCount, 60u);
    StepFrames(3);
    EXPECT_EQ(rt().Time().frameCount, 63u);

    // A condition that holds at once runs no frame; one that becomes true stops right there.
    EXPECT_TRUE(RunUntil([] { return true; }, 1));
    EXPECT_EQ(rt().Time().frameCount, 63u);
    // Seven more frames reach 70, well inside the limit of one second, or 60 frames.
    EXPECT_TRUE(RunUntil([&] { return rt().Time().frameCount == 70; }, 1));
    EXPECT_EQ(rt().Time().frameCount, 70u);

    // Never true: gives up after the time-out of game time, without waiting in real time.
    double before = rt().Time().unscaledTime;
    auto realStart = std::chrono::steady_clock::now();
    EXPECT_FALSE(RunUntil([] { return false; }, 30));
    // Game time moves in whole frames, so the end may lie up to one frame away from 30 seconds.
    EXPECT_NEAR(rt().Time().unscaledTime - before, 30, kFrameSeconds);
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(10));
}

TEST_F(FixturesTest, RunUntilRealWaitsForWorkOutsideTheFrames) {
    // Written by the other thread and read by the condition, hence atomic; the join below keeps it
    // alive for that thread.
    std::atomic<bool> done{false};
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        done = true;
    });
    EXPECT_TRUE(RunUntilReal([&] { return done.load(); }, 10));
    other.join();
    // Frames keep running during the real wait, but how many depends on the machine.
    EXPECT_GT(rt().Time().frameCount, 0u);

    EXPECT_FALSE(RunUntilReal([] { return false; }, 0.05));
}

TEST_F(FixturesTest, TapAndDragByPath) {
    SceneObject* canvas = rt().GetScene().CreateObject("Canvas");
    canvas->Add<Canvas>();
    Rect("Ok", canvas, {-200, 0});
    Rect("Slot", canvas, {200, 0});
    Rect("Covered", canvas, {0, 300});
    // Created after Covered at the same position, so it lies in front and takes the pointer there.
    Rect("Cover", canvas, {0, 300});

    EXPECT_TRUE(testing_support::Tap(rt(), "Canvas/Ok"));
    EXPECT_EQ(Take(), (std::vector<std::string>{"Ok:click"}));
    // The 3 gives three drag events; the target's drop comes before the source's end.
    EXPECT_TRUE(testing_support::Drag(rt(), "Canvas/Ok", "Canvas/Slot", 3));
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"Ok:begin", "Ok:drag", "Ok:drag", "Ok:drag", "Slot:drop", "Ok:end"}));

    // Misses fail the test with the driver's reason and send nothing.
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(testing_support::Tap(rt(), "Canvas/Covered")), "Canvas/Cover");
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(testing_support::Tap(rt(), "Canvas/Gone")),
                            "no object at 'Canvas/Gone'");
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(testing_support::Drag(rt(), "Canvas/Ok", "Canvas/Gone")),
                            "no object at 'Canvas/Gone'");
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(testing_support::Drag(rt(), "Canvas/Covered", "Canvas/Ok")),
                            "Canvas/Cover");
    // This includes the drag from Ok to a missing target: it fails before even a begin is sent.
    EXPECT_TRUE(Take().empty());
}
