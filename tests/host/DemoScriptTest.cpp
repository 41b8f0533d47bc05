/*
 * Runs host scripts against the demo scene and checks their status, their printed output and their
 * effect on the scene. The fixture loads the scene into a runtime driven by the fast clock, and
 * the script runner advances that runtime through the host loop while writing to a string stream.
 * Two small components help: one records pause, resume and back events, the other changes a text
 * after a given game time. Frame counts are exact enough to check because no real time is
 * involved, except in the test that builds a real clock.
 */
#include "engine/core/Runtime.h"
#include "engine/io/Resources.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/input/EventSystem.h"
#include "host/DemoTitleButton.h"
#include "host/FrameClock.h"
#include "host/HostLoop.h"
#include "host/HostScene.h"
#include "host/ScriptContext.h"
#include "host/ScriptRunner.h"
#include "host/StepTable.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using Status = host::ScriptRunner::Status;

namespace {

// Sees what the pause, resume and back steps deliver.
class Probe : public engine::Component {
    ENGINE_COMPONENT(Probe)
  public:
    std::vector<std::string> seen;

  protected:
    void OnPause(bool paused) override { seen.push_back(paused ? "pause" : "resume"); }
    void Update(float) override {
        // The back key is polled, so it is noticed only if a frame runs while the key counts as
        // down.
        if (GetRuntime().Events().BackKeyDown()) seen.push_back("back");
    }
};

// A text that another part of the program changes later: "before", then "after" once `delay` seconds
// of game time have passed.
class LateText : public engine::Component {
    ENGINE_COMPONENT(LateText)
  public:
    float delay = 1;

  protected:
    void Update(float dt) override {
        waited_ += dt;
        // The tolerance absorbs rounding from adding many frame times, so 60 frames of 1/60 s
        // count as a full second. Later frames write the same text again, which changes nothing.
        if (waited_ >= delay - 1e-4f) Owner().Get<engine::Text>()->text = "after";
    }

  private:
    float waited_ = 0;
};

class DemoScriptTest : public ::testing::Test {
  protected:
    DemoScriptTest() : clock(true), loop(rt, clock), context(loop, out) {
        // The resource root and the host's component types are set before loading, since the scene
        // shows sprites such as cat/cat_01 and carries a host::DemoTitleButton.
        rt.GetResources().SetRoot(LC_SOURCE_DIR "/resources");
        host::RegisterHostComponents();
        demo = host::LoadDemoScene(rt);
        // The probe sits at the scene root next to DemoPanel, so listings of the root contain it
        // too.
        probe = rt.GetScene().CreateObject("Probe")->Add<Probe>();
    }

    Status Run(const std::string& script) {
        // The stream is emptied but the runtime is not reset: a second Run in the same test
        // continues with the scene, texts and frame count the first one left.
        out.str("");
        host::ScriptRunner runner(host::StepTable::Global(), context);
        return runner.RunScript(script);
    }

    // Declared before the runtime, so it is constructed first and destroyed last.
    testing_support::LogCapture log;
    engine::Runtime rt;
    host::FrameClock clock;
    host::HostLoop loop;
    std::ostringstream out;
    host::ScriptContext context;
    engine::SceneObject* demo = nullptr;
    Probe* probe = nullptr;
};

TEST_F(DemoScriptTest, EveryStepKindRunsAgainstTheDemo) {
    ASSERT_NE(demo, nullptr);
    // A bare name finds active objects only, while a path can lead to an inactive child. This is
    // why "Canvas/Hidden inactive" and "Hidden missing" both hold. The tap and the down/up pair
    // make one click each, and the drag adds none, so the title stays at 2.
    const char* script = R"script(# the demo panel, step by step
frames 2
wait 0.5
expect /DemoPanel/Canvas/Title exists
expect Title text "Lantern Cat"
expect Title active
expect Canvas/Hidden inactive
expect Hidden missing
expect Nowhere missing
tap Button
expect Title text "Lanterns lit: 1"
down Button
up Button
expect Title text~ "lit: 2"
# a drag that ends elsewhere is no click
drag Button Toggle 4
expect Title text "Lanterns lit: 2"
expect Toggle/Checkmark inactive
tap Toggle
expect Toggle/Checkmark active
expect "Image (1)" exists
tap "Image (1)"
expect Cat sprite "cat/cat_01"
expect "Image (1)" sprite "cat_02"
print Title
tree Canvas 1
pause
resume
back
)script";
    EXPECT_EQ(Run(script), Status::Ok) << out.str();
    // Comment lines are not counted as steps.
    EXPECT_NE(out.str().find("script ok: 27 steps"), std::string::npos) << out.str();
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"pause", "resume", "back"}));
    EXPECT_FALSE(rt.Paused());
    auto* clicks = rt.GetScene().Find("DemoPanel/Canvas/Button")->Get<host::DemoTitleButton>();
    // Asks the component itself, so the count does not rest on the title text alone.
    EXPECT_EQ(clicks->Clicks(), 2);
}

TEST_F(DemoScriptTest, DemoLoadsWithoutComplaints) {
    ASSERT_NE(demo, nullptr);
    for (const auto& e : log.Entries()) EXPECT_EQ(e.type, engine::LogType::Info) << e.message;
}

TEST_F(DemoScriptTest, PrintAndTreeShowTheObjects) {
    ASSERT_EQ(Run("print Title\nprint Toggle/Checkmark\nprint Cat\ntree Canvas 1\n"), Status::Ok)
        << out.str();
    const std::string text = out.str();
    // The leading spaces are part of the check: in the tree, Canvas is indented by two and its
    // children by four.
    for (const char* expected :
         {"  /DemoPanel/Canvas/Title: active\n", "  components: engine::Text\n", "  text: \"Lantern Cat\"\n",
          "/DemoPanel/Canvas/Toggle/Checkmark: inactive\n", "  sprite: cat/cat_01\n",
          "  Canvas [engine::Canvas]\n",
          "    Button [engine::Image, engine::Button, "
          "host::DemoTitleButton]\n",
          "    Hidden (inactive) [engine::Text]\n"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n---\n" << text;
    // Depth 1 stops below the canvas's children.
    EXPECT_EQ(text.find("Checkmark (inactive)"), std::string::npos) << text;
}

TEST_F(DemoScriptTest, TheSlashPathNamesTheSceneRoot) {
    ASSERT_EQ(Run("tree / 1\nprint /\n"), Status::Ok) << out.str();
    EXPECT_EQ(out.str(), "line 1: tree / 1\n"
                         "  / (the scene root)\n"
                         "    DemoPanel\n"
                         "    Probe [(anonymous namespace)::Probe]\n"
                         "line 2: print /\n"
                         "  /: the scene root\n"
                         "  root objects: DemoPanel, Probe\n"
                         "script ok: 2 steps\n");
    // Depth 0 prints the root alone, whereas leaving the depth out prints the whole tree, down to
    // the title three levels below.
    ASSERT_EQ(Run("tree / 0\n"), Status::Ok);
    EXPECT_EQ(out.str().find("DemoPanel"), std::string::npos) << out.str();
    ASSERT_EQ(Run("tree /\n"), Status::Ok);
    EXPECT_NE(out.str().find("        Title [engine::Text]\n"), std::string::npos)
        << "everything below" << out.str();
}

TEST_F(DemoScriptTest, FailingStepsSayWhy) {
    struct Case {
        const char* step;
        const char* reason;
    } cases[] = {
        {"expect Title text \"Nope\"", "'Title' text is \"Lantern Cat\", expected \"Nope\""},
        {"expect Title text~ \"Dog\"", "expected it to contain \"Dog\""},
        {"expect Title missing", "'Title' exists (/DemoPanel/Canvas/Title, active)"},
        {"expect Nothing exists", "no object at 'Nothing': no active object named 'Nothing'"},
        {"expect Hidden exists", "(an inactive one is at /DemoPanel/Canvas/Hidden)"},
        {"expect Canvas/Hidden active", "'Canvas/Hidden' is inactive, expected active"},
        {"expect Toggle/Checkmark/Deeper exists",
         "no child 'Deeper' under DemoPanel/Canvas/Toggle/Checkmark"},
        {"expect Title inactive", "'Title' is active, expected inactive"},
        {"expect /Canvas exists", "no root object 'Canvas'"},
        {"expect Cat text \"x\"", "'Cat' has no Text"},
        {"expect Title sprite \"x\"", "'Title' has no Image"},
        {"expect Cat sprite \"cat\"", "'Cat' sprite is cat/cat_01, expected \"cat\""},
        {"tap Canvas/Hidden", "the top-most hit is nothing"},
        {"tap Ghost", "no object at 'Ghost'"},
        {"drag Button Toggle 0", "a drag needs at least 1 step"},
        {"print Ghost", "no object at 'Ghost'"},
        {"wait-text-change Title 0.5", "'Title' text stayed \"Lantern Cat\" for 0.5 s"},
        {"wait-text-change Cat", "'Cat' has no Text"},
        {"wait-text-change Ghost 1", "no object at 'Ghost'"},
        {"tree Ghost", "no object at 'Ghost'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        EXPECT_EQ(Run(std::string("# first line is a comment\n") + c.step), Status::Failed);
        EXPECT_NE(out.str().find("FAIL line 2: "), std::string::npos) << out.str();
        EXPECT_NE(out.str().find(c.reason), std::string::npos) << out.str();
    }
}

TEST_F(DemoScriptTest, WaitTextChangeEndsWithTheFrameThatChangesTheText) {
    engine::SceneObject* late = rt.GetScene().CreateObject("Late");
    late->Add<engine::Text>()->text = "before";
    late->Add<LateText>()->delay = 1;
    // With a change due after 1 s and a limit of 3 s, the step should end near frame 60 rather
    // than near frame 180.
    ASSERT_EQ(Run("wait-text-change Late 3\nexpect Late text \"after\"\n"), Status::Ok) << out.str();
    EXPECT_NE(out.str().find("  text \"after\" after 1"), std::string::npos) << out.str();
    // It stops at the change, not at the limit.
    EXPECT_GE(rt.Time().frameCount, 59u);
    EXPECT_LE(rt.Time().frameCount, 62u);
    // The text it waits to leave is the one at the start of the step: "after" never changes again.
    EXPECT_EQ(Run("wait-text-change Late 0.5\n"), Status::Failed);
    EXPECT_NE(out.str().find("'Late' text stayed \"after\" for 0.5 s"), std::string::npos) << out.str();
}

TEST_F(DemoScriptTest, FastForwardRunsGameTimeInLongFrames) {
    // A text that changes after 100 s of game time, seen after it in 300 frames instead of 6000.
    engine::SceneObject* late = rt.GetScene().CreateObject("Late");
    late->Add<engine::Text>()->text = "before";
    late->Add<LateText>()->delay = 100;
    // The first step stops at 99.5 s, still short of the change at 100 s, and the second supplies
    // the missing half second. That makes 299 frames and then 2.
    ASSERT_EQ(Run("fast-forward 99.5\nexpect Late text \"before\"\nfast-forward 0.5\nexpect Late text "
                  "\"after\"\n"),
              Status::Ok)
        << out.str();
    // 298 frames of 1/3 s and a last one of 1/6 s, then one of 1/3 s and one of 1/6 s.
    EXPECT_EQ(rt.Time().frameCount, 301u);
    EXPECT_NEAR(loop.Elapsed(), 100.0, 1e-3);
}

TEST_F(DemoScriptTest, FastForwardNeedsTheFastClock) {
    // A second clock, loop and context are built around the same runtime and output stream, since
    // the fixture's own clock is a fast one.
    host::FrameClock realClock(false);
    host::HostLoop realLoop(rt, realClock);
    host::ScriptContext realContext(realLoop, out);
    host::ScriptRunner runner(host::StepTable::Global(), realContext);
    EXPECT_EQ(runner.RunScript("fast-forward 10\n"), Status::Failed);
    EXPECT_NE(out.str().find("fast-forward needs --fast"), std::string::npos) << out.str();
    // The step must refuse before it runs a single frame.
    EXPECT_EQ(rt.Time().frameCount, 0u);
}

TEST_F(DemoScriptTest, TapOnACoveredObjectNamesWhatWasHit) {
    engine::SceneObject* canvas = rt.GetScene().Find("DemoPanel/Canvas");
    ASSERT_NE(canvas, nullptr);
    // Created last under the canvas, the cover lies above its older siblings and takes the hit
    // meant for the button.
    engine::SceneObject* cover = rt.GetScene().CreateObject("Cover", canvas);
    cover->Transform().SetAnchoredPosition({0, 250});
    cover->Transform().SetSizeDelta({80, 80});
    cover->Add<engine::Image>();

    EXPECT_EQ(Run("tap Button\n"), Status::Failed);
    EXPECT_NE(out.str().find("FAIL line 1: tap '"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("the top-most hit is 'DemoPanel/Canvas/Cover'"), std::string::npos) << out.str();
    // The unchanged title shows that the click did not reach the button.
    EXPECT_EQ(rt.GetScene().Find("DemoPanel/Canvas/Title")->Get<engine::Text>()->text, "Lantern Cat");
}

} // namespace
