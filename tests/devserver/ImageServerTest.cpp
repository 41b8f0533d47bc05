// The picture endpoints of the local server: GET "/images/NAME" for the pictures of a folder.
#include "devserver/ImageEndpoints.h"
#include "engine/io/ImageDecoder.h"
#include "support/ScratchDir.h"
#include "support/ServerFixture.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <set>
#include <string>
#include <utility>

using devserver::ImageEndpoints;
using testing_support::ParseResponses;
using testing_support::RawResponse;
using testing_support::ScratchDir;
using testing_support::SendRaw;
using testing_support::ServerFixture;

namespace {

// Gives a default RawResponse when nothing parseable came back, so a dead connection shows up as a
// wrong status in the caller and front() is not called on an empty list.
RawResponse Get(int port, const std::string& target) {
    auto ex = SendRaw(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", 1);
    auto responses = ParseResponses(ex.received);
    return responses.empty() ? RawResponse{} : responses.front();
}

// The ASSERT leaves only this helper, so a caller's loop goes on to its next target. It has to
// come before value(), which throws when the JSON is not an object.
void ExpectNotFound(const RawResponse& r, const std::string& target) {
    EXPECT_EQ(r.status, 404) << target;
    // With exceptions turned off, malformed text gives a discarded value, for which is_object() is
    // false.
    auto body = nlohmann::json::parse(r.body, nullptr, false);
    ASSERT_TRUE(body.is_object()) << target << ": " << r.body;
    EXPECT_EQ(body.value("code", 0), 404) << target;
    EXPECT_FALSE(body.value("msg", "").empty()) << target;
}

TEST(ImageServer, ServesSmallPngAndJpegPicturesOfDistinctSizes) {
    ServerFixture fx;
    const std::pair<const char*, const char*> pictures[] = {{"avatar.png", "image/png"},
                                                            {"icon.png", "image/png"},
                                                            {"avatar.jpg", "image/jpeg"},
                                                            {"fragment.jpg", "image/jpeg"}};
    // Width and height are kept as a pair, so two pictures count as the same only when both agree;
    // 16x16 and 16x32 would be two entries.
    std::set<std::pair<int, int>> sizes;
    for (const auto& [name, type] : pictures) {
        SCOPED_TRACE(name);
        RawResponse r = Get(fx.Port(), std::string("/images/") + name);
        ASSERT_EQ(r.status, 200);
        EXPECT_EQ(r.Header("Content-Type").value_or(""), type);
        std::string error;
        auto texture = engine::ImageDecoder::Decode(r.body, 2048, &error);
        ASSERT_TRUE(texture.has_value()) << error;
        EXPECT_LE(r.body.size(), 4096u) << "small pictures";
        sizes.insert({texture->width, texture->height});
    }
    EXPECT_EQ(sizes.size(), std::size(pictures)) << "every picture has its own size";
}

TEST(ImageServer, UnknownNamesAndPathsOutOfTheFolderAreNotFound) {
    ServerFixture fx;
    // The parent folder is tried both spelled out and percent-encoded (%2e is a dot). The last two
    // take a picture's name as a folder and change its letter case.
    for (const std::string target :
         {"/images/missing.png", "/images/", "/images/../games.json", "/images/%2e%2e/games.json",
          "/images/avatar.png/x", "/images/AVATAR.PNG"}) {
        ExpectNotFound(Get(fx.Port(), target), target);
    }
}

TEST(ImageServer, OnlyPictureFilesDirectlyInTheFolderAreServed) {
    ScratchDir dir("lc_images");
    // None of these files holds real picture data, so a 200 for a.png and b.JPEG shows that the
    // content is not checked, and b.JPEG that an upper-case extension counts.
    dir.Write("a.png", "png bytes");
    dir.Write("b.JPEG", "jpeg bytes");
    dir.Write("notes.txt", "text");
    dir.Write(".hidden.png", "hidden");
    dir.Write("sub/c.png", "nested");
    // The link has a picture's name but leads to a text file, so a check of the name alone would
    // let it through.
    std::filesystem::create_symlink(dir.Path() / "notes.txt", dir.Path() / "link.png");

    ServerFixture fx(ServerFixture::Bare());
    for (auto& e : ImageEndpoints::FromFolder(dir.Path())) fx.server().AddEndpoint(std::move(e));

    RawResponse a = Get(fx.Port(), "/images/a.png");
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, "png bytes");
    RawResponse b = Get(fx.Port(), "/images/b.JPEG");
    EXPECT_EQ(b.status, 200);
    EXPECT_EQ(b.Header("Content-Type").value_or(""), "image/jpeg");
    // The nested picture must be out of reach both by its real path and by its bare name.
    for (const std::string target : {"/images/notes.txt", "/images/.hidden.png", "/images/sub/c.png",
                                     "/images/c.png", "/images/link.png"})
        EXPECT_EQ(Get(fx.Port(), target).status, 404) << target;

    EXPECT_TRUE(ImageEndpoints::FromFolder(dir.Path() / "none").empty()) << "a missing folder serves nothing";
}

} // namespace
