// The framework's image loader and its cache mechanism against the local server's pictures: one
// download per address, PNG cache files in "<data>/CacheImage", memory hits before LoadImage returns,
// failures that store nothing, damaged cache files, strict one-at-a-time order.
#include "framework/images/ImageLoader.h"
#include "framework/data/StringUtil.h"
#include "framework/images/ImageCache.h"

#include "support/RuntimeFixture.h"
#include "support/ScratchDir.h"
#include "support/ServerFixture.h"

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/ImageDecoder.h"
#include "engine/io/Png.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes unchanged on every platform. A file that cannot be opened gives an
// empty string and no error, so a wrong path shows up later as a failed decode or comparison.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The error-code overloads turn a missing folder into an empty list instead of an exception.
// Directory order is unspecified, so callers compare the count or a single name.
std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
}

// Fills every channel, alpha included, with the same value at four bytes per pixel. The sides are
// widened before multiplying so that the product is not computed in int.
std::string SolidPng(int width, int height) {
    engine::Texture t;
    t.width = width;
    t.height = height;
    t.rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 90);
    return engine::Png::Encode(t);
}

// What one callback received.
struct Answer {
    // Kept apart from the sprite because null is a real answer: it reports a failure, while called
    // being false means nothing has arrived yet.
    bool called = false;
    engine::SpritePtr sprite;
};

// Gives each test a local server and a loader living in the fixture's scene. The loader pointer is
// not owning: the scene object holds the component, and tests that destroy it must not use the
// pointer until they set a new one.
class ImageLoaderTest : public testing_support::RuntimeFixture {
  protected:
    ImageLoaderTest() { loader = rt().GetScene().CreateObject("ImageLoader")->Add<ImageLoader>(); }

    std::string Url(const std::string& name) const { return server.BaseUrl() + "/images/" + name; }
    // Repeats the cache's naming rule: the MD5 of the whole address, server part included, plus
    // ".png" even when the picture is a JPEG.
    fs::path CacheFile(const std::string& url) const {
        return DataPath() / "CacheImage" / (KDL::StringUtil::MD5(url) + ".png");
    }
    // Requests for pictures the server received so far.
    std::vector<std::string> PictureRequests() const {
        std::vector<std::string> paths;
        // Only the path is kept, so expected lists need not know the server's base address.
        for (const auto& r : server.Requests())
            if (r.Path().starts_with("/images/")) paths.push_back(r.Path());
        return paths;
    }
    // The callback writes through a reference, so the Answer must outlive the request or the
    // request must be dropped first.
    ImageCache::Callback Into(Answer& answer) {
        return [&answer](engine::SpritePtr s) {
            answer.called = true;
            answer.sprite = std::move(s);
        };
    }
    // Used where an answer depends on the server and so on real time. Tests that need no network
    // use RunUntil with a small limit instead.
    bool Wait(const Answer& answer) {
        return RunUntilReal([&] { return answer.called; });
    }

    testing_support::ServerFixture server;
    ImageLoader* loader = nullptr;
};

TEST_F(ImageLoaderTest, TwoRequestsShareOneDownloadAndThePictureIsCachedAsPng) {
    // A PNG and a JPEG picture: both end up as a PNG cache file with the same pixels.
    for (const char* name : {"avatar.png", "avatar.jpg"}) {
        SCOPED_TRACE(name);
        // Both rounds use the same server, so the count of one download below holds only if the
        // earlier requests are forgotten.
        server.ClearRequests();
        const std::string url = Url(name);
        std::vector<int> order;
        engine::SpritePtr first, second;
        loader->LoadImage(url, [&](engine::SpritePtr s) {
            order.push_back(1);
            first = s;
        });
        loader->LoadImage(url, [&](engine::SpritePtr s) {
            order.push_back(2);
            second = s;
        });
        EXPECT_TRUE(order.empty()) << "a new address is answered later";
        ASSERT_TRUE(RunUntilReal([&] { return order.size() == 2; }));
        EXPECT_EQ(order, (std::vector<int>{2, 1})) << "the later request is answered first";
        ASSERT_TRUE(first);
        // Both callbacks get the same sprite object, not two decoded copies.
        EXPECT_EQ(first, second);
        EXPECT_EQ(PictureRequests().size(), 1u);

        // The expected pixels come from decoding the source picture directly. JPEG loses detail
        // only when it is encoded, and PNG is lossless, so the sprite and the cache file must
        // match these pixels exactly.
        auto served = engine::ImageDecoder::Decode(
            ReadAll(fs::path(LC_SOURCE_DIR) / "tools/devserver/images" / name), 2048);
        ASSERT_TRUE(served);
        ASSERT_TRUE(first->texture);
        EXPECT_EQ(first->texture->rgba, served->rgba);
        EXPECT_EQ(first->size.x, static_cast<float>(served->width));
        EXPECT_EQ(first->size.y, static_cast<float>(served->height));
        EXPECT_EQ(first->pivot.x, 0);
        EXPECT_EQ(first->pivot.y, 0);

        auto file = engine::Png::Decode(ReadAll(CacheFile(url)), 0);
        ASSERT_TRUE(file) << "the cache file is a PNG";
        EXPECT_EQ(file->rgba, served->rgba);
        EXPECT_TRUE(loader->hasCache(url));
        EXPECT_FALSE(loader->working());
        EXPECT_TRUE(loader->taskList().empty());
    }
    EXPECT_EQ(FilesIn(DataPath() / "CacheImage").size(), 2u) << "one file per address, no temporary left";
}

TEST_F(ImageLoaderTest, MemoryHitsAndEmptyAddressesAnswerBeforeLoadImageReturns) {
    Answer none;
    // An empty address is answered with null at once and never enters the queue.
    loader->LoadImage("", Into(none));
    EXPECT_TRUE(none.called);
    EXPECT_EQ(none.sprite, nullptr);

    Answer first;
    loader->LoadImage(Url("icon.png"), Into(first));
    ASSERT_TRUE(Wait(first));
    ASSERT_TRUE(first.sprite);

    // With the file gone, only the copy in memory can give the second answer without another
    // request.
    fs::remove(CacheFile(Url("icon.png")));
    Answer again;
    loader->LoadImage(Url("icon.png"), Into(again));
    EXPECT_TRUE(again.called) << "answered inside LoadImage";
    EXPECT_EQ(again.sprite, first.sprite);
    EXPECT_EQ(PictureRequests().size(), 1u);
    EXPECT_TRUE(loader->taskList().empty());
}

TEST_F(ImageLoaderTest, AnExistingCacheFileIsReadWithoutTheNetworkAndWritesNoOtherFile) {
    // The address is never served: only the file can answer it.
    const std::string url = Url("only-in-the-cache.png");
    // The unusual 7 by 3 size identifies the picture when the sprite is checked.
    const std::string png = SolidPng(7, 3);
    fs::create_directories(CacheFile(url).parent_path());
    testing_support::WriteRaw(CacheFile(url), png);
    // The file alone makes hasCache true, before this loader has loaded anything.
    ASSERT_TRUE(loader->hasCache(url));

    Answer answer;
    loader->LoadImage(url, Into(answer));
    EXPECT_FALSE(answer.called) << "a file read is answered in a later frame";
    ASSERT_TRUE(RunUntil([&] { return answer.called; }, 1));
    ASSERT_TRUE(answer.sprite);
    EXPECT_EQ(answer.sprite->size.x, 7);
    EXPECT_EQ(answer.sprite->size.y, 3);
    EXPECT_TRUE(PictureRequests().empty());
    EXPECT_EQ(FilesIn(CacheFile(url).parent_path()),
              (std::vector<std::string>{CacheFile(url).filename().string()}));
    EXPECT_EQ(ReadAll(CacheFile(url)), png) << "the file is left as it was";

    Answer hit;
    loader->LoadImage(url, Into(hit));
    EXPECT_TRUE(hit.called) << "kept in memory under the address itself";
    EXPECT_EQ(hit.sprite, answer.sprite);
}

TEST_F(ImageLoaderTest, FailuresAnswerNullStoreNothingAndTheNextRequestTriesAgain) {
    // Builds one complete reply. The content type defaults to PNG, so the broken and oversized
    // pictures are announced as valid ones and must be refused for their content.
    auto fail = [](int status, std::string body, std::string type = "image/png") {
        devserver::Reply r;
        r.status = status;
        r.headers = {{"Content-Type", type}};
        r.body = std::move(body);
        return r;
    };
    struct Case {
        const char* name;
        std::optional<devserver::Reply> reply; // queued for the picture's path
    };
    // One byte more than the cap allows. The PNG signature then replaces eight bytes with eight
    // others, so the length stays the same while the body begins like a picture.
    std::string tooLong(ImageCache::kMaxDownloadBytes + 1, 'x');
    tooLong.replace(0, 8, "\x89PNG\r\n\x1a\n");
    const Case cases[] = {
        {"server error", fail(500, R"({"code":500,"msg":"boom"})", "application/json")},
        {"not found", fail(404, "")},
        {"a web page", fail(200, "<html>hello</html>", "text/html")},
        {"a broken PNG", fail(200, SolidPng(4, 4).substr(0, 40))},
        {"a PNG too wide", fail(200, SolidPng(2049, 1))},
        {"a PNG too tall", fail(200, SolidPng(1, 2049))},
        {"a JPEG too wide",
         fail(200, ReadAll(fs::path(LC_SOURCE_DIR) / "tests/engine/testdata/jpeg/wide_2049x8.jpg"),
              "image/jpeg")},
        {"a body over the size cap", fail(200, tooLong)},
    };
    const std::string url = Url("icon.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.ClearRequests();
        // The queued reply serves one request for this path, after which the server goes back to
        // its own picture. That is why the retry below can succeed.
        server.QueueReply("/images/icon.png", *c.reply);
        Answer failed;
        loader->LoadImage(url, Into(failed));
        ASSERT_TRUE(Wait(failed));
        EXPECT_EQ(failed.sprite, nullptr);
        EXPECT_FALSE(loader->hasCache(url));
        // A failure must leave no entry in memory either, or the retry would be answered with it
        // instead of downloading.
        EXPECT_TRUE(loader->imageCache().empty());
        EXPECT_FALSE(loader->working());

        // The queued reply is used up: the same address now downloads again and succeeds.
        Answer retry;
        loader->LoadImage(url, Into(retry));
        EXPECT_FALSE(retry.called);
        ASSERT_TRUE(Wait(retry));
        ASSERT_TRUE(retry.sprite);
        // One request for the failure and one for the retry: the loader does not repeat a failed
        // download by itself.
        EXPECT_EQ(PictureRequests().size(), 2u);
        EXPECT_TRUE(loader->hasCache(url));

        // Start the next case from nothing: a fresh loader and no files.
        rt().GetScene().Destroy(&loader->Owner());
        // The retry left the picture both in memory and on disk. Either copy would answer the next
        // case without a request, and its queued reply would go unused.
        fs::remove_all(DataPath() / "CacheImage");
        loader = rt().GetScene().CreateObject("ImageLoader")->Add<ImageLoader>();
    }
}

TEST_F(ImageLoaderTest, OnlyWebAddressesAreLoadedNeverFilesOrOtherSchemes) {
    // Even the loader's own cache file may not be asked for by its file address.
    Answer cached;
    loader->LoadImage(Url("icon.png"), Into(cached));
    ASSERT_TRUE(Wait(cached));
    // This file exists and holds a good picture, so a null answer for it comes from refusing the
    // address and not from a failed read.
    const std::string ownFile = "file://" + CacheFile(Url("icon.png")).string();

    for (const std::string& url :
         {std::string("file:///etc/passwd"), ownFile, std::string("ftp://127.0.0.1/a.png"),
          std::string("FILE:///etc/hostname"), std::string("/etc/passwd"), std::string("images/icon.png")}) {
        SCOPED_TRACE(url);
        Answer answer;
        loader->LoadImage(url, Into(answer));
        ASSERT_TRUE(RunUntil([&] { return answer.called; }, 1));
        // Refused addresses are still answered, with null, so a caller is not left waiting. They
        // leave no cache entry and send no request, as the counts after the loop confirm.
        EXPECT_EQ(answer.sprite, nullptr);
        EXPECT_FALSE(loader->hasCache(url));
        EXPECT_EQ(loader->imageCache().count(url), 0u);
    }
    EXPECT_EQ(PictureRequests().size(), 1u);
    EXPECT_EQ(FilesIn(DataPath() / "CacheImage").size(), 1u);

    Answer later;
    loader->LoadImage(Url("avatar.png"), Into(later));
    ASSERT_TRUE(Wait(later)) << "a refused address does not block the queue";
    EXPECT_TRUE(later.sprite);
}

TEST_F(ImageLoaderTest, ADamagedCacheFileIsDeletedAndTheAddressFetchedAgain) {
    const std::string url = Url("avatar.png");
    fs::create_directories(CacheFile(url).parent_path());
    // Cutting the PNG after 50 bytes keeps its signature but not its end, so the file exists and
    // looks like a cache hit until it is decoded.
    testing_support::WriteRaw(CacheFile(url), SolidPng(5, 5).substr(0, 50));

    Answer answer;
    loader->LoadImage(url, Into(answer));
    ASSERT_TRUE(Wait(answer));
    ASSERT_TRUE(answer.sprite);
    // The damaged file would have been 5 wide and the served picture is 40, so the width tells
    // which one was used.
    EXPECT_EQ(answer.sprite->size.x, 40) << "the served picture, not the damaged file";
    EXPECT_EQ(PictureRequests().size(), 1u);
    auto file = engine::Png::Decode(ReadAll(CacheFile(url)), 0);
    ASSERT_TRUE(file) << "replaced by a good PNG";
    EXPECT_EQ(file->width, 40);
    EXPECT_TRUE(log().Contains("unreadable"));
}

TEST_F(ImageLoaderTest, DifferentAddressesAreFetchedStrictlyOneAfterTheOtherInCallOrder) {
    const std::vector<std::string> names = {"icon.png", "avatar.jpg", "fragment.jpg"};
    std::vector<std::string> answered;
    std::vector<std::size_t> requestsSeen;
    for (const std::string& name : names) {
        // The name is copied into each callback, while the result lists are shared by reference
        // and fill up in the order of the answers.
        loader->LoadImage(Url(name), [&, name](engine::SpritePtr s) {
            EXPECT_TRUE(s) << name;
            answered.push_back(name);
            requestsSeen.push_back(PictureRequests().size());
        });
    }
    // All three wait in the list straight after the calls, before a frame has run.
    EXPECT_EQ(loader->taskList().size(), 3u);
    ASSERT_TRUE(RunUntilReal([&] { return answered.size() == 3; }));
    // Different addresses are answered in call order, unlike several requests for one address,
    // where the latest comes first.
    EXPECT_EQ(answered, names);
    // Each callback counts the requests made so far. Had downloads overlapped, the first answer
    // could already have seen two or three.
    EXPECT_EQ(requestsSeen, (std::vector<std::size_t>{1, 2, 3}))
        << "each download starts after the one before";
    EXPECT_EQ(PictureRequests(),
              (std::vector<std::string>{"/images/icon.png", "/images/avatar.jpg", "/images/fragment.jpg"}));
}

TEST_F(ImageLoaderTest, AFailedCacheWriteIsLoggedAndTheSpriteStillHandedOver) {
    // A plain file where the cache folder should be: nothing can be written below it.
    testing_support::WriteRaw(DataPath() / "CacheImage", "not a folder");
    Answer answer;
    loader->LoadImage(Url("icon.png"), Into(answer));
    ASSERT_TRUE(Wait(answer));
    EXPECT_TRUE(answer.sprite);
    EXPECT_TRUE(log().Contains("lomaverdin 缓存到本地:"));
    // hasCache speaks for the file: the sprite was handed over, yet without a written file it
    // stays false.
    EXPECT_FALSE(loader->hasCache(Url("icon.png")));
}

TEST_F(ImageLoaderTest, AStalledReplyEndsInTheTimeOutAndTheQueueGoesOn) {
    // The loader's own time-out is 30 s; a cache made with a short one shows the same path.
    ImageCache::Settings settings;
    // This cache is used directly, without a loader component, and has its own folder and the same
    // file naming as CacheFile.
    settings.folder = DataPath() / "Stalled";
    settings.fileName = [](const std::string& url) { return KDL::StringUtil::MD5(url) + ".png"; };
    settings.downloadTimeoutSeconds = 0.3;
    ImageCache cache(rt(), settings);

    server.QueueReply("/images/icon.png", devserver::Reply{200, {}, SolidPng(2, 2), 30});
    Answer stalled, next;
    cache.Load(Url("icon.png"), Into(stalled));
    cache.Load(Url("avatar.png"), Into(next));
    ASSERT_TRUE(RunUntilReal([&] { return stalled.called; }, 10));
    EXPECT_EQ(stalled.sprite, nullptr);
    // Checked at the moment the first address gives up, so it shows that the second had not
    // overtaken it.
    EXPECT_FALSE(next.called) << "the next address waited for its turn";
    EXPECT_FALSE(cache.HasFile(Url("icon.png")));
    ASSERT_TRUE(Wait(next));
    EXPECT_TRUE(next.sprite);
}

TEST_F(ImageLoaderTest, DestroyingTheLoaderDropsItsWaitingRequestsUnanswered) {
    auto latch = std::make_shared<devserver::ReplyLatch>();
    devserver::Reply held{200, {}, SolidPng(2, 2)};
    // The latch holds the reply back until Release, so the test decides when the download may
    // finish.
    held.latch = latch;
    server.QueueReply("/images/icon.png", held);
    Answer answer;
    loader->LoadImage(Url("icon.png"), Into(answer));
    // Waiting until the server has seen the request makes sure the download is under way when the
    // loader is destroyed, rather than still queued.
    ASSERT_TRUE(RunUntilReal([&] { return server.Requests().size() == 1; }));
    rt().GetScene().Destroy(&loader->Owner());
    latch->Release();
    // Frames run before and after a short real pause, so a reply arriving late from the network
    // would still get its chance to call back wrongly.
    StepFrames(30);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    StepFrames(30);
    EXPECT_FALSE(answer.called);
}

TEST(ImageLoaderRuns, ANewRuntimeReadsTheFileTheLastOneWrote) {
    testing_support::ServerFixture server;
    testing_support::ScratchDir data("lc_image_runs");
    const std::string url = server.BaseUrl() + "/images/fragment.jpg";
    // Each call builds its own runtime on the same data folder and destroys it on return. Nothing
    // in memory carries over, so only the cache file can link the two runs.
    auto run = [&](engine::SpritePtr& out) {
        engine::Runtime rt(engine::RuntimeOptions{data.Path()});
        auto* loader = rt.GetScene().CreateObject("ImageLoader")->Add<ImageLoader>();
        bool called = false;
        loader->LoadImage(url, [&](engine::SpritePtr s) {
            called = true;
            out = std::move(s);
        });
        // At most 500 frames with a 2 ms pause each, which gives the download at least a second of
        // real time and still ends if no answer comes.
        for (int i = 0; i < 500 && !called; ++i) {
            rt.Frame(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(called);
    };
    engine::SpritePtr downloaded, read;
    run(downloaded);
    EXPECT_EQ(server.Requests().size(), 1u);
    run(read);
    EXPECT_EQ(server.Requests().size(), 1u) << "the second run reads its file";
    ASSERT_TRUE(downloaded && read);
    // The first run decoded a JPEG and the second its PNG cache file. The pixels are equal because
    // the cache stores the decoded picture without loss, and both sprites are still usable after
    // their runtimes are gone.
    EXPECT_EQ(read->texture->rgba, downloaded->texture->rgba);
    EXPECT_EQ(FilesIn(data.Path() / "CacheImage"),
              (std::vector<std::string>{KDL::StringUtil::MD5(url) + ".png"}));
}

} // namespace
