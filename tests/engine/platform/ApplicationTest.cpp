/*
 * Checks the application facts and device requests that Runtime offers through App(). Settings
 * start from built-in defaults and can be changed by a JSON object or by setters, both of which
 * refuse bad values with a warning and keep the old ones. Screen facts are read from the Runtime's
 * screen, and requests such as opening an address are recorded for later inspection. Each test,
 * and each row of the settings table, builds its own Runtime, so no value carries over.
 */
#include "engine/platform/Application.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Screen.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

using namespace engine;
using nlohmann::json;

namespace {

// The same values are expected before and after loading, so the built-in defaults and
// resources/app.json must be changed together, along with this test.
TEST(ApplicationTest, ShippedSettingsFileHoldsTheDefaults) {
    Runtime rt;
    Application& app = rt.App();
    EXPECT_EQ(app.Platform(), "Android");
    EXPECT_EQ(app.VersionName(), "1.0.0");
    EXPECT_EQ(app.VersionCode(), 1);
    EXPECT_EQ(app.PackageName(), "com.lanterncat.game");
    EXPECT_EQ(app.DeviceModel(), "LanternSim");
    EXPECT_EQ(app.OperatingSystem(), "Android OS 12 / API-31");

    std::ifstream in(std::string(LC_SOURCE_DIR) + "/resources/app.json");
    ASSERT_TRUE(in) << "resources/app.json is missing";
    // With exceptions off, malformed JSON gives a discarded value instead of throwing out of the
    // test.
    json settings = json::parse(in, nullptr, /*allow_exceptions=*/false);
    testing_support::LogCapture log;
    EXPECT_TRUE(app.LoadSettings(settings));
    EXPECT_EQ(log.Count(LogType::Warning), 0u);
    EXPECT_EQ(app.VersionName(), "1.0.0");
    EXPECT_EQ(app.VersionCode(), 1);
    EXPECT_EQ(app.PackageName(), "com.lanterncat.game");
    EXPECT_EQ(app.DeviceModel(), "LanternSim");
    EXPECT_EQ(app.OperatingSystem(), "Android OS 12 / API-31");
}

// Members are judged one by one: a bad one makes the call return false, but good ones beside it
// still take effect. For example, a versionName of 3 with a versionCode of 5 returns false, keeps
// "1.0.0" and sets the code to 5.
TEST(ApplicationTest, LoadSettingsAppliesGoodMembersAndRefusesBadOnes) {
    struct Case {
        const char* settings;
        bool ok;
        const char* versionName;
        int versionCode;
        const char* packageName;
        // The last two members have defaults, so rows that do not touch the device can leave them
        // out.
        const char* model = "LanternSim";
        const char* system = "Android OS 12 / API-31";
    };
    // Unknown members are ignored and null counts as absent, so both still return true. Empty
    // strings, wrong types, a code of 0 and a code too large for an int are refused, as is a
    // document that is not an object.
    const Case cases[] = {
        {R"({"versionName":"2.5.1","versionCode":42,"packageName":"com.example.cat"})", true, "2.5.1", 42,
         "com.example.cat"},
        {R"({"versionCode":7})", true, "1.0.0", 7, "com.lanterncat.game"},
        {R"({"somethingElse":true})", true, "1.0.0", 1, "com.lanterncat.game"},
        {R"({})", true, "1.0.0", 1, "com.lanterncat.game"},
        {R"({"versionCode":"7"})", false, "1.0.0", 1, "com.lanterncat.game"},
        {R"({"versionCode":0})", false, "1.0.0", 1, "com.lanterncat.game"},
        {R"({"versionCode":1.5})", false, "1.0.0", 1, "com.lanterncat.game"},
        {R"({"versionCode":99999999999})", false, "1.0.0", 1, "com.lanterncat.game"},
        {R"({"versionCode":null,"versionName":null})", true, "1.0.0", 1, "com.lanterncat.game"},
        {R"({"versionName":"","packageName":"com.other"})", false, "1.0.0", 1, "com.other"},
        {R"({"versionName":3,"versionCode":5})", false, "1.0.0", 5, "com.lanterncat.game"},
        {R"([1,2])", false, "1.0.0", 1, "com.lanterncat.game"},
        {R"("1.0.0")", false, "1.0.0", 1, "com.lanterncat.game"},
        {R"({"deviceModel":"SM-G9910","operatingSystem":"Android OS 13 / API-33"})", true, "1.0.0", 1,
         "com.lanterncat.game", "SM-G9910", "Android OS 13 / API-33"},
        {R"({"deviceModel":"Pixel 7"})", true, "1.0.0", 1, "com.lanterncat.game", "Pixel 7"},
        {R"({"deviceModel":"","operatingSystem":"Android OS 14 / API-34"})", false, "1.0.0", 1,
         "com.lanterncat.game", "LanternSim", "Android OS 14 / API-34"},
        {R"({"deviceModel":null,"operatingSystem":31})", false, "1.0.0", 1, "com.lanterncat.game"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        Runtime rt;
        testing_support::LogCapture log;
        Application& app = rt.App();
        EXPECT_EQ(app.LoadSettings(json::parse(c.settings)), c.ok);
        EXPECT_EQ(app.VersionName(), c.versionName);
        EXPECT_EQ(app.VersionCode(), c.versionCode);
        EXPECT_EQ(app.PackageName(), c.packageName);
        EXPECT_EQ(app.DeviceModel(), c.model);
        EXPECT_EQ(app.OperatingSystem(), c.system);
        // Ties the log to the result: a warning appears exactly when the call returned false.
        EXPECT_EQ(log.Count(LogType::Warning) > 0, !c.ok);
    }
}

TEST(ApplicationTest, SettersRefuseEmptyNamesAndCodesBelowOne) {
    Runtime rt;
    testing_support::LogCapture log;
    Application& app = rt.App();
    // Values other than the defaults are set first, so the checks at the end can tell a refused
    // call that kept the old value from one that fell back to the default.
    EXPECT_TRUE(app.SetVersionName("3.1.4"));
    EXPECT_TRUE(app.SetVersionCode(314));
    EXPECT_TRUE(app.SetPackageName("com.lanterncat.beta"));
    EXPECT_TRUE(app.SetDeviceModel("Mi 11"));
    EXPECT_TRUE(app.SetOperatingSystem("Android OS 11 / API-30"));
    EXPECT_FALSE(app.SetVersionName(""));
    EXPECT_FALSE(app.SetVersionCode(-2));
    EXPECT_FALSE(app.SetPackageName(""));
    EXPECT_FALSE(app.SetDeviceModel(""));
    EXPECT_FALSE(app.SetOperatingSystem(""));
    EXPECT_EQ(app.VersionName(), "3.1.4");
    EXPECT_EQ(app.VersionCode(), 314);
    EXPECT_EQ(app.PackageName(), "com.lanterncat.beta");
    EXPECT_EQ(app.DeviceModel(), "Mi 11");
    EXPECT_EQ(app.OperatingSystem(), "Android OS 11 / API-30");
    // One warning for each of the five refused calls and none for the five accepted ones.
    EXPECT_EQ(log.Count(LogType::Warning), 5u);
}

TEST(ApplicationTest, ScreenFactsComeFromTheRuntimeScreen) {
    Runtime rt;
    rt.GetScreen().SetSize(1080, 2340);
    // Starts at 66 and is 2208 high, so it ends at 2274 and leaves another 66 of the 2340 free.
    rt.GetScreen().safeArea = Rect{0, 66, 1080, 2208};
    rt.GetScreen().dpi = 440;
    Application& app = rt.App();
    EXPECT_EQ(app.ScreenWidth(), 1080);
    EXPECT_EQ(app.ScreenHeight(), 2340);
    EXPECT_EQ(app.SafeArea(), (Rect{0, 66, 1080, 2208}));
    EXPECT_EQ(app.ScreenDpi(), 440.0f);
}

// Makes each kind of request and then reads back what was recorded and what was logged. Addresses
// and shares are kept in call order, while the clipboard holds just the latest text.
TEST(ApplicationTest, DeviceRequestsAreRecordedAndLogged) {
    Runtime rt;
    testing_support::LogCapture log;
    Application& app = rt.App();
    app.OpenURL("https://example.com/agreement?lang=zh");
    // Dropped with a warning, which is why two addresses are expected below and not three.
    app.OpenURL("");
    app.OpenURL("https://example.com/privacy");
    app.ShareText("com.tencent.mm", "快来一起玩");
    // An empty target is allowed here, unlike an empty address: the request is recorded and causes
    // no warning.
    app.ShareText("", "plain");
    app.SetClipboard("12345678");
    app.SetClipboard("87654321");
    EXPECT_FALSE(app.QuitRequested());
    // Sets a flag and returns, so the checks after it still run.
    app.Quit();

    EXPECT_EQ(app.OpenedUrls(), (std::vector<std::string>{"https://example.com/agreement?lang=zh",
                                                          "https://example.com/privacy"}));
    EXPECT_EQ(app.Shares(), (std::vector<ShareRequest>{{"com.tencent.mm", "快来一起玩"}, {"", "plain"}}));
    EXPECT_EQ(app.Clipboard(), "87654321");
    EXPECT_TRUE(app.QuitRequested());

    EXPECT_TRUE(log.Contains("https://example.com/agreement?lang=zh", LogType::Info));
    EXPECT_TRUE(log.Contains("com.tencent.mm", LogType::Info));
    EXPECT_TRUE(log.Contains("87654321", LogType::Info));
    EXPECT_TRUE(log.Contains("Quit", LogType::Info));
    EXPECT_EQ(log.Count(LogType::Warning), 1u); // the empty address
}

} // namespace
