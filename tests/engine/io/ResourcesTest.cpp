/*
 * Covers how resources are found under a root folder: path normalization, text files, the sprite,
 * audio and skeleton manifests, and templates with their cache. A test sets the root first and
 * then loads by relative path; a miss comes back as null or nullopt, and captured log messages
 * tell a missing entry from a refused path or a broken file. Some tests read fixed test data,
 * others write their own files into a scratch root, and the last two check the manifests shipped
 * with the game.
 */
#include "engine/io/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/ui/Image.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

using namespace engine;
using testing_support::LogCapture;
namespace fs = std::filesystem;

namespace {

// A scratch resource root, removed with the object.
using TempRoot = testing_support::ScratchDir;

// A pair of raw path and expected normal form.
struct PathCase {
    const char* in;
    const char* out; // null: refused
};

class NormalizePathTest : public ::testing::TestWithParam<PathCase> {};

// A refusal must come with a reason: the text is filled through the second argument, and an empty
// one fails the case.
TEST_P(NormalizePathTest, ConfinesPathsToTheRoot) {
    std::string why;
    std::optional<std::string> got = Resources::NormalizePath(GetParam().in, &why);
    if (GetParam().out) {
        ASSERT_TRUE(got.has_value()) << GetParam().in << ": " << why;
        EXPECT_EQ(*got, GetParam().out);
    } else {
        EXPECT_FALSE(got.has_value()) << GetParam().in << " -> " << got.value_or("");
        EXPECT_FALSE(why.empty());
    }
}

// Backslashes become slashes, and empty or "." segments drop out, so "./a//b/" gives "a/b". A ".."
// segment is refused even where the result would stay inside, as in "a\..\x", but "..foo" is an
// ordinary name. Absolute paths, drive letters and schemes are refused, and so is a path with
// nothing left, such as "./".
INSTANTIATE_TEST_SUITE_P(Cases, NormalizePathTest,
                         ::testing::Values(PathCase{"a/b", "a/b"}, PathCase{"a\\b\\c.json", "a/b/c.json"},
                                           PathCase{"./a//b/", "a/b"}, PathCase{"a/./b", "a/b"},
                                           PathCase{"..foo/b..", "..foo/b.."}, PathCase{"..", nullptr},
                                           PathCase{"../x", nullptr}, PathCase{"a/../../x", nullptr},
                                           PathCase{"a/..", nullptr}, PathCase{"a\\..\\x", nullptr},
                                           PathCase{"/etc/passwd", nullptr},
                                           PathCase{"\\\\server\\x", nullptr}, PathCase{"C:\\x", nullptr},
                                           PathCase{"c:x", nullptr}, PathCase{"http://x", nullptr},
                                           PathCase{"file:x", nullptr}, PathCase{"", nullptr},
                                           PathCase{"./", nullptr}));

// GoogleTest builds a new fixture for each test, so every test starts with its own Runtime and no
// entries cached by another.
class ResourcesTest : public ::testing::Test {
  protected:
    void SetUp() override { res().SetRoot(LC_TEST_DATA_DIR); }
    Resources& res() { return rt.GetResources(); }
    Runtime rt;
};

TEST_F(ResourcesTest, ReadsTextFilesWithEitherSeparator) {
    EXPECT_EQ(res().ReadText("texts/hello.txt"), "hello from the resources\n");
    EXPECT_EQ(res().ReadText("texts\\hello.txt"), "hello from the resources\n");
    EXPECT_TRUE(res().Exists("texts\\hello.txt"));
    EXPECT_FALSE(res().Exists("texts/absent.txt"));
    // Created only now, so the warning looked for below comes from the read and not from the
    // Exists call above.
    LogCapture log;
    EXPECT_EQ(res().ReadText("texts/absent.txt"), std::nullopt);
    EXPECT_TRUE(log.Contains("texts/absent.txt", LogType::Warning));
    EXPECT_EQ(res().ReadText("texts"), std::nullopt); // a folder is not a file
}

TEST_F(ResourcesTest, RefusesPathsThatLeaveTheRootEvenWhenTheFileExists) {
    // Every one of these names a real file (this test's own source, the fixture by absolute path).
    const std::string absolute = std::string(LC_TEST_DATA_DIR) + "/texts/hello.txt";
    for (const std::string& path :
         {std::string("../ResourcesTest.cpp"), std::string("texts/../../ResourcesTest.cpp"),
          std::string("texts\\..\\..\\ResourcesTest.cpp"), absolute, std::string("file://") + absolute}) {
        // A new capture for each path, so every one has to log its own refusal. The level is Error
        // here, while a file that is merely absent gives a Warning.
        LogCapture log;
        EXPECT_EQ(res().ReadText(path), std::nullopt) << path;
        EXPECT_FALSE(res().Exists(path)) << path;
        EXPECT_TRUE(log.Contains("refused path", LogType::Error)) << path;
    }
}

// Loads known entries of each kind, then misses. The order matters: the check for zero warnings
// and errors has to come before the misses, which log some.
TEST_F(ResourcesTest, ManifestsGiveSharedEntriesAndNullForMisses) {
    LogCapture log;
    SpritePtr bg = res().LoadSprite("ui/bg");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->path, "ui/bg");
    EXPECT_EQ(bg->name, "bg");
    EXPECT_EQ(bg->size, Vec2(750, 1334));
    // Compares pointers, not contents: the other separator must lead to the same shared object,
    // not to a second copy.
    EXPECT_EQ(res().LoadSprite("ui\\bg"), bg);
    SpritePtr button = res().LoadSprite("ui/button");
    ASSERT_NE(button, nullptr);
    // This sprite and the next expect different pivots and scales (50 and 100 pixels per unit), so
    // a loader giving every sprite the same values would fail.
    EXPECT_EQ(button->pivot, Vec2(0.5f, 0));
    EXPECT_FLOAT_EQ(button->pixelsPerUnit, 50);
    SpritePtr check = res().LoadSprite("ui/check");
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->pivot, Vec2(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(check->pixelsPerUnit, 100);

    AudioClipPtr bgm = res().LoadAudio("music/BGM");
    ASSERT_NE(bgm, nullptr);
    EXPECT_FLOAT_EQ(bgm->length, 63.2f);
    EXPECT_EQ(bgm->name, "BGM");
    EXPECT_EQ(res().LoadAudio("music/BGM"), bgm);

    SkeletonDataPtr fx = res().LoadSkeleton("effect/hecheng");
    ASSERT_NE(fx, nullptr);
    // Durations are looked up by animation name within one skeleton.
    EXPECT_FLOAT_EQ(fx->Duration("animation"), 1.0f);
    EXPECT_FLOAT_EQ(fx->Duration("idle"), 2.5f);
    EXPECT_EQ(log.Count(LogType::Warning) + log.Count(LogType::Error), 0u);

    EXPECT_EQ(res().LoadSprite("ui/nothing"), nullptr);
    EXPECT_TRUE(log.Contains("ui/nothing", LogType::Warning));
    EXPECT_EQ(res().LoadAudio("sfx/nothing"), nullptr);
    EXPECT_TRUE(log.Contains("sfx/nothing", LogType::Warning));
    EXPECT_EQ(res().LoadSkeleton("effect/nothing"), nullptr);
    EXPECT_TRUE(log.Contains("effect/nothing", LogType::Warning));
    // A music clip is not a sprite: each manifest answers for its own kind only.
    EXPECT_EQ(res().LoadSprite("music/BGM"), nullptr);
    // The audio manifest's own name reached through ".." is refused as a path before it can count
    // as a miss, hence an Error and not a Warning.
    EXPECT_EQ(res().LoadAudio("../audio.json"), nullptr);
    EXPECT_TRUE(log.Contains("refused", LogType::Error));
}

// One bad entry must not cost the others: "good" loads from the same manifest in which four
// entries are rejected, each for a different reason.
TEST(ResourcesManifestTest, BadEntriesAreReportedAndLeftOut) {
    TempRoot root;
    root.Write("sprites.json", R"({
        "good": { "size": [10, 20] },
        "bad/size": { "size": "big" },
        "bad/ppu": { "size": [1, 1], "pixelsPerUnit": 0 },
        "bad/shape": 5,
        "../escape": { "size": [1, 1] } })");
    // Cut off after the comma, so the whole file fails to parse. The complaint is about the JSON,
    // not about the negative length.
    root.Write("audio.json", "{ \"a\": { \"length\": -1 }, ");
    Runtime rt;
    rt.GetResources().SetRoot(root.Path());
    // The capture starts after SetRoot and still sees the manifest errors, so manifests are read
    // by the first load and not when the root is set.
    LogCapture log;
    EXPECT_NE(rt.GetResources().LoadSprite("good"), nullptr);
    // Messages join the manifest name, the entry key and the member: the key "bad/size" and its
    // member "size" give "bad/size/size".
    EXPECT_TRUE(log.Contains("sprites.json: bad/size/size: expected [x, y]", LogType::Error));
    EXPECT_TRUE(log.Contains("sprites.json: bad/ppu/pixelsPerUnit: must be above 0", LogType::Error));
    EXPECT_TRUE(log.Contains("sprites.json: bad/shape: expected an object", LogType::Error));
    EXPECT_TRUE(log.Contains("sprites.json: ../escape", LogType::Error));
    EXPECT_EQ(rt.GetResources().LoadSprite("bad/size"), nullptr);
    EXPECT_EQ(rt.GetResources().LoadSprite("bad/ppu"), nullptr);

    EXPECT_EQ(rt.GetResources().LoadAudio("a"), nullptr);
    EXPECT_TRUE(log.Contains("audio.json: not valid JSON", LogType::Error));
    // Without a manifest file at all, a load is a miss with a warning, not a failure.
    EXPECT_EQ(rt.GetResources().LoadSkeleton("x"), nullptr);
    EXPECT_TRUE(log.Contains("skeletons.json not found", LogType::Warning));
}

// Follows one template through the cache: built on the first load, shared afterwards, dropped by
// ClearCache and dropped again by a change of root.
TEST(ResourcesCacheTest, TemplatesAreBuiltOnceUntilTheCacheIsCleared) {
    TempRoot root;
    root.Write("templates/Sub/A.json", R"({ "name": "First" })");
    Runtime rt;
    Resources& res = rt.GetResources();
    res.SetRoot(root.Path());

    const SceneObject* proto = res.LoadTemplate("Sub/A");
    ASSERT_NE(proto, nullptr);
    // Separator and ".json" extension do not matter to the cache: all three spellings yield the
    // same prototype pointer.
    EXPECT_EQ(res.LoadTemplate("Sub\\A"), proto);
    EXPECT_EQ(res.LoadTemplate("Sub/A.json"), proto);
    // The file changes on disk, but the instance made next must still be called "First", because
    // it is copied from the cached prototype.
    root.Write("templates/Sub/A.json", R"({ "name": "Second" })");
    SceneObject* copy = res.Instantiate("Sub/A");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Name(), "First");

    // Tracks the prototype without owning it. After ClearCache the raw pointer dangles, so the
    // test asks this reference instead.
    Ref<const SceneObject> old(proto);
    res.ClearCache();
    EXPECT_FALSE(old); // the old prototype is gone; the copy made from it stays
    EXPECT_FALSE(copy->IsDestroyed());
    // With the cache empty the file is read again, and the new name appears.
    SceneObject* fresh = res.Instantiate("Sub/A");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->Name(), "Second");

    // Another root forgets what the previous one held.
    TempRoot other;
    // The Instantiate above has cached the template again, so the failure below shows that
    // changing the root empties the cache; the new root holds no templates.
    res.SetRoot(other.Path());
    LogCapture log;
    EXPECT_EQ(res.Instantiate("Sub/A"), nullptr);
    EXPECT_TRUE(log.Contains("Sub/A: template file not found", LogType::Error));
    // Runs a frame while instances made from dropped prototypes still exist.
    rt.Frame(0.016f);
}

TEST(ResourcesCacheTest, DefaultNameIsTheLastSegmentOfThePath) {
    TempRoot root;
    // Neither object has a name. The root takes "Reward" from "Pop/Reward", while the child has no
    // path of its own and is called "Object".
    root.Write("templates/Pop/Reward.json", R"({ "children": [ {} ] })");
    Runtime rt;
    rt.GetResources().SetRoot(root.Path());
    SceneObject* o = rt.GetResources().Instantiate("Pop/Reward");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Name(), "Reward");
    ASSERT_EQ(o->ChildCount(), 1u);
    EXPECT_EQ(o->Child(0)->Name(), "Object");
}

TEST(ResourcesCacheTest, TyposAndMissingPicturesWarnButDoNotFailTheLoad) {
    TempRoot root;
    // Two misspelt members, one at the top and one inside rect, plus two components that point to
    // entries no manifest provides.
    root.Write("templates/Typo.json", R"({ "nmae": "X", "rect": { "anchoredPos": [1, 2] },
        "components": [ { "type": "engine::Image", "sprite": "ui/none" },
                        { "type": "engine::AudioSource", "clip": "sfx/none" } ] })");
    Runtime rt;
    rt.GetResources().SetRoot(root.Path());
    LogCapture log;
    SceneObject* o = rt.GetResources().Instantiate("Typo");
    ASSERT_NE(o, nullptr);
    // Zero errors is the point of the test: each of these problems is a warning, and the object is
    // still built.
    EXPECT_EQ(log.Count(LogType::Error), 0u);
    EXPECT_TRUE(log.Contains("Typo: unknown member 'nmae'", LogType::Warning));
    EXPECT_TRUE(log.Contains("Typo: rect: unknown member 'anchoredPos'", LogType::Warning));
    // Component positions in messages count from 0, so the image is components[0] and the audio
    // source components[1].
    EXPECT_TRUE(log.Contains("Typo: components[0]/sprite: sprite 'ui/none' not found", LogType::Warning));
    EXPECT_TRUE(log.Contains("Typo: components[1]/clip: audio clip 'sfx/none' not found", LogType::Warning));
    // The component is created even though its picture is missing, so code that uses it has to
    // cope with a null sprite.
    EXPECT_EQ(o->Get<Image>()->sprite, nullptr);
}

// The manifests shipped with the game parse cleanly and every entry loads.
TEST(ResourcesShippedTest, ManifestsOfTheGameLoadWithoutErrors) {
    Runtime rt;
    Resources& res = rt.GetResources();
    res.SetRoot(std::string(LC_SOURCE_DIR) + "/resources");
    // Stays active through all three manifests, so the loop at the end can judge everything logged
    // while they loaded.
    LogCapture log;
    for (const char* file : {"sprites.json", "audio.json", "skeletons.json"}) {
        std::optional<std::string> text = res.ReadText(file);
        ASSERT_TRUE(text.has_value()) << file;
        // Parses the manifest separately to get its keys, so new entries are covered without
        // touching the test.
        nlohmann::json doc = nlohmann::json::parse(*text);
        ASSERT_TRUE(doc.is_object()) << file;
        EXPECT_FALSE(doc.empty()) << file;
        for (auto& [key, value] : doc.items()) {
            std::string f = file;
            // The file name selects the loader, with skeletons as the last branch; a fourth
            // manifest in the list would need a branch of its own.
            bool loaded = f == "sprites.json" ? res.LoadSprite(key) != nullptr
                          : f == "audio.json" ? res.LoadAudio(key) != nullptr
                                              : res.LoadSkeleton(key) != nullptr;
            EXPECT_TRUE(loaded) << file << ": " << key;
        }
    }
    // Turns each warning or error into a failure with its own text, which also catches problems
    // that did not make a load return null.
    for (auto& e : log.Entries())
        if (e.type != LogType::Info) ADD_FAILURE() << e.message;
}

// The screens play these two clips: every button tap and every reward dialog.
TEST(ResourcesShippedTest, TheScreensClipsAreInTheAudioManifest) {
    Runtime rt;
    Resources& res = rt.GetResources();
    res.SetRoot(std::string(LC_SOURCE_DIR) + "/resources");
    // The names are non-ASCII, so this also needs the source text and the manifest keys to agree
    // in encoding.
    for (const char* clip : {"music/通用按钮点击音效", "music/恭喜获得奖励音效"})
        EXPECT_NE(res.LoadAudio(clip), nullptr) << clip;
}

} // namespace
