// The SDK's web image loader on the local server: its folder, file names and log line, one download for
// two requests, memory hits before LoadImage returns, and a later manager reading the cache file.
#include "sdk/ui/WebImageManager.h"

#include "support/RuntimeFixture.h"
#include "support/ServerFixture.h"

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/Png.h"
#include "sdk/net/crypto/StringCategory.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the loader against a local server that records its requests, which lets the tests tell a
// real download from an answer out of memory or from the file.
class WebImageManagerTest : public testing_support::RuntimeFixture {
  protected:
    // The manager is ready as soon as Add returns: the first test reads its folder, its static
    // instance and its log line without stepping a frame.
    QM::WebImageManager* NewManager() {
        return rt().GetScene().CreateObject("QMSDK")->Add<QM::WebImageManager>();
    }
    std::string Url(const std::string& name) const { return server.BaseUrl() + "/images/" + name; }
    // Counts only requests below /images/, so other traffic to the same server cannot disturb the
    // number of downloads.
    std::size_t PictureRequests() const {
        std::size_t n = 0;
        for (const auto& r : server.Requests()) n += r.Path().starts_with("/images/");
        return n;
    }

    testing_support::ServerFixture server;
};

TEST_F(WebImageManagerTest, WakesWithItsFolderAndLogLineAndCreatesNoFolderYet) {
    QM::WebImageManager* manager = NewManager();
    const std::string folder = DataPath().string() + "/ImageCache";
    EXPECT_EQ(manager->ImageCachePath, folder);
    EXPECT_EQ(QM::WebImageManager::instance.Get(), manager);
    EXPECT_TRUE(log().Contains("haha:" + folder));
    // Waking only works out the path. Asking hasCache next must also cope with a folder that does
    // not exist, and answer false.
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(manager->hasCache(Url("avatar.jpg")));
}

TEST_F(WebImageManagerTest, AJpegAvatarIsDownloadedOnceAndKeptAsAPngFileNamedByItsMd5) {
    QM::WebImageManager* manager = NewManager();
    const std::string url = Url("avatar.jpg");
    std::vector<engine::SpritePtr> got;
    // Both requests go out before the first can be answered. The second has to join the running
    // download, and each callback still gets its answer: the same sprite, from one request.
    for (int i = 0; i < 2; ++i) manager->LoadImage(url, [&](engine::SpritePtr s) { got.push_back(s); });
    ASSERT_TRUE(RunUntilReal([&] { return got.size() == 2; }));
    ASSERT_TRUE(got[0]);
    EXPECT_EQ(got[0], got[1]);
    EXPECT_EQ(got[0]->size.x, 64);
    EXPECT_EQ(got[0]->size.y, 48);
    EXPECT_EQ(PictureRequests(), 1u);

    // The name is the MD5 of the whole URL, and the ending is .png even for a .jpg address,
    // because the decoded picture is stored, not the received bytes.
    const fs::path file = fs::path(manager->ImageCachePath) / (QM::StringCategory::MD5(url) + ".png");
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    auto png = engine::Png::Decode(bytes.str(), 0);
    ASSERT_TRUE(png) << file;
    // PNG loses nothing, so the pixels from the file must equal those of the sprite in memory
    // exactly.
    EXPECT_EQ(png->rgba, got[0]->texture->rgba);
    EXPECT_TRUE(manager->hasCache(url));

    engine::SpritePtr hit;
    manager->LoadImage(url, [&](engine::SpritePtr s) { hit = s; });
    EXPECT_EQ(hit, got[0]) << "a memory hit answers before LoadImage returns";

    // A manager of a later start has an empty memory and reads the file: no second download.
    rt().GetScene().Destroy(&manager->Owner());
    // Gives the destroyed manager a frame to go away before its successor is made, which must then
    // be the one in the static instance.
    StepFrames(1);
    QM::WebImageManager* later = NewManager();
    EXPECT_EQ(QM::WebImageManager::instance.Get(), later);
    engine::SpritePtr fromFile;
    bool called = false;
    later->LoadImage(url, [&](engine::SpritePtr s) {
        called = true;
        fromFile = s;
    });
    // Unlike a memory hit, a read from the file does not answer inside LoadImage; the callback
    // comes while later frames run.
    EXPECT_FALSE(called);
    ASSERT_TRUE(RunUntil([&] { return called; }, 1));
    ASSERT_TRUE(fromFile);
    // Compares pixels, not pointers, since the new manager builds a sprite of its own from the
    // file.
    EXPECT_EQ(fromFile->texture->rgba, got[0]->texture->rgba);
    EXPECT_EQ(PictureRequests(), 1u);
    // Exactly one entry in the folder: neither the joined request nor the later manager left a
    // second file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(later->ImageCachePath), fs::directory_iterator{}), 1);
}

TEST_F(WebImageManagerTest, AFailedDownloadAnswersNullAndLeavesNoFile) {
    QM::WebImageManager* manager = NewManager();
    server.QueueReply("/images/avatar.png", devserver::Reply::Error(500, 500, "boom"));
    bool called = false;
    // Starts as a real sprite, so the null checked below can only have come from the callback.
    engine::SpritePtr got = std::make_shared<engine::Sprite>();
    manager->LoadImage(Url("avatar.png"), [&](engine::SpritePtr s) {
        called = true;
        got = s;
    });
    ASSERT_TRUE(RunUntilReal([&] { return called; }));
    EXPECT_EQ(got, nullptr);
    EXPECT_FALSE(manager->hasCache(Url("avatar.png")));
    // A failure is kept neither on disk nor in memory.
    EXPECT_TRUE(manager->imageCache().empty());
}

} // namespace
