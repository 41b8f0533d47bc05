// The host program run in-process: what the options do to the runtime it boots.
#include "host/Host.h"

#include "engine/core/Runtime.h"
#include "engine/io/DataFolder.h"
#include "host/ScriptContext.h"
#include "host/StepTable.h"
#include "sdk/config/QMConfig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Data folder of the runtime the last "note-data-folder" step ran in.
fs::path gSeenDataFolder;
// The SDK's game server address and the local server's cipher settings, seen by "note-server".
std::string gSeenGameUrl, gSeenServerUrl;

class HostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!host::StepTable::Global().Has("note-data-folder"))
            host::RegisterStep({"note-data-folder", "", [](host::ScriptContext& c, const host::ParsedStep&) {
                                    gSeenDataFolder = c.Runtime().Data().Path();
                                }});
        if (!host::StepTable::Global().Has("note-server"))
            host::RegisterStep({"note-server", "", [](host::ScriptContext&, const host::ParsedStep&) {
                                    auto config = QM::QMConfig::Instance();
                                    gSeenGameUrl = config ? config->gameUrl : "";
                                }});
        std::string pattern = (fs::temp_directory_path() / "lanterncat-host-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    int RunScript(host::HostOptions options, const std::string& script) {
        fs::path file = dir / "script.txt";
        std::ofstream(file, std::ios::binary) << script;
        options.resourcesDir = LC_SOURCE_DIR "/resources";
        options.script = file;
        options.fast = true;
        options.seed = 1;
        host::Host h(std::move(options), out, err);
        int status = h.Run();
        gSeenServerUrl = h.ServerBaseUrl();
        return status;
    }

    testing_support::LogCapture log;
    fs::path dir;
    std::ostringstream out, err;
};

TEST_F(HostTest, DataOptionIsTheFolderTheRuntimeUses) {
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
    EXPECT_TRUE(gSeenServerUrl.starts_with("http://127.0.0.1:")) << gSeenServerUrl;
    EXPECT_EQ(gSeenGameUrl, gSeenServerUrl);
}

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
