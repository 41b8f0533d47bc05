/*
 * Checks what ResManager returns and logs when it turns a path into a prefab copy, sprite, clip or
 * texture. The fixture writes a small resource folder under the system temp directory, points the
 * running engine's resources at it, and deletes it afterwards. The tests call the loaders on the
 * shared `res` member, then look at both the result and the captured log, because null alone does
 * not tell one kind of failure from another. The last test does without the fixture, to cover
 * loads with no runtime.
 */
#include "framework/ResManager.h"

#include "support/LogCapture.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/Png.h"
#include "engine/io/Resources.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using testing_support::CapturedLog;

// A resource folder of its own: one template of each kind of interest, a sprite, a clip and textures.
class ResManagerTest : public testing_support::RuntimeFixture {
  protected:
    ResManagerTest() {
        std::string pattern = (fs::temp_directory_path() / "lanterncat-res-XXXXXX").string();
        // mkdtemp overwrites the X characters in place, so it needs the string's own writable
        // buffer, and `pattern` then holds the real folder name.
        if (::mkdtemp(pattern.data())) root_ = pattern;
        Write("templates/Common/Panel.json", R"({ "name": "Panel", "children": [ { "name": "Content" } ] })");
        Write("templates/Broken.json", R"({ "components": [ { "type": "NoSuchComponent" } ] })");
        Write("sprites.json", R"({ "icons/cat": { "size": [120, 130] } })");
        Write("audio.json", R"({ "music/BGM": { "length": 63.2 } })");
        Write("skeletons.json", R"({ "effect/hecheng": { "animations": { "animation": 1.0 } } })");
        engine::Texture pic;
        pic.width = 2;
        pic.height = 3;
        // Four bytes a pixel give 24 bytes here, all with the same value, so a test can compare
        // any channel with 0x7f.
        pic.rgba.assign(2 * 3 * 4, 0x7f);
        Write("tex/pic.png", engine::Png::Encode(pic));
        Write("tex/bad.png", "not a png");
        // The root is set after the files are written, so the tests do not depend on whether the
        // folder is read now or at the first load.
        rt().GetResources().SetRoot(root_);
    }
    ~ResManagerTest() override {
        std::error_code ec;
        // The error_code overload reports failure without throwing; an exception leaving a
        // destructor would end the whole test process.
        fs::remove_all(root_, ec);
    }

    void Write(const std::string& rel, const std::string& text) {
        fs::path file = root_ / rel;
        // An output stream does not create folders, so the parents of a path such as
        // "templates/Common/Panel.json" come first.
        fs::create_directories(file.parent_path());
        // Binary mode keeps the PNG bytes unchanged, and the temporary stream closes at the end of
        // the statement, so the file is complete on return.
        std::ofstream(file, std::ios::binary) << text;
    }

    std::vector<CapturedLog> Logged() { return log().Entries(); }

    ResManager res;
    fs::path root_;
};

TEST_F(ResManagerTest, MissingTemplateLogsOnceAndGivesNull) {
    for (const char* path : {"Common/Nothing", "../escape", "a:b", ""}) {
        SCOPED_TRACE(path);
        // Clearing on each pass makes the count of one below belong to this path alone.
        log().Clear();
        EXPECT_EQ(res.LoadPrefab(path), nullptr);
        auto entries = Logged();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].message, std::string("资源为空:") + path);
        EXPECT_EQ(entries[0].type, engine::LogType::Error);
    }
}

TEST_F(ResManagerTest, PathOfAnotherKindGivesNullWithoutLog) {
    for (const char* path : {"icons/cat", "music/BGM", "effect/hecheng", "tex/pic", "sprites.json"}) {
        SCOPED_TRACE(path);
        // The root count is compared around the load, to catch an object left behind in the scene
        // by a load that returned null.
        std::size_t roots = rt().GetScene().Roots().size();
        EXPECT_EQ(res.LoadPrefab(path), nullptr);
        EXPECT_TRUE(Logged().empty());
        EXPECT_EQ(rt().GetScene().Roots().size(), roots);
    }
}

TEST_F(ResManagerTest, EachLoadIsANewCopyAtTheSceneRoot) {
    engine::SceneObject* a = res.LoadPrefab("Common/Panel");
    engine::SceneObject* b = res.LoadPrefab("Common/Panel");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    for (engine::SceneObject* copy : {a, b}) {
        EXPECT_EQ(copy->Name(), "Panel");
        EXPECT_EQ(copy->Parent(), nullptr);
        EXPECT_TRUE(copy->ActiveInHierarchy());
        EXPECT_NE(copy->Find("Content"), nullptr);
    }
    // The caller owns a copy: destroying one leaves the other.
    rt().GetScene().Destroy(a);
    // One frame passes before the check, so a destruction that waits for the frame to end has
    // taken effect too.
    StepFrames(1);
    EXPECT_FALSE(b->IsDestroyed());
    EXPECT_TRUE(Logged().empty());
}

// The file exists but its component type is unknown, so two errors are expected: the reason and
// the usual line for a missing resource.
TEST_F(ResManagerTest, TemplateThatCannotBeBuiltGivesNullAndTheMissingLine) {
    EXPECT_EQ(res.LoadPrefab("Broken"), nullptr);
    EXPECT_TRUE(log().Contains("资源为空:Broken", engine::LogType::Error));
    EXPECT_TRUE(log().Contains("unknown component type", engine::LogType::Error));
}

TEST_F(ResManagerTest, TypedLoadsAnswerForTheirKindAndStaySilentWhenMissing) {
    engine::SpritePtr sprite = res.LoadSprite("icons/cat");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->size.x, 120);
    engine::AudioClipPtr clip = res.LoadAudio("music/BGM");
    ASSERT_NE(clip, nullptr);
    EXPECT_FLOAT_EQ(clip->length, 63.2f);
    auto texture = res.LoadTexture("tex/pic");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 2);
    EXPECT_EQ(texture->height, 3);
    // Column 1, row 2 is the far corner of the 2 by 3 picture, so the decoded pixels must reach
    // the end.
    EXPECT_EQ(texture->Pixel(1, 2)[0], 0x7f);
    EXPECT_TRUE(Logged().empty());

    // Each kind answers only for itself, and a miss is silent.
    EXPECT_EQ(res.LoadSprite("music/BGM"), nullptr);
    EXPECT_EQ(res.LoadAudio("icons/cat"), nullptr);
    EXPECT_EQ(res.LoadTexture("icons/cat"), nullptr);
    EXPECT_EQ(res.LoadSprite("Common/Panel"), nullptr);
    EXPECT_TRUE(Logged().empty());

    // A texture file that is not a picture is null, with the reason.
    EXPECT_EQ(res.LoadTexture("tex/bad"), nullptr);
    EXPECT_TRUE(log().Contains("tex/bad.png", engine::LogType::Warning));
}

TEST(ResManagerNoRuntimeTest, LoadsGiveNullWithoutARuntime) {
    // With another runtime alive, a null result would no longer show what happens without one.
    if (engine::Runtime::Current()) GTEST_SKIP() << "a runtime is alive in this process";
    testing_support::LogCapture log;
    ResManager res;
    EXPECT_EQ(res.LoadPrefab("Common/Panel"), nullptr);
    EXPECT_TRUE(log.Contains("资源为空:Common/Panel", engine::LogType::Error));
    EXPECT_EQ(res.LoadSprite("icons/cat"), nullptr);
    EXPECT_EQ(res.LoadAudio("music/BGM"), nullptr);
    EXPECT_EQ(res.LoadTexture("tex/pic"), nullptr);
}

} // namespace
