/*
 * Checks how scene files turn into live objects in a runtime. The first fixture writes small JSON
 * scenes into a temporary folder, points the runtime's resources at it and loads them, so a test
 * controls the whole input. Good files must yield scene roots with their references resolved,
 * while broken ones must leave the scene empty and log an error. The last test loads the program's
 * own start scene instead and checks how canvas, camera and game are wired. Component types have
 * to be registered before a load, because the files name them by string.
 */
#include "host/HostScene.h"

#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/Resources.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "game/Game.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A resource folder of its own with the scene files of a test.
class HostSceneTest : public testing_support::RuntimeFixture {
  protected:
    // mkdtemp replaces the six X characters in place, which is why the pattern is a mutable string
    // and is copied to root_ after the call.
    HostSceneTest() {
        std::string pattern = (fs::temp_directory_path() / "lanterncat-scene-XXXXXX").string();
        if (::mkdtemp(pattern.data())) root_ = pattern;
        host::RegisterHostComponents();
    }
    ~HostSceneTest() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // The resource root is set again after each write; repeating it with the same folder lets a
    // test write several files in a row.
    void Write(const std::string& rel, const std::string& text) {
        fs::path file = root_ / rel;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        rt().GetResources().SetRoot(root_);
    }
    std::size_t RootCount() { return rt().GetScene().Roots().size(); }

    fs::path root_;
};

TEST_F(HostSceneTest, ChildrenOfTheFileRootBecomeSceneRootsInOrderWithReferencesKept) {
    Write("scenes/Two.json", R"({ "name": "Two", "children": [
        { "name": "Cam", "components": [ { "type": "engine::Camera" } ] },
        { "name": "Canvas", "components": [ { "type": "engine::Canvas", "renderMode": "ScreenSpaceCamera",
                                             "worldCamera": { "ref": "Cam", "component": "engine::Camera" } } ],
          "children": [ { "name": "Inner" } ] } ] })");
    auto roots = host::LoadScene(rt(), "scenes/Two.json");
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(rt().GetScene().Roots(), roots);
    EXPECT_EQ(roots[0]->Name(), "Cam");
    EXPECT_TRUE(roots[1]->ActiveInHierarchy());
    auto* canvas = roots[1]->Get<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->worldCamera.Get(), roots[0]->Get<engine::Camera>());
    EXPECT_EQ(rt().GetScene().Find("Canvas/Inner"), roots[1]->Child(0));
    rt().Frame(kFrameSeconds);
    // A frame has run by now, so an object created late for the file's root would show up here
    // too.
    EXPECT_EQ(rt().GetScene().FindByName("Two", true), nullptr) << "the file's root only names the scene";
}

// In Bad.json the first child is valid and the second is not, so an empty result with no roots
// shows that a load is all or nothing.
TEST_F(HostSceneTest, BrokenScenesLoadNothing) {
    Write("scenes/Bad.json", R"({ "children": [ { "name": "Ok" },
                                                  { "components": [ { "type": "NoSuchType" } ] } ] })");
    Write("scenes/NotJson.json", "{ nope");
    for (const char* path : {"scenes/Bad", "scenes/NotJson", "scenes/Missing"}) {
        SCOPED_TRACE(path);
        // Cleared per path, so an error logged for an earlier file cannot satisfy the count for
        // this one.
        log().Clear();
        EXPECT_TRUE(host::LoadScene(rt(), path).empty());
        EXPECT_GT(log().Count(engine::LogType::Error), 0u);
        EXPECT_EQ(RootCount(), 0u);
    }
}

// Has no folder of its own: the start scene is read from the resources the base fixture's runtime
// already uses.
class HostStartSceneTest : public testing_support::RuntimeFixture {};

TEST_F(HostStartSceneTest, StartSceneHoldsTheRootCanvasItsCameraAndTheGame) {
    host::RegisterHostComponents();
    ASSERT_TRUE(host::LoadStartScene(rt()));
    engine::SceneObject* canvas = rt().GetScene().Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    auto* c = canvas->Get<engine::Canvas>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->renderMode, engine::RenderMode::ScreenSpaceCamera);
    auto* camera = rt().GetScene().Find("Main Camera")->Get<engine::Camera>();
    EXPECT_EQ(c->worldCamera.Get(), camera);
    ASSERT_NE(Parlor::Game::instance(), nullptr);
    EXPECT_EQ(Parlor::Game::instance()->camera.Get(), camera);
    // Warnings count as well, so a start scene that loads with complaints fails.
    EXPECT_EQ(log().Count(engine::LogType::Error) + log().Count(engine::LogType::Warning), 0u);
}

} // namespace
