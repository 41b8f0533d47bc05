/*
 * Checks a crash reporter that appends each report as one JSON line to a file in the data folder
 * and keeps the reports of the current run in memory. The user id may be set before Start, but
 * reports are accepted only once Start has succeeded with an app id. Tests reach the reporter
 * through a Runtime or build it directly on a DataFolder, then compare the file's lines, the list
 * in memory and the captured log.
 */
#include "engine/platform/CrashReporter.h"
#include "engine/core/Runtime.h"
#include "engine/io/DataFolder.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using engine::CrashReporter;
using testing_support::LogCapture;
using testing_support::ScratchDir;
using testing_support::WriteRaw;
namespace fs = std::filesystem;

namespace {

// Splits on line feeds alone and reads in binary, so carriage returns stay visible. A file that
// cannot be opened gives an empty list.
std::vector<std::string> Lines(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Tests create the runtime or reporter as a local, so it is gone before the scratch folder that
// holds its file is destroyed.
class CrashReporterTest : public ::testing::Test {
  protected:
    fs::path ReportFile() const { return scratch.Path() / CrashReporter::kFileName; }

    ScratchDir scratch;
    LogCapture log;
};

// A dropped report leaves no trace in memory or on disk, not even an empty file; only the warning
// tells of it.
TEST_F(CrashReporterTest, ReportsBeforeStartAreDropped) {
    engine::Runtime rt({scratch.Path()});
    rt.Crash().SetUserId("u-1");
    rt.Crash().ReportException("NullReferenceException", "boom", "at A()");
    EXPECT_FALSE(rt.Crash().Started());
    EXPECT_TRUE(rt.Crash().Reports().empty());
    EXPECT_FALSE(fs::exists(ReportFile()));
    EXPECT_TRUE(log.Contains("dropped", engine::LogType::Warning));
}

TEST_F(CrashReporterTest, EachReportIsOneJsonLineWithTheClientState) {
    engine::Runtime rt({scratch.Path()});
    auto& crash = rt.Crash();
    crash.SetUserId("user-77");
    crash.Start("app-123", "huawei", "1.4.2", false);
    ASSERT_TRUE(crash.Started());
    // The line breaks must be escaped in the JSON. Written raw, they would split this report over
    // several lines and break the count of two.
    crash.ReportException("IndexOutOfRange", "said \"no\"\nthen 崩溃", "at A()\n  at B()\r\n");
    // Each report takes the user id current at that moment, so the first keeps user-77.
    crash.SetUserId("user-78");
    // The bytes FF and FE never occur in valid UTF-8. The line must still parse, and the test
    // leaves open what replaces them.
    crash.ReportException("Invalid", std::string("bad \xff\xfe bytes"), "");

    auto lines = Lines(ReportFile());
    ASSERT_EQ(lines.size(), 2u);
    // The ordered type keeps the keys as they stand in the file; plain json would sort them and
    // hide their order.
    auto first = nlohmann::ordered_json::parse(lines[0]);
    std::vector<std::string> keys;
    for (auto& [k, v] : first.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"time", "appId", "channel", "version", "userId", "debug",
                                              "type", "message", "stack"}));
    EXPECT_EQ(first["appId"], "app-123");
    EXPECT_EQ(first["channel"], "huawei");
    EXPECT_EQ(first["version"], "1.4.2");
    EXPECT_EQ(first["userId"], "user-77");
    EXPECT_EQ(first["debug"], false);
    EXPECT_EQ(first["type"], "IndexOutOfRange");
    EXPECT_EQ(first["message"], "said \"no\"\nthen 崩溃");
    EXPECT_EQ(first["stack"], "at A()\n  at B()\r\n");
    // The time differs on each run, so only its length is checked.
    EXPECT_EQ(first["time"].get<std::string>().size(), 20u) << first["time"];

    auto second = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(second["userId"], "user-78");
    EXPECT_EQ(second["type"], "Invalid");
    EXPECT_NE(second["message"].get<std::string>().find("bytes"), std::string::npos);

    ASSERT_EQ(crash.Reports().size(), 2u);
    EXPECT_EQ(crash.Reports()[0].message, "said \"no\"\nthen 崩溃");
    EXPECT_EQ(crash.Reports()[1].userId, "user-78");
}

// Two runtimes use the same folder one after the other. The file grows across runs, while the list
// in memory starts empty each time.
TEST_F(CrashReporterTest, ReportsOfEarlierRunsAreKept) {
    for (int run = 0; run < 2; ++run) {
        engine::Runtime rt({scratch.Path()});
        rt.Crash().Start("app", "ch", "1.0", false);
        rt.Crash().ReportException("Run" + std::to_string(run), "m", "s");
        EXPECT_EQ(rt.Crash().Reports().size(), 1u);
    }
    auto lines = Lines(ReportFile());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(lines[0])["type"], "Run0");
    EXPECT_EQ(nlohmann::json::parse(lines[1])["type"], "Run1");
}

// A refused Start with an empty id does not block a later one, but after a success the first
// values stay. Each of the two ineffective calls logs a warning.
TEST_F(CrashReporterTest, StartTakesEffectOnceAndNeedsAnAppId) {
    engine::DataFolder folder(scratch.Path());
    CrashReporter crash(folder);
    crash.Start("", "ch", "1.0", false);
    EXPECT_FALSE(crash.Started());
    crash.Start("first", "ch", "1.0", true);
    crash.Start("second", "other", "2.0", false);
    EXPECT_EQ(crash.AppId(), "first");
    EXPECT_EQ(crash.Channel(), "ch");
    EXPECT_TRUE(crash.Debug());
    EXPECT_EQ(log.Count(engine::LogType::Warning), 2u);
}

TEST_F(CrashReporterTest, TheLogNeverShowsTheUserId) {
    engine::DataFolder folder(scratch.Path());
    CrashReporter crash(folder);
    crash.SetUserId("secret-user-9");
    crash.Start("app", "ch", "1.0", true);
    crash.ReportException("E", "debug mode shows this", "s");
    // Debug mode copies reports to the log. Checking this first shows that the loop below has real
    // entries to search.
    EXPECT_TRUE(log.Contains("debug mode shows this"));
    for (const auto& e : log.Entries())
        EXPECT_EQ(e.message.find("secret-user-9"), std::string::npos) << e.message;
}

} // namespace
