/*
 * Checks the script steps that drive and inspect the simulated Java side. A test runs script text
 * through a runner, makes Java calls directly on the runtime's bridge, and then reads the messages
 * captured per receiver or the FAIL line the runner printed. Messages do not arrive inside a step
 * or call but in a later frame, which is why scripts end in "frames" or "wait" before a check. The
 * simulation keeps its settings and recorded calls between runs within a test, so one script can
 * build on the last.
 */
#include "host/java_sim/JavaSimSteps.h"

#include "engine/core/Runtime.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Network.h"
#include "host/BuiltinSteps.h"
#include "host/FrameClock.h"
#include "host/HostLoop.h"
#include "host/ScriptContext.h"
#include "host/ScriptRunner.h"
#include "host/StepTable.h"
#include "host/java_sim/SimulatedJavaSide.h"
#include "support/JavaFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace host::java_sim;
using Status = host::ScriptRunner::Status;
using Strings = std::vector<std::string>;

namespace {

// Declaration order matters here: the loop is built on the runtime and clock, the context on the
// loop and the output stream. The Java fixture comes last, so it is destroyed before the runtime
// it is attached to.
class JavaSimStepsTest : public ::testing::Test {
  protected:
    JavaSimStepsTest() : clock(true), loop(rt, clock), context(loop, out) {
        host::RegisterBuiltinSteps(table);
        RegisterSteps(table);
        // No unprompted business configuration: it would mix into the captured messages.
        java = std::make_unique<testing_support::JavaFixture>(
            rt, nlohmann::json{{"business", {{"afterOpenFrames", -1}}}});
        // Calls on a class that was not opened do not reach the simulated side, so the three
        // classes are opened up front.
        for (const char* cls : {kAdClass, kNetworkClass, kWeChatClass}) EXPECT_TRUE(rt.Java().OpenClass(cls));
    }
    // Output is emptied first, so Failure() speaks of this run alone. The runner is new each time
    // while table and context persist.
    Status Run(const std::string& script) {
        out.str("");
        host::ScriptRunner runner(table, context);
        return runner.RunScript(script);
    }
    // The FAIL line of the last run, or "".
    std::string Failure() const {
        std::istringstream in(out.str());
        for (std::string l; std::getline(in, l);)
            if (l.rfind("FAIL", 0) == 0) return l;
        return "";
    }
    void Call(const char* cls, const char* method, const std::vector<engine::java::Arg>& args = {}) {
        rt.Java().CallVoid(cls, method, args);
    }

    testing_support::LogCapture log;
    engine::Runtime rt;
    host::FrameClock clock;
    host::HostLoop loop;
    std::ostringstream out;
    host::ScriptContext context;
    host::StepTable table;
    std::unique_ptr<testing_support::JavaFixture> java;
};

// "video" has its own script and "other" falls back to the one for "*", which fails. The show of
// "video" and the failure of "other" arrive first, in call order; click and hide follow within the
// 2.5 seconds. The held preload says nothing until ads-answer, so its failure comes last.
TEST_F(JavaSimStepsTest, AdStepsChangeWhatShowsAndPreloadsAnswer) {
    auto& heard = java->Capture(kAdReceiver);
    ASSERT_EQ(Run("ads * fail\nads video show,click,hide\nads-load held hold\n"), Status::Ok) << out.str();
    Call(kAdClass, "showMixtureAd", {"video", false});
    Call(kAdClass, "showMixtureAd", {"other", false});
    Call(kAdClass, "preloadMixtureAd", {"held"});
    ASSERT_EQ(Run("wait 2.5\nads-answer held failed\nframes 1\n"), Status::Ok) << out.str();
    Strings got;
    for (const auto& m : heard) got.push_back(m.method + ":" + m.text);
    EXPECT_EQ(got, (Strings{"MixtureShow:video", "MixtureFail:other", "MixtureClick:video",
                            "MixtureHide:video", "MixtureLoadFail:held"}));
}

TEST_F(JavaSimStepsTest, NetAndJavaStepsSendMessages) {
    // Network notices are sent only to a registered listener, so this has to come before the first
    // "net" step.
    Call(kNetworkClass, "registerNetworkChange");
    auto& bridge = java->Capture(kNetworkReceiver);
    auto& ctl = java->Capture(kAdReceiver);
    ASSERT_EQ(Run("net off\nframes 1\n"), Status::Ok) << out.str();
    EXPECT_FALSE(rt.GetNetwork().IsReachable());
    // The quotes make "huawei store" one argument. The second java step has no text argument, and
    // its message arrives with an empty text.
    ASSERT_EQ(
        Run("net on\njava ImpController Channel \"huawei store\"\njava ImpController MixtureViewClickFail\n"
            "frames 1\n"),
        Status::Ok)
        << out.str();
    EXPECT_TRUE(rt.GetNetwork().IsReachable());
    EXPECT_EQ(java->Methods(kNetworkReceiver), (Strings{"NetworkUnAvailable", "NetworkAvailable"}));
    ASSERT_EQ(ctl.size(), 2u);
    // The frame is compared with itself: method and text are what is checked here.
    EXPECT_EQ(ctl[0], (testing_support::JavaMessage{"Channel", "huawei store", ctl[0].frame}));
    EXPECT_EQ(ctl[1].text, "");
    // The reference was taken before either step ran, and still sees both messages because
    // capturing goes on into the same vector.
    EXPECT_EQ(bridge.size(), 2u);
}

TEST_F(JavaSimStepsTest, WeChatAndBusinessSteps) {
    auto& wx = java->Capture(kWeChatReceiver);
    auto& ctl = java->Capture(kAdReceiver);
    // Pairs a step with the messages that one login call must then bring; "silent" brings none.
    const std::pair<const char*, Strings> cases[] = {
        {"wechat fail ERR_AUTH_DENIED", {"WAuthFailure:ERR_AUTH_DENIED"}},
        {"wechat silent", {}},
        {"wechat code \"c 9\"", {"WAuthSuccess:c 9"}},
    };
    for (const auto& [step, expect] : cases) {
        SCOPED_TRACE(step);
        // The capture runs on across the cases, so an answer to the previous case must not be
        // counted again.
        wx.clear();
        ASSERT_EQ(Run(step), Status::Ok) << out.str();
        Call(kWeChatClass, "sA");
        ASSERT_EQ(Run("frames 2"), Status::Ok);
        Strings got;
        for (const auto& m : wx) got.push_back(m.method + ":" + m.text);
        EXPECT_EQ(got, expect);
    }
    ctl.clear();
    // Past the C++ escapes the script reads business "[{\"adId\":\"v\"}]". The step parser then
    // drops the outer quotes and the backslashes, which leaves the JSON text expected below.
    ASSERT_EQ(Run("business \"[{\\\"adId\\\":\\\"v\\\"}]\"\nframes 1\n"), Status::Ok) << out.str();
    ASSERT_EQ(ctl.size(), 1u);
    EXPECT_EQ(ctl[0].method, "BusinessCallback");
    EXPECT_EQ(ctl[0].text, R"([{"adId":"v"}])");
}

TEST_F(JavaSimStepsTest, ExpectationsPassAndFailWithReasons) {
    // The calls that the table below is about: two shows differing in the flag, two events of one
    // name with different parameters, and one unknown method. All expectations must be read
    // against exactly these.
    Call(kAdClass, "showMixtureAd", {"video", false});
    Call(kAdClass, "showMixtureAd", {"video", true});
    Call(kAdClass, "trackEvent", {"video_adfinish", "", "", R"({"result":"1","place":"shop"})"});
    Call(kAdClass, "trackEvent", {"video_adfinish", "", "", R"({"result":"2"})"});
    // A method the simulation does not know is still recorded with its arguments.
    Call(kAdClass, "setVolume", {3, 0.5f});

    // After the method, a bare number is an exact count, and without one a single match is enough:
    // "showMixtureAd 1" fails because two calls were made. Further words are matched against the
    // arguments: "2 video *" fits both shows, "1 * false" just the first. Quoting turns a number
    // into an argument, so setVolume "3" 0.5 matches the call, whereas 3 0.5 asks for three calls
    // with the one argument 0.5.
    struct Case {
        const char* step;
        const char* failure; // empty: the step passes
    } cases[] = {
        {"expect-call lumo showMixtureAd", ""},
        {"expect-call com.lumo3d.player.lumo showMixtureAd 2", ""},
        {"expect-call lumo showMixtureAd 1", "expected 1 call(s) of lumo.showMixtureAd, saw 2"},
        {"expect-call lumo preloadMixtureAd", "saw 0 (calls on lumo: showMixtureAd(\"video\", false), "
                                              "showMixtureAd(\"video\", true), trackEvent("},
        {"expect-call wutils sA 0", ""},
        {"expect-event video_adfinish", ""},
        {"expect-event video_adfinish result=1 place=shop", ""},
        {"expect-event video_adfinish result=2", ""},
        {"expect-event video_adfinish result=2 place=shop", "seen 2 time(s), none with result=2, place=shop"},
        {"expect-event ad_request", "no event 'ad_request' (events so far: video_adfinish, video_adfinish)"},
        {"expect-event video_adfinish result", "'result' is not KEY=VALUE"},
        // Arguments, in order, exactly as many as the call had; "*" fits any one.
        {"expect-call lumo showMixtureAd video true", ""},
        {"expect-call lumo showMixtureAd 2 video *", ""},
        {"expect-call lumo showMixtureAd 1 * false", ""},
        {"expect-call lumo showMixtureAd video",
         "expected at least 1 call(s) of lumo.showMixtureAd(video), saw 0"},
        {"expect-call lumo showMixtureAd 0 other *", ""},
        {"expect-call lumo trackEvent video_adfinish \"\" * *", ""},
        {"expect-call lumo setVolume \"3\" 0.5", ""},
        {"expect-call lumo setVolume 1 \"3\" 0.5f", ""},
        // A bare number right after the method is the count.
        {"expect-call lumo setVolume 3 0.5", "expected 3 call(s) of lumo.setVolume(0.5), saw 0"},
        {"expect-last-call lumo showMixtureAd video true", ""},
        {"expect-last-call lumo showMixtureAd video false",
         "the last call of lumo.showMixtureAd was showMixtureAd(\"video\", true), expected "
         "showMixtureAd(video, false)"},
        {"expect-last-call wutils sA", "no call of wutils.sA"},
        // Exactly COUNT events with those parameters.
        {"expect-events 2 video_adfinish", ""},
        {"expect-events 1 video_adfinish result=2", ""},
        {"expect-events 0 ad_request", ""},
        {"expect-events 1 video_adfinish result=3", "expected 1 event(s) 'video_adfinish' with result=3, saw "
                                                    "0 (2 of that name in all; last: {result=2})"},
        {"expect-events 1 video_adfinish", "saw 2"},
    };
    // Expectations look at the record without using it up; the cases all run against the same
    // calls, and a step added here must not make new ones.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        Status s = Run(c.step);
        if (*c.failure == '\0') {
            EXPECT_EQ(s, Status::Ok) << out.str();
        } else {
            EXPECT_EQ(s, Status::Failed);
            // A part of the message is enough, so the table can leave out what surrounds it.
            EXPECT_NE(Failure().find(c.failure), std::string::npos) << Failure();
        }
    }
}

TEST_F(JavaSimStepsTest, BadArgumentsAndAMissingSimulationFailTheStep) {
    struct Case {
        const char* step;
        const char* failure;
    } cases[] = {
        {"ads video show,explode", "unknown ad step 'explode'"},
        {"ads-load video later", "later"},
        {"ads-answer video loaded", "no held preload of video"},
        {"net maybe", "maybe"},
        {"wechat code", "missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        EXPECT_EQ(Run(c.step), Status::Failed);
        EXPECT_NE(Failure().find(c.failure), std::string::npos) << Failure();
    }
    // With the bridge detached the simulation steps have nothing to act on and must say so.
    rt.Java().Detach();
    EXPECT_EQ(Run("net off"), Status::Failed);
    EXPECT_NE(Failure().find("no simulated Java side is attached"), std::string::npos) << Failure();
    // The failed step must not have switched the network off on its way.
    EXPECT_TRUE(rt.GetNetwork().IsReachable());
}

// Uses the table shared by the whole process, so repeated registration must neither fail nor add a
// second usage line.
TEST(JavaSimGlobalStepsTest, RegisteredOnceInTheGlobalTable) {
    RegisterSteps();
    RegisterSteps();
    auto& global = host::StepTable::Global();
    for (const char* k : {"net", "ads", "ads-load", "ads-answer", "wechat", "java", "business", "expect-call",
                          "expect-last-call", "expect-event", "expect-events"})
        EXPECT_TRUE(global.Has(k)) << k;
    int netLines = 0;
    // rfind with position 0 tests for a prefix. The space after "net" keeps other steps whose
    // names merely begin with it out of the count.
    for (const auto& u : global.Usage()) netLines += u.rfind("net ", 0) == 0;
    EXPECT_EQ(netLines, 1);
}

} // namespace
