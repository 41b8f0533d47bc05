/*
 * Parses single script lines and checks whether each becomes a step, a blank or an error, and with
 * which arguments or message. The fixture's tests use a table holding the built-in steps, while
 * most of the later ones fill an empty table to pin down the pattern language: optional elements
 * in brackets, names after a colon, repeats with dots and choices with bars. Parsing needs only
 * the table; a runtime and context are built in the one test that calls a handler.
 */
#include "host/StepTable.h"
#include "engine/core/Runtime.h"
#include "host/BuiltinSteps.h"
#include "host/FrameClock.h"
#include "host/HostLoop.h"
#include "host/ScriptContext.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using host::LineParse;
using host::ParsedStep;
using host::StepTable;

namespace {

class StepTableTest : public ::testing::Test {
  protected:
    StepTableTest() { host::RegisterBuiltinSteps(table); }
    StepTable table;
};

// Arguments as the handler sees them: present ones by text, absent optional ones as nullopt.
std::vector<std::optional<std::string>> Args(const ParsedStep& s) {
    std::vector<std::optional<std::string>> out;
    // Keeps an absent argument apart from an empty one: `say` gives nullopt where `say ""` gives
    // "". The cast is needed because a string and nullopt have no common type for the conditional.
    for (const auto& a : s.args) out.push_back(a.present ? std::optional<std::string>(a.text) : std::nullopt);
    return out;
}

TEST_F(StepTableTest, EveryStepKindParses) {
    using A = std::vector<std::optional<std::string>>;
    const std::optional<std::string> none;
    // An optional argument that is left out still holds its slot, so positions stay fixed: `drag
    // Cat1 Cat2` gives three slots, the last one absent. One keyword can have several forms, and
    // the slots show which one matched: `tree 2` fills a single slot, `tree "2"` has two. The last
    // case covers tabs, repeated spaces and the carriage return of a CRLF file.
    struct Case {
        const char* line;
        const char* keyword;
        A args;
    } cases[] = {
        {"wait 0.5", "wait", {"0.5"}},
        {"frames 3", "frames", {"3"}},
        {"tap Canvas/Button", "tap", {"Canvas/Button"}},
        {"tap /Canvas/Button", "tap", {"/Canvas/Button"}},
        {"down Button", "down", {"Button"}},
        {"up Button", "up", {"Button"}},
        {"drag Cat1 Cat2", "drag", {"Cat1", "Cat2", none}},
        {"drag Cat1 \"Slot (2)\" 12", "drag", {"Cat1", "Slot (2)", "12"}},
        {"back", "back", {}},
        {"expect Title exists", "expect", {"Title", "exists"}},
        {"expect Title missing", "expect", {"Title", "missing"}},
        {"expect Title active", "expect", {"Title", "active"}},
        {"expect Title inactive", "expect", {"Title", "inactive"}},
        {"expect Title text \"Hello\"", "expect", {"Title", "text", "Hello"}},
        {"expect Title text~ \"ell\"", "expect", {"Title", "text~", "ell"}},
        {"expect Icon sprite \"ui/icon\"", "expect", {"Icon", "sprite", "ui/icon"}},
        {"wait-text-change redText", "wait-text-change", {"redText", none}},
        {"wait-text-change \"Image (1)\" 2.5", "wait-text-change", {"Image (1)", "2.5"}},
        {"print \"Image (1)\"", "print", {"Image (1)"}},
        {"tree", "tree", {none, none}},
        {"tree Canvas", "tree", {"Canvas", none}},
        {"tree Canvas 2", "tree", {"Canvas", "2"}},
        {"tree 2", "tree", {"2"}},           // a bare number is a depth
        {"tree \"2\"", "tree", {"2", none}}, // a quoted one names an object
        {"pause", "pause", {}},
        {"resume", "resume", {}},
        {"  \twait   1  \r", "wait", {"1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        LineParse p = table.ParseLine(c.line, 7);
        // Has to stop here on a mismatch, since the lines below go through step.def, which only a
        // parsed step is sure to have.
        ASSERT_EQ(p.kind, LineParse::Kind::Step) << p.error;
        EXPECT_EQ(p.step.def->keyword, c.keyword);
        EXPECT_EQ(p.step.line, 7);
        EXPECT_EQ(Args(p.step), c.args);
    }
}

TEST_F(StepTableTest, NumbersAreParsedAsValues) {
    LineParse wait = table.ParseLine("wait 2.25", 1);
    ASSERT_EQ(wait.kind, LineParse::Kind::Step);
    EXPECT_DOUBLE_EQ(wait.step.Number(0), 2.25);
    LineParse drag = table.ParseLine("drag a b 40", 1);
    ASSERT_EQ(drag.kind, LineParse::Kind::Step);
    // Slots count from 0 after the keyword, so the third argument of drag is number 2.
    EXPECT_DOUBLE_EQ(drag.step.Number(2), 40);
}

TEST_F(StepTableTest, QuotedStringsUnescape) {
    LineParse p = table.ParseLine(R"x(expect "Image (1)" text "say \"hi\" \\ # not a comment")x", 1);
    ASSERT_EQ(p.kind, LineParse::Kind::Step) << p.error;
    EXPECT_EQ(p.step.Text(0), "Image (1)");
    // Slot 1 holds the word `text` itself, which is why the quoted string is in slot 2.
    EXPECT_EQ(p.step.Text(2), R"(say "hi" \ # not a comment)");
    // An empty quoted string is a valid text.
    LineParse empty = table.ParseLine(R"(expect Title text "")", 1);
    ASSERT_EQ(empty.kind, LineParse::Kind::Step) << empty.error;
    EXPECT_EQ(empty.step.Text(2), "");
}

TEST_F(StepTableTest, CommentsAndBlankLinesAreNoSteps) {
    // The # needs no space after it, and neither an empty line nor one of mere white space is an
    // error.
    for (const char* line : {"", "   ", "\t", "# a comment", "   # indented comment", "#tap Button"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(table.ParseLine(line, 1).kind, LineParse::Kind::Blank);
    }
}

TEST_F(StepTableTest, BadLinesSayWhy) {
    // The reasons are substrings of the full message. A quoted "1" is not taken as a number, and
    // the message shows it with its quotes. Columns count from 1: in `tap "Image (1)` the quote is
    // the fifth character. The doubled backslash in the \\n case puts a backslash and an n into
    // the line, not a line break.
    struct Case {
        const char* line;
        const char* reason;
    } cases[] = {
        {"tapp Button", "unknown step 'tapp'"},
        {"wait", "wait: missing SECONDS"},
        {"wait soon", "SECONDS must be a non-negative number, got 'soon'"},
        {"wait -1", "SECONDS must be a non-negative number, got '-1'"},
        {"wait \"1\"", "SECONDS must be a non-negative number, got \"1\""},
        {"wait 1 2", "unexpected argument '2'"},
        {"frames 1.5", "COUNT must be a non-negative whole number, got '1.5'"},
        {"tap", "tap: missing PATH"},
        {"tap Canvas Button", "unexpected argument 'Button'"},
        {"drag a", "drag: missing TO"},
        {"drag a b many", "STEPS must be a non-negative whole number, got 'many'"},
        {"back now", "back: unexpected argument 'now'"},
        {"expect Title", "missing exists|missing|active|inactive|text|text~|sprite"},
        {"expect Title visible", "expected exists|missing|active|inactive|text|text~|sprite, got 'visible'"},
        {"expect Title text Hello", "TEXT must be a quoted string, got 'Hello'"},
        {"expect Title text", "missing TEXT"},
        {"expect \"\" exists", "PATH is empty"},
        {"tap \"Image (1)", "unterminated quote starting at column 5"},
        {"tap \"a\\n\"", "unknown escape \\n"},
        {"tap \"a\"b", "missing space after the quoted text"},
        {"tap Image\"(1)\"", "stray quote"},
        {"\"tap\" Button", "a step starts with a keyword"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        LineParse p = table.ParseLine(c.line, 3);
        ASSERT_EQ(p.kind, LineParse::Kind::Error);
        EXPECT_NE(p.error.find(c.reason), std::string::npos) << p.error;
    }
}

TEST_F(StepTableTest, UnknownStepListsTheKnownOnesOnce) {
    LineParse p = table.ParseLine("jump", 1);
    ASSERT_EQ(p.kind, LineParse::Kind::Error);
    EXPECT_NE(p.error.find("wait, frames, tap"), std::string::npos) << p.error;
    // expect has several forms under one keyword, and the list must name it once.
    EXPECT_EQ(p.error.find("expect, expect"), std::string::npos) << p.error;
}

TEST_F(StepTableTest, ErrorsShowTheUsage) {
    LineParse p = table.ParseLine("drag", 1);
    ASSERT_EQ(p.kind, LineParse::Kind::Error);
    // The usage text comes with the error for a missing argument and puts the optional one in
    // brackets.
    EXPECT_NE(p.error.find("usage: drag FROM TO [STEPS]"), std::string::npos) << p.error;
}

TEST(StepTablePatterns, NewStepIsOneEntry) {
    StepTable table;
    std::vector<std::string> seen;
    // A name after the colon replaces the type in the usage line, so INT:times is shown as TIMES,
    // while the unnamed WORD keeps its type.
    table.Add({"say", "WORD [INT:times]", [&](host::ScriptContext&, const ParsedStep& s) {
                   // Has(1) tells whether the optional number was given. The line below supplies
                   // "hello there" and 3, which join to "hello therex3".
                   seen.push_back(s.Text(0) + (s.Has(1) ? "x" + s.Text(1) : ""));
               }});
    LineParse p = table.ParseLine("say \"hello there\" 3", 1);
    ASSERT_EQ(p.kind, LineParse::Kind::Step) << p.error;
    engine::Runtime rt;
    host::FrameClock clock(true);
    host::HostLoop loop(rt, clock);
    std::ostringstream out;
    host::ScriptContext context(loop, out);
    // Parsing alone does not run the handler: seen ends up with exactly one entry, from this call.
    p.step.def->handler(context, p.step);
    EXPECT_EQ(seen, std::vector<std::string>{"hello therex3"});
    EXPECT_EQ(table.Usage(), std::vector<std::string>{"say WORD [TIMES]"});
}

TEST(StepTablePatterns, ARepeatedLastElementTakesEveryWordLeft) {
    StepTable table;
    auto noop = [](host::ScriptContext&, const ParsedStep&) {};
    table.Add({"list", "WORD:name [INT:n...]", noop});
    table.Add({"say", "[TEXT:arg...]", noop});
    using A = std::vector<std::optional<std::string>>;
    const std::optional<std::string> none;
    // A repeat gives one slot for each word it takes, so `list a 1 22 333` fills four. With no
    // word left it still leaves one absent slot. Every word is checked against the type, which is
    // why `list a 1 x` fails at its last word.
    struct Case {
        const char* line;
        A args; // empty with `error` set: the line is refused
        const char* error = "";
    } cases[] = {
        {"list a", {"a", none}},
        {"list a 1", {"a", "1"}},
        {"list a 1 22 333", {"a", "1", "22", "333"}},
        {"list a 1 x", {}, "N must be a non-negative whole number, got 'x'"},
        {"say", {none}},
        {"say \"\" b \"c d\"", {"", "b", "c d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        LineParse p = table.ParseLine(c.line, 1);
        if (*c.error) {
            ASSERT_EQ(p.kind, LineParse::Kind::Error);
            EXPECT_NE(p.error.find(c.error), std::string::npos) << p.error;
            // A refused line has no arguments to compare.
            continue;
        }
        ASSERT_EQ(p.kind, LineParse::Kind::Step) << p.error;
        EXPECT_EQ(Args(p.step), c.args);
    }
    // Repeated values are read by their own slots: 1 is in slot 1 and 22 in slot 2.
    EXPECT_EQ(table.ParseLine("list a 1 22", 1).step.Number(2), 22);
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(table.Usage(), (std::vector<std::string>{"list NAME [N ...]", "say [ARG ...]"}));
    // A WORD is never empty; a TEXT may be.
    table.Add({"word", "WORD", noop});
    EXPECT_EQ(table.ParseLine("word \"\"", 1).kind, LineParse::Kind::Error);
}

TEST(StepTablePatterns, RegisteredStepsReachTheGlobalTable) {
    // Unlike the local tables, the global one outlives this test, so the step can still be found
    // by tests that run later in the same process.
    host::RegisterStep({"test-ping", "PATH", [](host::ScriptContext&, const ParsedStep&) {}});
    EXPECT_EQ(StepTable::Global().ParseLine("test-ping Title", 1).kind, LineParse::Kind::Step);
    // The built-in steps are there as well.
    EXPECT_EQ(StepTable::Global().ParseLine("wait 1", 1).kind, LineParse::Kind::Step);
}

TEST(StepTablePatterns, MalformedPatternsAreRefused) {
    auto noop = [](host::ScriptContext&, const ParsedStep&) {};
    // A keyword is one non-empty word. Optional elements follow the required ones, since in
    // `[PATH] INT` a single word could belong to either. Nothing may follow a repeat, because it
    // takes all the words left. Empty choices, empty brackets and an unclosed quote are refused
    // too.
    struct Case {
        const char* keyword;
        const char* pattern;
    } cases[] = {
        {"", "PATH"},
        {"two words", "PATH"},
        {"opt", "[PATH] INT"},
        {"bars", "a||b"},
        {"colon", "a:b"},
        {"brackets", "[]"},
        {"quote", "\"PATH"},
        {"after repeat", "[WORD...] [INT]"},
        {"repeat not optional", "WORD... INT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + " / " + c.pattern);
        // A new table for each case keeps the outcome independent of the patterns tried before.
        StepTable table;
        EXPECT_THROW(table.Add({c.keyword, c.pattern, noop}), std::invalid_argument);
    }
    StepTable table;
    // A null handler is refused when the step is added, not when a script first reaches it.
    EXPECT_THROW(table.Add({"nohandler", "", nullptr}), std::invalid_argument);
}

} // namespace
