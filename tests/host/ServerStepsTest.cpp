/*
 * Drives the server steps by running short scripts against a reward server that lives in the test
 * process. A test usually sends raw HTTP requests to the fixture's port, waits until the server
 * has counted them, then runs a script and looks at its status, its FAIL line or the server's own
 * state. Requests, fault rules and the day offset stay in the server from one script to the next
 * within a test, so later checks build on earlier ones.
 */
#include "host/ServerSteps.h"

#include "engine/core/Runtime.h"
#include "host/BuiltinSteps.h"
#include "host/FrameClock.h"
#include "host/HostLoop.h"
#include "host/ScriptContext.h"
#include "host/ScriptRunner.h"
#include "host/StepTable.h"
#include "support/LogCapture.h"
#include "support/ServerFixture.h"

#include "devserver/WireCipher.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using Status = host::ScriptRunner::Status;

namespace {

class ServerStepsTest : public ::testing::Test {
  protected:
    ServerStepsTest() : clock(true), loop(rt, clock), context(loop, out) {
        host::RegisterBuiltinSteps(table);
        host::RegisterServerSteps(table);
        context.SetLocalServer(&fx.server());
    }
    Status Run(const std::string& script) {
        // Drops the previous script's output, so that Failure() finds a line of the latest run
        // only.
        out.str("");
        host::ScriptRunner runner(table, context);
        return runner.RunScript(script);
    }
    std::string Failure() const {
        std::istringstream in(out.str());
        for (std::string l; std::getline(in, l);)
            if (l.rfind("FAIL", 0) == 0) return l;
        // An empty result makes a caller's search for a message fail, so a script that printed no
        // FAIL line cannot pass as the expected failure.
        return "";
    }
    void Send(const std::string& method, const std::string& target, const std::string& body = "") {
        std::string raw = method + " " + target +
                          " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body.size()) +
                          "\r\n\r\n" + body;
        // ASSERT leaves only this helper: after a failed connect the test is marked failed but its
        // body goes on.
        ASSERT_TRUE(testing_support::SendRaw(fx.Port(), raw, 1).connected);
    }
    // A body enciphered as the game's clients do, with the server's game cipher settings.
    std::string GameBody(const std::string& plain) {
        auto settings = fx.server().Settings();
        return *devserver::WireCipher::Encrypt(
            plain, settings[devserver::GameEndpoints::kKeySetting].get<std::string>(),
            settings[devserver::GameEndpoints::kIvSetting].get<std::string>());
    }

    testing_support::LogCapture log;
    testing_support::ServerFixture fx;
    // Order matters from here on: members are built top down, loop takes rt and clock, and context
    // takes loop and out. Moving context above out would hand it a stream that is not yet
    // constructed.
    engine::Runtime rt;
    host::FrameClock clock;
    host::HostLoop loop;
    std::ostringstream out;
    host::ScriptContext context;
    host::StepTable table;
};

TEST_F(ServerStepsTest, ExpectRequestMatchesTheFieldsOfEveryKindOfBody) {
    // One field travels in the query and the others in the enciphered body; the first case below
    // asks for both kinds in a single step.
    Send("POST", "/api/v1/game/start?random=9",
         GameBody(R"({"gameCode":"GameBubble","extensions":{"step":101},"stat":null,)"
                  R"("awards":[{"type":3}],"ok":true,"rate":0.5})"));
    Send("POST", "/api/v1/login/visitor", R"({"aid":"a1","country":"CN"})");
    // %2D is an escaped '-', so appkey=lanterncat-dev matches only once the query has been
    // decoded.
    Send("GET", "/api/v1/cb/activated?eventType=-1&appkey=lanterncat%2Ddev");
    ASSERT_TRUE(fx.WaitForRequests(3));

    // Only requests matching all the given fields count: extensions.step=102 sees 0 although 1
    // request went to that path. Without a number the step wants at least one match, and 0 passes
    // for a path nobody asked for. Dotted keys walk through objects and array indexes, so
    // awards.0.type finds 3 while awards.1.type is reported as missing.
    struct Case {
        const char* step;
        const char* failure; // empty: the step passes
    } cases[] = {
        {"expect-request /api/v1/game/start gameCode=GameBubble extensions.step=101 random=9", ""},
        {"expect-request /api/v1/game/start 1 stat=null awards.0.type=3 ok=true rate=0.5", ""},
        {"expect-request /api/v1/game/start \"extensions={\\\"step\\\":101}\"", ""},
        {"expect-request /api/v1/game/start extensions.step=102",
         "expected at least 1 request(s) to /api/v1/game/start with extensions.step=102, saw 0 (1 to that "
         "path "
         "in all; the last had extensions.step=101)"},
        {"expect-request /api/v1/game/start awards.1.type=3 stat=",
         "the last had awards.1.type=(missing), stat=null"},
        {"expect-request /api/v1/login/visitor aid=a1 country=CN", ""},
        {"expect-request /api/v1/cb/activated eventType=-1 appkey=lanterncat-dev", ""},
        {"expect-request /api/v1/cb/activated 2", "expected 2 request(s) to /api/v1/cb/activated, saw 1"},
        {"expect-request /api/v1/withdrawal 0", ""},
        {"expect-request /api/v1/withdrawal", "saw 0 (0 to that path in all)"},
        {"expect-request api/v1/withdrawal", "'api/v1/withdrawal' is not a server path"},
        {"expect-request /api/v1/login/visitor aid", "'aid' is not KEY=VALUE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        Status s = Run(c.step);
        if (*c.failure == '\0') {
            EXPECT_EQ(s, Status::Ok) << out.str();
        } else {
            EXPECT_EQ(s, Status::Failed);
            EXPECT_NE(Failure().find(c.failure), std::string::npos) << Failure();
        }
    }
}

TEST_F(ServerStepsTest, ServerFaultAddsARuleByPathOrGameCode) {
    // A leading slash makes the first argument a path, otherwise it is a game code, and the other
    // field stays empty. The second line gives no count and gets 1.
    ASSERT_EQ(Run("server-fault /api/v1/login/visitor 503 2\nserver-fault GameBubble 500\n"), Status::Ok)
        << out.str();
    auto faults = fx.server().Faults();
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_EQ(faults[0].path, "/api/v1/login/visitor");
    EXPECT_EQ(faults[0].gameCode, "");
    EXPECT_EQ(faults[0].status, 503);
    EXPECT_EQ(faults[0].count, 2);
    EXPECT_EQ(faults[1].path, "");
    EXPECT_EQ(faults[1].gameCode, "GameBubble");
    EXPECT_EQ(faults[1].status, 500);
    EXPECT_EQ(faults[1].count, 1);

    // No rule names this path, so only the game code inside the enciphered body can select the
    // 500. That uses up the rule's single count, which takes the list from 2 rules to 1.
    Send("POST", "/api/v1/game/start", GameBody(R"({"gameCode":"GameBubble"})"));
    ASSERT_TRUE(fx.WaitForRequests(1));
    EXPECT_TRUE(fx.HasMessage("POST /api/v1/game/start -> 500")) << "the game-code rule answered";
    EXPECT_EQ(fx.server().Faults().size(), 1u);

    for (const char* bad : {"server-fault /x 200", "server-fault /x 600", "server-fault /x 500 0"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Run(bad), Status::Failed);
    }
    // The refused steps added nothing; the login rule is still the one left.
    EXPECT_EQ(fx.server().Faults().size(), 1u);
}

TEST_F(ServerStepsTest, ServerDaySetsTheServerClockOffset) {
    ASSERT_EQ(Run("server-day 3"), Status::Ok) << out.str();
    EXPECT_EQ(fx.server().Clock().DayOffset(), 3);
    ASSERT_EQ(Run("server-day -2"), Status::Ok) << out.str();
    EXPECT_EQ(fx.server().Clock().DayOffset(), -2);
    // A word, a fraction and a whole number that is too large all get the same message.
    for (const char* bad : {"server-day soon", "server-day 1.5", "server-day 99999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Run(bad), Status::Failed);
        EXPECT_NE(Failure().find("is not a whole number of days"), std::string::npos) << Failure();
    }
    EXPECT_EQ(fx.server().Clock().DayOffset(), -2);
}

TEST_F(ServerStepsTest, WithoutAnInProcessServerTheStepsSayWhy) {
    // Clears only the context's pointer; the fixture's server keeps running. The steps below have
    // valid arguments, so the absent server is their one reason to fail.
    context.SetLocalServer(nullptr);
    for (const char* step : {"expect-request /api/v1/login/visitor", "server-fault /x 500", "server-day 1"}) {
        SCOPED_TRACE(step);
        EXPECT_EQ(Run(step), Status::Failed);
        EXPECT_NE(Failure().find("needs the in-process reward server"), std::string::npos) << Failure();
    }
}

} // namespace
