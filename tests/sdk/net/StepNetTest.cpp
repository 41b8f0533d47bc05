// The activation-step client against the local server: the query it sends, the once-only marker (stored
// only after a success, keyed by app key and type), the failure paths that leave a step open, and the
// missing-delegate wiring error.
#include "sdk/net/StepNet.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/Preferences.h"
#include "engine/platform/Application.h"
#include "engine/platform/Network.h"
#include "sdk/config/QMConfig.h"
#include "sdk/net/OxaNet.h"
#include "sdk/net/crypto/StringCategory.h"
#include "support/JavaFixture.h"
#include "support/RuntimeFixture.h"
#include "support/ServerFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kActivatedPath = "/api/v1/cb/activated";
constexpr const char* kNoDelegate = "请先设置 StepNet.stepDelegate";

// Stands in for the host's side of the client. The device is a public field returned by value, so
// a test changes what the client will read simply by assigning to it before the call.
class FakeDelegate : public QM::StepNet::StepNetDelegate {
  public:
    QM::DeviceInfo device;
    QM::DeviceInfo GetDeviceInfo() override { return device; }
    std::string GetSDKVersion() override { return "2.3.0"; }
    std::string GetSDKVersionCode() override { return "7"; }
};

class StepNetTest : public testing_support::RuntimeFixture {
  protected:
    // The Java side answers with the channel and version code that the expected query and headers
    // repeat. The server address and the token are set before any test calls TrackActivated, so
    // each request goes to the local server with a token that server issued.
    StepNetTest()
        : java(std::make_unique<testing_support::JavaFixture>(
              rt(), nlohmann::json{{"device", {{"channel", "huawei"}, {"versionCode", 42}}}})) {
        QM::QMConfig::OverrideServerUrls(server.BaseUrl());
        QM::OxaNet::token = server.IssueToken();
        net = rt().GetScene().CreateObject("Net")->Add<QM::StepNet>();
        delegate = std::make_shared<FakeDelegate>();
        delegate->device.androidId = "9f8e7d6c5b4a3921";
        delegate->device.mac = "0a1b2c3d4e5f";
        delegate->device.imei = "865432109876543";
        // The space and the plus are there to exercise percent-encoding: the value has to arrive
        // as "oa%20id%2B1".
        delegate->device.oaid = "oa id+1";
        net->stepDelegate(delegate);
    }

    // The token and the configuration are static and outlive the fixture, so they are reset here
    // or the next test would inherit them. The Java fixture was built on the runtime and is
    // therefore released before the base class tears that down.
    void TearDown() override {
        QM::OxaNet::token.clear();
        QM::QMConfig::ResetForTests();
        java.reset();
        RuntimeFixture::TearDown();
    }

    // Read afresh on each call, so that after a test changes the key, Reported looks for markers
    // under the new one.
    static std::string AppKey() { return QM::QMConfig::Instance()->basicsConfig.appKey; }
    // The marker's name is the app key followed directly by the type, with no separator: type -1
    // under key "otherkey" would be "otherkey-1".
    bool Reported(int type) { return rt().Prefs().HasKey(AppKey() + std::to_string(type)); }
    bool WaitReported(int type) {
        return RunUntilReal([&] { return Reported(type); }, 8);
    }
    // The event types of the requests the server received, in arrival order.
    std::vector<std::string> SentTypes() {
        // A request without the field is skipped, so the list can be shorter than the number of
        // requests received.
        std::vector<std::string> types;
        for (const auto& r : server.Requests()) {
            const std::string q = r.Query();
            const auto at = q.find("&eventType=");
            if (at == std::string::npos) continue;
            // 11 is the length of "&eventType=". From "&eventType=-1&imei=" this yields "-1"; if
            // no further '&' followed, the count would be huge and substr would stop at the end of
            // the text.
            const auto start = at + 11;
            types.push_back(q.substr(start, q.find('&', start) - start));
        }
        return types;
    }

    testing_support::ServerFixture server;
    std::unique_ptr<testing_support::JavaFixture> java;
    QM::StepNet* net = nullptr;
    // Kept here as well as in the client, so a test can detach the delegate and later attach the
    // same one again.
    std::shared_ptr<FakeDelegate> delegate;
};

TEST_F(StepNetTest, SendsTheStepAsASignedGetWithTheFieldsInOrder) {
    net->TrackActivated(-1);
    EXPECT_FALSE(Reported(-1)); // not before the reply
    ASSERT_TRUE(WaitReported(-1));

    const auto requests = server.Requests();
    // An ASSERT, because the next line indexes the first element.
    ASSERT_EQ(requests.size(), 1u);
    const devserver::RecordedRequest& r = requests[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.Path(), kActivatedPath);
    const std::string query = r.Query();
    // Comparing one long prefix pins the order of the fields as well as their values. The colons
    // that FormatMac inserts appear as %3A. The random number comes last, so everything before it
    // is fixed.
    const std::string expectedPrefix = "appkey=" + AppKey() +
                                       "&source=huawei&androidid=9f8e7d6c5b4a3921"
                                       "&mac=0a%3A1b%3A2c%3A3d%3A4e%3A5f&eventType=-1&imei=865432109876543"
                                       "&oaId=oa%20id%2B1&sdkVersionCode=7&sdkVersionName=2.3.0"
                                       "&productVersionCode=42&productVersionName=" +
                                       rt().App().VersionName() + "&random=";
    // If the query is shorter than the prefix, substr returns what there is and the comparison
    // fails without throwing.
    ASSERT_EQ(query.substr(0, expectedPrefix.size()), expectedPrefix);
    const std::string random = query.substr(expectedPrefix.size());
    ASSERT_FALSE(random.empty());
    // The query ends with a separator after the last value, and that character is part of the text
    // that gets signed.
    EXPECT_EQ(random.back(), '&');
    // stol stops at the trailing '&', so "1234&" reads as 1234; text without leading digits would
    // throw and fail the test.
    EXPECT_LT(std::stol(random), 999999);

    // The sign covers the query exactly as sent, percent-encoded and with its trailing '&'.
    // Encoding or trimming it after signing would make the two differ.
    EXPECT_EQ(r.Header("sign").value_or(""), QM::StringCategory::MD5(query));
    EXPECT_EQ(r.Header("channel").value_or(""), "huawei");
    EXPECT_EQ(r.Header("productversioncode").value_or(""), "42");
    EXPECT_EQ(r.Header("productversionname").value_or(""), rt().App().VersionName());
    EXPECT_EQ(rt().Prefs().GetInt(AppKey() + "-1"), 1);
    // The device ids stay out of the log.
    EXPECT_FALSE(log().Contains("0a:1b:2c"));
    EXPECT_FALSE(log().Contains("9f8e7d6c5b4a3921"));
}

TEST_F(StepNetTest, UnansweredIdsAndAnEmptyMacGoOutEmpty) {
    // A default DeviceInfo leaves the ids empty. The field names must still be sent in their
    // places, since the search below spans the whole run from androidid to oaId.
    delegate->device = QM::DeviceInfo{};
    net->TrackActivated(6);
    ASSERT_TRUE(WaitReported(6));
    const std::string query = server.Requests().at(0).Query();
    EXPECT_NE(query.find("&androidid=&mac=&eventType=6&imei=&oaId=&"), std::string::npos) << query;
}

TEST_F(StepNetTest, FormatsTheMacInPairs) {
    struct Case {
        const char* mac;
        const char* formatted;
    };
    // A colon goes between pairs and not after the last one. An odd length leaves a single
    // character at the end: "abc" becomes "ab:c".
    const Case cases[] = {
        {"", ""}, {"a", "a"}, {"ab", "ab"}, {"abc", "ab:c"}, {"0a1b2c3d4e5f", "0a:1b:2c:3d:4e:5f"}};
    for (const Case& c : cases) EXPECT_EQ(QM::StepNet::FormatMac(c.mac), c.formatted) << c.mac;
}

TEST_F(StepNetTest, AReportedStepSendsNothingAgainButOtherStepsDo) {
    net->TrackActivated(-1);
    ASSERT_TRUE(WaitReported(-1));
    // The repeat comes before the new step, so by the time 2002 has its marker a second request
    // for -1 would have had its chance to arrive and show in the list.
    net->TrackActivated(-1);
    net->TrackActivated(2002);
    ASSERT_TRUE(WaitReported(2002));
    EXPECT_EQ(SentTypes(), (std::vector<std::string>{"-1", "2002"}));
}

TEST_F(StepNetTest, AMarkerFromAnEarlierRunStopsTheStepAndANewAppKeyReportsAgain) {
    // Written by hand under the name the client uses, this marker takes the place of one left by a
    // previous start. Step 1 is then sent as well, to give the test something to wait for.
    rt().Prefs().SetInt(AppKey() + "6", 1);
    net->TrackActivated(6);
    net->TrackActivated(1);
    ASSERT_TRUE(WaitReported(1));
    EXPECT_EQ(SentTypes(), (std::vector<std::string>{"1"}));

    // The markers are per app key: under another key both steps go out again.
    QM::QMConfig::Instance()->basicsConfig.appKey = "otherkey";
    net->TrackActivated(6);
    ASSERT_TRUE(WaitReported(6));
    EXPECT_TRUE(rt().Prefs().HasKey("otherkey6"));
    EXPECT_EQ(SentTypes(), (std::vector<std::string>{"1", "6"}));
}

TEST_F(StepNetTest, AFailedReportStoresNothingAndTheNextCallSendsAgain) {
    struct Case {
        const char* name;
        int status;       // 0: no network
        const char* body; // the scripted reply
    };
    const Case cases[] = {{"HTTP 500", 500, ""},
                          {"reply code not 0", 200, R"({"code":1,"msg":"refused"})"},
                          {"no network", 0, ""}};
    // Each case takes a fresh type, 101 to 103, because the successful retry at the end of a case
    // stores a marker that would silence the next case.
    int type = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++type;
        server.ClearRequests();
        log().Clear();
        if (c.status == 0) {
            // The network is down just for the duration of the call, so the client has to give up
            // within TrackActivated itself. It is back before the retry.
            rt().GetNetwork().Set(engine::Reachability::NotReachable);
            net->TrackActivated(type);
            rt().GetNetwork().Set(engine::Reachability::LocalNetwork);
        } else {
            devserver::Reply reply;
            reply.status = c.status;
            reply.body = c.body;
            // The scripted reply serves the first request; the retry below gets the server's
            // ordinary answer and succeeds.
            server.QueueReply(kActivatedPath, reply);
            net->TrackActivated(type);
            // A failure stores no marker to wait for, so the logged server error is the sign that
            // the reply has been handled.
            ASSERT_TRUE(RunUntilReal([&] { return log().Contains("QMSDK服务器报错"); }, 8));
        }
        // A few more frames give a wrongly stored marker time to appear.
        StepFrames(3);
        EXPECT_FALSE(Reported(type));

        net->TrackActivated(type);
        ASSERT_TRUE(WaitReported(type));
        // Without a network the first attempt never reaches the server, which leaves the retry
        // alone in the list. In the other cases both attempts were received.
        const std::vector<std::string> expected =
            c.status == 0 ? std::vector<std::string>{std::to_string(type)}
                          : std::vector<std::string>{std::to_string(type), std::to_string(type)};
        EXPECT_EQ(SentTypes(), expected);
    }
}

TEST_F(StepNetTest, TwoCallsBeforeTheFirstReplyBothSend) {
    net->TrackActivated(6);
    net->TrackActivated(6);
    // The marker can appear after the first reply, so waiting for it alone would not guarantee
    // that the second request had arrived.
    ASSERT_TRUE(RunUntilReal([&] { return server.Requests().size() == 2 && Reported(6); }, 8));
    EXPECT_EQ(SentTypes(), (std::vector<std::string>{"6", "6"}));
}

TEST_F(StepNetTest, WithoutADelegateEveryReadLogsTheErrorAndNothingIsSent) {
    net->stepDelegate(nullptr);
    // Matches both the type and the exact text, so other errors in the log don't disturb the
    // count.
    auto errors = [&] {
        int n = 0;
        for (const auto& e : log().Entries())
            if (e.type == engine::LogType::Error && e.message == kNoDelegate) ++n;
        return n;
    };
    EXPECT_EQ(net->stepDelegate(), nullptr);
    EXPECT_EQ(net->stepDelegate(), nullptr);
    EXPECT_EQ(errors(), 2);

    // TrackActivated reads the delegate once before giving up, which raises the count from 2 to 3.
    net->TrackActivated(-1);
    EXPECT_EQ(errors(), 3);
    StepFrames(5);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_FALSE(Reported(-1));

    // Once wired, the same step goes out.
    net->stepDelegate(delegate);
    // The attempt without a delegate left no marker, so this one is sent. The error count stays at
    // 3 because the read now finds a delegate.
    net->TrackActivated(-1);
    ASSERT_TRUE(WaitReported(-1));
    EXPECT_EQ(errors(), 3);
}

} // namespace
