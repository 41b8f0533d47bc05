// The local reward server over real loopback connections, driven with raw requests so that every byte
// on the wire is under the test's control.
#include "devserver/Server.h"
#include "devserver/WireCipher.h"
#include "support/ServerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using devserver::Context;
using devserver::HeaderList;
using devserver::RecordedRequest;
using devserver::Reply;
using ::testing::HasSubstr;
using ::testing::Not;
using testing_support::ParseResponses;
using testing_support::RawResponse;
using testing_support::SendRaw;
using testing_support::ServerFixture;

namespace {

// Asks for no close, so under HTTP/1.1 the connection may stay open after the answer. Each extra
// header must bring its own CRLF, because the blank line that ends the block follows directly.
std::string Get(const std::string& target, const std::string& extraHeaders = "") {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n";
}

// Content-Length is counted from the body, which may therefore hold NUL bytes or line breaks.
// Callers must not add a length of their own in extraHeaders.
std::string Post(const std::string& target, const std::string& body, const std::string& extraHeaders = "") {
    return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Opens a connection and writes `bytes` without waiting for an answer; the socket, or -1.
int ConnectAndSend(int port, const std::string& bytes) {
    // The caller owns the returned socket and has to close it; on failure it is closed here.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // MSG_NOSIGNAL turns a write to a closed connection into an error return, where SIGPIPE would
    // end the whole test program. A partial write counts as a failure too. The size is cast to the
    // signed type so that a result of -1 compares correctly.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size())) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One request on a connection of its own; the one response (status 0 when none came).
RawResponse Exchange(int port, const std::string& request) {
    // The parsed list may be empty when the server closes without answering, so front() is called
    // only after a check.
    auto ex = SendRaw(port, request, 1);
    auto responses = ParseResponses(ex.received);
    return responses.empty() ? RawResponse{} : responses.front();
}

} // namespace

TEST(ServerTest, RequestLogKeepsTheRequestExactlyAsSent) {
    ServerFixture fx;
    // The explicit length keeps the NUL: 7 bytes of JSON, 4 of line breaks, then NUL and 0xFF make
    // 13, the same number as in the Content-Length header below. The blank line inside tests that
    // the length, not the text, ends the body.
    const std::string body = std::string("{\"a\":1}\r\n\r\n\0\xff", 13);
    // Unsorted names, a repeated one, an escape, a name without a value and a trailing "&" would
    // all change if the target were parsed and put together again.
    const std::string target = "/api/v1/not/served?b=2&a=%201&a=&x&";
    const std::string request = "POST " + target +
                                " HTTP/1.1\r\n"
                                "Host: 127.0.0.1\r\n"
                                "Zeta: last in the alphabet, first here\r\n"
                                "Authorization:\r\n"
                                "sign: \r\n"
                                "alpha: 1\r\n"
                                "X-Dup: one\r\n"
                                "x-dup: two\r\n"
                                "Content-Length: 13\r\n"
                                "\r\n" +
                                body;
    // Taken from the system clock because the logged time is compared with it; the two readings
    // enclose the whole exchange.
    auto before = std::chrono::system_clock::now();
    RawResponse r = Exchange(fx.Port(), request);
    auto after = std::chrono::system_clock::now();
    // No endpoint serves this path, but the request has to be logged all the same.
    EXPECT_EQ(r.status, 404);

    auto log = fx.Requests();
    ASSERT_EQ(log.size(), 1u);
    const RecordedRequest& got = log[0];
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.target, target);
    // Order, spelling and empty values must survive, and the two X-Dup headers must stay apart
    // although their names differ only in case.
    const HeaderList expected = {{"Host", "127.0.0.1"}, {"Zeta", "last in the alphabet, first here"},
                                 {"Authorization", ""}, {"sign", ""},
                                 {"alpha", "1"},        {"X-Dup", "one"},
                                 {"x-dup", "two"},      {"Content-Length", "13"}};
    EXPECT_EQ(got.headers, expected);
    EXPECT_EQ(got.body, body);
    EXPECT_GE(got.time, before);
    EXPECT_LE(got.time, after);
}

TEST(ServerTest, RequestsSharingAConnectionAreLoggedApart) {
    ServerFixture fx;
    // Three requests written at once: each log entry must hold only its own bytes.
    std::string pipelined = Post("/first?n=1", "body-one", "A: 1\r\n") + Get("/second", "B: 2\r\n") +
                            Post("/third", "3", "Connection: close\r\n");
    // The third request asks for a close, which is what ends the connection after the three
    // answers.
    auto ex = SendRaw(fx.Port(), pipelined);
    EXPECT_TRUE(ex.closedByServer);
    EXPECT_EQ(ParseResponses(ex.received).size(), 3u) << ex.received;

    auto log = fx.Requests();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].target, "/first?n=1");
    EXPECT_EQ(log[0].body, "body-one");
    // "B" belongs to the second request; finding it here would mean that headers leak between
    // requests on one connection.
    EXPECT_EQ(log[0].Header("B"), std::nullopt);
    EXPECT_EQ(log[1].method, "GET");
    EXPECT_EQ(log[1].target, "/second");
    EXPECT_EQ(log[1].body, "");
    EXPECT_EQ(log[1].headers, (HeaderList{{"Host", "127.0.0.1"}, {"B", "2"}}));
    EXPECT_EQ(log[2].body, "3");
    EXPECT_EQ(log[2].Header("Connection"), "close");
}

TEST(ServerTest, ChunkedBodyIsLoggedDecoded) {
    ServerFixture fx;
    // Each chunk starts with its size in hex: 5 for "hello", 6 for " world" with its leading
    // space, and 0 for the end. The log must hold the joined 11 bytes without sizes or line
    // breaks.
    Exchange(fx.Port(), "POST /c HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n"
                        "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n");
    auto log = fx.Requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].body, "hello world");
}

TEST(ServerTest, RepliesComeFromTheQueueThenTheTableElseNotFound) {
    ServerFixture fx(ServerFixture::Bare());
    fx.server().AddEndpoint({"POST", "/api/v1/game/start", [](const RecordedRequest&, Context&) {
                                 return Reply::Json({{"code", 0}, {"msg", "from the table"}});
                             }});
    // A reply lists status, headers, body and a delay in seconds, 0 meaning at once. These are
    // queued before any request is sent, so the two for the same path must come out in this order.
    fx.QueueReply("/api/v1/game/start", {503, {{"Retry-After", "1"}}, "busy", 0});
    fx.QueueReply("/api/v1/game/start",
                  {200, {{"Content-Type", "application/json"}, {"X-Reply", "second"}}, R"({"code":7})", 0});
    fx.QueueReply("/other", {201, {}, "other", 0});

    // The steps depend on each other, as each queued reply is used up by one request. A path known
    // under another method gives 405, an unknown path 404, and a trailing slash makes it another
    // path.
    const struct {
        std::string request;
        int status;
        std::string body;
        std::string header, value; // a header the response must carry
    } steps[] = {
        // The query is not part of the path; a queued reply wins over the table, first in first out.
        {Post("/api/v1/game/start?x=1", "{}"), 503, "busy", "Retry-After", "1"},
        {Post("/api/v1/game/start", "{}"), 200, R"({"code":7})", "X-Reply", "second"},
        {Post("/api/v1/game/start", "{}"), 200, R"({"code":0,"msg":"from the table"})", "Content-Type",
         "application/json"},
        // Queues are per path; a used-up queue falls back to the table, here to nothing.
        {Get("/other"), 201, "other", "", ""},
        {Get("/other"), 404, R"({"code":404,"msg":"not found"})", "Content-Type", "application/json"},
        {Get("/api/v1/game/start"), 405, R"({"code":405,"msg":"method not allowed"})", "", ""},
        {Post("/api/v1/game/start/", "{}"), 404, R"({"code":404,"msg":"not found"})", "", ""},
    };
    for (const auto& s : steps) {
        // Cuts the request at its first carriage return, so a failure is labelled with the request
        // line alone.
        SCOPED_TRACE(s.request.substr(0, s.request.find('\r')));
        RawResponse r = Exchange(fx.Port(), s.request);
        EXPECT_EQ(r.status, s.status);
        EXPECT_EQ(r.body, s.body);
        if (!s.header.empty()) {
            EXPECT_EQ(r.Header(s.header), s.value);
        }
    }
    EXPECT_EQ(fx.server().QueuedReplies("/api/v1/game/start"), 0u);
}

TEST(ServerTest, FaultRulesAnswerBeforeTheEndpointsUntilUsedUp) {
    const std::string key = "0123456789abcdef", iv = "fedcba9876543210";
    ServerFixture fx(ServerFixture::Bare());
    // The game-code rule has to decipher the body to find the code, so the server needs the same
    // key and iv that the game() helper encrypts with.
    fx.server().SetSetting(devserver::GameEndpoints::kKeySetting, key);
    fx.server().SetSetting(devserver::GameEndpoints::kIvSetting, iv);
    for (const char* path : {"/api/v1/game/start", "/api/v1/login/visitor"})
        fx.server().AddEndpoint({"POST", path, [](const RecordedRequest&, Context&) {
                                     return Reply::Json({{"code", 0}});
                                 }});
    auto game = [&](const std::string& code) {
        return *devserver::WireCipher::Encrypt(R"({"gameCode":")" + code + R"(","random":"1"})", key, iv);
    };
    // A rule holds a path, a game code, the status to answer and how many times. An empty path or
    // code matches anything: the first rule takes two requests to the login path with any body,
    // the second takes one GameBubble body on any path.
    fx.server().AddFault({"/api/v1/login/visitor", "", 503, 2});
    fx.server().AddFault({"", "GameBubble", 500, 1});
    ASSERT_EQ(fx.server().Faults().size(), 2u);

    // The order matters, as the rules count down across steps. The login rule is spent by the
    // first and the seventh step, so the eighth gets 200; the GameBubble rule is spent by the
    // fifth, so the same request passes in the sixth.
    const struct {
        std::string request;
        int status;
    } steps[] = {
        {Post("/api/v1/login/visitor?r=1", "{}"), 503},
        // Another game's body, a plain JSON body naming the game and a body that is no game body at all
        // pass the game-code rule by.
        {Post("/api/v1/game/start", game("GameRegister")), 200},
        {Post("/api/v1/game/start", R"({"gameCode":"GameBubble"})"), 200},
        {Post("/api/v1/game/start", "garbage"), 200},
        {Post("/api/v1/game/start", game("GameBubble")), 500},
        {Post("/api/v1/game/start", game("GameBubble")), 200},
        {Post("/api/v1/login/visitor", "{}"), 503},
        {Post("/api/v1/login/visitor", "{}"), 200},
    };
    for (const auto& s : steps) {
        // The label joins the request line with the text after the last line feed, which is the
        // body, because many steps share one request line.
        SCOPED_TRACE(s.request.substr(0, s.request.find('\r')) + " " +
                     s.request.substr(s.request.rfind('\n') + 1));
        RawResponse r = Exchange(fx.Port(), s.request);
        EXPECT_EQ(r.status, s.status);
        // Only answers made by a rule carry the scripted body; a 200 comes from the endpoint.
        if (s.status != 200) {
            EXPECT_EQ(nlohmann::json::parse(r.body, nullptr, false),
                      (nlohmann::json{{"code", s.status}, {"msg", "scripted server fault"}}));
        }
    }
    // A rule leaves the list once its count is used up, rather than staying there with a count of
    // zero.
    EXPECT_TRUE(fx.server().Faults().empty());

    // A queued reply still comes first; ClearFaults drops what is left.
    fx.server().AddFault({"/api/v1/login/visitor", "", 502, 5});
    // The rule has five uses and cannot run out in these few requests, so the final 200 must be
    // due to ClearFaults.
    fx.QueueReply("/api/v1/login/visitor", {201, {}, "queued", 0});
    EXPECT_EQ(Exchange(fx.Port(), Post("/api/v1/login/visitor", "{}")).status, 201);
    EXPECT_EQ(Exchange(fx.Port(), Post("/api/v1/login/visitor", "{}")).status, 502);
    fx.server().ClearFaults();
    EXPECT_EQ(Exchange(fx.Port(), Post("/api/v1/login/visitor", "{}")).status, 200);
}

TEST(ServerTest, DelayedReplyIsHeldBack) {
    ServerFixture fx;
    fx.QueueReply("/slow", {200, {}, "late", 0.3});
    // The steady clock is not moved by changes of the system time. It starts before the request is
    // sent, and only a lower bound is checked, so a slow machine cannot fail the test.
    auto start = std::chrono::steady_clock::now();
    RawResponse r = Exchange(fx.Port(), Get("/slow"));
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "late");
    EXPECT_GE(waited, std::chrono::milliseconds(300));
}

TEST(ServerTest, StalledRepliesDoNotBlockOtherConnections) {
    ServerFixture fx;
    // More stalled connections than any fixed pool of worker threads would have.
    const std::size_t stalled = std::max(16u, std::thread::hardware_concurrency() + 4);
    std::vector<int> sockets;
    for (std::size_t i = 0; i < stalled; ++i) {
        fx.QueueReply("/stall", {200, {}, "", 60});
        // Sent without reading, since an exchange would wait for an answer that is held back for
        // 60 seconds.
        sockets.push_back(ConnectAndSend(fx.Port(), Get("/stall")));
        ASSERT_GE(sockets.back(), 0);
    }
    // The stalled requests must all have reached the server before /quick is sent, or it could be
    // answered while workers are still free.
    ASSERT_TRUE(fx.WaitForRequests(stalled));
    EXPECT_EQ(Exchange(fx.Port(), Get("/quick")).status, 404);
    // Stopping comes before the sockets are closed, so the server has to give up its pending
    // replies itself.
    fx.server().Stop();
    for (int s : sockets) ::close(s);
}

TEST(ServerTest, ALatchedReplyWaitsForItsRelease) {
    ServerFixture fx;
    auto latch = std::make_shared<devserver::ReplyLatch>();
    // The delay is 0, so the latch alone holds the reply back. The test and the reply share the
    // latch, which therefore lives as long as either needs it.
    const Reply held{200, {}, "held", 0, latch};
    fx.QueueReply("/held", held);
    // The exchange blocks until the reply comes, so it needs its own thread. launch::async
    // matters: a deferred call would not send anything before get().
    auto client = std::async(std::launch::async, [&] { return Exchange(fx.Port(), Get("/held")); });
    ASSERT_TRUE(fx.WaitForRequests(1));
    // Other requests are answered meanwhile; the held one is not.
    EXPECT_EQ(Exchange(fx.Port(), Get("/quick")).status, 404);
    // A wait of zero seconds only asks for the state; timeout means that the client is still
    // waiting for its reply.
    EXPECT_EQ(client.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

    latch->Release();
    RawResponse r = client.get();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "held");
    // Once released, a reply that carries the latch goes at once.
    fx.QueueReply("/held", held);
    EXPECT_EQ(Exchange(fx.Port(), Get("/held")).body, "held");
}

TEST(ServerTest, StopEndsAConnectionWaitingOnADelayedOrLatchedReply) {
    // One reply waits on the clock and one on a latch that nobody releases, so Stop has to wake
    // both kinds of wait.
    const Reply stalled[] = {{200, {}, "never", 60},
                             {200, {}, "never", 0, std::make_shared<devserver::ReplyLatch>()}};
    for (const Reply& reply : stalled) {
        SCOPED_TRACE(reply.latch ? "latched" : "delayed");
        // A new server for each reply, as the previous one has been stopped.
        ServerFixture fx;
        fx.QueueReply("/stall", reply);
        auto client =
            std::async(std::launch::async, [&] { return SendRaw(fx.Port(), Get("/stall"), 0, 30); });
        // Stopping earlier could catch the request before it was accepted, and the wait for the
        // reply would not be tested.
        ASSERT_TRUE(fx.WaitForRequests(1));

        // Stop runs on another thread so that the test can limit its time. The limit of 20 seconds
        // is well under the delay of 60, so a Stop that sat out the delay would fail.
        auto stop = std::async(std::launch::async, [&] { fx.server().Stop(); });
        ASSERT_EQ(stop.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "Stop hangs";
        auto ex = client.get();
        EXPECT_TRUE(ex.closedByServer);
        EXPECT_EQ(ex.received, "") << "a stopped server sends no reply";
        EXPECT_FALSE(fx.server().Running());
        // The port reads as 0 while the server is stopped, so it has to be noted beforehand by a
        // test that wants to use it again.
        EXPECT_EQ(fx.server().Port(), 0);
        fx.server().Stop(); // idempotent
    }
}

TEST(ServerTest, HandlersSeeTheTokenTheirStateAndTheSettings) {
    ServerFixture fx(ServerFixture::Bare());
    fx.server().SetSetting("coinRate", 100);
    // The state belongs to the token of the request. The lambda changes it in place, starting from
    // 0 when there is no count yet, and State() then shows the new value within the same request.
    fx.server().AddEndpoint({"POST", "/count", [](const RecordedRequest& req, Context& ctx) {
                                 ctx.UpdateState(
                                     [](nlohmann::json& s) { s["count"] = s.value("count", 0) + 1; });
                                 return Reply::Json({{"token", ctx.Token()},
                                                     {"count", ctx.State()["count"]},
                                                     {"rate", ctx.Settings()["coinRate"]},
                                                     {"body", req.body}});
                             }});
    // The counts show which calls share a state. tok-A reaches 2 although its second header name
    // is in lower case, and tok-B has its own 1. A missing and an empty Authorization header both
    // give the empty token, so they count together to 2.
    const struct {
        std::string auth; // header line, may be missing
        std::string token;
        int count;
    } calls[] = {
        {"Authorization: tok-A\r\n", "tok-A", 1},
        {"Authorization: tok-B\r\n", "tok-B", 1},
        {"authorization: tok-A\r\n", "tok-A", 2},
        {"", "", 1},
        {"Authorization:\r\n", "", 2},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.auth);
        RawResponse r = Exchange(fx.Port(), Post("/count", "payload", c.auth));
        ASSERT_EQ(r.status, 200);
        auto j = nlohmann::json::parse(r.body);
        EXPECT_EQ(j["token"], c.token);
        EXPECT_EQ(j["count"], c.count);
        EXPECT_EQ(j["rate"], 100);
        EXPECT_EQ(j["body"], "payload");
    }
    // The state outlives the requests and can be read from outside by token. Asking for an unknown
    // token gives an empty object, not null.
    EXPECT_EQ(fx.server().State("tok-A"), (nlohmann::json{{"count", 2}}));
    EXPECT_EQ(fx.server().State("nobody"), nlohmann::json::object());
}

TEST(ServerTest, FailingHandlerAnswers500AndTheLogKeepsSecretsOut) {
    ServerFixture fx(ServerFixture::Bare());
    // The return type is written out because the body only throws; it would otherwise be deduced
    // as void and not fit a handler.
    fx.server().AddEndpoint({"POST", "/boom", [](const RecordedRequest&, Context&) -> Reply {
                                 throw std::runtime_error("handler gave up");
                             }});
    // The word "secret" is put in the query, the body and the token, so the check at the end
    // covers all three.
    RawResponse r =
        Exchange(fx.Port(), Post("/boom?code=secret-code", "secret-body", "Authorization: secret-token\r\n"));
    EXPECT_EQ(r.status, 500);
    // The client gets a general message; the exception's own text goes to the server's messages
    // only.
    EXPECT_EQ(r.body, R"({"code":500,"msg":"internal error"})");
    Exchange(fx.Port(), Post("/nowhere", "secret-body", "Authorization: secret-token\r\n"));

    // The logged line names the path without its query, which is where the code was sent.
    EXPECT_TRUE(fx.HasMessage("POST /boom failed: handler gave up"));
    EXPECT_TRUE(fx.HasMessage("POST /nowhere -> 404"));
    for (const std::string& line : fx.Messages()) EXPECT_THAT(line, Not(HasSubstr("secret")));
}

TEST(ServerTest, StartFailsWithAReasonWhenThePortIsTaken) {
    // The running fixture holds the port that the second server asks for.
    ServerFixture first;
    devserver::Server second;
    std::vector<std::string> lines;
    second.SetLogSink([&](const std::string& l) { lines.push_back(l); });
    EXPECT_FALSE(second.Start(first.Port()));
    // The reason must name the address as well as the cause, so that a user can tell which port to
    // change.
    EXPECT_THAT(second.LastError(), HasSubstr("127.0.0.1:" + std::to_string(first.Port())));
    EXPECT_THAT(second.LastError(), HasSubstr("in use"));
    EXPECT_FALSE(second.Running());
    EXPECT_EQ(second.Port(), 0);
    // A failed start is reported to the sink once, not once per step that failed.
    EXPECT_EQ(lines.size(), 1u);
    // Stop must also return on a server that did not start.
    second.Stop();

    // The refused second start must leave the running server as it is.
    EXPECT_FALSE(first.server().Start()) << "a running server does not start twice";
    EXPECT_TRUE(first.server().Running());
}

TEST(ServerTest, RestartsOnItsOldPort) {
    ServerFixture fx;
    // Noted while the server runs, because Port() gives 0 after Stop.
    int port = fx.Port();
    ASSERT_EQ(Exchange(port, Get("/a")).status, 404);
    fx.server().Stop();
    // The listening socket must be closed once Stop returns, so that even connecting fails.
    EXPECT_FALSE(SendRaw(port, Get("/a")).connected);
    // Connections from the first run may still linger in the system at this point, and they must
    // not keep the port from being bound again.
    ASSERT_TRUE(fx.server().Start(port)) << fx.server().LastError();
    // A status that the server would not give for /a by itself shows that the queue works after
    // the restart.
    fx.QueueReply("/a", {204, {}, "", 0});
    EXPECT_EQ(Exchange(port, Get("/a")).status, 204);
    EXPECT_EQ(fx.server().BaseUrl(), "http://127.0.0.1:" + std::to_string(port));
    // One request from before the stop and one from after it; the refused attempt in between
    // leaves no entry.
    EXPECT_EQ(fx.Requests().size(), 2u) << "the log spans restarts";
}
