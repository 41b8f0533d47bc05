// The ad orchestration over the simulated Java side: the business configuration and its handshake,
// which units are preloaded on which occasion and how failed preloads are retried, and what a show
// request hands its caller (callbacks, tracked results, watched-video count, activation step 2002).
#include "support/JavaFixture.h"
#include "support/PointerHelpers.h"
#include "support/RuntimeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Network.h"
#include "engine/ui/Canvas.h"
#include "sdk/SdkComponents.h"
#include "sdk/ads/MixtureAd.h"
#include "sdk/ads/SdkMgr.h"
#include "sdk/ads/VELCategory.h"
#include "sdk/core/QMArchiveManager.h"
#include "sdk/core/QMGlobalData.h"
#include "sdk/net/StepNet.h"
#include "sdk/ui/QMCanvas.h"
#include "sdk/ui/QMLoadingView.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using QM::VELCategory;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Vel::Lumo::SdkMgr;
using Strings = std::vector<std::string>;
using Units = std::set<std::string>;

// Recorded Java calls are looked up under this class name, so every check of preloads, shows and
// cancels reads the same list.
constexpr const char* kAdClass = host::java_sim::kAdClass;
// Log text of the activation step. Count() looks for it, so a step reported twice shows up as 2
// and not merely as present.
constexpr const char* kStep2002 = "StepNet TrackActivated 2002";

// One entry of the business configuration. The "preload" field stays "1" throughout; what the
// tests vary is preloadNew, a list of codes: "1" admits the preload of occasion 0, "3" that of
// occasion 2 and "4" the single retry after a failure. "1,3" thus preloads on both occasions but
// is not retried.
json Entry(const std::string& adId, const std::string& unit, const std::string& preloadNew) {
    return {{"adId", adId}, {"adUnitId", unit}, {"preload", "1"}, {"preloadNew", preloadNew}};
}

// The callbacks of one caller, writing "<what>:<ad id>" into one list.
struct Caller {
    // Kept in the order the callbacks ran, so a test checks order and repetition as well as which
    // ones ran.
    Strings heard;
    // The returned callback holds a pointer to this Caller and runs in later frames, so the Caller
    // has to stay in place, neither moved nor destroyed, until its request has ended.
    std::function<void(const std::string&)> On(const std::string& what) {
        return [this, what](const std::string& adId) { heard.push_back(what + ":" + adId); };
    }
};

// Base of all the tests here. A test calls Bring() to set up the Java side, optionally Configure()
// to put a configuration in force, then makes requests and steps the simulated time, since the
// Java side's scripted messages arrive in later frames.
class VELCategoryTest : public testing_support::RuntimeFixture {
  protected:
    // The counters are static and outlive a test. They are reset before and after each one because
    // the tests compare CurAdsNum with absolute values such as 0 or 1.
    VELCategoryTest() { QM::QMGlobalData::Reset(); }
    // The Java fixture was built on the runtime, so it is released before the base class tears the
    // runtime down.
    void TearDown() override {
        QM::QMGlobalData::Reset();
        java.reset();
        RuntimeFixture::TearDown();
    }

    // The Java side (preloads answered in the next frame, shows played over 1 s, the business
    // configuration only on command) patched by `settings`, then the bridge and the activation client.
    void Bring(const json& settings = json::object(), bool classFails = false) {
        // A merge patch goes into nested objects: {"ads": {"load": "fail"}} adds "load" and keeps
        // loadFrames 1 and showSeconds 1.0. A test therefore names just the settings it changes.
        json base = {{"business", {{"afterOpenFrames", -1}}},
                     {"ads", {{"loadFrames", 1}, {"showSeconds", 1.0}}}};
        base.merge_patch(settings);
        java = std::make_unique<testing_support::JavaFixture>(rt(), base);
        // Set before Init, so the bridge meets the failing class from its very first call.
        if (classFails) java->Sim().SetClassFails(kAdClass);
        SdkMgr::Init();
        // The step 2002 log lines come from this component, so the tests that count them need it
        // in the scene. A failed ASSERT leaves Bring() alone; the calling test runs on.
        ASSERT_NE(rt().GetScene().CreateObject("Net")->Add<QM::StepNet>(), nullptr);
    }

    // The first preload asks for the configuration; the Java side then sends `entries`, which preloads
    // for `occasion`.
    void Configure(const json& entries, int occasion = 0) {
        // The order matters: the preload comes first because its occasion is remembered and
        // decides which entries are preloaded once the configuration arrives. The one frame at the
        // end delivers the configuration and sends the preloads; a test that needs their answers
        // steps further frames.
        VELCategory::PreloadAd(SdkMgr::MixtureAd.Get(), occasion);
        java->Sim().SendBusinessConfig(entries.dump());
        StepFrames(1);
    }

    // Ad ids in the order their preloads reached the Java side, a retry adding its id a second
    // time. Preloads refused earlier, in the C++ code, do not appear.
    Strings PreloadedIds() const {
        Strings out;
        for (const auto& c : java->Calls(kAdClass, "preloadMixtureAd")) out.push_back(c.TextArg(0));
        return out;
    }
    // isOnlyCache of each showMixtureAd call, in order.
    std::vector<bool> ShowsFromCache() const {
        // The flag is the second argument of the call. A missing argument or one of another type
        // throws and so fails the test, instead of being read as false.
        std::vector<bool> out;
        for (const auto& c : java->Calls(kAdClass, "showMixtureAd"))
            out.push_back(std::get<bool>(c.args.at(1)));
        return out;
    }
    // The tracked outcomes of one event name: "1" for an ad that was shown and closed, "2" for one
    // closed without having been shown, "0" for a failure or a give-up. An event without a result
    // is kept as "(none)", so it breaks the comparison instead of vanishing from the list.
    Strings Results(const std::string& eventName) const {
        Strings out;
        for (const auto& e : java->Events(eventName + "_adfinish")) {
            const std::string* r = e.Param("result");
            out.push_back(r ? *r : "(none)");
        }
        return out;
    }
    // Counts log entries, not occurrences: an entry that holds the text twice still adds 1.
    int Count(const std::string& text) {
        int n = 0;
        for (const auto& e : log().Entries()) n += e.message.find(text) != std::string::npos;
        return n;
    }

    // The rewarded set passes a reward callback, no click callback, and true for the flag that
    // opens the loading overlay. Tests with several requests give each its own event name to tell
    // their results apart.
    static void ShowRewarded(Caller& c, const std::string& adId, const std::string& eventName = "ev") {
        VELCategory::ShowMixtureAdByClient(SdkMgr::MixtureAd.Get(), adId, c.On("show"), c.On("fail"),
                                           c.On("reward"), c.On("hide"), nullptr, true, eventName);
    }
    // The interstitial set has null in the reward place, a click callback after hide, and false
    // for the overlay flag.
    static void ShowInterstitial(Caller& c, const std::string& adId, const std::string& eventName = "ev") {
        VELCategory::ShowMixtureAdByClient(SdkMgr::MixtureAd.Get(), adId, c.On("show"), c.On("fail"), nullptr,
                                           c.On("hide"), c.On("click"), false, eventName);
    }

    // Queues a message as if the Java side had sent it. It has no effect until a later frame, or
    // an explicit DeliverQueued(), delivers it.
    void Post(const std::string& method, const std::string& adId) {
        java->Sim().Post(host::java_sim::kAdReceiver, method, adId);
    }

    // Null until Bring() runs. Tests of a missing Java side leave it null and call SdkMgr::Init()
    // themselves.
    std::unique_ptr<testing_support::JavaFixture> java;
};

// ---- preloading ----

struct PreloadCase {
    const char* name;
    json entries;
    // "ok" answers with success in the next frame, while "hold" never answers, so the unit stays
    // on its way.
    const char* load; // how the Java side answers preloads
    int occasion;
    bool again;        // a second PreloadAd after the configuration's preloads have been answered
    Strings preloaded; // by the configuration's arrival, or by the second PreloadAd
    // Lines that must appear in the log, written without their common "VEL " prefix.
    Strings logs;
};

class VELCategoryPreloadTest : public VELCategoryTest, public ::testing::WithParamInterface<PreloadCase> {};

// Checks both halves of the decision: the ids that went to the Java side and the logged reason for
// each entry that was held back.
TEST_P(VELCategoryPreloadTest, PreloadsTheUnitsTheOccasionAllows) {
    const PreloadCase& c = GetParam();
    Bring({{"ads", {{"load", c.load}}}});
    Configure(c.entries, c.occasion);
    // Two frames are enough for the first preload to be answered. Recorder and log are then
    // cleared, so what follows is judged on the second PreloadAd alone; an empty list means it
    // sent nothing.
    if (c.again) {
        StepFrames(2);
        java->Sim().Recorder().Clear();
        log().Clear();
        VELCategory::PreloadAd(SdkMgr::MixtureAd.Get(), c.occasion);
    }
    EXPECT_EQ(PreloadedIds(), c.preloaded);
    for (const auto& line : c.logs) EXPECT_TRUE(log().Contains("VEL " + line)) << line;
}

// An ad id is mapped to the first entry whose own id is contained in it, so the order of the
// entries matters. For NetworkBackNeedsThree the occasion is 2: "1" is refused, "3" and "1,3"
// pass, which gives a3 and b13. The last two cases differ in the answer to the first preload: "ok"
// puts the unit in the cache, "hold" leaves it preloading, and either state blocks a second
// preload.
INSTANTIATE_TEST_SUITE_P(
    Table, VELCategoryPreloadTest,
    ::testing::Values(
        // "ad_video" maps to the earlier entry "video", whose unit is already on its way.
        PreloadCase{"ASubstringEntryComesFirst",
                    json::array({Entry("video", "uA", "1"), Entry("ad_video", "uB", "1")}),
                    "ok",
                    0,
                    false,
                    {"video"},
                    {"video uA can preload", "ad_video uA preloading"}},
        PreloadCase{
            "StartNeedsOne",
            json::array({Entry("a1", "u1", "1"), Entry("a3", "u3", "3"), Entry("aE", "uE", ""),
                         Entry("aN", "", "1")}),
            "ok",
            0,
            false,
            {"a1"},
            {"a3 u3 preload is not contains", "aE uE preload IsNullOrEmpty", "aN adUnitId IsNullOrEmpty"}},
        PreloadCase{"NetworkBackNeedsThree",
                    json::array({Entry("a1", "u1", "1"), Entry("a3", "u3", "3"), Entry("b13", "u13", "1,3")}),
                    "ok",
                    2,
                    false,
                    {"a3", "b13"},
                    {"a1 u1 preload is not contains"}},
        PreloadCase{"ACachedUnitIsNotPreloadedAgain",
                    json::array({Entry("v", "u", "1,3")}),
                    "ok",
                    2,
                    true,
                    {},
                    {"v u has adCache"}},
        PreloadCase{"AUnitOnItsWayIsNotPreloadedAgain",
                    json::array({Entry("v", "u", "1,3")}),
                    "hold",
                    2,
                    true,
                    {},
                    {"v u preloading"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct RetryCase {
    const char* name;
    const char* preloadNew;
    json ads;
    bool classFails;
    // Counts what reached the Java side, so it can be 0 even though both a first attempt and a
    // retry were made in C++.
    int attempts; // preloads sent to the Java side
    bool retried;
    // Unit ids, not ad ids: cache and preloading set are keyed by the unit.
    Units cached;
    Strings logs;
};

class VELCategoryRetryTest : public VELCategoryTest, public ::testing::WithParamInterface<RetryCase> {};

// One second leaves room for both attempts, each answered a frame after it was sent. The
// preloading set must be empty whatever the outcome, because a unit left in it would be refused as
// still preloading from then on.
TEST_P(VELCategoryRetryTest, AFailedPreloadIsRetriedOnceWhereTheEntryAllowsIt) {
    const RetryCase& c = GetParam();
    Bring({{"ads", c.ads}}, c.classFails);
    Configure(json::array({Entry("v", "u", c.preloadNew)}));
    Step(1);
    EXPECT_EQ(static_cast<int>(PreloadedIds().size()), c.attempts);
    EXPECT_EQ(VELCategory::adCache(), c.cached);
    EXPECT_THAT(VELCategory::adPreloading(), IsEmpty());
    for (const auto& line : c.logs) EXPECT_TRUE(log().Contains("VEL " + line)) << line;
    // An exact count, so that a second retry fails the test too.
    EXPECT_EQ(Count("VEL PreloadAdRetry start:"), c.retried ? 1 : 0);
}

// With "1,4" and one failure, the first attempt fails, the 4 allows a retry and that succeeds: 2
// attempts and u in the cache. If every load fails it still ends at 2, since a failed retry starts
// no other. With "1" alone it ends at 1.
INSTANTIATE_TEST_SUITE_P(
    Table, VELCategoryRetryTest,
    ::testing::Values(
        RetryCase{"FailsOnceRetryAllowed",
                  "1,4",
                  {{"failFirst", 1}},
                  false,
                  2,
                  true,
                  {"u"},
                  {"PreloadMixtureAd Failure:u v", "PreloadAdRetry start:u v",
                   "Retry PreloadMixtureAd Success:u v"}},
        RetryCase{"AlwaysFailsRetryAllowed",
                  "1,4",
                  {{"load", "fail"}},
                  false,
                  2,
                  true,
                  {},
                  {"PreloadAdRetry start:u v", "Retry PreloadMixtureAd Failure:u v"}},
        RetryCase{
            "FailsNoRetry", "1", {{"load", "fail"}}, false, 1, false, {}, {"vRetry preload is not contains"}},
        // The bridge answers the failure at once: the retry happens inside the first attempt.
        RetryCase{"ClassNotOpen",
                  "1,4",
                  json::object(),
                  true,
                  0,
                  true,
                  {},
                  {"PreloadMixtureAd Failure:u v", "Retry PreloadMixtureAd Failure:u v"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The retry allowance belongs to one preload, not to the unit. Each PreloadAd makes one attempt
// and one retry, so the count goes from 2 to 4 and does not grow in between. The entry needs 1 for
// the first occasion, 3 for the second and 4 for the retries.
TEST_F(VELCategoryTest, AUnitThatAlwaysFailsIsTriedAgainOnlyAtTheNextPreload) {
    Bring({{"ads", {{"load", "fail"}}}});
    Configure(json::array({Entry("v", "u", "1,3,4")}));
    Step(2);
    EXPECT_EQ(java->Sim().LoadAttempts("v"), 2);
    VELCategory::PreloadAd(SdkMgr::MixtureAd.Get(), 2);
    Step(2);
    EXPECT_EQ(java->Sim().LoadAttempts("v"), 4);
    EXPECT_THAT(VELCategory::adPreloading(), IsEmpty());
}

TEST_F(VELCategoryTest, TheConfigurationIsAskedForOnceAndItsArrivalPreloadsForTheLastOccasion) {
    Bring();
    VELCategory::PreloadAd(SdkMgr::MixtureAd.Get(), 0);
    // Asked, answered empty at once, asked once more.
    EXPECT_EQ(Count("VEL GetBusinessResult:"), 2);
    EXPECT_EQ(Count("VEL businessResult:"), 2);
    // The empty answers leave the pointer null, which tells "no configuration yet" from a
    // configuration in force. While it is null no ad_request is tracked either.
    EXPECT_EQ(VELCategory::businessResultArray(), nullptr);
    EXPECT_THAT(java->Events("ad_request"), IsEmpty());

    // The network-back request before the configuration: its occasion is the one kept.
    VELCategory::PreloadAd(SdkMgr::MixtureAd.Get(), 2);
    // Offline, PreloadAd tracks its own event and returns before it stores the occasion, so the 0
    // passed here does not overwrite the 2 from the call before.
    rt().GetNetwork().Set(engine::Reachability::NotReachable);
    VELCategory::PreloadAd(SdkMgr::MixtureAd.Get(), 0);
    EXPECT_TRUE(log().Contains("VEL NotReachable"));
    const auto offline = java->Events("ad_request_nonetwork");
    ASSERT_EQ(offline.size(), 1u);
    EXPECT_THAT(offline[0].params, IsEmpty());
    EXPECT_EQ(VELCategory::cachePreloadAdType(), 2);
    rt().GetNetwork().Set(engine::Reachability::LocalNetwork);

    // The kept occasion 2 needs a "3", so a3 is preloaded and a1 is not, although the very first
    // request was for occasion 0. One ad_request is tracked for the whole configuration, not one
    // per entry.
    java->Sim().SendBusinessConfig(json::array({Entry("a1", "u1", "1"), Entry("a3", "u3", "3")}).dump());
    StepFrames(1);
    auto requests = java->Events("ad_request");
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_NE(requests[0].Param("occasion"), nullptr);
    EXPECT_EQ(*requests[0].Param("occasion"), "2");
    EXPECT_EQ(PreloadedIds(), Strings{"a3"});

    // Every later configuration replaces the one in force and preloads again.
    java->Sim().SendBusinessConfig(json::array({Entry("b", "ub", "3")}).dump());
    StepFrames(1);
    EXPECT_EQ(java->Events("ad_request").size(), 2u);
    EXPECT_EQ(PreloadedIds(), (Strings{"a3", "b"}));
    ASSERT_NE(VELCategory::businessResultArray(), nullptr);
    EXPECT_EQ(*VELCategory::businessResultArray(),
              (std::vector<VELCategory::BusinessResult>{{"b", "ub", "1", "3"}}));
    // An id that no entry matches gives an empty unit, not an error. a3 belonged to the replaced
    // configuration and is gone.
    EXPECT_EQ(VELCategory::GetAdUnitId("a3"), "");
}

// Bring() is not called here. The attempt is logged once and no answer line follows, whereas with
// a Java side both lines appear twice.
TEST_F(VELCategoryTest, WithoutAJavaSideTheConfigurationIsNeverAsked) {
    SdkMgr::Init();
    VELCategory::PreloadAd(SdkMgr::MixtureAd.Get(), 0);
    EXPECT_EQ(Count("VEL GetBusinessResult:"), 1);
    EXPECT_EQ(Count("VEL businessResult:"), 0);
}

TEST_F(VELCategoryTest, AConfigurationThatIsNotAListOfEntriesLeavesTheOneInForce) {
    Bring();
    Configure(json::array({Entry("v", "u", "1")}));
    // Kept to compare by pointer: the object in force must be the same one, not a rebuilt copy
    // with equal contents.
    const auto inForce = VELCategory::businessResultArray();
    ASSERT_NE(inForce, nullptr);
    // In turn: text that does not parse, an object in place of a list, elements that are numbers,
    // a null element, and an entry whose adId has the wrong type.
    for (const char* text : {"not json", "{\"adId\":\"v\"}", "[1, 2]", "[null]", "[{\"adId\": [\"v\"]}]"}) {
        SCOPED_TRACE(text);
        // Cleared on each pass, so every text has to produce its own warning.
        log().Clear();
        java->Sim().SendBusinessConfig(text);
        StepFrames(1);
        EXPECT_EQ(VELCategory::businessResultArray(), inForce);
        EXPECT_TRUE(
            log().Contains("VEL businessResult is not a list of ad entries", engine::LogType::Warning));
        // The 1 comes from Configure() above; a refused configuration must neither track a request
        // nor preload.
        EXPECT_EQ(java->Events("ad_request").size(), 1u);
    }
}

// Unlike malformed elements, which refuse the whole list, an entry with a missing or empty adId is
// merely dropped and the rest is used: of three entries, one remains. An empty id is contained in
// every text, so keeping it could make its unit u1 answer for any ad id.
TEST_F(VELCategoryTest, EntriesWithoutAdIdAreSkippedAndAnEmptyUnitRefuses) {
    Bring();
    Configure(json::array({json{{"adUnitId", "u0"}, {"preloadNew", "1"}}, Entry("", "u1", "1"),
                           json{{"adId", "v"}, {"adUnitId", ""}, {"preloadNew", 134}}}));
    ASSERT_NE(VELCategory::businessResultArray(), nullptr);
    ASSERT_EQ(VELCategory::businessResultArray()->size(), 1u);
    // The configuration gave the number 134; it is stored as text, so preloadNew may be sent in
    // either form.
    EXPECT_EQ(VELCategory::businessResultArray()->at(0).preloadNew, "134");
    // Nothing maps to the skipped entries' units.
    EXPECT_EQ(VELCategory::GetAdUnitId("anything"), "");
    EXPECT_EQ(VELCategory::GetAdUnitId("v"), "");
    EXPECT_TRUE(log().Contains("VEL v adUnitId IsNullOrEmpty"));
    EXPECT_THAT(PreloadedIds(), IsEmpty());
}

// ---- showing ----

struct OutcomeCase {
    const char* name;
    // The messages the Java side sends for the ad, in order; "none" sends nothing.
    const char* script;
    bool rewarded; // the rewarded set of callbacks (reward, overlay) or the interstitial set (click)
    Strings heard;
    Strings results;
    // The reward message is what counts a video as watched, not the show or the close.
    int watched; // added to CurAdsNum
    bool closes; // reports the first close (step 2002)
};

class VELCategoryOutcomeTest : public VELCategoryTest, public ::testing::WithParamInterface<OutcomeCase> {};

// Plays a script to its end, compares everything the request left behind, then repeats the
// messages to prove that the request is over.
TEST_P(VELCategoryOutcomeTest, TheCallerHearsOneOutcome) {
    const OutcomeCase& c = GetParam();
    Bring();
    java->ScriptAds("*", c.script);
    Caller caller;
    c.rewarded ? ShowRewarded(caller, "a1") : ShowInterstitial(caller, "a1");
    // The ad id is marked as loading within the call itself, before any message arrives. This set
    // is keyed by ad id, not by unit.
    EXPECT_EQ(VELCategory::adLoading(), Units{"a1"});
    // Long enough for each script, including "none", which ends only when the wait is given up.
    Step(VELCategory::kShowTimeoutSeconds + 1);

    Strings heard;
    for (const auto& what : c.heard) heard.push_back(what + ":a1");
    EXPECT_EQ(caller.heard, heard);
    EXPECT_EQ(Results("ev"), c.results);
    EXPECT_EQ(QM::QMGlobalData::CurAdsNum(), c.watched);
    EXPECT_EQ(Count(kStep2002), c.closes ? 1 : 0);
    // The stored flag changes with the first close, whether or not the ad was shown or rewarded,
    // and it is what keeps step 2002 from being reported again.
    EXPECT_EQ(QM::QMArchiveManager::HasWatchVideo(), c.closes);
    EXPECT_THAT(VELCategory::adLoading(), IsEmpty());

    // Messages after the end run nothing and track nothing.
    for (const char* m : {"MixtureShow", "MixtureReward", "MixtureClick", "MixtureFail", "MixtureHide"})
        Post(m, "a1");
    StepFrames(2);
    EXPECT_EQ(caller.heard, heard);
    EXPECT_EQ(Results("ev"), c.results);
    EXPECT_EQ(QM::QMGlobalData::CurAdsNum(), c.watched);
}

// The caller's failure and the Java side's close are separate facts. For "fail,hide" the caller
// hears just the failure and the result stays "0", yet the close is still reported. For "hide"
// alone the caller also hears a failure, but the result is "2". An interstitial that is shown,
// clicked and closed gives "1" and adds no watched video.
INSTANTIATE_TEST_SUITE_P(
    Table, VELCategoryOutcomeTest,
    ::testing::Values(
        // The reward message runs the show callback again.
        OutcomeCase{"ShowRewardHide", "show,reward,hide", true, {"show", "show", "hide"}, {"1"}, 1, true},
        OutcomeCase{"HideUnshown", "hide", true, {"fail"}, {"2"}, 0, true},
        OutcomeCase{"Fail", "fail", true, {"fail"}, {"0"}, 0, false},
        OutcomeCase{"ShowFailHide", "show,fail,hide", true, {"show", "fail"}, {"0"}, 0, true},
        OutcomeCase{"FailHide", "fail,hide", true, {"fail"}, {"0"}, 0, true},
        OutcomeCase{"NothingComes", "none", true, {"fail"}, {"0"}, 0, false},
        OutcomeCase{
            "InterstitialShowClickHide", "show,click,hide", false, {"show", "click", "hide"}, {"1"}, 0, true},
        OutcomeCase{"InterstitialHideUnshown", "hide", false, {"fail"}, {"2"}, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The first ad is closed without being shown, and that already uses up the one report. The second
// is rewarded and closed, which raises CurAdsNum to 1 but leaves the step count at 1.
TEST_F(VELCategoryTest, OnlyTheFirstCloseOfTheInstallReportsStep2002) {
    Bring();
    java->ScriptAds("*", "hide");
    Caller caller;
    ShowInterstitial(caller, "a1");
    Step(1);
    java->ScriptAds("*", "show,reward,hide");
    ShowRewarded(caller, "a2");
    Step(2);
    EXPECT_EQ(Count(kStep2002), 1);
    EXPECT_EQ(QM::QMGlobalData::CurAdsNum(), 1);
}

// The second request is made while the first ad is playing. Callbacks and event names are kept per
// ad id, so the unshown close of a2 must neither end a1 nor change its result.
TEST_F(VELCategoryTest, OverlappingRequestsOfTwoAdIdsShareNothing) {
    Bring();
    java->ScriptAds("a1", "show,reward,hide");
    java->ScriptAds("a2", "hide");
    Caller first, second;
    ShowRewarded(first, "a1", "ev1");
    StepFrames(1); // a1 is on screen
    ShowRewarded(second, "a2", "ev2");
    Step(2);
    EXPECT_THAT(first.heard, ElementsAre("show:a1", "show:a1", "hide:a1"));
    EXPECT_THAT(second.heard, ElementsAre("fail:a2"));
    EXPECT_EQ(Results("ev1"), Strings{"1"});
    EXPECT_EQ(Results("ev2"), Strings{"2"});
    EXPECT_EQ(QM::QMGlobalData::CurAdsNum(), 1);
}

TEST_F(VELCategoryTest, ACachedUnitIsShownOnlyFromTheCacheOnce) {
    Bring();
    // "ad_video_x" maps to the entry "ad_video", whose unit has been preloaded.
    Configure(json::array({Entry("ad_video", "u", "1")}));
    StepFrames(1);
    EXPECT_EQ(VELCategory::adCache(), Units{"u"});
    Caller caller;
    ShowRewarded(caller, "ad_video_x");
    // The unit leaves the cache when the request is made, not when the ad appears. Nothing
    // preloads it again here, so the second request goes out with isOnlyCache false.
    EXPECT_THAT(VELCategory::adCache(), IsEmpty());
    EXPECT_TRUE(log().Contains("VEL ad_video_x show mixtureAd by cache:True"));
    Step(2);
    ShowRewarded(caller, "ad_video_x");
    Step(2);
    EXPECT_THAT(ShowsFromCache(), ElementsAre(true, false));
    EXPECT_TRUE(log().Contains("VEL ad_video_x show mixtureAd by cache:False"));
}

// A request for an ad id that is still loading is dropped without any callback, not even a
// failure: its caller hears nothing. The show message takes the id out of the loading set, which
// the log line checked below records, and from then on the same id may be requested again even
// while the ad is playing.
TEST_F(VELCategoryTest, ASecondRequestIsIgnoredUntilTheFirstIsOnScreen) {
    Bring();
    java->ScriptAds("*", "show,reward,hide");
    Caller first, second, third;
    ShowRewarded(first, "a1");
    ShowRewarded(second, "a1");
    EXPECT_EQ(java->Recorder().Count(kAdClass, "showMixtureAd"), 1u);
    StepFrames(1);
    EXPECT_THAT(first.heard, ElementsAre("show:a1"));
    EXPECT_TRUE(log().Contains("VEL 移除:a1"));
    ShowRewarded(third, "a1");
    EXPECT_EQ(java->Recorder().Count(kAdClass, "showMixtureAd"), 2u);
    Step(2);
    EXPECT_THAT(second.heard, IsEmpty());
    EXPECT_THAT(third.heard, ElementsAre("show:a1", "show:a1", "hide:a1"));
}

// Covers the three ways a request ends inside the call. Missing pieces run the failure callback
// before the call returns; with ads switched off not even that runs, so such a caller gets no
// answer at all.
TEST_F(VELCategoryTest, ARequestThatCannotGoOutFailsAtOnceAndAdsOffDoNothing) {
    struct Case {
        const char* name;
        bool javaSide;
        bool component;
        bool adsOn;
        Strings heard;
        Strings results;
    };
    const Case cases[] = {
        {"no Java side", false, true, true, {"fail:a1"}, {}},
        {"no bridge component", true, false, true, {"fail:a1"}, {"0"}},
        {"ads switched off", true, true, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass builds its own setup. The frame after DestroyAll() lets the old objects go
        // before new ones are created.
        java.reset();
        rt().GetScene().DestroyAll();
        StepFrames(1);
        QM::QMGlobalData::isOpenAd = c.adsOn;
        if (c.javaSide)
            Bring();
        else
            SdkMgr::Init();
        Caller caller;
        VELCategory::ShowMixtureAdByClient(c.component ? SdkMgr::MixtureAd.Get() : nullptr, "a1",
                                           caller.On("show"), caller.On("fail"), caller.On("reward"),
                                           caller.On("hide"), nullptr, true, "ev");
        EXPECT_EQ(caller.heard, c.heard);
        EXPECT_THAT(VELCategory::adLoading(), IsEmpty());
        // Without a Java side there is no recorder to ask, so that case checks the callbacks and
        // the loading set alone.
        if (java) {
            EXPECT_EQ(Results("ev"), c.results);
            EXPECT_EQ(java->Recorder().Count(kAdClass, "showMixtureAd"), 0u);
        }
    }
}

// Time runs at half speed to tell the two clocks apart: when the request is given up, only about
// 30 s of scaled time have passed. The steps stop 0.1 s before the limit and then 0.1 s after it,
// which pins the moment from both sides.
TEST_F(VELCategoryTest, ARequestWithoutAnyMessageIsGivenUpAfterSixtySecondsOfUnscaledTime) {
    Bring();
    java->ScriptAds("*", "none");
    rt().SetTimeScale(0.5f);
    Caller caller;
    ShowRewarded(caller, "a1");
    Step(VELCategory::kShowTimeoutSeconds - 0.1);
    EXPECT_THAT(caller.heard, IsEmpty());
    EXPECT_EQ(VELCategory::adLoading(), Units{"a1"});
    EXPECT_EQ(java->Recorder().Count(kAdClass, "cancelMixtureAd"), 0u);
    Step(0.2);
    EXPECT_THAT(caller.heard, ElementsAre("fail:a1"));
    EXPECT_EQ(Results("ev"), Strings{"0"});
    EXPECT_THAT(VELCategory::adLoading(), IsEmpty());
    // The Java side is told too, so that a late ad does not play for nothing.
    const auto cancels = java->Calls(kAdClass, "cancelMixtureAd");
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(cancels[0].TextArg(0), "a1");
}

// The failure callback may request the same ad id again. That works only because the id has left
// the loading set before the callback runs; otherwise the new request would be dropped as a
// duplicate and the show count would stay at 1.
TEST_F(VELCategoryTest, ACallerMayRetryFromInsideDidFail) {
    struct Case {
        const char* script;
        Strings results;
    };
    for (const Case& c : {Case{"fail", {"0", "0"}}, Case{"hide", {"2", "2"}}, Case{"none", {"0", "0"}}}) {
        SCOPED_TRACE(c.script);
        Bring();
        java->ScriptAds("*", c.script);
        Strings heard;
        // One retry: the first failure finds 1 and requests again, the second finds 0 and stops.
        int retries = 1;
        // A named std::function, because the callback passes itself on. It captures locals by
        // reference, so the whole exchange has to finish within this pass of the loop.
        std::function<void(const std::string&)> onFail = [&](const std::string& adId) {
            heard.push_back("fail:" + adId);
            if (retries-- > 0)
                VELCategory::ShowMixtureAdByClient(SdkMgr::MixtureAd.Get(), adId, nullptr, onFail, nullptr,
                                                   nullptr, nullptr, false, "retry");
        };
        VELCategory::ShowMixtureAdByClient(SdkMgr::MixtureAd.Get(), "a1", nullptr, onFail, nullptr, nullptr,
                                           nullptr, false, "retry");
        // Two full waits in a row for "none", where the second begins only when the first is given
        // up, plus a margin.
        Step(2 * VELCategory::kShowTimeoutSeconds + 2);
        EXPECT_EQ(java->Recorder().Count(kAdClass, "showMixtureAd"), 2u);
        EXPECT_THAT(heard, ElementsAre("fail:a1", "fail:a1"));
        EXPECT_EQ(Results("retry"), c.results);
        EXPECT_THAT(VELCategory::adLoading(), IsEmpty());
        java.reset();
        rt().GetScene().DestroyAll();
        StepFrames(1);
    }
}

// The time limit covers the wait for the first message, not the ad itself. An ad of 90 s is still
// playing 10 s past the limit, with no failure heard, and its close arrives during the next 30 s.
TEST_F(VELCategoryTest, ALongAdIsNotGivenUpOnceItHasShown) {
    Bring({{"ads", {{"showSeconds", 90.0}}}});
    java->ScriptAds("*", "show,hide");
    Caller caller;
    ShowRewarded(caller, "a1");
    Step(VELCategory::kShowTimeoutSeconds + 10);
    EXPECT_THAT(caller.heard, ElementsAre("show:a1"));
    Step(30);
    EXPECT_THAT(caller.heard, ElementsAre("show:a1", "hide:a1"));
    EXPECT_EQ(Results("ev"), Strings{"1"});
}

// Cancelling an ad id that is not waiting sends nothing to the Java side. Cancelling a waiting one
// drops it silently: no failure callback and no tracked result, unlike a tap on the overlay, which
// does run the failure callback.
TEST_F(VELCategoryTest, CancelByClientForgetsAWaitingRequestAndAsksTheJavaSide) {
    Bring();
    java->ScriptAds("*", "none");
    Caller caller;
    VELCategory::CancelMixtureAdByClient(SdkMgr::MixtureAd.Get(), "a1");
    EXPECT_EQ(java->Recorder().Count(kAdClass, "cancelMixtureAd"), 0u);

    ShowRewarded(caller, "a1");
    VELCategory::CancelMixtureAdByClient(SdkMgr::MixtureAd.Get(), "a1");
    const auto cancels = java->Calls(kAdClass, "cancelMixtureAd");
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(cancels[0].TextArg(0), "a1");
    EXPECT_THAT(VELCategory::adLoading(), IsEmpty());
    // Nothing is waited for any more: no give-up later.
    Step(VELCategory::kShowTimeoutSeconds + 1);
    EXPECT_THAT(caller.heard, IsEmpty());
    EXPECT_THAT(Results("ev"), IsEmpty());
    // A new request goes out.
    ShowRewarded(caller, "a1");
    EXPECT_EQ(java->Recorder().Count(kAdClass, "showMixtureAd"), 2u);
}

// ---- the loading overlay ----

// With the SDK canvas, so that the loading overlay really opens.
class VELCategoryOverlayTest : public VELCategoryTest {
  protected:
    // Scene path of the overlay, which is created as a child of the canvas.
    static constexpr const char* kOverlay = "QMCanvas/QMLoadingView";

    // The components are registered and the canvas is built before the Java side comes up, so both
    // are in place for the first request a test makes.
    void SetUp() override {
        RegisterSdkComponents();
        engine::SceneObject* canvas = rt().GetScene().CreateObject("QMCanvas");
        canvas->Add<engine::Canvas>();
        canvas->Add<QM::QMCanvas>();
        Bring();
    }
    void TearDown() override {
        // A static value that would otherwise carry over into tests that have no canvas.
        QM::QMGlobalData::GameHeight = 0;
        VELCategoryTest::TearDown();
    }
    bool OverlayOpen() { return rt().GetScene().Find(kOverlay) != nullptr; }
    // Taps the overlay once a tap may cancel it.
    bool CancelByTap() {
        // Earlier taps are ignored, hence the wait. It also moves the simulated time on, so other
        // ads go on playing meanwhile.
        Step(QM::QMLoadingView::kCancelDelay + 0.1);
        return testing_support::Tap(rt(), kOverlay);
    }
};

// The first message of any kind takes the overlay down, be it show, fail or hide. With no message
// at all it stays until the request is given up.
TEST_F(VELCategoryOverlayTest, TheOverlayIsUpUntilTheAdsFirstAnswer) {
    struct Case {
        const char* script;
        double seconds; // until the first answer has come
    };
    for (const Case& c : {Case{"show,reward,hide", 0.1}, Case{"fail", 0.1}, Case{"hide", 0.1},
                          Case{"none", VELCategory::kShowTimeoutSeconds + 0.1}}) {
        SCOPED_TRACE(c.script);
        java->ScriptAds("*", c.script);
        Caller caller;
        ShowRewarded(caller, "a1");
        EXPECT_TRUE(OverlayOpen());
        Step(c.seconds);
        EXPECT_FALSE(OverlayOpen());
        // Lets the rest of the script play out, since the next pass requests the same ad id again.
        Step(2);
    }
    // The interstitial set has no overlay.
    java->ScriptAds("*", "none");
    Caller caller;
    ShowInterstitial(caller, "a2");
    EXPECT_FALSE(OverlayOpen());
}

// A tap runs the failure callback and tells the Java side, but tracks no result. A close that
// arrives afterwards still counts as the first close of the install, so step 2002 is reported
// although the caller hears nothing more.
TEST_F(VELCategoryOverlayTest, ACancelFailsTheRequestOnceAndItsLaterMessagesRunNothing) {
    java->ScriptAds("*", "none");
    Caller caller;
    ShowRewarded(caller, "a1");
    ASSERT_TRUE(CancelByTap());
    EXPECT_FALSE(OverlayOpen());
    EXPECT_THAT(caller.heard, ElementsAre("fail:a1"));
    const auto cancels = java->Calls(kAdClass, "cancelMixtureAd");
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(cancels[0].TextArg(0), "a1");
    EXPECT_THAT(VELCategory::adLoading(), IsEmpty());
    EXPECT_THAT(Results("ev"), IsEmpty());

    // The Java side closes the ad all the same: a close, but nothing for the caller.
    Post("MixtureHide", "a1");
    Post("MixtureFail", "a1");
    StepFrames(2);
    EXPECT_THAT(caller.heard, ElementsAre("fail:a1"));
    EXPECT_THAT(Results("ev"), IsEmpty());
    EXPECT_EQ(QM::QMGlobalData::CurAdsNum(), 0);
    EXPECT_EQ(Count(kStep2002), 1);
    // Nor is the cancelled request given up later.
    Step(VELCategory::kShowTimeoutSeconds);
    EXPECT_THAT(caller.heard, ElementsAre("fail:a1"));
}

// The missing component is noticed before anything is changed. The cached unit therefore stays
// available for a later request, while the failure is still reported and tracked as "0".
TEST_F(VELCategoryOverlayTest, WithoutABridgeComponentAShowFailsBeforeTouchingTheCacheOrTheOverlay) {
    Configure(json::array({Entry("ad_video", "u", "1")}));
    StepFrames(1);
    ASSERT_EQ(VELCategory::adCache(), Units{"u"});
    Caller caller;
    VELCategory::ShowMixtureAdByClient(nullptr, "ad_video", caller.On("show"), caller.On("fail"),
                                       caller.On("reward"), caller.On("hide"), nullptr, true, "ev");
    EXPECT_THAT(caller.heard, ElementsAre("fail:ad_video"));
    EXPECT_EQ(Results("ev"), Strings{"0"});
    EXPECT_EQ(VELCategory::adCache(), Units{"u"});
    EXPECT_THAT(VELCategory::adLoading(), IsEmpty());
    // No overlay was made, not even one taken down again in the same frame.
    EXPECT_EQ(rt().GetScene().FindByName("QMLoadingView", true), nullptr);
    EXPECT_EQ(rt().GetScene().PendingDestroyCount(), 0u);
}

// The Java side's messages arrive while the cancel call is still running. A single failure is
// possible only if the request is already forgotten when that call is made; otherwise the nested
// message would fail it a second time.
TEST_F(VELCategoryOverlayTest, AJavaSideThatAnswersACancelAtOnceStillGivesOneFailure) {
    struct Case {
        const char* name;
        bool tap; // cancelled by a tap on the overlay, else given up after the time-out
        Strings results;
    };
    for (const Case& c : {Case{"tap", true, {}}, Case{"time-out", false, {"0"}}}) {
        SCOPED_TRACE(c.name);
        java->Sim().Recorder().Clear();
        java->ScriptAds("*", "none");
        // The cancelled ad reports its failure and close straight from the cancel call.
        java->Sim().SetMethod(kAdClass, "cancelMixtureAd", "s", [this](const auto& args) {
            const std::string adId = std::get<std::string>(args.at(0));
            Post("MixtureFail", adId);
            Post("MixtureHide", adId);
            // Delivers the two messages inside the call instead of in the next frame, which makes
            // the case reentrant.
            rt().Java().DeliverQueued();
            return engine::java::Value{};
        });
        Caller caller;
        // The name of the case doubles as the event name, so the results of one pass do not mix
        // with those of the other.
        ShowRewarded(caller, "a1", c.name);
        if (c.tap)
            ASSERT_TRUE(CancelByTap());
        else
            Step(VELCategory::kShowTimeoutSeconds + 0.1);
        EXPECT_EQ(java->Recorder().Count(kAdClass, "cancelMixtureAd"), 1u);
        EXPECT_THAT(caller.heard, ElementsAre("fail:a1"));
        EXPECT_EQ(Results(c.name), c.results);
        EXPECT_FALSE(OverlayOpen());
    }
}

// There is one overlay for all requests, and the latest one takes it over. The show message of a1
// therefore leaves it open, and the tap cancels a2 and not a1. The wait inside CancelByTap() is
// also what lets a1 play to its end before its callbacks are compared.
TEST_F(VELCategoryOverlayTest, TheOverlayBelongsToTheLatestRequestThatOpenedIt) {
    java->ScriptAds("a1", "show,reward,hide");
    java->ScriptAds("a2", "none");
    Caller first, second;
    ShowRewarded(first, "a1", "ev1");
    ShowRewarded(second, "a2", "ev2");
    StepFrames(1);
    // a1 is on screen; the overlay stays for a2.
    EXPECT_THAT(first.heard, ElementsAre("show:a1"));
    EXPECT_TRUE(OverlayOpen());
    ASSERT_TRUE(CancelByTap());
    EXPECT_THAT(second.heard, ElementsAre("fail:a2"));
    EXPECT_THAT(first.heard, ElementsAre("show:a1", "show:a1", "hide:a1"));
    EXPECT_EQ(Results("ev1"), Strings{"1"});
    const auto cancels = java->Calls(kAdClass, "cancelMixtureAd");
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(cancels[0].TextArg(0), "a2");
}

} // namespace
