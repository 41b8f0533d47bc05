/*
 * Tests the HTTP client of the runtime against real servers on the loopback address: what is sent,
 * how replies and failures are reported, and when callbacks run. Requests go out with Send,
 * Download or the awaitable Fetch, and their results are handed over while a frame is polled, so
 * tests step frames until a flag is set. Callbacks write into the test's locals, which is why open
 * requests are completed or cancelled before those go. A second group of checks covers limits,
 * proxies, cancelling by id or by owner, and keeping secrets out of the log.
 */
#include "engine/io/Http.h"

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "support/LogCapture.h"
#include "support/ServerFixture.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace engine;
using namespace std::chrono_literals;

namespace {

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
    // The sizes are compared first because std::equal reads as many characters from `b` as `a`
    // has. The casts are needed because tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A loopback port on which nothing listens.
int ClosedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zero-filled, so the port is 0, which asks the system to pick a free one.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // getsockname writes the chosen port back into `addr`. The socket was bound but did not
    // listen, and it is closed before the port is returned, so a connection attempt is refused at
    // once instead of timing out.
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// Has no behaviour of its own; it gives requests a component as owner.
class Holder : public Component {
    ENGINE_COMPONENT(Holder)
};

class Fetcher : public Component {
    ENGINE_COMPONENT(Fetcher)
  public:
    std::string url;
    // Fetch fills this field by reference, so the component must outlive the request. Stopping the
    // routine therefore has to cancel the transfer.
    http::Response response;
    bool finished = false;

    Routine Run() {
        http::Request req;
        req.url = url;
        co_await http::Fetch(GetRuntime().Http(), req, response);
        // Reached only if the routine is resumed after the fetch, so it tells a finished request
        // from an abandoned one.
        finished = true;
    }
};

// Sets environment variables for the lifetime of the object, restoring the old values after.
class EnvOverride {
  public:
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        // The old value is copied into a string because a later setenv may invalidate the pointer
        // from getenv. A variable that was not set is kept apart from one set to an empty string.
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvOverride() {
        // Undone newest first, so that a name set twice gets back its first value: for A set to 1
        // and then 2, the undo writes 1 and then the original.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Four bytes with an explicit length: a nul in the middle and a byte that is not valid UTF-8, to
// catch string or text handling of bodies.
const std::string kHelloBody("a\0b\xff", 4);

// Replies of every shape (chunked bodies, redirects, a reply held back) come from a small httplib server
// owned by the fixture; what goes out on the wire is checked in the request log of the local reward
// server (ServerFixture), which keeps header order and empty values.
class HttpTest : public ::testing::Test {
  protected:
    // Handlers are registered before the server thread starts, and the port is bound before it
    // too, so `port_` is known when the tests build URLs. The final loop waits until the server
    // accepts, otherwise the first request could come too early.
    void SetUp() override {
        server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-One", "1");
            res.set_header("X-Empty", "");
            res.set_content(kHelloBody, "application/octet-stream");
        });
        server_.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("status body", "text/plain");
        });
        server_.Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "application/octet-stream");
        });
        // Chunked: no Content-Length, so only the received byte count can enforce a cap.
        server_.Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            auto total = std::stoul(req.matches[1]);
            res.set_chunked_content_provider(
                "application/octet-stream", [total](std::size_t offset, httplib::DataSink& sink) {
                    // The provider is called again and again with the number of bytes sent so far.
                    // For a total of 1000 it writes ten pieces of 100 and ends the body at offset
                    // 1000.
                    if (offset >= total) {
                        sink.done();
                        return true;
                    }
                    std::string piece(std::min<std::size_t>(100, total - offset), 'y');
                    return sink.write(piece.data(), piece.size());
                });
        });
        server_.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/hello", 302);
            // The redirect has a body of its own, so a test can tell which of the two replies it
            // got.
            res.set_content("moved", "text/plain");
        });
        // Holds the reply back until the test ends.
        server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(stallMutex_);
            // The predicate guards against spurious wake-ups, and the limit lets the server thread
            // go even if no one releases it.
            stallCv_.wait_for(lock, 20s, [this] { return released_; });
            res.set_content("late", "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        serverThread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }

    void TearDown() override {
        {
            // The flag is changed under the lock. Otherwise a handler that had just checked it and
            // was about to sleep could miss the notification.
            std::lock_guard lock(stallMutex_);
            released_ = true;
        }
        // Stalled handlers must be let go before the server is stopped, since the join below waits
        // for the server to finish.
        stallCv_.notify_all();
        // Closing the client's kept-alive connections first lets the server stop at once.
        runtime_.reset();
        server_.stop();
        serverThread_.join();
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // Runs frames (sleeping a little real time between them, for the sockets) until `done` or the
    // real-time limit.
    template <class Pred> bool Pump(Pred done, double seconds = 5) {
        // The limit is measured in real time, independent of the game time passed to Frame,
        // because sockets follow the real clock. `done` is asked before the first frame, so a
        // condition that already holds runs no frame at all.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            rt.Frame(1.0f / 60.0f);
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    http::Response SendAndWait(http::Request req) {
        http::Response out;
        bool done = false;
        // The callback refers to the two locals, so this function must stay in the loop below
        // until the completion has been delivered. The response is copied out, as the callback
        // gets just a reference.
        rt.Http().Send(std::move(req), [&](const http::Response& r) {
            out = r;
            done = true;
        });
        EXPECT_TRUE(Pump([&] { return done; })) << "no completion";
        return out;
    }

    // Sets nothing but the URL; method, limits and time-out keep the defaults of Request.
    static http::Request Get(std::string url) {
        http::Request r;
        r.url = std::move(url);
        return r;
    }

    testing_support::LogCapture log;
    // Held by pointer so that TearDown can destroy it ahead of the server.
    std::unique_ptr<Runtime> runtime_ = std::make_unique<Runtime>();
    // Dangles once TearDown has reset the pointer; nothing after that may use it.
    Runtime& rt = *runtime_;
    httplib::Server server_;
    int port_ = 0;
    std::thread serverThread_;
    // Guards `released_`, which the test thread sets and the server's threads read.
    std::mutex stallMutex_;
    std::condition_variable stallCv_;
    bool released_ = false;
};

TEST_F(HttpTest, ReplyArrivesWithStatusHeadersAndRawBody) {
    auto r = SendAndWait(Get(Url("/hello")));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, kHelloBody);
    // The server sent "X-One", so the lookup must ignore case.
    EXPECT_EQ(r.Header("x-one"), "1");
    // Searches the raw list, because Header() returns an empty string for a missing header as well
    // and could not show that an empty one was kept.
    auto empty =
        std::find_if(r.headers.begin(), r.headers.end(), [](auto& h) { return h.first == "X-Empty"; });
    ASSERT_NE(empty, r.headers.end()) << "an empty reply header is kept";
    EXPECT_EQ(empty->second, "");
    EXPECT_FALSE(r.transportError);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.error, "");
    EXPECT_TRUE(r.Ok());
    EXPECT_GT(r.seconds, 0);
}

// The two kinds of failure stay apart: `transportError` says that no reply was obtained, while
// Ok() is also false for a reply with an error status. The body of such a reply is still
// delivered.
TEST_F(HttpTest, HttpErrorStatusIsAReplyNotATransportError) {
    for (int status : {400, 404, 500, 503}) {
        SCOPED_TRACE(status);
        auto r = SendAndWait(Get(Url("/status/" + std::to_string(status))));
        EXPECT_EQ(r.status, status);
        EXPECT_EQ(r.body, "status body");
        EXPECT_FALSE(r.transportError);
        EXPECT_EQ(r.error, "");
        EXPECT_FALSE(r.Ok());
    }
}

TEST_F(HttpTest, RequestGoesOutExactlyAsGiven) {
    struct Case {
        std::string method;
        std::string body;
        http::Headers headers;
    };
    // Six bytes, with a nul and a line break inside, so a body treated as text would arrive
    // changed or cut.
    const std::string binary("x\0y\r\n\xfe", 6);
    // The headers cover what a client library tends to alter: empty values, an order that is not
    // alphabetical, a lower-case name and the same name twice.
    const Case cases[] = {
        {"POST", binary, {{"Z-Last", "z"}, {"sign", ""}, {"Authorization", "tok en"}, {"A-First", ""}}},
        {"POST", "", {{"Accept-Language", "zh-CN"}}},
        {"PUT", "{\"a\":1}", {{"Content-Type", "application/json"}, {"Expect", ""}}},
        {"DELETE", "", {}},
        {"POST", std::string(1536 * 1024, 'b'), {{"sign", "s"}}}, // large enough for curl to want "Expect"
        {"GET", "", {{"User-Agent", "LanternCat/1.0"}, {"sign", ""}}},
        {"PATCH", "p", {{"x-lower", "v"}, {"X-Dup", "1"}, {"X-Dup", "2"}}},
    };
    testing_support::ServerFixture server(testing_support::ServerFixture::Bare());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " with " + std::to_string(c.headers.size()) + " headers");
        server.QueueReply("/api/path", devserver::Reply{200, {}, "ok", 0});
        http::Request req;
        req.method = c.method;
        req.url = server.BaseUrl() + "/api/path?q=1&r=";
        req.headers = c.headers;
        req.body = c.body;
        // The server keeps its log across the cases, so the new request is recognised by the count
        // going up by exactly one.
        auto before = server.Requests().size();
        auto r = SendAndWait(req);
        ASSERT_TRUE(r.Ok()) << r.error;
        EXPECT_EQ(r.body, "ok");
        auto seen = server.Requests();
        ASSERT_EQ(seen.size(), before + 1);
        // Refers into `seen`, which is why the log was first stored in a local.
        const devserver::RecordedRequest& got = seen.back();
        EXPECT_EQ(got.method, c.method);
        EXPECT_EQ(got.target, "/api/path?q=1&r=");
        // Compared inside EXPECT_TRUE, so that a mismatch reports sizes and does not print a body
        // of 1.5 MiB.
        EXPECT_TRUE(got.body == c.body) << "sent " << c.body.size() << " bytes, received " << got.body.size();

        // Our headers, in our order, with their exact (possibly empty) values.
        http::Headers ours;
        // Headers that the client adds itself, such as Host, are filtered out. The filter goes by
        // name, so both X-Dup entries stay and their order is compared too.
        for (const auto& h : got.headers)
            if (std::any_of(c.headers.begin(), c.headers.end(), [&](auto& x) { return x.first == h.first; }))
                ours.push_back(h);
        EXPECT_EQ(ours, c.headers);

        // curl's own defaults must not slip in beside a raw body.
        bool namesContentType = std::any_of(c.headers.begin(), c.headers.end(), [](auto& h) {
            return EqualsIgnoreCase(h.first, "Content-Type");
        });
        // For a raw POST body curl would add a form content type by default.
        if (!namesContentType) {
            EXPECT_FALSE(got.Header("Content-Type").has_value());
        }
        if (c.method == "POST") {
            // Checked for the empty POST as well, which has to announce a length of 0.
            EXPECT_EQ(got.Header("Content-Length"), std::to_string(c.body.size()));
        }
        // Compared with the value and not tested for absence, because the PUT case sends an empty
        // Expect header of its own.
        EXPECT_NE(got.Header("Expect"), "100-continue");
    }
}

TEST_F(HttpTest, InvalidRequestsFailWithoutReachingTheServer) {
    // A server that would answer, so these requests can fail for no reason but the client's own
    // check, and anything that slipped through would show in its log.
    testing_support::ServerFixture server(testing_support::ServerFixture::Bare());
    const std::string url = server.BaseUrl() + "/";
    struct Case {
        const char* what;
        http::Request req;
    };
    auto make = [](std::string method, std::string target, http::Headers headers) {
        http::Request r;
        r.method = std::move(method);
        r.url = std::move(target);
        r.headers = std::move(headers);
        return r;
    };
    const Case cases[] = {
        {"header value with a line break", make("GET", url, {{"X-A", "1\r\nX-Injected: 2"}})},
        {"header name with a colon", make("GET", url, {{"X:B", "1"}})},
        {"header name with a space", make("GET", url, {{"X B", "1"}})},
        {"empty header name", make("GET", url, {{"", "1"}})},
        {"method with a space", make("GE T", url, {})},
        {"empty method", make("", url, {})},
        {"empty URL", make("GET", "", {})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = SendAndWait(c.req);
        EXPECT_TRUE(r.transportError);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.error.find("invalid request"), std::string::npos) << r.error;
    }
    rt.Frame(0.1f);
    // Looked at after one more frame, in case something was still waiting to be sent.
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(HttpTest, CompletionRunsInsidePollOfAFrameNeverInsideSend) {
    // The phase hooks bracket the client's Poll: Input hooks run just before it, Poll hooks just after.
    std::string phase = "outside frame";
    // A callback run during the poll sees "http poll". One run later in the frame or between
    // frames would see "after poll", and one run before the first frame "outside frame".
    rt.AddFrameHook(FramePhase::Input, [&] { phase = "http poll"; });
    rt.AddFrameHook(FramePhase::Poll, [&] { phase = "after poll"; });

    std::vector<std::string> seenIn;
    auto record = [&](const http::Response&) { seenIn.push_back(phase); };
    http::Request bad; // fails before anything is sent, yet still waits for the frame
    bad.url = "";
    rt.Http().Send(bad, record);
    rt.Http().Send(Get(Url("/hello")), record);
    EXPECT_TRUE(seenIn.empty());
    std::this_thread::sleep_for(100ms); // give the server time to answer; nothing may run without a frame
    EXPECT_TRUE(seenIn.empty());
    // The invalid request counts too: a request is in flight until its completion has been
    // delivered, even if it has failed already.
    EXPECT_EQ(rt.Http().InFlight(), 2u);

    ASSERT_TRUE(Pump([&] { return seenIn.size() == 2; }));
    EXPECT_EQ(seenIn, (std::vector<std::string>{"http poll", "http poll"}));
    EXPECT_EQ(rt.Http().InFlight(), 0u);
}

TEST_F(HttpTest, WaitForCompletionIsBoundedAndLeavesDeliveryToTheFrame) {
    EXPECT_FALSE(rt.Http().WaitForCompletion(5)) << "nothing in flight";

    testing_support::ServerFixture server(testing_support::ServerFixture::Bare());
    // The reply is held back for much longer than this test waits, so the request stays open
    // throughout.
    server.QueueReply("/slow", devserver::Reply{200, {}, "late", 30});
    bool slowDone = false;
    http::RequestId slow = rt.Http().Send(Get(server.BaseUrl() + "/slow"), [&](auto&) { slowDone = true; });
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(rt.Http().WaitForCompletion(0.2));
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The lower bound lies a little under the 0.2 s asked for, to allow for timer rounding. The
    // upper one is wide, so that a loaded machine does not fail the test.
    EXPECT_GE(waited, 0.15) << "a transfer in flight is waited for";
    EXPECT_LT(waited, 20.0) << "but only as long as asked";

    std::string body;
    rt.Http().Send(Get(Url("/hello")), [&](const http::Response& r) { body = r.body; });
    // One finished transfer is enough to end the wait, although the slow one is still open.
    EXPECT_TRUE(rt.Http().WaitForCompletion(10));
    EXPECT_EQ(body, "") << "no callback runs inside the wait";
    EXPECT_TRUE(rt.Http().WaitForCompletion(10)) << "a completion already waits";
    rt.Frame(1.0f / 60.0f);
    EXPECT_EQ(body, kHelloBody);
    EXPECT_FALSE(slowDone);
    // True means the request was still there to cancel. It also drops a callback that refers to a
    // local of this test.
    EXPECT_TRUE(rt.Http().Cancel(slow));
}

TEST_F(HttpTest, StalledReplyEndsInATimeOut) {
    testing_support::ServerFixture server(testing_support::ServerFixture::Bare());
    server.QueueReply("/slow", devserver::Reply{200, {}, "late", 30});
    auto req = Get(server.BaseUrl() + "/slow");
    // Well below the five seconds that SendAndWait allows, so the client's own time-out has to
    // fire first.
    req.timeoutSeconds = 1;
    auto r = SendAndWait(req);
    EXPECT_EQ(server.Requests().size(), 1u) << "the request got through; only the reply stalled";
    EXPECT_TRUE(r.transportError);
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.body, "");
    EXPECT_FALSE(r.error.empty());
    EXPECT_GE(r.seconds, 0.9) << "the time-out may not fire early";
}

TEST_F(HttpTest, RefusedConnectionIsATransportError) {
    auto r = SendAndWait(Get("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x"));
    EXPECT_TRUE(r.transportError);
    // A refused connection and a time-out are both transport errors; this flag is what tells them
    // apart.
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.error.empty());
    EXPECT_FALSE(r.Ok());
}

TEST_F(HttpTest, BodyOverTheSizeCapFailsCleanly) {
    struct Case {
        std::string path;
        std::size_t cap;
        bool fits;
    };
    // The cap is inclusive: 1000 bytes fit into 1000 but not into 999. With a chunked body the
    // excess shows during the transfer: at a cap of 150 the second piece of 100 brings the total
    // to 200.
    const Case cases[] = {
        {"/bytes/1000", 1000, true},   {"/bytes/1000", 999, false},   {"/bytes/100000", 10, false},
        {"/chunked/1000", 1000, true}, {"/chunked/1000", 999, false}, {"/chunked/100000", 150, false},
        {"/bytes/1000", 0, true}, // no cap
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " cap " + std::to_string(c.cap));
        // Empty until the callback has run, so a completion with two empty strings still counts as
        // one.
        std::optional<std::pair<std::string, std::string>> got;
        rt.Http().Download(Url(c.path), c.cap, [&](const std::string& bytes, const std::string& error) {
            got.emplace(bytes, error);
        });
        ASSERT_TRUE(Pump([&] { return got.has_value(); }));
        if (c.fits) {
            EXPECT_EQ(got->second, "");
            // Holds for each case that fits, since all of them ask for 1000 bytes.
            EXPECT_EQ(got->first.size(), 1000u);
        } else {
            // Bytes received before the cap was passed are dropped, so a caller cannot mistake a
            // part for the whole.
            EXPECT_EQ(got->first, "");
            EXPECT_NE(got->second.find("response too large"), std::string::npos) << got->second;
        }

        // The same cap on a plain request.
        auto req = Get(Url(c.path));
        req.maxBytes = c.cap;
        auto r = SendAndWait(req);
        EXPECT_EQ(r.transportError, !c.fits);
        if (!c.fits) {
            EXPECT_NE(r.error.find("response too large"), std::string::npos) << r.error;
            EXPECT_EQ(r.body, "");
        }
    }
    EXPECT_EQ(rt.Http().InFlight(), 0u);
}

TEST_F(HttpTest, DownloadRefusesAnythingButHttpAndHttpsOnTheNextFrame) {
    // Several of these are schemes that curl can open itself, so the client has to refuse them.
    // "httpx" shows that a match on the first letters is not enough, and the bare address that a
    // missing scheme is not filled in.
    for (std::string url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "127.0.0.1/x", "", "gopher://h/",
                            "httpx://127.0.0.1/", "data:text/plain,hi"}) {
        SCOPED_TRACE(url);
        int calls = 0;
        std::string error;
        rt.Http().Download(url, 0, [&](const std::string& bytes, const std::string& e) {
            ++calls;
            error = e;
            EXPECT_EQ(bytes, "");
        });
        EXPECT_EQ(calls, 0) << "never inside the call";
        // One frame is enough because no socket is involved, but even this failure is delivered by
        // a frame.
        rt.Frame(1.0f / 60.0f);
        EXPECT_EQ(calls, 1);
        EXPECT_NE(error.find("only http and https"), std::string::npos) << error;
    }
}

TEST_F(HttpTest, DownloadFailsOnHttpErrorsAndFollowsRedirects) {
    struct Case {
        std::string path;
        // Stays empty for the error statuses although the server sends "status body" with them; an
        // error page must not pass for a downloaded file.
        std::string bytes;
        std::string error;
    };
    const Case cases[] = {
        {"/hello", kHelloBody, ""},
        {"/redirect", kHelloBody, ""},
        {"/status/404", "", "HTTP status 404"},
        {"/status/500", "", "HTTP status 500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::optional<std::pair<std::string, std::string>> got;
        // The cap of 1 MiB is far above these bodies and plays no part in the results.
        rt.Http().Download(Url(c.path), 1 << 20, [&](const std::string& bytes, const std::string& error) {
            got.emplace(bytes, error);
        });
        ASSERT_TRUE(Pump([&] { return got.has_value(); }));
        EXPECT_EQ(got->first, c.bytes);
        EXPECT_EQ(got->second, c.error);
    }
}

TEST_F(HttpTest, RedirectsAreFollowedOnlyWhenAsked) {
    for (bool follow : {false, true}) {
        SCOPED_TRACE(follow);
        auto req = Get(Url("/redirect"));
        req.followRedirects = follow;
        auto r = SendAndWait(req);
        EXPECT_FALSE(r.transportError);
        // An unfollowed redirect is an ordinary reply with its own status and body.
        EXPECT_EQ(r.status, follow ? 200 : 302);
        EXPECT_EQ(r.body, follow ? kHelloBody : "moved");
        // The headers are those of the last reply only.
        EXPECT_EQ(r.Header("Location"), follow ? "" : "/hello");
    }
}

TEST_F(HttpTest, AbandonedRequestsNeverCallBack) {
    struct Case {
        const char* what;
        bool download;
        bool cancel;         // Cancel(id) right after sending
        bool killOwner;      // destroy the owner right after sending
        bool ownerDeadFirst; // the owner is already destroyed when the request is made
    };
    const Case cases[] = {
        {"cancel", false, true, false, false},
        {"owner destroyed", false, false, true, false},
        {"owner dead at send", false, false, false, true},
        {"download cancel", true, true, false, false},
        {"download owner destroyed", true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* obj = rt.GetScene().CreateObject("owner");
        // Becomes false when the object is destroyed, so the cleanup below can tell whether there
        // is still something to destroy. The raw pointer cannot tell.
        Ref<SceneObject> alive(obj);
        // The owner is the component, while the cases destroy its object: the reference must go
        // dead along with the object that holds it.
        Ref<Object> owner(obj->Add<Holder>());
        if (c.ownerDeadFirst) rt.GetScene().Destroy(obj);

        // A stalled reply shows that a dead owner's transfer is stopped, not merely left unanswered;
        // a quick one that a cancelled request stays silent although its reply came.
        std::string url = Url(c.killOwner ? "/stall" : "/hello");
        int calls = 0;
        http::RequestId id;
        if (c.download)
            id = rt.Http().Download(
                url, 0, [&](const std::string&, const std::string&) { ++calls; }, owner);
        else
            id = rt.Http().Send(
                Get(url), [&](const http::Response&) { ++calls; }, owner);
        // An id is given out even when the owner is already dead, so callers need no special case.
        EXPECT_NE(id, 0u);
        if (c.cancel) {
            EXPECT_TRUE(rt.Http().Cancel(id));
        }
        if (c.killOwner) rt.GetScene().Destroy(obj);

        rt.Frame(1.0f / 60.0f);
        // A single frame must clear the request in each case, including the stalled one, which
        // would not end by itself for a long time.
        EXPECT_EQ(rt.Http().InFlight(), 0u);
        EXPECT_FALSE(rt.Http().Cancel(id)) << "nothing left to cancel";
        // The predicate is never true, so this just runs frames for 0.2 s, time enough for a late
        // reply from "/hello" to arrive. The false result is expected and ignored.
        Pump([] { return false; }, 0.2);
        EXPECT_EQ(calls, 0);
        if (alive) rt.GetScene().Destroy(alive.Get());
        // Lets the pending destruction finish before the next case creates its own object.
        rt.Frame(0);
    }
}

TEST_F(HttpTest, ACallbackCanStopACompletionDueInTheSameFrame) {
    // Both downloads fail before sending, so both complete in the same Poll, in order.
    for (bool byCancel : {true, false}) {
        SCOPED_TRACE(byCancel ? "cancel" : "destroy owner");
        SceneObject* obj = rt.GetScene().CreateObject("second");
        Ref<Object> owner(obj->Add<Holder>());
        int second = 0;
        // Captured by reference and filled in after the first Download returns. That works because
        // no callback runs before the next frame.
        http::RequestId secondId = 0;
        bool firstRan = false;
        rt.Http().Download("ftp://x/1", 0, [&](const std::string&, const std::string&) {
            firstRan = true;
            if (byCancel)
                EXPECT_TRUE(rt.Http().Cancel(secondId));
            else
                rt.GetScene().Destroy(obj);
        });
        secondId = rt.Http().Download(
            "ftp://x/2", 0, [&](const std::string&, const std::string&) { ++second; }, owner);
        rt.Frame(1.0f / 60.0f);
        // A second frame, since a completion that was merely put off would show up here.
        rt.Frame(1.0f / 60.0f);
        // Without this check the test would also pass if neither callback ran.
        EXPECT_TRUE(firstRan);
        EXPECT_EQ(second, 0);
        EXPECT_EQ(rt.Http().InFlight(), 0u);
        if (byCancel) rt.GetScene().Destroy(obj);
    }
}

TEST_F(HttpTest, FetchResumesTheRoutineWithTheResponse) {
    SceneObject* obj = rt.GetScene().CreateObject("fetcher");
    auto* f = obj->Add<Fetcher>();
    f->url = Url("/hello");
    f->StartRoutine(f->Run());
    // StartRoutine has run the body up to the fetch, but the completion needs a frame.
    EXPECT_FALSE(f->finished);
    ASSERT_TRUE(Pump([&] { return f->finished; }));
    EXPECT_EQ(f->response.status, 200);
    EXPECT_EQ(f->response.body, kHelloBody);
}

TEST_F(HttpTest, StoppingAFetchingRoutineCancelsItsRequest) {
    SceneObject* obj = rt.GetScene().CreateObject("fetcher");
    auto* f = obj->Add<Fetcher>();
    // Uses the stalled reply so that the request is certain to be open when the owner is
    // destroyed.
    f->url = Url("/stall");
    f->StartRoutine(f->Run());
    rt.Frame(1.0f / 60.0f);
    EXPECT_EQ(rt.Http().InFlight(), 1u);
    rt.GetScene().Destroy(obj); // the component and its response field are freed at the end of the frame
    rt.Frame(1.0f / 60.0f);
    EXPECT_EQ(rt.Http().InFlight(), 0u);
    // The component is freed by now. This poll would expose a transfer that still wrote to its
    // response field.
    rt.Frame(1.0f / 60.0f);
}

TEST_F(HttpTest, ProxySettingsOfTheEnvironmentAreIgnored) {
    EnvOverride env;
    // Any request sent through this address is refused, so a reply proves that the proxy was
    // bypassed.
    std::string deadProxy = "http://127.0.0.1:" + std::to_string(ClosedPort());
    env.Set("http_proxy", deadProxy.c_str());
    env.Set("ALL_PROXY", deadProxy.c_str());
    env.Set("all_proxy", deadProxy.c_str());
    // An exemption list inherited from the machine could cover the loopback address and hide that
    // a proxy setting was in use.
    env.Set("no_proxy", nullptr);
    env.Set("NO_PROXY", nullptr);
    auto r = SendAndWait(Get(Url("/hello")));
    EXPECT_TRUE(r.Ok()) << r.error;

    rt.Http().SetProxy(deadProxy); // an explicitly configured proxy is used
    auto viaProxy = SendAndWait(Get(Url("/hello")));
    // The counterpart of the check above: the same address does break a request when it is really
    // used.
    EXPECT_TRUE(viaProxy.transportError);
}

TEST_F(HttpTest, DebugLogShowsMethodAndPathButNoSecrets) {
    rt.Http().SetDebugLog(true);
    http::Request req = Get(Url("/hello?token=QUERYSECRET"));
    req.url.insert(7, "user:PASSSECRET@");
    req.method = "POST";
    req.headers = {{"Authorization", "HEADERSECRET"}};
    req.body = "BODYSECRET";
    // The result is ignored, as the server has no POST handler for this path; the log is what
    // counts.
    SendAndWait(req);
    EXPECT_TRUE(log.Contains("POST http://127.0.0.1:" + std::to_string(port_) + "/hello"));
    for (const auto& e : log.Entries()) EXPECT_EQ(e.message.find("SECRET"), std::string::npos) << e.message;
}

TEST(HttpRedactUrl, DropsCredentialsQueryAndFragment) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The query starts at the first "?" or "#", so "#frag?x" goes as a whole, and a host may be
    // followed by "?" without a slash. Credentials end at the last "@" before the path, which
    // turns "a@b@host" into "host", whereas an "@" inside the path is kept.
    const Case cases[] = {
        {"https://user:pw@host:8080/p/a?token=1#f", "https://host:8080/p/a"},
        {"http://h?x=1", "http://h"},
        {"http://h/p#frag?x", "http://h/p"},
        {"http://a@b@host/p", "http://host/p"},
        {"http://host/p@q", "http://host/p@q"},
        {"http://host", "http://host"},
    };
    for (const auto& c : cases) EXPECT_EQ(http::Client::RedactUrl(c.in), c.out) << c.in;
}

} // namespace
