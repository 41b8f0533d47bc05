/*
 * Tests how two JSON assets become cached configuration records, QMConfig and QMTemplateConfig.
 * Instance reads its asset on first use and hands out the same record afterwards, while a missing
 * or malformed file gives null and an error in the log. The tests run either on the repository's
 * own assets or on a scratch folder, which must be selected with UseScratchResources before the
 * first load. The remaining cases cover lenient value conversion, the rule that secrets stay out
 * of the log, and OverrideServerUrls, which edits the cached record in place.
 */
#include "sdk/config/QMConfig.h"
#include "sdk/config/QMTemplateConfig.h"

#include "support/RuntimeFixture.h"
#include "support/ScratchDir.h"

#include "engine/io/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

namespace {

using QM::QMCDRedType;
using QM::QMConfig;
using QM::QMTemplateConfig;

class ConfigRecordsTest : public testing_support::RuntimeFixture {
  protected:
    // The cached records are static and outlive a test, so they are dropped both before and after
    // each one. Without this, a record loaded earlier would be returned and the files of the
    // current test never read.
    void SetUp() override {
        QMConfig::ResetForTests();
        QMTemplateConfig::ResetForTests();
    }
    void TearDown() override {
        QMConfig::ResetForTests();
        QMTemplateConfig::ResetForTests();
        RuntimeFixture::TearDown();
    }

    // Resources come from a scratch folder holding only what the test writes.
    void UseScratchResources() { rt().GetResources().SetRoot(scratch.Path()); }
    // Clears the resource cache after writing, so that the next load sees the new text even when
    // the same file name was read before.
    void WriteResource(const std::string& file, const std::string& text) {
        scratch.Write(file, text);
        rt().GetResources().ClearCache();
    }

    // Searches entries of every level for a substring, which makes it fit for proving that a value
    // was not logged at all.
    bool LogMentions(const std::string& text) {
        for (const auto& e : log().Entries())
            if (e.message.find(text) != std::string::npos) return true;
        return false;
    }

    // Holds just the files a test writes, so before the first write each asset counts as missing.
    testing_support::ScratchDir scratch{"lc_qmconfig"};
};

// True when each character is 0-9 or a-f. An empty string passes too, so the callers also check
// the length.
bool IsLowerHex(const std::string& s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

TEST_F(ConfigRecordsTest, LoadsOnceAndKeepsTheCachedRecord) {
    UseScratchResources();
    WriteResource("QMConfig.json", R"({"basicsConfig": {"appKey": "first"}})");
    WriteResource("QMTemplateConfig.json", R"({"normalRedTitle": "first"})");

    auto config = QMConfig::Instance();
    auto templ = QMTemplateConfig::Instance();
    ASSERT_NE(config, nullptr);
    ASSERT_NE(templ, nullptr);

    // A second read would fail: the files are gone.
    std::filesystem::remove(scratch.Path() / "QMConfig.json");
    std::filesystem::remove(scratch.Path() / "QMTemplateConfig.json");
    // Drops whatever the first load logged, so the counts below cover the repeated calls alone.
    log().Clear();

    // Equal addresses prove that the cached record came back; a fresh read would have produced
    // another object, or null now that the files are gone.
    EXPECT_EQ(QMConfig::Instance().get(), config.get());
    EXPECT_EQ(QMTemplateConfig::Instance().get(), templ.get());
    EXPECT_EQ(QMConfig::Instance()->basicsConfig.appKey, "first");
    EXPECT_EQ(log().Count(engine::LogType::Error), 0u);
    EXPECT_EQ(log().Count(engine::LogType::Warning), 0u);
}

// A failed load must not be remembered: the first calls give null and log an error, and once the
// files exist the next calls read them without any reset.
TEST_F(ConfigRecordsTest, MissingAssetGivesNullUntilTheFileAppears) {
    UseScratchResources();

    EXPECT_EQ(QMConfig::Instance(), nullptr);
    EXPECT_TRUE(log().Contains("QMConfig.json", engine::LogType::Error));
    EXPECT_EQ(QMTemplateConfig::Instance(), nullptr);
    EXPECT_TRUE(log().Contains("QMTemplateConfig.json", engine::LogType::Error));

    WriteResource("QMConfig.json", R"({"basicsConfig": {"appKey": "late"}})");
    WriteResource("QMTemplateConfig.json", R"({"withdrawQQ": "42"})");

    auto config = QMConfig::Instance();
    auto templ = QMTemplateConfig::Instance();
    ASSERT_NE(config, nullptr);
    ASSERT_NE(templ, nullptr);
    EXPECT_EQ(config->basicsConfig.appKey, "late");
    EXPECT_EQ(templ->withdrawQQ, "42");
}

// One broken asset and the path of the member that the error has to name.
struct MalformedCase {
    const char* file;
    const char* json;
    const char* member; // expected in the error; "" when the file is not JSON at all
};

TEST_F(ConfigRecordsTest, MalformedAssetIsNullAndTheErrorNamesFileAndMemberButNoValue) {
    const std::string secret = "tok-SECRET-1234";
    // Paths join nested members with dots and list positions with brackets, so a bad type in the
    // first list entry reads cdRedInfos[0].type. The first text is cut off inside a string and is
    // not JSON; the second is valid JSON but an array where an object is needed. The type 7 fails
    // as a number with no matching kind, and a null is refused as a list entry although it is
    // accepted as a member value.
    const MalformedCase cases[] = {
        {"QMConfig.json", R"({"debug": true, "appToken": "tok-SECRET-1234)", ""},
        {"QMConfig.json", R"(["tok-SECRET-1234"])", "(top level)"},
        {"QMConfig.json", R"({"basicsConfig": {"side": "tok-SECRET-1234"}})", "basicsConfig.side"},
        {"QMConfig.json", R"({"debug": "tok-SECRET-1234"})", "debug"},
        {"QMConfig.json", R"({"basicsConfig": {"preloadNativeWidth": "tok-SECRET-1234"}})",
         "basicsConfig.preloadNativeWidth"},
        {"QMConfig.json", R"({"redIcon": ["tok-SECRET-1234"]})", "redIcon"},
        {"QMTemplateConfig.json", R"({"cdRedInfos": [{"Id": "1", "type": 7}]})", "cdRedInfos[0].type"},
        {"QMTemplateConfig.json", R"({"cdRedInfos": [{"type": "tok-SECRET-1234"}]})", "cdRedInfos[0].type"},
        {"QMTemplateConfig.json", R"({"taskInfos": [null]})", "taskInfos[0]"},
        {"QMTemplateConfig.json", R"({"propInfos": {"Id": "tok-SECRET-1234"}})", "propInfos"},
    };
    UseScratchResources();
    for (const MalformedCase& c : cases) {
        // Adds the JSON text to a failure report, as the cases share the same checks.
        SCOPED_TRACE(c.json);
        QMConfig::ResetForTests();
        QMTemplateConfig::ResetForTests();
        WriteResource(c.file, c.json);
        log().Clear();

        // Loads just the record that belongs to the file of this case; the other one has no asset
        // here and would log an error of its own.
        const bool loaded = std::string(c.file) == "QMConfig.json" ? QMConfig::Instance() != nullptr
                                                                   : QMTemplateConfig::Instance() != nullptr;
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(log().Contains(c.file, engine::LogType::Error));
        EXPECT_TRUE(log().Contains(c.member, engine::LogType::Error));
        // Parser and conversion errors tend to quote the offending text, which could be a real
        // token in a live asset. The error may say where the problem is but not what was found
        // there.
        EXPECT_FALSE(LogMentions(secret));
        // Removes the broken asset so that the next case starts from an empty folder.
        std::filesystem::remove(scratch.Path() / c.file);
    }
}

// Records made without any asset must be usable as they are, because members that are null or
// absent in the JSON keep these defaults.
TEST_F(ConfigRecordsTest, NewRecordsHoldTheirNestedRecordsAndEmptyLists) {
    QMConfig config;
    EXPECT_TRUE(config.basicsConfig.appKey.empty());
    EXPECT_EQ(config.basicsConfig.frontSplashConfig.frontSplashTime, 0);
    EXPECT_TRUE(config.basicsConfig.side.wifi_ins.empty());
    EXPECT_FALSE(config.debug || config.logDisable || config.weakNetwork || config.byWeChat ||
                 config.byAliPay);
    EXPECT_EQ(config.redIcon, nullptr);

    QMTemplateConfig templ;
    EXPECT_TRUE(templ.taskInfos.empty());
    EXPECT_TRUE(templ.propInfos.empty());
    EXPECT_TRUE(templ.cdRedInfos.empty());
    // Fix is the kind an entry has when the asset gives no type.
    EXPECT_EQ(QM::CdRedInfo{}.type, QMCDRedType::Fix);
}

TEST_F(ConfigRecordsTest, ReadsNullsNumbersInTextAndIgnoresUnknownOrMiscasedMembers) {
    UseScratchResources();
    // Lists the sprites that exist. "QMSDK/none" is used further down but not listed here, which
    // makes it the failed lookup of this test.
    WriteResource("sprites.json", R"({"QMSDK/red": {"size": [64, 64]}, "QMSDK/prop_a": {"size": [80, 80]}})");
    // Mixes kinds on purpose: a number as text ("690"), numbers where text is expected (7 and
    // 12345), nulls, an unknown object and a key in the wrong case. None of these may stop the
    // load.
    WriteResource("QMConfig.json", R"({
        "basicsConfig": {"appKey": "k", "preloadNativeWidth": "690", "side": null,
                         "frontSplashConfig": {"subSceneId": 7, "frontSplashTime": 5},
                         "launchSplashConfig": {"adUnitId": "unit", "extra": [1, 2]}},
        "appToken": 12345,
        "APPTOKEN": "wrong case",
        "channel": null,
        "debug": true,
        "weakNetwork": null,
        "redIcon": "QMSDK/red",
        "somethingNew": {"nested": true},
        "PPPPP": 1234567890123456
    })");
    // The type of an entry may be a name or a number: "Auto" and 1 mean the same kind. Ids appear
    // both as numbers and as text and end up as text.
    WriteResource("QMTemplateConfig.json", R"({
        "normalRedTitle": null,
        "randomRedPreload": true,
        "taskInfos": [{"taskType": "default_seevideo"}, {"taskType": 3}],
        "turntablePropSprite": "",
        "propInfos": [{"Id": 101, "propSprite": "QMSDK/prop_a"}, {"Id": "102", "propSprite": "QMSDK/none"}],
        "cdRedInfos": [{"Id": 3, "type": "Auto", "autoStartCd": null, "title": "t"},
                       {"Id": "4", "type": 1, "autoStartCd": true},
                       {"Id": "5", "type": "Fix", "unknown": 1}],
        "withdrawDefaultAvatar": null
    })");

    auto config = QMConfig::Instance();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->basicsConfig.appKey, "k");
    EXPECT_EQ(config->basicsConfig.preloadNativeWidth, 690);
    EXPECT_EQ(config->basicsConfig.frontSplashConfig.subSceneId, "7");
    EXPECT_EQ(config->basicsConfig.frontSplashConfig.frontSplashTime, 5);
    EXPECT_EQ(config->basicsConfig.launchSplashConfig.adUnitId, "unit");
    // A null for a nested record leaves it at its defaults, so its members can be read without a
    // check.
    EXPECT_TRUE(config->basicsConfig.side.native.empty());
    // The number 12345 becomes text, and the miscased "APPTOKEN" after it does not overwrite the
    // value, because member names are matched by exact case.
    EXPECT_EQ(config->appToken, "12345");
    // All sixteen digits must survive; a detour through a short floating-point format would round
    // them or add an exponent.
    EXPECT_EQ(config->PPPPP, "1234567890123456");
    EXPECT_TRUE(config->channel.empty());
    EXPECT_TRUE(config->debug);
    // A null flag reads as false, the same as a flag that is absent.
    EXPECT_FALSE(config->weakNetwork);
    ASSERT_NE(config->redIcon, nullptr);
    EXPECT_EQ(config->redIcon->path, "QMSDK/red");

    auto templ = QMTemplateConfig::Instance();
    ASSERT_NE(templ, nullptr);
    EXPECT_TRUE(templ->normalRedTitle.empty());
    EXPECT_TRUE(templ->randomRedPreload);
    // The size is asserted first, since indexing past the end of a shorter list would be undefined
    // behaviour.
    ASSERT_EQ(templ->taskInfos.size(), 2u);
    EXPECT_EQ(templ->taskInfos[1].taskType, "3");
    EXPECT_EQ(templ->turntablePropSprite, nullptr);
    ASSERT_EQ(templ->propInfos.size(), 2u);
    EXPECT_EQ(templ->propInfos[0].Id, "101");
    ASSERT_NE(templ->propInfos[0].propSprite, nullptr);
    EXPECT_EQ(templ->propInfos[0].propSprite->path, "QMSDK/prop_a");
    // An unknown sprite costs only its own reference: the entry stays in the list with a null
    // sprite, and a warning names the path that was not found.
    EXPECT_EQ(templ->propInfos[1].propSprite, nullptr);
    EXPECT_TRUE(log().Contains("QMSDK/none", engine::LogType::Warning));
    ASSERT_EQ(templ->cdRedInfos.size(), 3u);
    EXPECT_EQ(templ->cdRedInfos[0].Id, "3");
    EXPECT_EQ(templ->cdRedInfos[0].type, QMCDRedType::Auto);
    EXPECT_FALSE(templ->cdRedInfos[0].autoStartCd);
    EXPECT_EQ(templ->cdRedInfos[0].title, "t");
    // Here the type was given as the number 1.
    EXPECT_EQ(templ->cdRedInfos[1].type, QMCDRedType::Auto);
    EXPECT_TRUE(templ->cdRedInfos[1].autoStartCd);
    EXPECT_EQ(templ->cdRedInfos[2].type, QMCDRedType::Fix);
    EXPECT_EQ(templ->withdrawDefaultAvatar, nullptr);
    // Leniency has to be quiet too: the missing sprite is a warning, and nothing else in these two
    // assets may count as an error.
    EXPECT_EQ(log().Count(engine::LogType::Error), 0u);
}

// The scratch folder is not selected here, so this reads the assets shipped with the repository.
// Changing those files means changing the values below.
TEST_F(ConfigRecordsTest, RepositoryAssetsLoadWithDevelopmentValues) {
    auto config = QMConfig::Instance();
    auto templ = QMTemplateConfig::Instance();
    ASSERT_NE(config, nullptr);
    ASSERT_NE(templ, nullptr);
    EXPECT_EQ(log().Count(engine::LogType::Error), 0u);
    EXPECT_EQ(log().Count(engine::LogType::Warning), 0u);

    EXPECT_EQ(config->basicsConfig.appKey, "lanterncat-dev");
    // The length is checked next to the character set because IsLowerHex alone would accept a
    // string of any length.
    EXPECT_EQ(config->appToken.size(), 32u);
    EXPECT_TRUE(IsLowerHex(config->appToken));
    EXPECT_EQ(config->PPPPP.size(), 16u);
    EXPECT_TRUE(IsLowerHex(config->PPPPP));
    EXPECT_EQ(config->VVVVV.size(), 16u);
    EXPECT_TRUE(IsLowerHex(config->VVVVV));
    EXPECT_EQ(config->strategySalt.size(), 17u);
    // The four server addresses must all point at the local machine, so a development build does
    // not contact a real server.
    for (const std::string* url : {&config->oxaUrl, &config->gameUrl, &config->strategyUrl, &config->stepUrl})
        EXPECT_EQ(*url, "http://127.0.0.1");
    EXPECT_EQ(config->wxAppId, "wx-dev-lanterncat");
    EXPECT_TRUE(config->crashReportAppId.empty());
    EXPECT_FALSE(config->debug || config->logDisable || config->weakNetwork);
    EXPECT_FALSE(config->redTips.empty());

    ASSERT_EQ(templ->cdRedInfos.size(), 2u);
    EXPECT_EQ(templ->cdRedInfos[0].Id, "1");
    EXPECT_EQ(templ->cdRedInfos[0].type, QMCDRedType::Fix);
    EXPECT_EQ(templ->cdRedInfos[1].Id, "2");
    EXPECT_EQ(templ->cdRedInfos[1].type, QMCDRedType::Auto);
    EXPECT_TRUE(templ->cdRedInfos[1].autoStartCd);
    EXPECT_FALSE(templ->taskInfos.empty());
    EXPECT_TRUE(templ->propInfos.empty());
    // rfind returning 0 for a search at position 0 means that the id starts with "ad_".
    EXPECT_EQ(templ->turntableVideoId.rfind("ad_", 0), 0u);

    // Loading logs none of the secrets.
    for (const std::string* secret : {&config->appToken, &config->PPPPP, &config->VVVVV,
                                      &config->strategySalt, &config->basicsConfig.appKey})
        EXPECT_FALSE(LogMentions(*secret));
}

TEST_F(ConfigRecordsTest, OverrideServerUrlsPointsTheFourAddressesAtTheBase) {
    auto config = QMConfig::Instance();
    ASSERT_NE(config, nullptr);
    // Copied rather than referenced, because the override changes the record in place and the
    // later comparison needs the value from before.
    const std::string appKey = config->basicsConfig.appKey;

    // The base ends in a slash, and the addresses are expected without it, so that a path starting
    // with a slash can be appended.
    QMConfig::OverrideServerUrls("http://127.0.0.1:41234/");

    // The same record is kept, so code that already holds it sees the new addresses without asking
    // again.
    EXPECT_EQ(QMConfig::Instance().get(), config.get());
    for (const std::string* url : {&config->oxaUrl, &config->gameUrl, &config->strategyUrl, &config->stepUrl})
        EXPECT_EQ(*url, "http://127.0.0.1:41234");
    EXPECT_EQ(config->basicsConfig.appKey, appKey);
}

TEST_F(ConfigRecordsTest, OverrideServerUrlsLoadsTheAssetFirstAndWarnsWithoutOne) {
    // Nothing has been loaded yet, so the override has to load the asset itself before it can
    // change the addresses.
    QMConfig::OverrideServerUrls("http://127.0.0.1:5000");
    ASSERT_NE(QMConfig::Instance(), nullptr);
    EXPECT_EQ(QMConfig::Instance()->gameUrl, "http://127.0.0.1:5000");

    QMConfig::ResetForTests();
    UseScratchResources();
    // With no asset in the scratch folder there is no record to change, and the call ends in a
    // warning.
    QMConfig::OverrideServerUrls("http://127.0.0.1:5000");
    EXPECT_TRUE(log().Contains("QMConfig", engine::LogType::Warning));
    WriteResource("QMConfig.json", R"({"gameUrl": "http://game"})");
    // An override that found no record is not kept for later: once the asset appears, its own
    // address is used.
    EXPECT_EQ(QMConfig::Instance()->gameUrl, "http://game");
}

} // namespace
