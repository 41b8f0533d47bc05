/*
 * Checks the simulated Java side that stands in for the Android classes the game calls. Calls go
 * through the runtime's bridge, the simulation records them, and answers come back as messages to
 * named receivers in later frames; the tests compare method, text and often the exact frame. The
 * usual way is Start() with settings, then calls, then enough frames, then a look at the captured
 * messages. Tests that need a class closed or a message before the first frame build the fixture
 * by hand. Others cover the recorder, the stored device id and the reading of settings.
 */
#include "host/java_sim/SimulatedJavaSide.h"

#include "engine/core/Runtime.h"
#include "engine/io/DataFolder.h"
#include "engine/platform/Application.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Network.h"
#include "support/JavaFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace host::java_sim;
using engine::LogType;
using engine::java::Arg;
using nlohmann::json;
using testing_support::JavaFixture;
using testing_support::JavaMessage;
using Strings = std::vector<std::string>;

namespace {

// Sixty frames make one second, so the frame numbers expected below are seconds times 60.
constexpr float kDt = 1.0f / 60.0f;

class JavaSimTest : public ::testing::Test {
  protected:
    // Attaches a side with `settings`, opens the three classes and captures the three receivers. The
    // unprompted business configuration is off unless the settings name one.
    void Start(json settings = json::object()) {
        // A test that gives its own "business" settings has to switch off the unprompted message
        // itself if it does not want it.
        if (!settings.contains("business")) settings["business"] = {{"afterOpenFrames", -1}};
        java = std::make_unique<JavaFixture>(rt, settings);
        // ASSERT leaves just this function. When it fails, the pointers set below stay null in the
        // test that goes on.
        for (const char* cls : {kAdClass, kNetworkClass, kWeChatClass}) ASSERT_TRUE(rt.Java().OpenClass(cls));
        // These point into vectors held by the fixture object, so they are good as long as java is
        // not replaced.
        ads = &java->Capture(kAdReceiver);
        net = &java->Capture(kNetworkReceiver);
        wx = &java->Capture(kWeChatReceiver);
        rt.Frame(kDt); // calls below are made inside a running game, after frame 1
    }
    void Call(const char* cls, const char* method, const std::vector<Arg>& args = {}) {
        rt.Java().CallVoid(cls, method, args);
    }
    // Counts exact frames, for checks of when something arrives; RunFor with seconds is used where
    // only the order matters.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt.Frame(kDt);
    }
    Strings AdMethods() const { return java->Methods(kAdReceiver); }

    // The runtime is declared before the Java fixture and so outlives it; the log capture comes
    // first and also hears what is logged while the others are destroyed.
    testing_support::LogCapture log;
    engine::Runtime rt;
    std::unique_ptr<JavaFixture> java;
    std::vector<JavaMessage>* ads = nullptr;
    std::vector<JavaMessage>* net = nullptr;
    std::vector<JavaMessage>* wx = nullptr;
};

TEST_F(JavaSimTest, ShowScriptsArriveAsMessagesInOrder) {
    // Step names are accepted in any case and with spaces after the commas. "fail" does not bring
    // a hide by itself: it has to be in the script.
    struct Case {
        const char* script;
        Strings messages;
    } cases[] = {
        {"show,reward,hide", {"MixtureShow", "MixtureReward", "MixtureHide"}},
        {"show,click,hide", {"MixtureShow", "MixtureClick", "MixtureHide"}},
        {"hide", {"MixtureHide"}},
        {"fail", {"MixtureFail"}},
        {"fail,hide", {"MixtureFail", "MixtureHide"}},
        {"Show, Fail, Hide", {"MixtureShow", "MixtureFail", "MixtureHide"}},
        {"none", {}},
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // Replaces the script for the same ad id on every round, so a case does not depend on the
        // one before.
        java->ScriptAds("ad_video", c.script);
        Call(kAdClass, "showMixtureAd", {"ad_video", false});
        // The default spread ends two seconds after the call, so 2.5 seconds let a script finish
        // and also show that nothing extra follows.
        rt.RunFor(2.5, kDt);
        EXPECT_EQ(AdMethods(), c.messages);
        for (const auto& m : *ads) EXPECT_EQ(m.text, "ad_video");
        ads->clear();
    }
}

// With default settings the show arrives in the next frame, the reward after one second and the
// hide after two.
TEST_F(JavaSimTest, DefaultShowSpreadsShowRewardHideOverTwoSeconds) {
    Start();
    std::uint64_t callFrame = rt.Time().frameCount;
    Call(kAdClass, "showMixtureAd", {"ad_video", true});
    rt.RunFor(3, kDt);
    ASSERT_EQ(AdMethods(), (Strings{"MixtureShow", "MixtureReward", "MixtureHide"}));
    EXPECT_EQ((*ads)[0].frame, callFrame + 1);
    // 1.5 frames of slack, since sums of 1/60 in floating point can cross a whole second one frame
    // early or late.
    EXPECT_NEAR(static_cast<double>((*ads)[1].frame - callFrame), 60, 1.5);
    EXPECT_NEAR(static_cast<double>((*ads)[2].frame - callFrame), 120, 1.5);
}

TEST_F(JavaSimTest, CancelAndANewShowDropTheStepsNotYetSent) {
    Start();
    Call(kAdClass, "showMixtureAd", {"a1", false});
    Call(kAdClass, "showMixtureAd", {"a2", false});
    // Two frames are enough for both shows but far short of the rewards at about frame 60.
    Frames(2);
    EXPECT_EQ(AdMethods(), (Strings{"MixtureShow", "MixtureShow"}));
    // A cancel removes what is still to come for that ad id; the show already delivered stays, and
    // the other ad is untouched.
    Call(kAdClass, "cancelMixtureAd", {"a1"});
    EXPECT_FALSE(java->Sim().ShowPending("a1"));
    EXPECT_TRUE(java->Sim().ShowPending("a2"));
    rt.RunFor(3, kDt);
    // Only a2 goes on; a1 never rewards or hides.
    EXPECT_EQ(AdMethods(), (Strings{"MixtureShow", "MixtureShow", "MixtureReward", "MixtureHide"}));
    EXPECT_EQ(ads->back().text, "a2");

    ads->clear();
    java->ScriptAds("a1", "show,reward,hide");
    Call(kAdClass, "showMixtureAd", {"a1", false});
    // Half a second in: the first show has arrived and its reward has not. The second call drops
    // the old reward and hide, so the result is two shows but one reward and one hide.
    Frames(30);
    Call(kAdClass, "showMixtureAd", {"a1", false}); // starts over
    rt.RunFor(3, kDt);
    EXPECT_EQ(AdMethods(), (Strings{"MixtureShow", "MixtureShow", "MixtureReward", "MixtureHide"}));
}

TEST_F(JavaSimTest, PreloadsAnswerAsTheAdIsSet) {
    // One ad id per way of answering a preload; an id not listed, such as "plain", uses the common
    // settings.
    Start({{"ads",
            {{"perAd",
              {{"fails_twice", {{"failFirst", 2}}},
               {"broken", {{"load", "fail"}}},
               {"three_frames", {{"loadFrames", 3}}},
               {"held", {{"load", "hold"}}}}}}}});
    // The default: loaded after one second, not before.
    Call(kAdClass, "preloadMixtureAd", {"plain"});
    rt.RunFor(0.9, kDt);
    EXPECT_TRUE(ads->empty());
    // Together 1.1 seconds, just past the default delay of one.
    rt.RunFor(0.2, kDt);
    EXPECT_EQ(AdMethods(), Strings{"MixtureLoaded"});

    // attempts is how often the ad is preloaded. With failFirst 2, three attempts give two
    // failures and then a success, so the count of attempts is kept per ad across calls.
    struct Case {
        const char* adId;
        int attempts;
        Strings messages;
    } cases[] = {
        {"fails_twice", 3, {"MixtureLoadFail", "MixtureLoadFail", "MixtureLoaded"}},
        {"broken", 2, {"MixtureLoadFail", "MixtureLoadFail"}},
        {"three_frames", 1, {"MixtureLoaded"}},
        {"held", 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.adId);
        ads->clear();
        for (int i = 0; i < c.attempts; ++i) {
            Call(kAdClass, "preloadMixtureAd", {c.adId});
            // Longer than the default second, so an attempt is answered before the next one is
            // made.
            rt.RunFor(1.5, kDt);
        }
        EXPECT_EQ(AdMethods(), c.messages);
        for (const auto& m : *ads) EXPECT_EQ(m.text, c.adId);
        // Held preloads count as attempts as well, although no message came.
        EXPECT_EQ(java->Sim().LoadAttempts(c.adId), c.attempts);
    }

    ads->clear();
    std::uint64_t frame = rt.Time().frameCount;
    // loadFrames sets the delay in frames, and the call's own frame is not counted: three frames
    // later is exact.
    Call(kAdClass, "preloadMixtureAd", {"three_frames"});
    Frames(3);
    ASSERT_EQ(ads->size(), 1u);
    EXPECT_EQ(ads->front().frame, frame + 3);

    // Held preloads wait for the command.
    ads->clear();
    // Both attempts from the table are still waiting, and one command answers the two together.
    // The return value is the number answered, 0 for an ad with none waiting.
    EXPECT_EQ(java->Sim().HeldLoads("held"), 2);
    EXPECT_EQ(java->Sim().AnswerHeldLoads("other", true), 0);
    EXPECT_EQ(java->Sim().AnswerHeldLoads("held", true), 2);
    Frames(1);
    EXPECT_EQ(AdMethods(), (Strings{"MixtureLoaded", "MixtureLoaded"}));
    // "*" asks about all ads at once, so nothing is left behind under another id.
    EXPECT_EQ(java->Sim().HeldLoads("*"), 0);
}

TEST_F(JavaSimTest, NativeViewsShowOrFailAndHideOnDismiss) {
    Start({{"ads", {{"perAd", {{"broken_view", {{"view", "fail"}}}, {"mute_view", {{"view", "none"}}}}}}}});
    // A view set to "fail" reports its failure, one set to "none" stays silent, and the unlisted
    // "banner" shows.
    Call(kAdClass, "dismissMixtureView", {"banner"}); // not shown: nothing
    Call(kAdClass, "showMixtureView", {"banner", 0.8f, 200.0f});
    Call(kAdClass, "showMixtureView", {"broken_view", 0.5f, 100.0f});
    Call(kAdClass, "showMixtureView", {"mute_view", 0.5f, 100.0f});
    Frames(1);
    EXPECT_TRUE(java->Sim().ViewShown("banner"));
    // Returns whether there was a shown view to click; the failed one gives false and sends no
    // message.
    EXPECT_TRUE(java->Sim().ClickView("banner"));
    EXPECT_FALSE(java->Sim().ClickView("broken_view"));
    Call(kAdClass, "dismissMixtureView", {"banner"});
    // This view never came up, so dismissing it brings no hide message.
    Call(kAdClass, "dismissMixtureView", {"broken_view"});
    Frames(1);
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& m : *ads) got.emplace_back(m.method, m.text);
    // Four messages in the order of their causes. The mute view and the two dismissals without a
    // shown view leave no trace.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{{"MixtureViewShow", "banner"},
                                                                     {"MixtureViewFail", "broken_view"},
                                                                     {"MixtureViewClick", "banner"},
                                                                     {"MixtureViewHide", "banner"}}));
    EXPECT_FALSE(java->Sim().ViewShown("banner"));
}

TEST_F(JavaSimTest, TrackEventIsTakenApartAndAppendedAsAJsonLine) {
    Start();
    // The keys are deliberately not in alphabetical order: parameters must keep the order of the
    // text, which a default nlohmann object would lose by sorting.
    Call(kAdClass, "trackEvent", {"ad_request", "", "", R"({"occasion":"0","zeta":"last?","alpha":"1"})"});
    // An empty parameter text counts as valid and means no parameters, unlike the next call's
    // text, which cannot be parsed.
    Call(kAdClass, "trackEvent", {"request_response", "404", "cv7", ""});
    Call(kAdClass, "trackEvent", {"broken", "", "", "not json"});

    const auto& events = java->Recorder().Events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].name, "ad_request");
    using Params = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(events[0].params, (Params{{"occasion", "0"}, {"zeta", "last?"}, {"alpha", "1"}}));
    EXPECT_EQ(events[1].eventId, "404");
    EXPECT_EQ(events[1].configVersion, "cv7");
    EXPECT_TRUE(events[1].params.empty());
    EXPECT_TRUE(events[1].paramsValid);
    // The event is recorded all the same, with the flag telling a reader not to trust params.
    EXPECT_FALSE(events[2].paramsValid);
    EXPECT_TRUE(log.Contains("trackEvent broken", LogType::Warning));

    // The file is read while the simulation is still running, so lines must have reached the disk
    // by the time a call returns.
    std::ifstream in(rt.Data().Path() / "analytics.jsonl");
    Strings lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 3u);
    // Compared as text, because parsing would hide a change in key order. The frame is 1, since
    // Start ran one frame and none has passed since.
    EXPECT_EQ(lines[0], R"({"name":"ad_request","eventId":"","configVersion":"",)"
                        R"("params":{"occasion":"0","zeta":"last?","alpha":"1"},"frame":1})");
    auto second = json::parse(lines[1]);
    EXPECT_EQ(second["eventId"], "404");
    EXPECT_EQ(second["params"], json::object());
    // With unreadable parameters the line stays valid JSON: params is null and the raw text is
    // kept in a member of its own.
    auto third = json::parse(lines[2]);
    EXPECT_TRUE(third["params"].is_null());
    EXPECT_EQ(third["paramsText"], "not json");
}

TEST_F(JavaSimTest, ParamsOfOtherTypesKeepTheirJsonText) {
    // Strings lose their quotes, other values keep their JSON spelling: the number 3 becomes "3"
    // and true becomes "true".
    auto e = TrackedEvent::Parse("n", "", "", R"({"count":3,"ok":true,"name":"猫"})");
    using Params = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(e.params, (Params{{"count", "3"}, {"ok", "true"}, {"name", "猫"}}));
    ASSERT_NE(e.Param("name"), nullptr);
    EXPECT_EQ(*e.Param("name"), "猫");
    // A missing parameter gives a null pointer, which sets it apart from one with an empty value.
    EXPECT_EQ(e.Param("missing"), nullptr);
    // Valid JSON is not enough: an array has no names, so it is refused like broken text.
    EXPECT_FALSE(TrackedEvent::Parse("n", "", "", "[1,2]").paramsValid);
}

TEST_F(JavaSimTest, DeviceFactsComeFromTheSettings) {
    // Sets values unlike the defaults, so that a getter ignoring its setting is noticed. Flags
    // come in both states for the same reason.
    Start({{"device",
            {{"channel", "huawei"},
             {"userAgent", "UA/1"},
             {"imei", "861234567890123"},
             {"country", "US"},
             {"androidId", "0123456789abcdef"},
             {"mac", "AA:BB:CC:DD:EE:FF"},
             {"vpn", true},
             {"root", false},
             {"debug", true},
             {"agency", true},
             {"versionCode", 37},
             {"oaid", "oaid-xyz"},
             {"oaidFrames", 4},
             {"model", "SM-G9910"},
             {"os", "Android OS 13 / API-33"}}}});
    auto& bridge = rt.Java();
    struct TextCase {
        const char* method;
        const char* value;
    } texts[] = {{"getChannelName", "huawei"},         {"getUserAgent", "UA/1"},
                 {"getIMEI", "861234567890123"},       {"getCountry", "US"},
                 {"getAndroidId", "0123456789abcdef"}, {"getMac", "AA:BB:CC:DD:EE:FF"}};
    for (const auto& c : texts) EXPECT_EQ(bridge.CallString(kAdClass, c.method), c.value) << c.method;
    struct FlagCase {
        const char* method;
        bool value;
    } flags[] = {{"isVpn", true}, {"isRoot", false}, {"isDebug", true}, {"isAgency", true}};
    for (const auto& c : flags) EXPECT_EQ(bridge.CallBool(kAdClass, c.method), c.value) << c.method;
    // The version code is asked of a fourth class, which Start does not open.
    ASSERT_TRUE(bridge.OpenClass(kPackageClass));
    EXPECT_EQ(bridge.CallInt(kPackageClass, "versionCode"), 37);
    // The model and the system are the runtime's from now on.
    EXPECT_EQ(rt.App().DeviceModel(), "SM-G9910");
    EXPECT_EQ(rt.App().OperatingSystem(), "Android OS 13 / API-33");
    EXPECT_EQ(log.Count(LogType::Warning) + log.Count(LogType::Error), 0u);

    std::uint64_t frame = rt.Time().frameCount;
    Call(kAdClass, "getOaId");
    // One frame more than oaidFrames, so a message that came a frame late would still be captured
    // and then fail on its frame number.
    Frames(5);
    ASSERT_EQ(ads->size(), 1u);
    EXPECT_EQ(ads->front(), (JavaMessage{"OaId", "oaid-xyz", frame + 4}));
}

TEST_F(JavaSimTest, DefaultDeviceFactsLookLikeAPhone) {
    // Set before Start, because attaching the simulation may write device facts into the runtime.
    // With no settings of its own it must leave the model alone and answer with the app's version
    // code.
    rt.App().SetVersionCode(12);
    rt.App().SetDeviceModel("from the app settings");
    Start();
    EXPECT_EQ(rt.App().DeviceModel(), "from the app settings");
    auto& bridge = rt.Java();
    EXPECT_FALSE(bridge.CallString(kAdClass, "getChannelName").empty());
    // Six pairs of hex digits and five separators make 17 characters.
    EXPECT_EQ(bridge.CallString(kAdClass, "getMac").size(), 17u);
    EXPECT_EQ(bridge.CallString(kAdClass, "getMac")[2], ':');
    EXPECT_FALSE(bridge.CallBool(kAdClass, "isRoot"));
    ASSERT_TRUE(bridge.OpenClass(kPackageClass));
    EXPECT_EQ(bridge.CallInt(kPackageClass, "versionCode"), 12);
    Call(kAdClass, "getOaId");
    Frames(3);
    ASSERT_EQ(ads->size(), 1u);
    EXPECT_EQ(ads->front().method, "OaId");
    // The length of a UUID in its usual form: 32 digits and four hyphens.
    EXPECT_EQ(ads->front().text.size(), 36u);
}

// Starts several runtimes one after the other on the same data folder, as a phone would restart
// the app, and follows the Android id through them.
TEST(JavaSimAndroidIdTest, MadeOnceAndKeptInTheDataFolder) {
    testing_support::LogCapture log;
    std::filesystem::path folder;
    std::string first;
    {
        // Lends its temporary folder to the test; it has to live until the runtimes below are done
        // with theirs.
        engine::Runtime tmp;
        folder = tmp.Data().Path() / "device"; // removed with `tmp`'s own folder at the end
        {
            engine::Runtime a({folder});
            // The side is held in a variable so that it still exists when the bridge is called on
            // the next line.
            auto side = AttachTo(a, json::object());
            first = a.Java().OpenClass(kAdClass) ? a.Java().CallString(kAdClass, "getAndroidId") : "";
        }
        ASSERT_EQ(first.size(), 16u);
        EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos) << first;
        {
            // The first runtime is gone by now, so an equal id can only have come from the folder.
            engine::Runtime b({folder});
            EXPECT_EQ(AttachTo(b, json::object())->AndroidId(), first);
        }
        // Another data folder is another phone.
        engine::Runtime other;
        EXPECT_NE(AttachTo(other, json::object())->AndroidId(), first);

        // A damaged file is replaced by a fresh id.
        engine::DataFolder(folder).AtomicReplace("android_id", "not an id");
        {
            engine::Runtime c({folder});
            std::string fresh = AttachTo(c, json::object())->AndroidId();
            EXPECT_NE(fresh, first);
            EXPECT_EQ(fresh.size(), 16u);
            EXPECT_TRUE(log.Contains("stored Android id is not 16 hex digits", LogType::Warning));
            // The fresh id was written back, with a line end after the 16 digits, so the next
            // start would find it in order.
            EXPECT_EQ(c.Data().Read("android_id").value_or(""), fresh + "\n");
        }
    }
}

TEST_F(JavaSimTest, ClassesThatFailAndCallsThatDoNotFit) {
    // Built by hand and not with Start(), which asserts that all three classes open.
    java = std::make_unique<JavaFixture>(
        rt, json{{"failClasses", {kWeChatClass}}, {"business", {{"afterOpenFrames", -1}}}});
    auto& bridge = rt.Java();
    EXPECT_FALSE(bridge.OpenClass(kWeChatClass));
    EXPECT_FALSE(bridge.OpenClass("com.example.Nothing"));
    ASSERT_TRUE(bridge.OpenClass(kAdClass));
    // The bridge itself drops a call on a class that did not open, before the simulation could
    // record it.
    bridge.CallVoid(kWeChatClass, "sA");
    EXPECT_EQ(java->Recorder().Count("wutils", "sA"), 0u); // never reached the side

    auto& heard = java->Capture(kAdReceiver);
    log.Clear();
    // Argument types must fit exactly: an int where a float is declared is refused like a missing
    // or surplus argument, without conversion.
    bridge.CallVoid(kAdClass, "showMixtureAd", {"a1"});              // the boolean is missing
    bridge.CallVoid(kAdClass, "preloadMixtureAd", {"a1", 1});        // one too many
    bridge.CallVoid(kAdClass, "showMixtureView", {"a1", 0.5f, 100}); // an int for a float
    EXPECT_TRUE(log.Contains("showMixtureAd takes (String, boolean), called with (String)", LogType::Error));
    EXPECT_TRUE(log.Contains("preloadMixtureAd takes (String), called with (String, int)", LogType::Error));
    EXPECT_TRUE(log.Contains("showMixtureView takes (String, float, float), called with (String, float, int)",
                             LogType::Error));
    // An unknown method is a warning, not an error, and the caller gets an empty string.
    EXPECT_EQ(bridge.CallString(kAdClass, "getNothing"), "");
    EXPECT_TRUE(log.Contains("no method com.lumo3d.player.lumo.getNothing", LogType::Warning));
    // Longer than a default preload or show takes, so a refused call that had been scheduled after
    // all would have been heard.
    rt.RunFor(3, kDt);
    EXPECT_TRUE(heard.empty());
    // Recorded all the same, in order.
    Strings methods;
    // Recording comes before the check of the arguments, so refused calls appear here too. The
    // call on the class that did not open is missing, as it was stopped earlier.
    for (const auto& c : java->Recorder().Calls()) methods.push_back(c.method);
    EXPECT_EQ(methods, (Strings{"showMixtureAd", "preloadMixtureAd", "showMixtureView", "getNothing"}));

    // The failing class opens once it is allowed to.
    java->Sim().SetClassFails(kWeChatClass, false);
    EXPECT_TRUE(bridge.OpenClass(kWeChatClass));
}

TEST_F(JavaSimTest, NetworkNoticesGoOutOnlyWhileRegistered) {
    Start();
    auto& network = rt.GetNetwork();
    // Nobody is registered yet: the runtime's network state changes, but no notice is sent.
    java->Sim().SetNetworkReachable(false);
    Frames(1);
    EXPECT_EQ(network.Get(), engine::Reachability::NotReachable);
    EXPECT_TRUE(net->empty());

    Call(kNetworkClass, "registerNetworkChange");
    java->Sim().SetNetworkReachable(true);
    Frames(1);
    EXPECT_EQ(network.Get(), engine::Reachability::LocalNetwork);
    // Changes made on the network object itself are watched too. A notice goes out when
    // reachability turns on or off, not when one kind of connection replaces another.
    network.Set(engine::Reachability::CarrierData);  // still reachable: no notice
    network.Set(engine::Reachability::NotReachable); // the device loses its network by itself
    Frames(1);
    // The network is already off here, so this command changes nothing; that is where the second
    // "NetworkUnAvailable" below comes from.
    java->Sim().SetNetworkReachable(false); // on command the notice goes out even without a change
    Frames(1);
    EXPECT_EQ(java->Methods(kNetworkReceiver),
              (Strings{"NetworkAvailable", "NetworkUnAvailable", "NetworkUnAvailable"}));
    for (const auto& m : *net) EXPECT_EQ(m.text, "");

    Call(kNetworkClass, "unregisterNetworkChange");
    java->Sim().SetNetworkReachable(true);
    network.Set(engine::Reachability::NotReachable);
    Frames(1);
    // The count stays at three after unregistering, for changes by command as well as by the
    // network itself.
    EXPECT_EQ(net->size(), 3u);
}

TEST_F(JavaSimTest, NetworkCanStartOff) {
    // Checked without a single frame: the setting takes effect when the side is attached.
    java = std::make_unique<JavaFixture>(rt, json{{"network", "off"}});
    EXPECT_FALSE(rt.GetNetwork().IsReachable());
}

TEST_F(JavaSimTest, WeChatAnswersAsSet) {
    Start({{"wechat", {{"code", "wx-001"}}}});
    Call(kWeChatClass, "initSdk", {"wxappid", true});
    ASSERT_TRUE(java->Sim().WeChatInit().has_value());
    EXPECT_EQ(*java->Sim().WeChatInit(), std::make_pair(std::string("wxappid"), true));

    // set changes the answer, and expect lists what one login call then brings. The first case
    // changes nothing and so tests the code from the settings.
    struct Case {
        std::function<void(SimulatedJavaSide&)> set;
        std::vector<JavaMessage> expect; // frames filled in below
    } cases[] = {
        {[](SimulatedJavaSide&) {}, {{"WAuthSuccess", "wx-001", 0}}},
        {[](SimulatedJavaSide& s) { s.SetWeChatFailure("ERR_USER_CANCEL"); },
         {{"WAuthFailure", "ERR_USER_CANCEL", 0}}},
        {[](SimulatedJavaSide& s) { s.SetWeChatSilent(); }, {}},
        {[](SimulatedJavaSide& s) { s.SetWeChatCode("wx-002"); }, {{"WAuthSuccess", "wx-002", 0}}},
    };
    for (auto& c : cases) {
        wx->clear();
        c.set(java->Sim());
        std::uint64_t frame = rt.Time().frameCount;
        Call(kWeChatClass, "sA");
        // Game code may rely on the call returning before its answer arrives, so an immediate
        // message would be wrong.
        EXPECT_TRUE(wx->empty()); // never inside the call
        Frames(3);
        // The answer is due in the frame after the call, known only once the case runs; the other
        // frames show that it is not sent twice.
        for (auto& m : c.expect) m.frame = frame + 1;
        EXPECT_EQ(*wx, c.expect);
    }
}

TEST_F(JavaSimTest, BusinessConfigurationArrivesOnceUnpromptedAfterTheAdClassOpens) {
    java = std::make_unique<JavaFixture>(
        rt, json{{"business",
                  {{"config", json::array({{{"adId", "video"}, {"adUnitId", "u1"}, {"preloadNew", "1,3"}}})},
                   {"afterOpenFrames", 10}}}});
    auto& heard = java->Capture(kAdReceiver);
    // Twice the configured delay, so a count that began at attachment would already have fired.
    Frames(20);
    EXPECT_TRUE(heard.empty()); // the ad class is not open yet
    ASSERT_TRUE(rt.Java().OpenClass(kAdClass));
    std::uint64_t opened = rt.Time().frameCount;
    Frames(30);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].method, "BusinessCallback");
    // The ten frames run from the opening of the ad class, at whatever frame that happens.
    EXPECT_EQ(heard[0].frame, opened + 10);
    auto config = json::parse(heard[0].text);
    ASSERT_TRUE(config.is_array());
    EXPECT_EQ(config[0]["adUnitId"], "u1");

    // A configuration sent by command comes in addition to the unprompted one and arrives in the
    // next frame with its text unchanged.
    java->Sim().SendBusinessConfig(R"([{"adId":"other"}])");
    Frames(1);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].text, R"([{"adId":"other"}])");
}

TEST_F(JavaSimTest, BusinessConfigurationAtAFixedFrame) {
    // No class is opened and Start() is not used, so the frame counted is the runtime's own: the
    // message is due in frame 5 whether or not the ad class is open.
    java = std::make_unique<JavaFixture>(rt, json{{"business", {{"atFrame", 5}}}});
    auto& heard = java->Capture(kAdReceiver);
    Frames(8);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], (JavaMessage{"BusinessCallback", DefaultBusinessConfig(), 5}));
}

// The default configuration stands behind every rewarded-video and interstitial id of the SDK's
// configuration records, each id finding its own entry first, preloaded on every occasion.
TEST_F(JavaSimTest, TheDefaultBusinessConfigurationCoversTheSdkVideoAndInterstitialIds) {
    std::set<std::string> sdkIds;
    // A std::function, because the lambda calls itself to walk nested arrays and objects.
    std::function<void(const json&)> collect = [&](const json& v) {
        if (v.is_array()) {
            for (const auto& e : v) collect(e);
        } else if (v.is_object()) {
            for (auto it = v.begin(); it != v.end(); ++it) {
                const std::string& key = it.key();
                // Picks ids by the ending of their key, with "redAdId" as the one full name. A new
                // kind of key in the configuration files would have to be added here.
                const bool adKey = key.ends_with("VideoAdId") || key.ends_with("VideoId") ||
                                   key.ends_with("InsAdId") || key == "redAdId";
                // Values that are not strings are searched further, even under a matching key;
                // numbers and other plain values end the walk there.
                if (adKey && it->is_string())
                    sdkIds.insert(it->get<std::string>());
                else
                    collect(*it);
            }
        }
    };
    for (const char* file : {"QMTemplateConfig.json", "QMConfig.json"}) {
        std::ifstream in(std::filesystem::path(LC_SOURCE_DIR) / "resources" / file);
        ASSERT_TRUE(in) << file;
        collect(json::parse(in));
    }
    // Guards against a walk that found next to nothing, which would leave the comparisons below
    // with little to prove.
    ASSERT_GT(sdkIds.size(), 10u);

    const json config = json::parse(DefaultBusinessConfig());
    ASSERT_TRUE(config.is_array());
    std::set<std::string> configured;
    for (const auto& entry : config) {
        configured.insert(entry.value("adId", ""));
        EXPECT_FALSE(entry.value("adUnitId", "").empty()) << entry.dump();
        EXPECT_EQ(entry.value("preloadNew", ""), "1,3,4") << entry.dump();
    }
    // Equality works both ways: no SDK id without an entry, and no entry for an id the SDK does
    // not have.
    EXPECT_EQ(configured, sdkIds);
    for (const auto& id : sdkIds) {
        // Takes the first entry whose id is contained in the wanted one. If "video" stood before
        // "video_2", the id "video_2" would find "video" first, so longer ids must come before the
        // shorter ones they contain.
        auto first = std::find_if(config.begin(), config.end(), [&](const json& e) {
            return id.find(e.value("adId", "")) != std::string::npos;
        });
        ASSERT_NE(first, config.end()) << id;
        EXPECT_EQ(first->value("adId", ""), id);
    }
}

TEST_F(JavaSimTest, SettingsProblemsAreWarnedAndTheDefaultsKept) {
    // Covers the kinds of mistake one by one: a wrong type, an unknown step, an unknown member,
    // and a value outside the allowed set.
    auto s = SimSettings::FromJson(
        json{{"ads", {{"loadSeconds", "soon"}, {"show", "show,explode"}, {"lod", "ok"}}},
             {"device", {{"vpn", "yes"}}},
             {"wechat", {{"answer", "maybe"}}}});
    EXPECT_EQ(s.ads.loadSeconds, 1.0);
    // One bad step discards the whole script; the valid "show" in front of it is not kept.
    EXPECT_EQ(s.ads.show.ToString(), "show,reward,hide");
    EXPECT_FALSE(s.device.vpn);
    EXPECT_EQ(s.wechat.answer, WeChatAnswer::Code);
    for (const char* what : {"ads.loadSeconds", "ads.show: unknown ad step 'explode'",
                             "ads.lod: unknown member", "device.vpn", "wechat.answer"})
        EXPECT_TRUE(log.Contains(what, LogType::Warning)) << what;

    // Per-ad entries start from the common ad settings.
    auto p =
        SimSettings::FromJson(json{{"ads", {{"showSeconds", 5}, {"perAd", {{"x", {{"show", "fail"}}}}}}}});
    // The entry names only "show", so the 5 seconds come from the common settings. The last check
    // makes sure that the entry's own script did not flow back into them.
    EXPECT_EQ(p.perAd.at("x").showSeconds, 5);
    EXPECT_EQ(p.perAd.at("x").show.ToString(), "fail");
    EXPECT_EQ(p.ads.show.ToString(), "show,reward,hide");
}

TEST_F(JavaSimTest, DetachedSideSendsNothing) {
    Start();
    Call(kAdClass, "showMixtureAd", {"a1", false});
    // Detached right after the call, before a frame could deliver even the first message.
    rt.Java().Detach();
    rt.RunFor(3, kDt);
    EXPECT_TRUE(ads->empty());
}

} // namespace
