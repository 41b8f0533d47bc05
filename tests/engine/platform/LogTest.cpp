/*
 * Checks how the static log decides what reaches its hooks and standard error, through the enabled
 * switch, the type filter, holds placed on either, and the console setting. The fixture gathers
 * hooked messages in a list that its tests compare with what they wrote. Log state outlives a
 * single test, so the fixture restores it in its teardown, while the stand-alone table test resets
 * the log around its rows.
 */
#include "engine/platform/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Log;
using engine::LogType;

namespace {

// Every message the hooks see, and the log put back to its defaults afterwards.
class LogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        hook_ = Log::AddHook(
            [this](const std::string& m, const std::string&, int, LogType) { seen.push_back(m); });
    }
    // Releasing comes before setting because a held filter or switch ignores its setter, and the
    // hold would carry over into the next test. The hook is removed because it captures this
    // fixture, which is destroyed after the test.
    void TearDown() override {
        Log::RemoveHook(hook_);
        Log::ReleaseFilter();
        Log::ReleaseEnabled();
        Log::SetEnabled(true);
        Log::SetFilter(LogType::Info);
        Log::SetConsole(true);
    }

    // Protected rather than private because each TEST_F body is a subclass of the fixture and
    // reads it.
    std::vector<std::string> seen;

  private:
    int hook_ = 0;
};

TEST_F(LogTest, AHeldFilterIgnoresLaterSetFilterUntilReleased) {
    Log::SetConsole(false);
    Log::HoldFilter(LogType::Error);
    Log::SetFilter(LogType::Info); // what the SDK's configuration does at login
    EXPECT_EQ(Log::Filter(), LogType::Error);
    Log::Info("dropped");
    Log::Error("kept");
    EXPECT_EQ(seen, (std::vector<std::string>{"kept"}));

    // The filter is set again after the release, so the check does not depend on which value a
    // release leaves behind.
    Log::ReleaseFilter();
    Log::SetFilter(LogType::Info);
    Log::Info("after release");
    EXPECT_EQ(seen.back(), "after release");
}

TEST_F(LogTest, AHeldSwitchIgnoresLaterSetEnabledUntilReleased) {
    Log::SetConsole(false);
    Log::HoldEnabled(true);
    Log::SetEnabled(false); // what the game does when it wakes
    EXPECT_TRUE(Log::Enabled());
    Log::Info("still on");
    EXPECT_EQ(seen, (std::vector<std::string>{"still on"}));

    // A second hold replaces the first with no release between them. "held off" is dropped
    // although the setter asked for on, so the list keeps its one earlier message.
    Log::HoldEnabled(false);
    Log::SetEnabled(true);
    Log::Info("held off");
    EXPECT_EQ(seen.size(), 1u);

    Log::ReleaseEnabled();
    Log::SetEnabled(true);
    Log::Info("released");
    EXPECT_EQ(seen.back(), "released");
}

TEST_F(LogTest, AlwaysReachesStandardErrorWhateverTheSwitchAndFilter) {
    struct Case {
        bool enabled;
        LogType filter;
        bool hooked; // the hooks see it only when the log passes it
    } cases[] = {
        {false, LogType::Info, false},
        {true, LogType::Exception, false},
        {true, LogType::Info, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.enabled) + " " + engine::LogTypeName(c.filter));
        seen.clear();
        Log::SetEnabled(c.enabled);
        Log::SetFilter(c.filter);
        testing::internal::CaptureStderr();
        Log::Always(LogType::Error, "save moved aside");
        // The ordinary error is the control: it obeys the switch and filter. With the log on and
        // the filter at Exception it is dropped, while the line written through Always still
        // appears.
        Log::Error("plain error");
        std::string err = testing::internal::GetCapturedStderr();
        // Equal first and last positions mean a single occurrence, but both are npos when the line
        // is missing, so the next check has to rule that out.
        EXPECT_EQ(err.find("[error] save moved aside\n"), err.rfind("[error] save moved aside\n")) << "once";
        EXPECT_NE(err.find("[error] save moved aside\n"), std::string::npos) << err;
        EXPECT_EQ(err.find("plain error") != std::string::npos, c.hooked) << err;
        EXPECT_EQ(!seen.empty(), c.hooked);
    }

    // A console switched off (tests capturing the log) stays quiet.
    Log::SetConsole(false);
    Log::SetEnabled(false);
    testing::internal::CaptureStderr();
    Log::Always(LogType::Error, "quiet");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(LogPassesTest, TellsWhetherAMessageWouldReachTheConsoleOrAHook) {
    struct Case {
        const char* what;
        bool enabled, console, hook;
        LogType filter, type;
        bool passes;
    };
    const Case cases[] = {
        {"defaults", true, true, false, LogType::Info, LogType::Info, true},
        {"log off", false, true, true, LogType::Info, LogType::Error, false},
        {"below the filter", true, true, true, LogType::Warning, LogType::Info, false},
        {"at the filter", true, true, false, LogType::Warning, LogType::Warning, true},
        {"exceptions pass any filter", true, true, false, LogType::Exception, LogType::Exception, true},
        {"no console and no hook", true, false, false, LogType::Info, LogType::Info, false},
        {"a hook without console", true, false, true, LogType::Info, LogType::Info, true},
    };
    for (const Case& c : cases) {
        // The reset has to drop hooks as well as settings. A hook refers to a counter that lives
        // for one iteration, and the row with neither console nor hook would wrongly pass if an
        // earlier hook remained.
        Log::Reset();
        Log::SetEnabled(c.enabled);
        Log::SetConsole(c.console);
        Log::SetFilter(c.filter);
        int heard = 0;
        if (c.hook) Log::AddHook([&](const std::string&, const std::string&, int, LogType) { ++heard; });
        EXPECT_EQ(Log::Passes(c.type), c.passes) << c.what;
        // It agrees with what a write does.
        if (c.hook) {
            // Turning the console off keeps the probe out of the test output. A hook alone is
            // enough for a message to pass, so the expected answer stays the same.
            Log::SetConsole(false);
            Log::Write(c.type, "probe", std::source_location::current());
            EXPECT_EQ(heard == 1, c.passes) << c.what;
        }
    }
    Log::Reset();
}

} // namespace
