#include "engine/platform/Log.h"

#include <gtest/gtest.h>

namespace {

using engine::Log;
using engine::LogType;

class LogTest : public ::testing::Test {
  protected:
    void TearDown() override { Log::Reset(); }
};

TEST_F(LogTest, PassesTellsWhetherAMessageWouldReachTheConsoleOrAHook) {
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
        Log::Reset();
        Log::SetEnabled(c.enabled);
        Log::SetConsole(c.console);
        Log::SetFilter(c.filter);
        int heard = 0;
        if (c.hook) Log::AddHook([&](const std::string&, const std::string&, int, LogType) { ++heard; });
        EXPECT_EQ(Log::Passes(c.type), c.passes) << c.what;
        // It agrees with what a write does.
        if (c.hook) {
            Log::SetConsole(false);
            Log::Write(c.type, "probe", std::source_location::current());
            EXPECT_EQ(heard == 1, c.passes) << c.what;
        }
    }
}

} // namespace
