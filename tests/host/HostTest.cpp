// The host program run in-process: what the options do to the runtime it boots.
#include "host/Host.h"
#include "host/RunClock.h"

#include "engine/core/Runtime.h"
#include "engine/io/DataFolder.h"
#include "engine/platform/Clock.h"
#include "host/ScriptContext.h"
#include "host/StepTable.h"
#include "host/java_sim/SimulatedJavaSide.h"
#include "sdk/config/QMConfig.h"
#include "support/LogCapture.h"
#include "support/SdkState.h"

#include "devserver/GameEndpoints.h"
#include "devserver/Server.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Data folder of the runtime the last "note-data-folder" step ran in.
fs::path gSeenDataFolder;
// The SDK's game server address and the local server's cipher settings, seen by "note-server".
std::string gSeenGameUrl, gSeenServerUrl;
// The program's clock and the in-process server's, in Unix ms, at each "note-clocks".
std::vector<std::pair<std::int64_t, std::int64_t>> gSeenClocks;
// The in-process server's settings at "note-settings".
nlohmann::json gSeenSettings;
// The simulated Java side's WeChat answer delay at "note-java".
int gSeenWeChatFrames = -1;

// Runs the host program with a short script and reads back what the script's "note-" steps saw.
// The runtime lives inside the Host and is gone when RunScript returns, so those steps copy values
// into the file's globals while the program is still running.
class HostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test runs the program in this process: start from the SDK's fresh state, as a new
        // process would.
        testing_support::ResetSdkState();
        // The step table is global to the process and outlives a test, so each probe is registered
        // only when it is not there yet. The lambdas capture nothing and write to globals, which
        // keeps them valid for later tests.
        if (!host::StepTable::Global().Has("note-data-folder"))
            host::RegisterStep({"note-data-folder", "", [](host::ScriptContext& c, const host::ParsedStep&) {
                                    gSeenDataFolder = c.Runtime().Data().Path();
                                }});
        if (!host::StepTable::Global().Has("note-server"))
            host::RegisterStep({"note-server", "", [](host::ScriptContext&, const host::ParsedStep&) {
                                    // Without a config instance the address is noted as empty, so
                                    // a test comparing it with the server's address fails instead
                                    // of crashing.
                                    auto config = QM::QMConfig::Instance();
                                    gSeenGameUrl = config ? config->gameUrl : "";
                                }});
        if (!host::StepTable::Global().Has("note-clocks"))
            host::RegisterStep({"note-clocks", "", [](host::ScriptContext& c, const host::ParsedStep&) {
                                    // The server is read before the program's clock. Tests compare
                                    // the two for equality, which relies on neither moving within
                                    // a step.
                                    auto server = c.LocalServer()->Clock().Now();
                                    gSeenClocks.emplace_back(c.Runtime().GetClock().UnixMillis(),
                                                             devserver::ServerClock::Millis(server));
                                }});
        if (!host::StepTable::Global().Has("note-settings"))
            host::RegisterStep({"note-settings", "", [](host::ScriptContext& c, const host::ParsedStep&) {
                                    gSeenSettings = c.LocalServer()->Settings();
                                }});
        if (!host::StepTable::Global().Has("note-java"))
            host::RegisterStep({"note-java", "", [](host::ScriptContext& c, const host::ParsedStep&) {
                                    auto side =
                                        c.Runtime().Java().SideAs<host::java_sim::SimulatedJavaSide>();
                                    // -1 stands for "no simulated side attached", the same value
                                    // the global starts with.
                                    gSeenWeChatFrames = side ? side->Settings().wechat.frames : -1;
                                }});
        std::string pattern = (fs::temp_directory_path() / "lanterncat-host-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Boots a complete host, runs the script to its end and returns the exit status. Options are
    // taken by value, so the fixed ones set here do not leak back and a test can reuse its own for
    // another run. The data folder stays as the caller chose it, which lets consecutive runs share
    // stored state.
    int RunScript(host::HostOptions options, const std::string& script) {
        fs::path file = dir / "script.txt";
        std::ofstream(file, std::ios::binary) << script;
        options.resourcesDir = LC_SOURCE_DIR "/resources";
        options.script = file;
        options.fast = true;
        options.seed = 1;
        host::Host h(std::move(options), out, err);
        int status = h.Run();
        // Taken while the Host still exists; it is destroyed on return.
        gSeenServerUrl = h.ServerBaseUrl();
        return status;
    }

    testing_support::LogCapture log;
    fs::path dir;
    std::ostringstream out, err;
};

TEST_F(HostTest, DataOptionIsTheFolderTheRuntimeUses) {
    // Cleared so that a path left by an earlier test cannot pass for this run's result.
    gSeenDataFolder.clear();
    host::HostOptions options;
    options.dataDir = dir / "data";
    ASSERT_EQ(RunScript(options, "note-data-folder\n"), host::kExitOk) << out.str() << err.str();
    EXPECT_EQ(gSeenDataFolder, dir / "data");
}

TEST_F(HostTest, TheSdkClientsTalkToTheLocalServer) {
    host::HostOptions options;
    options.dataDir = dir / "data";
    ASSERT_EQ(RunScript(options, "note-server\n"), host::kExitOk) << out.str() << err.str();
    // The port is left open here and the comparison below uses the whole address, so the test does
    // not depend on a fixed port.
    EXPECT_TRUE(gSeenServerUrl.starts_with("http://127.0.0.1:")) << gSeenServerUrl;
    EXPECT_EQ(gSeenGameUrl, gSeenServerUrl);
}

std::int64_t NowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Reads the end time a run left in its data folder. The result is -1 if the file cannot be opened;
// a file that opens but holds no number gives 0, since a failed extraction stores zero.
std::int64_t StoredEnd(const fs::path& data) {
    std::ifstream in(data / host::RunClock::kFileName);
    std::int64_t millis = -1;
    in >> millis;
    return millis;
}

TEST_F(HostTest, FastRunsStartWhereTheLastRunEndedAndTheServerKeepsTheirTime) {
    constexpr std::int64_t kDay = 24 * 3600 * 1000;
    host::HostOptions options;
    options.dataDir = dir / "data";
    fs::create_directories(options.dataDir);
    // Ten days ahead is far more than a run can last, so a start at or after this mark can only
    // come from the stored file and not from the system clock.
    const std::int64_t ahead = NowMillis() + 10 * kDay;
    std::ofstream(options.dataDir / host::RunClock::kFileName) << ahead << "\n";

    gSeenClocks.clear();
    // Three readings: at the start, after one second of game time, and after the server has been
    // moved two days on.
    ASSERT_EQ(RunScript(options, "note-clocks\nwait 1\nnote-clocks\nserver-day 2\nnote-clocks\n"),
              host::kExitOk)
        << out.str() << err.str();
    ASSERT_EQ(gSeenClocks.size(), 3u);
    auto [start, serverAtStart] = gSeenClocks[0];
    EXPECT_GE(start, ahead);
    EXPECT_LT(start, ahead + 1000) << "the clock starts at the stored end, not later";
    EXPECT_EQ(serverAtStart, start) << "the server reads the program's clock";
    // 20 ms of slack, a little over one frame at 60 frames a second, because waiting goes by whole
    // frames.
    EXPECT_NEAR(static_cast<double>(gSeenClocks[1].first - start), 1000, 20) << "game time moves the clock";
    EXPECT_EQ(gSeenClocks[1].second, gSeenClocks[1].first);
    // The two-day shift applies to the server alone: its reading is the program's plus 172,800,000
    // ms.
    EXPECT_EQ(gSeenClocks[2].second, gSeenClocks[2].first + 2 * kDay);
    const std::int64_t firstEnd = StoredEnd(options.dataDir);
    // The second reading is about one second after the start, so this also shows that the time
    // played in the run was stored.
    EXPECT_GE(firstEnd, gSeenClocks[1].first);

    // The next run goes on from there; a mark in the past is overtaken by now.
    gSeenClocks.clear();
    ASSERT_EQ(RunScript(options, "note-clocks\n"), host::kExitOk) << out.str() << err.str();
    EXPECT_GE(gSeenClocks.at(0).first, firstEnd);
    // 1000 ms after the Unix epoch is long past, so this run has to start from the present.
    std::ofstream(options.dataDir / host::RunClock::kFileName) << 1000 << "\n";
    gSeenClocks.clear();
    ASSERT_EQ(RunScript(options, "note-clocks\n"), host::kExitOk) << out.str() << err.str();
    // NowMillis is taken after the run, so the start lies slightly before it; a minute leaves room
    // for a slow machine.
    EXPECT_GE(gSeenClocks.at(0).first, NowMillis() - 60'000);
}

TEST_F(HostTest, ServerSettingsFileIsMergedOverTheHostsOwn) {
    host::HostOptions options;
    options.dataDir = dir / "data";
    options.serverSettings = dir / "server.json";
    // Two settings are given and the cipher key is left out, so the checks below can tell a merge
    // from a replacement.
    std::ofstream(*options.serverSettings) << R"({"wxlogin": "1", "VVVVV": "abcdefghijklmnop"})";
    gSeenSettings = nullptr;
    ASSERT_EQ(RunScript(options, "note-settings\n"), host::kExitOk) << out.str() << err.str();
    EXPECT_EQ(gSeenSettings["wxlogin"], "1");
    EXPECT_EQ(gSeenSettings[devserver::GameEndpoints::kIvSetting], "abcdefghijklmnop");
    ASSERT_TRUE(gSeenSettings.contains(devserver::GameEndpoints::kKeySetting)) << "the host's own stay";
    // The server's key has to equal the SDK's, or the two could not read each other's messages.
    EXPECT_EQ(gSeenSettings[devserver::GameEndpoints::kKeySetting], QM::QMConfig::Instance()->PPPPP);

    // The first text is valid JSON but no object; the second is an object with a value the host
    // refuses. Both must end in a usage error that names the option.
    for (const char* bad : {"[1, 2]", R"({"VVVVV": "short"})"}) {
        SCOPED_TRACE(bad);
        std::ofstream(*options.serverSettings, std::ios::trunc) << bad;
        // Emptied so that the message found below belongs to this run.
        err.str("");
        EXPECT_EQ(RunScript(options, "note-settings\n"), host::kExitUsage);
        EXPECT_NE(err.str().find("--server-settings: "), std::string::npos) << err.str();
    }
}

TEST_F(HostTest, JavaSettingsFileReplacesTheResourceOne) {
    host::HostOptions options;
    options.dataDir = dir / "data";
    gSeenWeChatFrames = -1;
    ASSERT_EQ(RunScript(options, "note-java\n"), host::kExitOk) << out.str() << err.str();
    // The value from the resource file is kept for comparison, so the test does not have to know
    // it.
    const int byDefault = gSeenWeChatFrames;

    options.javaSettings = dir / "java.json";
    std::ofstream(*options.javaSettings) << R"({"wechat": {"answer": "code", "frames": 457}})";
    // If the resource file also said 457, the check below would pass even with the option ignored.
    ASSERT_NE(byDefault, 457);
    ASSERT_EQ(RunScript(options, "note-java\n"), host::kExitOk) << out.str() << err.str();
    EXPECT_EQ(gSeenWeChatFrames, 457);

    // Valid JSON of the wrong shape and text that is no JSON at all take the same way out: a usage
    // error before the script counts.
    for (const char* bad : {"[1, 2]", "{not json"}) {
        SCOPED_TRACE(bad);
        std::ofstream(*options.javaSettings, std::ios::trunc) << bad;
        err.str("");
        EXPECT_EQ(RunScript(options, "note-java\n"), host::kExitUsage);
        EXPECT_NE(err.str().find("--java-settings: "), std::string::npos) << err.str();
    }
    // A file named on the command line but absent is an error; there is no silent return to the
    // resource settings.
    options.javaSettings = dir / "missing.json";
    err.str("");
    EXPECT_EQ(RunScript(options, "note-java\n"), host::kExitUsage);
    EXPECT_NE(err.str().find("--java-settings: "), std::string::npos) << err.str();
}

// The data folder does not exist beforehand, so this is a first start. The script calls nothing
// itself: after three seconds both the tracked event and the preload must have come from the
// program. A failed expectation makes the exit status differ from kExitOk.
TEST_F(HostTest, AFreshRunPreloadsTheSdkAdsAtStart) {
    host::HostOptions options;
    options.dataDir = dir / "data";
    ASSERT_EQ(RunScript(options, "wait 3\n"
                                 "expect-event ad_request occasion=0\n"
                                 "expect-call com.lumo3d.player.lumo preloadMixtureAd\n"),
              host::kExitOk)
        << out.str() << err.str();
}

} // namespace
