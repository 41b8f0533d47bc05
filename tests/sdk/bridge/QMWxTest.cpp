/*
 * Tests WeChat sign-in requests as they travel from QMWx to a simulated Java class and back. Init
 * opens the class and passes on the app id and debug flag, SendAuth stores a success and a failure
 * callback and calls "sA", and the answer arrives on the QMWxController object some frames later.
 * Where no request can be made, the failure callback runs inside SendAuth itself, so those tests
 * check it without waiting for frames. The simulated answer is chosen through the "wechat"
 * settings given to AttachJava.
 */
#include "support/JavaFixture.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/JavaBridge.h"
#include "sdk/bridge/QMWx.h"
#include "sdk/bridge/QMWxController.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using host::java_sim::kWeChatClass;
using testing_support::JavaFixture;

// What one caller of SendAuth received.
struct Answers {
    // Both lists keep repeats and arrival order, so a test can tell one answer from two.
    std::vector<std::string> codes;
    std::vector<std::string> failures;

    // The callbacks capture this object's address, so an Answers must stay where it is for as long
    // as an answer may still arrive.
    QM::QMWxDelegate::WAuthSuccess Success() {
        return [this](const std::string& code) { codes.push_back(code); };
    }
    QM::QMWxDelegate::WAuthFailure Failure() {
        return [this](const std::string& message) { failures.push_back(message); };
    }
    void Ask() { QM::QMWx::SendAuth(Success(), Failure()); }
};

class QMWxTest : public testing_support::RuntimeFixture {
  protected:
    // The fixture refers to the runtime and is therefore released first.
    void TearDown() override {
        java.reset();
        RuntimeFixture::TearDown();
    }

    // The settings shape the simulator's behaviour: {"wechat": {"answer": "code", "code": "c1"}}
    // makes each request succeed with "c1". Without settings the fixture gets an empty object.
    void AttachJava(const nlohmann::json& settings = nlohmann::json::object()) {
        java = std::make_unique<JavaFixture>(rt(), settings);
    }
    // Dereferences the fixture, so it may be used only after AttachJava.
    std::size_t AuthCalls() const { return java->Calls(kWeChatClass, "sA").size(); }

    std::unique_ptr<JavaFixture> java;
};

class QMWxInitTest : public QMWxTest, public ::testing::WithParamInterface<std::pair<const char*, bool>> {};

TEST_P(QMWxInitTest, InitSdkIsCalledOnceWithTheIdAndDebugFlag) {
    const auto [appId, debug] = GetParam();
    AttachJava();
    QM::QMWx::Init(appId, debug);
    // The second call differs in both values, so if it got through it would show in the recorded
    // pair as well as in the call count. For ("wxfedcba", false) it passes "wx-other" and true,
    // yet the first pair must remain.
    QM::QMWx::Init("wx-other", !debug);

    EXPECT_EQ(java->Calls(kWeChatClass, "initSdk").size(), 1u);
    ASSERT_TRUE(java->Sim().WeChatInit().has_value());
    EXPECT_EQ(*java->Sim().WeChatInit(), std::make_pair(std::string(appId), debug));

    engine::SceneObject* host = rt().GetScene().FindByName("QMWx", true);
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(host->SurvivesSceneLoad());
    ASSERT_EQ(host->ChildCount(), 1u);
    EXPECT_EQ(host->Child(0)->Name(), "QMWxController");
    EXPECT_EQ(host->Child(0)->Get<QM::QMWxController>(), QM::QMWxController::Instance());
}

INSTANTIATE_TEST_SUITE_P(Ids, QMWxInitTest,
                         ::testing::Values(std::make_pair("wx1234567890abcdef", true),
                                           std::make_pair("wxfedcba", false)));

TEST_F(QMWxTest, AnExistingObjectIsAdoptedAndInitialisedOnce) {
    AttachJava();
    engine::SceneObject* existing = rt().GetScene().CreateObject("QMWx");
    QM::QMWx::Init("wx1", false);
    QM::QMWx::Init("wx1", false);

    // Looking the name up again must give the object made by the test, which shows that Init
    // completed it instead of creating another.
    EXPECT_EQ(rt().GetScene().FindByName("QMWx", true), existing);
    EXPECT_NE(existing->Get<QM::QMWx>(), nullptr);
    EXPECT_TRUE(existing->SurvivesSceneLoad());
    ASSERT_EQ(existing->ChildCount(), 1u);
    EXPECT_EQ(existing->Child(0)->Get<QM::QMWxController>(), QM::QMWxController::Instance());
    EXPECT_EQ(java->Calls(kWeChatClass, "initSdk").size(), 1u);
}

TEST_F(QMWxTest, TheCodeReachesTheSuccessCallbackAndNeverTheLog) {
    const std::string code = "secret-code-4f1e9a";
    AttachJava({{"wechat", {{"answer", "code"}, {"code", code}}}});
    QM::QMWx::Init("wx1", false);
    Answers answers;
    answers.Ask();
    EXPECT_TRUE(answers.codes.empty()); // the answer comes from the Java side, later
    StepFrames(3);

    EXPECT_EQ(answers.codes, std::vector<std::string>{code});
    EXPECT_TRUE(answers.failures.empty());
    EXPECT_EQ(AuthCalls(), 1u);

    // A second answer runs the same callbacks again.
    java->Sim().Post("QMWxController", "WAuthSuccess", code);
    StepFrames(2);
    EXPECT_EQ(answers.codes, (std::vector<std::string>{code, code}));

    // The sign-in code is a credential, so no log entry of any level may contain it, even as part
    // of a longer message.
    for (const auto& e : log().Entries()) EXPECT_EQ(e.message.find(code), std::string::npos) << e.message;
}

class QMWxFailureTest : public QMWxTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(QMWxFailureTest, FailureMessagesReachTheFailureCallbackUnchanged) {
    const std::string message = GetParam();
    AttachJava({{"wechat", {{"answer", "fail"}, {"failure", message}}}});
    QM::QMWx::Init("wx1", false);
    Answers answers;
    answers.Ask();
    StepFrames(3);

    EXPECT_EQ(answers.failures, std::vector<std::string>{message});
    EXPECT_TRUE(answers.codes.empty());
}

// The last message mixes an error name with non-ASCII text, which shows that the bytes cross the
// bridge without being cut or re-encoded.
INSTANTIATE_TEST_SUITE_P(Messages, QMWxFailureTest,
                         ::testing::Values("ERR_USER_CANCEL", "ERR_AUTH_DENIED",
                                           "ERR_SENT_FAILED: 网络错误"));

TEST_F(QMWxTest, OnlyTheLatestCallerHearsTheAnswers) {
    AttachJava({{"wechat", {{"answer", "code"}, {"code", "c1"}}}});
    QM::QMWx::Init("wx1", false);
    Answers first, second;
    first.Ask();
    // Replaces the stored callbacks before the first answer has arrived. Both requests still go
    // out, so two answers come back and both land in second.
    second.Ask();
    StepFrames(3);

    EXPECT_TRUE(first.codes.empty());
    EXPECT_TRUE(first.failures.empty());
    // One answer per request, both to the caller who asked last.
    EXPECT_EQ(second.codes, (std::vector<std::string>{"c1", "c1"}));
}

TEST_F(QMWxTest, ACallbackMayAskAgainWhileItRuns) {
    AttachJava({{"wechat", {{"answer", "code"}, {"code", "c1"}}}});
    QM::QMWx::Init("wx1", false);
    Answers later;
    // Shared ownership keeps the list alive for the test as well as for the callback that fills
    // it.
    auto heard = std::make_shared<std::vector<std::string>>();
    // The nested SendAuth overwrites the stored callback while it is running, so the bridge must
    // keep the running one alive until it returns. Otherwise the push_back after it would use a
    // destroyed capture.
    QM::QMWx::SendAuth(
        [heard, &later](const std::string& code) {
            QM::QMWx::SendAuth(later.Success(), later.Failure()); // replaces this very callback
            heard->push_back(code);                               // captures still valid
        },
        nullptr);
    StepFrames(3);
    // The first answer goes to the original callback only; the nested request is answered
    // separately, through the callbacks that replaced it.
    EXPECT_EQ(*heard, std::vector<std::string>{"c1"});
    StepFrames(3);
    EXPECT_EQ(later.codes, std::vector<std::string>{"c1"});
}

TEST_F(QMWxTest, BeforeInitTheRequestFailsAtOnce) {
    AttachJava();
    Answers answers;
    answers.Ask();
    // No frames are stepped, so the failure must have been delivered before SendAuth returned.
    EXPECT_EQ(answers.failures, std::vector<std::string>{"not initialised"});
    EXPECT_EQ(AuthCalls(), 0u);
}

// Without a Java side every request fails at once, whether Init ran (it then opens nothing) or not.
class QMWxOffAndroidTest : public QMWxTest, public ::testing::WithParamInterface<bool> {};

// AttachJava is left out on purpose, so the java member stays null and AuthCalls cannot be used
// here.
TEST_P(QMWxOffAndroidTest, WithoutAJavaSideTheRequestFailsAtOnce) {
    const bool initFirst = GetParam();
    if (initFirst) QM::QMWx::Init("wx1", true);
    Answers answers;
    answers.Ask();
    // The same text is expected without Init, so the missing platform is reported ahead of "not
    // initialised".
    EXPECT_EQ(answers.failures, std::vector<std::string>{"RuntimePlatform Not Android"});
    EXPECT_TRUE(answers.codes.empty());
}

INSTANTIATE_TEST_SUITE_P(Init, QMWxOffAndroidTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "AfterInit" : "WithoutInit");
                         });

// A class that cannot be opened answers like a missing Java side: the request fails at once.
TEST_F(QMWxTest, WithTheClassFailingToOpenTheRequestFailsAtOnce) {
    // The simulator is set to answer with a code, so a request that slipped through would show up
    // in codes.
    AttachJava({{"wechat", {{"answer", "code"}}}});
    java->Sim().SetClassFails(kWeChatClass);
    QM::QMWx::Init("wx1", false);
    // Init counts as done even though the class did not open; the closed class is reported by each
    // request instead.
    ASSERT_TRUE(QM::QMWx::IsInitialized());
    Answers answers;
    answers.Ask();
    StepFrames(3);

    EXPECT_TRUE(answers.codes.empty());
    EXPECT_EQ(answers.failures, std::vector<std::string>{"WeChat class not open"});
    EXPECT_EQ(java->Calls(kWeChatClass, "initSdk").size(), 0u);
    EXPECT_EQ(AuthCalls(), 0u);
}

} // namespace
