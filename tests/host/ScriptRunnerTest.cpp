/*
 * Drives ScriptRunner inside the test process with a table of three small steps in place of the
 * real ones. Steps record what they did in ran, while the echo and the verdicts are collected in
 * out, so a test can compare what was executed with what was reported. RunScript takes a whole
 * text, and RunLine takes one console line with its number.
 */
#include "host/ScriptRunner.h"
#include "engine/core/Runtime.h"
#include "host/FrameClock.h"
#include "host/HostLoop.h"
#include "host/ScriptContext.h"
#include "host/StepTable.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

using host::ParsedStep;
using host::ScriptContext;
using host::ScriptRunner;
using Status = host::ScriptRunner::Status;

namespace {

// A table of steps that record what ran: "note WORD", "boom STRING" (fails), "sleep NUMBER" (runs frames).
class ScriptRunnerTest : public ::testing::Test {
  protected:
    // No limit by default, which also gives TEST_F the default constructor it needs; a derived
    // fixture can pass one.
    explicit ScriptRunnerTest(std::optional<double> limit = std::nullopt)
        : clock(true), loop(rt, clock, limit), context(loop, out) {
        table.Add(
            {"note", "WORD", [this](ScriptContext&, const ParsedStep& s) { ran.push_back(s.Text(0)); }});
        // Throwing StepError is how a step fails; its text ends up after "FAIL line N: ".
        table.Add({"boom", "STRING",
                   [](ScriptContext&, const ParsedStep& s) { throw host::StepError(s.Text(0)); }});
        // "slept" is recorded only if RunSeconds returns, so a run cut short leaves no trace in
        // ran.
        table.Add({"sleep", "NUMBER", [this](ScriptContext& c, const ParsedStep& s) {
                       c.RunSeconds(s.Number(0));
                       ran.push_back("slept");
                   }});
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::istringstream in(out.str());
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }

    // Members are built in declaration order: loop needs rt and clock, and context needs loop and
    // out, so keep this order.
    engine::Runtime rt;
    host::FrameClock clock;
    host::HostLoop loop;
    std::ostringstream out;
    ScriptContext context;
    host::StepTable table;
    std::vector<std::string> ran;
};

TEST_F(ScriptRunnerTest, PassingScriptEchoesEveryStepAndCountsThem) {
    ScriptRunner runner(table, context);
    EXPECT_EQ(runner.RunScript("# setup\nnote a\n\nnote \"b c\"\nsleep 0.5\n"), Status::Ok);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b c", "slept"}));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"line 2: note a", "line 4: note \"b c\"",
                                                 "line 5: sleep 0.5", "script ok: 3 steps"}));
    // Half a second at 60 frames a second; the note steps advance no frames.
    EXPECT_EQ(rt.Time().frameCount, 30u);
}

TEST_F(ScriptRunnerTest, FailedStepStopsTheScriptWithItsLineNumber) {
    ScriptRunner runner(table, context);
    EXPECT_EQ(runner.RunScript("note a\n# comment\n\nboom \"the lamp is off\"\nnote never\n"),
              Status::Failed);
    EXPECT_EQ(ran, std::vector<std::string>{"a"});
    EXPECT_EQ(Lines(), (std::vector<std::string>{"line 1: note a", "line 4: boom \"the lamp is off\"",
                                                 "FAIL line 4: the lamp is off"}));
}

TEST_F(ScriptRunnerTest, BadLineFailsBeforeAnythingRuns) {
    ScriptRunner runner(table, context);
    EXPECT_EQ(runner.RunScript("note a\r\nnote b\r\n\r\nnote\r\n"), Status::Failed);
    EXPECT_TRUE(ran.empty());
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0].rfind("FAIL line 4: note: missing WORD", 0), 0u) << Lines()[0];
}

TEST_F(ScriptRunnerTest, ConsoleLinesGoOnAfterAFailure) {
    ScriptRunner runner(table, context);
    EXPECT_EQ(runner.RunLine("boom \"x\"", 1), Status::Failed);
    EXPECT_EQ(runner.RunLine("nope", 2), Status::Failed);
    EXPECT_EQ(runner.RunLine("", 3), Status::Ok);
    EXPECT_EQ(runner.RunLine("note y", 4), Status::Ok);
    EXPECT_EQ(ran, std::vector<std::string>{"y"});
    // Only "note y" counts: not the failed step, the unknown one or the empty line.
    EXPECT_EQ(runner.StepsRun(), 1);
    auto lines = Lines();
    // The echo of boom and its failure, the unknown step's failure without an echo, and the echo
    // of note y. The empty line prints nothing.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "FAIL line 1: x");
    EXPECT_EQ(lines[2].rfind("FAIL line 2: unknown step 'nope'", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3], "line 4: note y");
}

class LimitedScriptRunnerTest : public ScriptRunnerTest {
  protected:
    LimitedScriptRunnerTest() : ScriptRunnerTest(1.0) {}
};

TEST_F(LimitedScriptRunnerTest, TimeLimitEndsTheScriptInsideAStep) {
    ScriptRunner runner(table, context);
    EXPECT_EQ(runner.RunScript("note a\nsleep 5\nnote never\n"), Status::Ended);
    EXPECT_EQ(ran, std::vector<std::string>{"a"});
    // "sleep 5" would take 300 frames, but the one-second limit stops it after 60.
    EXPECT_EQ(rt.Time().frameCount, 60u);
    EXPECT_NE(out.str().find("stopped at line 2: time limit reached"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("script ok"), std::string::npos);
}

} // namespace
