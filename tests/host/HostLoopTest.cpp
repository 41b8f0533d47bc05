#include "host/HostLoop.h"

#include "engine/core/Runtime.h"
#include "engine/io/Http.h"
#include "host/FrameClock.h"
#include "support/LogCapture.h"
#include "support/ServerFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HostLoopTest, FastFramesWaitForTransfersInFlightSoRepliesTakeFewFrames) {
    testing_support::LogCapture log;
    testing_support::ServerFixture fx(testing_support::ServerFixture::Bare());
    // Slower than a fast frame by far: without waiting, thousands of frames would pass first.
    fx.QueueReply("/slow", devserver::Reply{200, {}, "late", 0.3});
    engine::Runtime rt;
    host::FrameClock clock(true);
    host::HostLoop loop(rt, clock);

    std::string body;
    engine::http::Request request;
    request.url = fx.BaseUrl() + "/slow";
    rt.Http().Send(request, [&](const engine::http::Response& r) { body = r.body; });
    int frames = 0;
    while (body.empty() && frames < 100000 && loop.Frame()) ++frames;
    EXPECT_EQ(body, "late");
    // 0.3 s in waits of at most 0.05 s, plus the frames the connection's own events end early.
    EXPECT_LE(frames, 20);
}

} // namespace
