// The request pipeline against the local server: headers, query and body signing, the outcomes and their
// quality reports, the weak-network wait and what the request log may show.
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Clock.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/Network.h"
#include "sdk/config/QMConfig.h"
#include "sdk/net/BaseRequest.h"
#include "sdk/net/BaseResponse.h"
#include "sdk/net/OxaNet.h"
#include "sdk/net/QMRequestMgr.h"
#include "sdk/net/crypto/AESUtil.h"
#include "sdk/net/crypto/StringCategory.h"
#include "support/JavaFixture.h"
#include "support/RuntimeFixture.h"
#include "support/ServerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Enc and TestClient use the same pair; replies enciphered with any other key would not decipher
// in the client.
constexpr const char* kKey = "0123456789abcdef"; // a test-only key and IV
constexpr const char* kIv = "fedcba9876543210";
// Handed to the Java fixture as a device setting and expected back in the User-Agent header, which
// shows where the header's value comes from.
constexpr const char* kUserAgent = "LanternTest/1.0 (sim)";

// A client with an AES body cipher (or none) and a base address given by the test.
class TestClient : public QM::QMRequestMgr<TestClient> {
    ENGINE_COMPONENT(TestClient)

  public:
    // Static, so a value set by one test outlives it; the fixture's constructor sets both again
    // before each test.
    static inline std::string baseUrl;
    static inline bool aes = true;
    int initCalls = 0;

    // The order of these calls matters: the tests expect the headers in the order they were set.
    void Init() override {
        ++initCalls;
        HeaderDict.Set("Content-Type", "application/json");
        HeaderDict.Set("productversionname", "1.2.0");
    }
    // With aes off, the text passes through unchanged in both directions, so a test can use plain
    // bodies.
    std::string Encrypt(const std::string& input) override {
        return aes ? QM::AESUtil::Encrypt(input, kKey, kIv) : input;
    }
    std::string Decrypt(const std::string& input) override {
        return aes ? QM::AESUtil::Decrypt(input, kKey, kIv) : input;
    }
    // Returns the current value on each call, so a test can change the address after the client
    // has been created.
    std::string GetUrl() override { return baseUrl; }
};

// The default of 3 differs from the 0 a cleared int would hold, so a test can tell that a missing
// member left it alone.
struct TestReply : QM::BaseResponse {
    std::string value;
    int count = 3;
};

void ReadFields(engine::json::Fields& f, TestReply& r) {
    // The cast picks the overload for the base, which reads the shared members. Without it the
    // call would match this same function and recurse without end.
    ReadFields(f, static_cast<QM::BaseResponse&>(r));
    f.Read("value", r.value).Read("count", r.count);
}

// A POST record with members the log must not show.
struct ProfileRequest : QM::BaseRequest {
    std::string nickname = "Bob Secretname";
    std::string oaid = "OAID-77661";
    // Not sensitive, so the log is expected to show it in full beside the masked members.
    int level = 4;
    void Write(QM::JsonOut& out) const {
        out.Add("nickname", nickname).Add("oaid", oaid).Add("level", level);
        // The base adds "random", which has to be the last member of the signed text.
        BaseRequest::Write(out);
    }
};

// A GET record covering the query's value forms.
struct QueryRecord : QM::BaseRequest {
    std::optional<std::string> missing;
    bool on = true;
    bool off = false;
    int count = -42;
    // Holds a space, the query's own separators, a slash and a two-byte UTF-8 character, so
    // percent-encoding has to deal with each of them.
    std::string text = "a b&c=d/\xC3\xA9";
    void WriteQuery(QM::QueryOut& out) const {
        out.Add("missing", missing).Add("on", on).Add("off", off).Add("count", count).Add("text", text);
        BaseRequest::WriteQuery(out);
    }
    void Write(QM::JsonOut& out) const {
        out.Add("missing", missing).Add("on", on).Add("off", off).Add("count", count).Add("text", text);
        BaseRequest::Write(out);
    }
};

class Reports : public QM::QualityReportDelegate {
  public:
    // Kept in order of arrival; most tests expect exactly one entry for each request.
    std::vector<QM::TextDict> reports;
    void OnReportCreated(const QM::TextDict& reportDict) override { reports.push_back(reportDict); }
};

// What the callback left behind. The call count is kept beside the flag so that a second callback
// shows up.
struct Outcome {
    bool called = false;
    bool success = false;
    TestReply reply;
    int calls = 0;
};

class RequestManagerTest : public testing_support::RuntimeFixture {
  protected:
    RequestManagerTest()
        : server(testing_support::ServerFixture::Bare()),
          java(std::make_unique<testing_support::JavaFixture>(rt(), Settings())) {
        // Manual time: response times count frame time.
        rt().GetClock().SetManual(engine::DateTime(2026, 3, 1, engine::DateTimeKind::Utc));
        // The address, cipher switch and token are static and may hold values from an earlier
        // test, so they are set before the client is created.
        TestClient::baseUrl = server.BaseUrl();
        TestClient::aes = true;
        QM::OxaNet::token.clear();
        // Adding the component also runs Init, so the client has its headers before a test starts.
        client = rt().GetScene().CreateObject("Net")->Add<TestClient>();
        // The fixture holds its own reference so that tests can read and clear the list while the
        // client reports into it.
        reports = std::make_shared<Reports>();
        client->reportDelegate = reports;
    }

    void TearDown() override {
        // The token and the configuration outlive the fixture, so they are reset here; a
        // weakNetwork flag left on would delay requests in later tests.
        QM::OxaNet::token.clear();
        QM::QMConfig::ResetForTests();
        java.reset(); // before the runtime goes
        RuntimeFixture::TearDown();
    }

    static nlohmann::json Settings() { return {{"device", {{"userAgent", kUserAgent}}}}; }

    // A null record needs the type spelled out, as in Start<QM::BaseRequest>(out, nullptr, ...),
    // because Q cannot be deduced from nullptr. The callback holds out by reference, so the
    // Outcome must live until the request has called back.
    template <class Q = QM::BaseRequest>
    void Start(Outcome& out, std::shared_ptr<Q> data, const std::string& api, const std::string& method) {
        client->StartRequest<TestReply>(
            std::move(data), api,
            [&out](bool success, TestReply reply) {
                out.called = true;
                out.success = success;
                out.reply = std::move(reply);
                ++out.calls;
            },
            method);
    }

    // Returns false if the callback has not come within the timeout, so tests assert the result
    // before they read the outcome.
    bool Finish(const Outcome& out, double timeout = 8) {
        return RunUntilReal([&] { return out.called; }, timeout);
    }

    testing_support::ServerFixture server;
    std::unique_ptr<testing_support::JavaFixture> java;
    TestClient* client = nullptr;
    std::shared_ptr<Reports> reports;
};

// The headers this pipeline sets, in arrival order (the HTTP client's own Host, Accept and framing
// headers left out).
std::vector<std::pair<std::string, std::string>> OwnHeaders(const devserver::RecordedRequest& r) {
    // A list of pairs instead of a map, because the tests check the order as well as the values.
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [name, value] : r.headers) {
        if (devserver::SameHeaderName(name, "Host") || devserver::SameHeaderName(name, "Accept") ||
            devserver::SameHeaderName(name, "Content-Length"))
            continue;
        out.emplace_back(name, value);
    }
    return out;
}

TEST_F(RequestManagerTest, CreationSetsInstanceAndRunsInitOnce) {
    // The component registers itself as the instance when it is added; no test code sets it.
    EXPECT_EQ(TestClient::Instance.Get(), client);
    EXPECT_EQ(client->initCalls, 1);
    EXPECT_EQ(client->HeaderDict.Keys(), (std::vector<std::string>{"Content-Type", "productversionname"}));
}

TEST_F(RequestManagerTest, TimeStampCountsLocalWallMillisecondsFrom1970) {
    // 480 minutes is 8 hours, so the local time stamp runs 28,800,000 ms ahead of UTC.
    rt().GetClock().SetUtcOffsetMinutes(480);
    const std::int64_t utcMillis = 1'772'323'200'000; // 2026-03-01 00:00:00 UTC
    EXPECT_EQ(client->GetTimeStamp(), utcMillis + 8 * 3'600'000);
    // The clock is manual, so a frame of 0.25 s moves it by exactly 250 ms.
    rt().Frame(0.25f);
    EXPECT_EQ(client->GetTimeStamp(), utcMillis + 8 * 3'600'000 + 250);
}

TEST_F(RequestManagerTest, PostSendsHeadersInOrderAndSignsTheJsonBody) {
    server.QueueReply("/api/v1/profile", devserver::Reply::Json({{"code", 0}}));
    // The test keeps its own reference to the record, so it can rebuild the sent text afterwards
    // with the same "random".
    auto record = std::make_shared<ProfileRequest>();
    Outcome out;
    Start(out, record, "/api/v1/profile", "POST");
    ASSERT_TRUE(Finish(out));
    ASSERT_EQ(server.Requests().size(), 1u);
    const auto sent = server.Requests()[0];

    const std::string json = QM::JsonOut::Text(*record);
    EXPECT_EQ(json, "{\"nickname\":\"Bob Secretname\",\"oaid\":\"OAID-77661\",\"level\":4,\"random\":\"" +
                        record->random + "\"}");
    EXPECT_EQ(sent.method, "POST");
    // The signature is the MD5 of the plain JSON, taken before enciphering. Authorization is sent
    // even when there is no token, with an empty value.
    EXPECT_THAT(OwnHeaders(sent),
                ElementsAre(std::pair<std::string, std::string>{"Content-Type", "application/json"},
                            std::pair<std::string, std::string>{"productversionname", "1.2.0"},
                            std::pair<std::string, std::string>{"Authorization", ""},
                            std::pair<std::string, std::string>{"sign", QM::StringCategory::MD5(json)},
                            std::pair<std::string, std::string>{"User-Agent", kUserAgent}));
    // Deciphering the body must give back exactly the text that was signed.
    EXPECT_EQ(QM::AESUtil::Decrypt(sent.body, kKey, kIv), json);
}

TEST_F(RequestManagerTest, ClientAuthorizationIsKeptAndClientUserAgentReplaced) {
    struct Case {
        std::string clientAuthorization;
        std::string token;
        std::string sentAuthorization;
    };
    const std::vector<Case> cases = {
        {"Basic abc", "tok-1", "Basic abc"}, // a client value wins over the token
        {"", "tok-2", "tok-2"},              // an empty client value is replaced by the token, unchanged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sentAuthorization);
        // Drops the previous round's request, so that at(0) below is the one from this round.
        server.ClearRequests();
        // The same client serves both rounds, so this also overwrites the value left by the first
        // one.
        client->HeaderDict.Set("Authorization", c.clientAuthorization);
        client->HeaderDict.Set("User-Agent", "client-agent");
        QM::OxaNet::token = c.token;
        server.QueueReply("/api/v1/x", devserver::Reply::Json({{"code", 0}}));
        Outcome out;
        Start<QM::BaseRequest>(out, nullptr, "/api/v1/x", "POST");
        ASSERT_TRUE(Finish(out));
        const auto sent = server.Requests().at(0);
        std::vector<std::string> names;
        for (const auto& h : OwnHeaders(sent)) names.push_back(h.first);
        // The client set User-Agent before the pipeline added "sign", yet it is expected after it:
        // the replaced header does not keep the client's place.
        EXPECT_THAT(names,
                    ElementsAre("Content-Type", "productversionname", "Authorization", "sign", "User-Agent"));
        EXPECT_EQ(sent.Header("Authorization"), c.sentAuthorization);
        EXPECT_EQ(sent.Header("User-Agent"), kUserAgent);
        EXPECT_EQ(sent.Header("sign"), ""); // no record: empty signature, no body
        EXPECT_TRUE(sent.body.empty());
    }
}

TEST_F(RequestManagerTest, GetSendsTheEncodedQueryWithRandomLastAndSignsExactlyIt) {
    server.QueueReply("/api/v1/query", devserver::Reply::Json({{"code", 0}}));
    auto record = std::make_shared<QueryRecord>();
    Outcome out;
    // The path brings its own "?"; the pipeline appends the query text directly to it.
    Start(out, record, "/api/v1/query?", "GET");
    ASSERT_TRUE(Finish(out));
    const auto sent = server.Requests().at(0);
    // The text "a b&c=d/é" becomes a%20b%26c%3Dd%2F%C3%A9: the space, "&", "=" and "/" are one
    // byte each, and é is the two bytes C3 A9. The closing "&" is part of the query and of the
    // signed text.
    const std::string query =
        "missing=&on=True&off=False&count=-42&text=a%20b%26c%3Dd%2F%C3%A9&random=" + record->random + "&";
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.target, "/api/v1/query?" + query);
    // The signature covers the encoded query without path or "?", so a change in encoding changes
    // the signature too.
    EXPECT_EQ(sent.Header("sign"), QM::StringCategory::MD5(query));
    EXPECT_TRUE(sent.body.empty());
    // The report's address leaves the query out.
    ASSERT_EQ(reports->reports.size(), 1u);
    // The address is cut after the "?", which itself stays in the report.
    EXPECT_EQ(*reports->reports[0].Find("url_adress"), server.BaseUrl() + "/api/v1/query?");
}

TEST_F(RequestManagerTest, GetOfABareRecordSendsOnlyRandom) {
    server.QueueReply("/api/v1/bare", devserver::Reply::Json({{"code", 0}}));
    auto record = std::make_shared<QM::BaseRequest>();
    Outcome out;
    Start(out, record, "/api/v1/bare?", "GET");
    ASSERT_TRUE(Finish(out));
    EXPECT_EQ(server.Requests().at(0).Query(), "random=" + record->random + "&");
    // The text must be a decimal number, as std::stoi throws on anything else. The range checked
    // is 0 to 999998.
    const int random = std::stoi(record->random);
    EXPECT_GE(random, 0);
    EXPECT_LT(random, 999999);
}

// One server reply with the result expected from it. The key list is complete and in order, while
// the values leave out the address and the time, which the test handles separately.
struct ReplyCase {
    const char* name;
    bool aes;
    devserver::Reply reply;
    bool success;
    int code;
    std::string msg;
    std::vector<std::string> reportKeys;
    std::vector<std::string> reportValues; // the values after the address and the time, in report order
};

// Enciphers a reply body the way a server would, so that TestClient::Decrypt can read it.
std::string Enc(const std::string& text) { return QM::AESUtil::Encrypt(text, kKey, kIv); }

// Gives full control over status and body, for replies that are not well-formed JSON or not a
// success.
devserver::Reply Raw(int status, std::string body) {
    devserver::Reply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// The three outcomes write their keys in different orders: a transport failure puts response_code
// before the status, a failed reply puts it last, and a success has no status_msg at all. The
// tests compare the order too.
const std::vector<std::string> kTransportKeys = {"url_adress", "response_time", "response_code",
                                                 "status_result", "status_msg"};
const std::vector<std::string> kReplyFailureKeys = {"url_adress", "response_time", "status_result",
                                                    "status_msg", "response_code"};
const std::vector<std::string> kSuccessKeys = {"url_adress", "response_time", "status_result",
                                               "response_code"};

TEST_F(RequestManagerTest, OutcomesAndTheirReports) {
    // For HTTP errors the message is the deciphered body, or the body as received if it does not
    // decipher, or the status line if it is empty. "abcd" is valid Base64 but gives 3 bytes, less
    // than one 16-byte AES block. With status 200, a body that cannot be read as a reply object
    // gives code -2, while a nonzero code in a readable reply is passed on as it is.
    const std::vector<ReplyCase> cases = {
        {"http 500, enciphered body",
         true,
         Raw(500, Enc("server exploded")),
         false,
         500,
         "server exploded",
         kTransportKeys,
         {"500", "0", "server exploded"}},
        {"http 500, empty body",
         true,
         Raw(500, ""),
         false,
         500,
         "HTTP/1.1 500 Internal Server Error",
         kTransportKeys,
         {"500", "0", "HTTP/1.1 500 Internal Server Error"}},
        {"http 404, Base64-shaped body that does not decipher",
         true,
         Raw(404, "abcd"),
         false,
         404,
         "abcd",
         kTransportKeys,
         {"404", "0", "abcd"}},
        {"reply code 7",
         true,
         Raw(200, Enc(R"({"code":7,"msg":"limit reached","value":"v7"})")),
         false,
         7,
         "limit reached",
         kReplyFailureKeys,
         {"0", "limit reached", "7"}},
        {"garbage with status 200",
         true,
         Raw(200, "<html>oops</html>"),
         false,
         -2,
         "bad reply",
         kReplyFailureKeys,
         {"0", "bad reply", "-2"}},
        {"a JSON list is no reply",
         false,
         Raw(200, "[1,2]"),
         false,
         -2,
         "bad reply",
         kReplyFailureKeys,
         {"0", "bad reply", "-2"}},
        {"a member of the wrong shape",
         false,
         Raw(200, R"({"code":0,"count":[1]})"),
         false,
         -2,
         "bad reply",
         kReplyFailureKeys,
         {"0", "bad reply", "-2"}},
        {"plain JSON to an enciphering client",
         true,
         Raw(200, R"({"code":0,"msg":"ok","Value":12})"),
         true,
         0,
         "ok",
         kSuccessKeys,
         {"1", "0"}},
        {"enciphered reply with white space around",
         true,
         Raw(200, "\n  " + Enc(R"({"code":0,"msg":"fine","value":"x","user_tip":null})") + " \r\n"),
         true,
         0,
         "fine",
         kSuccessKeys,
         {"1", "0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cipher switch is set for each case, since some send plain JSON to a client without a
        // cipher.
        TestClient::aes = c.aes;
        // The fixture's report list is shared by all rounds, and the check below expects one
        // report per case.
        reports->reports.clear();
        server.QueueReply("/api/v1/game/finished", c.reply);
        Outcome out;
        Start<QM::BaseRequest>(out, std::make_shared<QM::BaseRequest>(), "/api/v1/game/finished", "POST");
        ASSERT_TRUE(Finish(out));
        // Two more frames give a second callback or a second report the chance to appear before
        // the counts are checked.
        StepFrames(2);
        EXPECT_EQ(out.calls, 1);
        EXPECT_EQ(out.success, c.success);
        EXPECT_EQ(out.reply.code, c.code);
        EXPECT_EQ(out.reply.msg, c.msg);
        // Has to stop the test on failure, because the next line reads the first entry.
        ASSERT_EQ(reports->reports.size(), 1u);
        const QM::TextDict& report = reports->reports[0];
        EXPECT_EQ(report.Keys(), c.reportKeys);
        std::vector<std::string> values;
        // The time varies from run to run, so only the remaining values are compared, in report
        // order. Reply code 7, for example, leaves "0", "limit reached", "7".
        for (const auto& [key, value] : report)
            if (key != "url_adress" && key != "response_time") values.push_back(value);
        EXPECT_EQ(values, c.reportValues);
        EXPECT_EQ(*report.Find("url_adress"), server.BaseUrl() + "/api/v1/game/finished");
    }
}

TEST_F(RequestManagerTest, SuccessReadsNamesWithoutCaseAndKeepsDefaultsForMissingMembers) {
    TestClient::aes = false;
    // "CODE" and "Value" test names in another case, the null must leave error_code at its
    // default, and "other" is a member the reply does not know.
    server.QueueReply("/r", Raw(200, R"({"CODE":0,"Value":3866,"error_code":null,"other":{"a":1}})"));
    Outcome out;
    Start<QM::BaseRequest>(out, nullptr, "/r", "POST");
    ASSERT_TRUE(Finish(out));
    EXPECT_TRUE(out.success);
    EXPECT_EQ(out.reply.value, "3866"); // a number read into a text member
    EXPECT_EQ(out.reply.count, 3);      // missing: the default stays
    EXPECT_EQ(out.reply.error_code, "");
}

TEST_F(RequestManagerTest, NoNetworkCallsBackAtOnceWithoutSendingOrReporting) {
    rt().GetNetwork().Set(engine::Reachability::NotReachable);
    Outcome out;
    Start(out, std::make_shared<QM::BaseRequest>(), "/api/v1/game/finished", "POST");
    // Checked without Finish, because the callback has already run when StartRequest returns.
    EXPECT_TRUE(out.called); // inside StartRequest
    EXPECT_FALSE(out.success);
    EXPECT_EQ(out.reply.code, -1);
    EXPECT_EQ(out.reply.msg, "NotReachable");
    // Runs on for 20 frames so that a late request, report or second callback would be seen.
    for (int i = 0; i < 20; ++i) rt().Frame(kFrameSeconds);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(reports->reports.empty());
    EXPECT_EQ(out.calls, 1);
}

TEST_F(RequestManagerTest, StalledServerTimesOutWithCodeMinusOne) {
    // The server holds its reply for 3 s, so a limit of 0.5 s runs out first, and Finish has 5 s
    // to see it.
    client->timeoutSeconds = 0.5;
    devserver::Reply slow = devserver::Reply::Json({{"code", 0}});
    slow.delaySeconds = 3;
    server.QueueReply("/slow", slow);
    Outcome out;
    Start<QM::BaseRequest>(out, nullptr, "/slow", "POST");
    ASSERT_TRUE(Finish(out, 5));
    EXPECT_FALSE(out.success);
    EXPECT_EQ(out.reply.code, -1);
    EXPECT_FALSE(out.reply.msg.empty()); // the platform's error text
    ASSERT_EQ(reports->reports.size(), 1u);
    // A time-out is reported like an HTTP error, in the same key order, but with -1 where the
    // status would stand.
    EXPECT_EQ(reports->reports[0].Keys(), kTransportKeys);
    EXPECT_EQ(*reports->reports[0].Find("response_code"), "-1");
    EXPECT_EQ(*reports->reports[0].Find("status_msg"), out.reply.msg);
}

TEST_F(RequestManagerTest, TheDefaultTimeOutIsTenSeconds) {
    // Looks at the request the client builds, so the test does not have to wait for ten seconds to
    // pass.
    EXPECT_EQ(client->SpawWebRequest("https://a.example/x", "POST").timeoutSeconds, 10);
}

TEST_F(RequestManagerTest, WeakNetworkAddsThreeSecondsToTheResponseTime) {
    auto config = QM::QMConfig::Instance();
    ASSERT_NE(config, nullptr);
    for (bool weak : {false, true}) {
        SCOPED_TRACE(weak);
        // Changes the shared configuration object; TearDown resets it for the tests that follow.
        config->weakNetwork = weak;
        reports->reports.clear();
        server.QueueReply("/w", devserver::Reply::Json({{"code", 0}}));
        Outcome out;
        Start<QM::BaseRequest>(out, nullptr, "/w", "POST");
        // These 60 frames have to add up to less than the 3 s wait, so kFrameSeconds must stay
        // below 0.05 for the check to hold.
        if (weak) {
            // Nothing is sent during the wait.
            for (int i = 0; i < 60; ++i) rt().Frame(kFrameSeconds);
            EXPECT_TRUE(server.Requests().empty());
        }
        ASSERT_TRUE(Finish(out));
        ASSERT_EQ(reports->reports.size(), 1u);
        // The report holds the time as text in milliseconds. The clock is manual, so the wait is
        // counted in frame time, and 3 s of it gives at least 3000.
        const long long ms = std::stoll(*reports->reports[0].Find("response_time"));
        if (weak)
            EXPECT_GE(ms, 3000);
        else
            EXPECT_LT(ms, 3000);
        // The weak round checks that nothing was sent, so the first round's request must be gone
        // by then.
        server.ClearRequests();
    }
}

TEST_F(RequestManagerTest, RequestsAreIndependentAndCompleteInTransferOrder) {
    devserver::Reply slow = devserver::Reply::Json({{"code", 0}, {"value", "slow"}});
    // Long enough for the second request to overtake the first, though it is started later.
    slow.delaySeconds = 0.4;
    server.QueueReply("/slow", slow);
    server.QueueReply("/fast", devserver::Reply::Json({{"code", 0}, {"value", "fast"}}));
    std::vector<std::string> order;
    // Stores the reply's value, so the list shows the order in which the callbacks ran. It holds
    // the list by reference, and the wait below keeps the list alive until both are done.
    auto record = [&order](bool, TestReply r) { order.push_back(r.value); };
    TestClient::aes = false;
    client->StartRequest<TestReply>(nullptr, "/slow", record, "POST");
    client->StartRequest<TestReply>(nullptr, "/fast", record, "POST");
    ASSERT_TRUE(RunUntilReal([&] { return order.size() == 2; }));
    EXPECT_THAT(order, ElementsAre("fast", "slow"));
}

TEST_F(RequestManagerTest, PlainHttpToAnotherHostIsRefusedWithoutSending) {
    // Set after the client was created. The address is plain http and not the local server, which
    // is what the refusal depends on.
    TestClient::baseUrl = "http://example.com";
    Outcome out;
    Start<QM::BaseRequest>(out, nullptr, "/x", "POST");
    ASSERT_TRUE(Finish(out));
    EXPECT_FALSE(out.success);
    EXPECT_EQ(out.reply.code, -1);
    // Unlike the case without a network, a refused request does produce a report.
    EXPECT_EQ(reports->reports.size(), 1u);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(RequestManagerTest, AStoppedClientStillCallsBack) {
    // With the client disabled, the callback comes inside StartRequest with code -1, so there is
    // no wait before the checks.
    client->SetEnabled(false);
    Outcome out;
    Start<QM::BaseRequest>(out, nullptr, "/x", "POST");
    EXPECT_TRUE(out.called);
    EXPECT_FALSE(out.success);
    EXPECT_EQ(out.reply.code, -1);
}

TEST_F(RequestManagerTest, LogShowsRequestAndReplyButNeverTokenIdsOrNames) {
    // Goes out in the Authorization header, so it would show if the log printed that header's
    // value.
    QM::OxaNet::token = "tok-SECRET-123";
    TestClient::aes = false;
    server.QueueReply(
        "/api/v1/profile",
        devserver::Reply::Json(
            {{"code", 0}, {"data", {{"token", "tok-NEW-456"}, {"userInfo", {{"nickname", "Ann Q"}}}}}}));
    Outcome out;
    Start(out, std::make_shared<ProfileRequest>(), "/api/v1/profile", "POST");
    ASSERT_TRUE(Finish(out));
    const std::string url = server.BaseUrl() + "/api/v1/profile";
    // The expected text stops after "level", because the "random" that follows differs for each
    // record. The masked members keep their names and places.
    EXPECT_TRUE(
        log().Contains("QMSDK请求:" + url + "  body:{\"nickname\":\"***\",\"oaid\":\"***\",\"level\":4"));
    EXPECT_TRUE(log().Contains(std::string("...User-Agent:") + kUserAgent));
    EXPECT_TRUE(log().Contains("QMSDK服务器返回:"));
    // The values come from different places: the request header, a nested member of the reply, the
    // request body, and a name two levels down in the reply. Masking has to reach all of them.
    for (const char* secret : {"tok-SECRET-123", "tok-NEW-456", "Bob Secretname", "OAID-77661", "Ann Q"})
        EXPECT_FALSE(log().Contains(secret)) << secret;
}

TEST_F(RequestManagerTest, ErrorLogLinesNameUrlPathAndBody) {
    TestClient::aes = false;
    server.QueueReply("/api/v1/err", Raw(503, "down for a while"));
    Outcome out;
    Start<QM::BaseRequest>(out, nullptr, "/api/v1/err", "POST");
    ASSERT_TRUE(Finish(out));
    // The full address must appear at error level; the line checked next names only the path and
    // the status line.
    EXPECT_TRUE(log().Contains(server.BaseUrl() + "/api/v1/err", engine::LogType::Error));
    // The request has no record, so its body is logged as "null" after the dashes.
    EXPECT_TRUE(
        log().Contains("<color=red>QMSDK服务器报错=>/api/v1/err:HTTP/1.1 503 Service Unavailable</color>"
                       "----------null"));
    EXPECT_TRUE(log().Contains("<color=red>QMSDK报错详情:down for a while</color>"));
}

TEST(RequestManagerUserAgent, EmptyWithoutJavaSideOrWhenTheClassDoesNotOpen) {
    testing_support::LogCapture quiet;
    // Uses its own runtime instead of the fixture, because the first check needs one without a
    // Java side.
    engine::Runtime rt;
    EXPECT_EQ(QM::request_detail::UserAgent(), "");
    {
        // Lives in its own block so that it is gone before the second Java fixture is set up on
        // the same runtime.
        testing_support::JavaFixture java(
            rt, {{"device", {{"userAgent", "UA"}}}, {"failClasses", {"com.lumo3d.player.lumo"}}});
        EXPECT_EQ(QM::request_detail::UserAgent(), "");
    }
    testing_support::JavaFixture java(rt, {{"device", {{"userAgent", "UA"}}}});
    // Makes sure the class is still closed, so the next check shows that UserAgent opens it by
    // itself.
    EXPECT_FALSE(rt.Java().IsClassOpen("com.lumo3d.player.lumo"));
    EXPECT_EQ(QM::request_detail::UserAgent(), "UA"); // opens the class first
}

TEST(RequestManagerRedaction, MasksSensitiveMembersAndQueryValues) {
    using QM::request_detail::RedactJson;
    using QM::request_detail::RedactUrl;
    // Masking goes into lists and nested objects and replaces only the value, so the member order
    // and the null stay as they were.
    EXPECT_EQ(RedactJson(R"({"a":1,"list":[{"paymentAccount":"p@x","Name":"N"}],"white_list":null})"),
              R"({"a":1,"list":[{"paymentAccount":"***","Name":"***"}],"white_list":null})");
    // Text that does not parse as JSON comes back unchanged.
    EXPECT_EQ(RedactJson("not json"), "not json");
    // Only the value of androidId is replaced; the other pairs and the closing "&" stay.
    EXPECT_EQ(RedactUrl("http://h/p?paymentType=wx&androidId=123&x=1&"),
              "http://h/p?paymentType=wx&androidId=***&x=1&");
    // A WeChat code in a query is a secret; a reply's "code" member is its status.
    EXPECT_EQ(RedactUrl("http://h/api/v1/userWxAppLogin?code=abc"),
              "http://h/api/v1/userWxAppLogin?code=***");
    EXPECT_EQ(RedactJson(R"({"code":0})"), R"({"code":0})");
}

} // namespace
