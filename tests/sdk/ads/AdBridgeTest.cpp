// The ad bridge: its requests to the Java ad class in the three situations (no Java side, the class does
// not open, the class open), the callbacks the Java side's answers run, and how the bridge comes up.
#include "support/JavaFixture.h"
#include "support/RuntimeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/Preferences.h"
#include "engine/platform/JavaBridge.h"
#include "sdk/SDKMananger.h"
#include "sdk/ads/AppWallAd.h"
#include "sdk/ads/BannerAd.h"
#include "sdk/ads/EventTrackCategory.h"
#include "sdk/ads/EventTracker.h"
#include "sdk/ads/ImpController.h"
#include "sdk/ads/MixtureAd.h"
#include "sdk/ads/MixtureView.h"
#include "sdk/ads/SdkMgr.h"
#include "sdk/ads/SplashAd.h"
#include "sdk/ads/Utils.h"
#include "sdk/ads/VELCategory.h"
#include "sdk/core/QMGlobalData.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Vel::Lumo::SdkMgr;
using Vel::Native::ImpController;
using Args = std::vector<engine::java::Arg>;
using Heard = std::vector<std::string>;

constexpr const char* kAdClass = host::java_sim::kAdClass;

// The situations a request can meet. In the first two the bridge has no open class, so it has to
// answer by itself; only in the last does a call reach the Java side.
enum class Mode { NoJavaSide, ClassFails, Open };

const char* ModeName(Mode m) {
    switch (m) {
    case Mode::NoJavaSide:
        return "NoJavaSide";
    case Mode::ClassFails:
        return "ClassFails";
    case Mode::Open:
        return "Open";
    }
    // Not reached with the three values above. It would also not do as part of a test name, where
    // only letters, digits and underscores are allowed.
    return "?";
}

// Callbacks that write what they heard, "<what>:<ad id>", into one list.
struct Listener {
    // One list for all callbacks of this listener, so it shows their order as well as their
    // number.
    Heard heard;
    // Put in front of each entry, so that expectations can tell two listeners in the same test
    // apart.
    std::string tag;
    // The callbacks made here and below hold a pointer to this listener. It must therefore stay
    // alive and in place as long as the bridge may still answer, and the bridge keeps callbacks
    // even after an ad has ended.
    std::function<void(const std::string&)> On(const std::string& what) {
        return [this, what](const std::string& adId) { heard.push_back(tag + what + ":" + adId); };
    }
    std::function<void()> OnPlain(const std::string& what) {
        return [this, what] { heard.push_back(tag + what); };
    }
    std::function<void(const std::optional<std::string>&)> OnResult(const std::string& what) {
        return [this, what](const std::optional<std::string>& r) {
            // A missing result is written as "null", which keeps it apart from an empty text,
            // written as nothing after the colon.
            heard.push_back(tag + what + ":" + (r ? *r : std::string("null")));
        };
    }
};

// Base of the bridge tests. A test picks its situation with Bring, makes requests through the
// static parts of SdkMgr, and then looks at two things: what the listeners heard and which calls
// the Java side recorded.
class AdBridgeTest : public testing_support::RuntimeFixture {
  protected:
    void TearDown() override {
        // The switch is shared by the whole process and one test turns it off; left off, the shows
        // of later tests would do nothing.
        QM::QMGlobalData::isOpenAd = true;
        java.reset();
        RuntimeFixture::TearDown();
    }

    // The Java side as the mode has it, then the bridge brought up; the recorder starts empty.
    void Bring(Mode mode) {
        if (mode != Mode::NoJavaSide) {
            java = std::make_unique<testing_support::JavaFixture>(rt());
            if (mode == Mode::ClassFails) java->Sim().SetClassFails(kAdClass);
        }
        SdkMgr::Init();
        ASSERT_TRUE(SdkMgr::IsInitialized());
        if (java) java->Sim().Recorder().Clear();
    }

    // Every call on the ad class since Bring, as "method" with its arguments.
    std::vector<host::java_sim::RecordedCall> AdCalls() const {
        std::vector<host::java_sim::RecordedCall> out;
        if (!java) return out;
        for (const auto& c : java->Recorder().Calls())
            if (c.cls == kAdClass) out.push_back(c);
        return out;
    }

    // Speaks as the Java side, sending a message to the object that receives ad answers. Tests
    // step frames after it before they look at the result. It needs a Java side, so it cannot be
    // used in NoJavaSide mode.
    void Post(const std::string& method, const std::string& text = {}) {
        java->Sim().Post(host::java_sim::kAdReceiver, method, text);
    }

    std::unique_ptr<testing_support::JavaFixture> java;
};

// One request of the bridge: the Java call it makes with the class open (empty method: none) and the
// callbacks that run before it returns in each situation.
struct OperationCase {
    // Becomes the first half of the test name, joined to the mode by an underscore.
    const char* name;
    // Run once per mode. It looks up the bridge only when it is called, because the table is built
    // before any test has brought a bridge up.
    std::function<void(Listener&)> run;
    // Never null, since the test reads its first character to find out whether a call is expected.
    const char* method;
    Args args;
    // Only what is heard before the request returns. Answers that come with later frames are the
    // subject of the separate tests below.
    Heard noJavaSide, classFails, open;
};

std::vector<OperationCase> OperationCases() {
    using namespace Vel::Lumo;
    // For rows where nothing is heard in a situation. For a request with callbacks and the class
    // open this means that the answer is still to come, not that there will be none.
    const Heard none;
    return {
        {"PreloadWithListeners",
         [](Listener& l) { SdkMgr::MixtureAd->PreloadMixtureAd("a1", l.On("loaded"), l.On("loadFail")); },
         "preloadMixtureAd", Args{std::string("a1")}, Heard{"loadFail:a1"}, Heard{"loadFail:a1"}, none},
        {"PreloadPlain", [](Listener&) { SdkMgr::MixtureAd->PreloadMixtureAd("a1"); }, "preloadMixtureAd",
         Args{std::string("a1")}, none, none, none},
        {"ShowFull",
         [](Listener& l) {
             // The long form passes the caller's flag on to Java as the second argument.
             SdkMgr::MixtureAd->ShowMixtureAd("a1", true, l.On("show"), l.On("fail"), l.On("reward"),
                                              l.On("hide"), l.On("click"));
         },
         "showMixtureAd", Args{std::string("a1"), true}, Heard{"fail:a1"}, Heard{"fail:a1"}, none},
        {"ShowShort",
         [](Listener& l) {
             // The short form has no flag and no click callback. Java still gets two arguments,
             // with false in the place of the flag.
             SdkMgr::MixtureAd->ShowMixtureAd("a1", l.On("show"), l.On("fail"), l.On("reward"), l.On("hide"));
         },
         "showMixtureAd", Args{std::string("a1"), false}, Heard{"fail:a1"}, Heard{"fail:a1"}, none},
        {"Cancel", [](Listener&) { SdkMgr::MixtureAd->CancelMixtureAd("a1"); }, "cancelMixtureAd",
         Args{std::string("a1")}, none, none, none},
        {"ShowView",
         [](Listener& l) {
             // Both numbers can be written exactly in binary, so comparing the recorded arguments
             // for equality is reliable.
             SdkMgr::MixtureView->ShowMixtureView("v1", 0.25f, 312.5f, l.On("show"), l.On("fail"),
                                                  l.On("hide"), l.On("click"));
         },
         "showMixtureView", Args{std::string("v1"), 0.25f, 312.5f}, Heard{"fail:v1"}, Heard{"fail:v1"}, none},
        {"DismissView", [](Listener&) { SdkMgr::MixtureView->DismissMixtureView("v1"); },
         "dismissMixtureView", Args{std::string("v1")}, none, none, none},
        {"ViewClick",
         [](Listener& l) { SdkMgr::MixtureView->adClick("v1", l.OnPlain("ok"), l.OnPlain("clickFail")); }, "",
         Args{}, Heard{"clickFail"}, Heard{"clickFail"}, Heard{"clickFail"}},
        {"Banner",
         [](Listener& l) {
             // Makes no Java call in any mode, so the failure comes at once even with the class
             // open. The app wall below behaves the same way, and so does the click request above.
             SdkMgr::BannerAd->ShowBanner("b1", 0.1f, 0.9f, l.On("show"), l.On("fail"), l.On("hide"));
         },
         "", Args{}, Heard{"fail:b1"}, Heard{"fail:b1"}, Heard{"fail:b1"}},
        {"AppWall",
         [](Listener& l) {
             SdkMgr::AppWallAd->showAppWall("w1", 5.0, "wall", l.On("show"), l.On("fail"), l.On("reward"),
                                            l.On("hide"));
         },
         "", Args{}, Heard{"fail:w1"}, Heard{"fail:w1"}, Heard{"fail:w1"}},
        {"LaunchSplash", [](Listener&) { SdkMgr::SplashAd->showLaunchGameSplash(); }, "showLaunchGameSplash",
         Args{}, none, none, none},
        {"CancelLaunchSplash", [](Listener&) { SdkMgr::SplashAd->cancelLaunchGameSplash(); },
         "cancelLaunchGameSplash", Args{}, none, none, none},
        {"SetUk", [](Listener&) { SdkMgr::SetUk("uk-7"); }, "setUk", Args{std::string("uk-7")}, none, none,
         none},
        {"OaId", [](Listener& l) { SdkMgr::Utils->GetOaId(l.OnResult("oaid")); }, "getOaId", Args{},
         Heard{"oaid:null"}, Heard{"oaid:null"}, none},
        {"Business", [](Listener& l) { SdkMgr::Utils->GetBusinessResult(l.OnResult("biz")); }, "", Args{},
         Heard{"biz:null"}, Heard{"biz:null"}, Heard{"biz:null"}},
        {"Permissions", [](Listener&) { SdkMgr::Utils->RequestPermissions(); }, "requestPermissions", Args{},
         none, none, none},
        {"StartAB", [](Listener&) { Utils::startAB("{\"a\":1}"); }, "startAB", Args{std::string("{\"a\":1}")},
         none, none, none},
        {"StartFine", [](Listener&) { Utils::startFine("{}"); }, "startFine", Args{std::string("{}")}, none,
         none, none},
        {"OpenAd", [](Listener&) { Utils::OpenAd(); }, "openAd", Args{}, none, none, none},
        {"CloseAd", [](Listener&) { Utils::CloseAd(); }, "closeAd", Args{}, none, none, none},
        {"TrackEventWithParams",
         [](Listener&) {
             // The keys are deliberately not in alphabetical order: the text sent must keep the
             // order of insertion, z before a. The map lives only in this lambda, so it has to be
             // turned into text before TrackEvent returns.
             QM::TextDict dict{{"z", "1"}, {"a", "two"}};
             SdkMgr::EventTracker->TrackEvent("ev", "404", "cfg", &dict);
         },
         "trackEvent",
         Args{std::string("ev"), std::string("404"), std::string("cfg"),
              std::string("{\"z\":\"1\",\"a\":\"two\"}")},
         none, none, none},
        {"TrackEventWithoutParams",
         [](Listener&) { SdkMgr::EventTracker->TrackEvent("ev", "", "", nullptr); }, "trackEvent",
         Args{std::string("ev"), std::string(), std::string(), std::string()}, none, none, none},
    };
}

class AdBridgeOperationTest : public AdBridgeTest,
                              public ::testing::WithParamInterface<std::tuple<OperationCase, Mode>> {};

TEST_P(AdBridgeOperationTest, MakesItsJavaCallOnlyWithTheClassOpenAndFailsAtOnceAsListed) {
    // No frame is stepped in this test, so what it sees happened inside the request itself.
    const auto& [op, mode] = GetParam();
    Bring(mode);
    Listener l;
    op.run(l);

    // Picks the column of the table that belongs to the mode.
    const Heard& expected = mode == Mode::NoJavaSide   ? op.noJavaSide
                            : mode == Mode::ClassFails ? op.classFails
                                                       : op.open;
    EXPECT_EQ(l.heard, expected);
    const auto calls = AdCalls();
    // A call is expected only if the class is open and the row names a method. All other
    // combinations must leave the recorder empty, including rows without a method in Open mode.
    if (mode == Mode::Open && *op.method) {
        // Exactly one call: a request that also made a second call on the ad class would fail
        // here, before its arguments are compared.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].method, op.method);
        EXPECT_EQ(calls[0].args, op.args);
    } else {
        EXPECT_THAT(calls, IsEmpty());
    }
}

// Crosses each request with the three modes; the 22 rows give 66 tests, with names such as
// "ShowFull_ClassFails".
INSTANTIATE_TEST_SUITE_P(Table, AdBridgeOperationTest,
                         ::testing::Combine(::testing::ValuesIn(OperationCases()),
                                            ::testing::Values(Mode::NoJavaSide, Mode::ClassFails,
                                                              Mode::Open)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    ModeName(std::get<1>(info.param));
                         });

// The device queries answer from the Java side only with the class open.
TEST_F(AdBridgeTest, DeviceQueriesAnswerFromTheOpenClassAndFallBackOtherwise) {
    for (Mode mode : {Mode::NoJavaSide, Mode::ClassFails, Mode::Open}) {
        SCOPED_TRACE(ModeName(mode));
        // The earlier Java side and the scene with the earlier bridge are removed first. Otherwise
        // Init would find the old SdkMgr object, and the bridge would not come up in the new mode.
        java.reset();
        rt().GetScene().DestroyAll();
        Bring(mode);
        // The values are set in ClassFails mode too. There they must not come through, which shows
        // that the bridge really falls back instead of reading the device in some other way.
        if (java) {
            auto& d = java->Sim().Device();
            d.imei = "imei-1";
            d.country = "DE";
            // All set to true because false is the fallback; with false an answer from the device
            // could not be told from a missing one.
            d.vpn = d.root = d.debug = d.agency = true;
            d.mac = "aa:bb";
        }
        Vel::Lumo::Utils& u = *SdkMgr::Utils;
        const bool open = mode == Mode::Open;
        EXPECT_EQ(u.GetIMEI(), open ? std::optional<std::string>("imei-1") : std::nullopt);
        EXPECT_EQ(u.GetCountry(), open ? std::optional<std::string>("DE") : std::nullopt);
        EXPECT_EQ(u.IsVpn(), open);
        EXPECT_EQ(u.IsRoot(), open);
        EXPECT_EQ(u.IsDebug(), open);
        EXPECT_EQ(u.IsAgency(), open);
        // The fallbacks differ: the IMEI and the country come back as no value at all, the MAC and
        // the channel name as an empty text.
        EXPECT_EQ(QM::VELCategory::GetMac(&u), open ? "aa:bb" : "");
        // The Java side is read only when the class is open, because the pointer is null in the
        // first mode.
        EXPECT_EQ(Vel::Lumo::Utils::GetChannelName(), open ? java->Sim().Settings().device.channel : "");
    }
}

TEST_F(AdBridgeTest, AndroidIdFallsBackToThePreferenceAndNeverLogsIt) {
    Bring(Mode::ClassFails);
    EXPECT_EQ(SdkMgr::Utils->GetAndroidId(), "");
    // The log says only whether an id is stored, first "(none)" and later "(set)". The last check
    // makes sure the id itself was not written.
    EXPECT_TRUE(log().Contains("本地ID: (none)"));
    rt().Prefs().SetString("yuan", "stored-id-42");
    EXPECT_EQ(SdkMgr::Utils->GetAndroidId(), "stored-id-42");
    EXPECT_TRUE(log().Contains("本地ID: (set)"));
    EXPECT_FALSE(log().Contains("stored-id-42"));
}

TEST_F(AdBridgeTest, AndroidIdComesFromTheOpenClass) {
    Bring(Mode::Open);
    // An id is stored as well, so the test shows which source wins: with the class open the stored
    // one is ignored.
    rt().Prefs().SetString("yuan", "stored-id-42");
    EXPECT_EQ(SdkMgr::Utils->GetAndroidId(), java->Sim().AndroidId());
}

TEST_F(AdBridgeTest, OverlappingShowsOfDifferentAdsEachGetTheirOwnAnswers) {
    Bring(Mode::Open);
    java->ScriptAds("a1", "show,reward,click,hide");
    // After a failure this ad still sends a hide, and the caller hears both.
    java->ScriptAds("a2", "fail,hide");
    Listener first{{}, "1."}, second{{}, "2."};
    auto show = [](Listener& l, const std::string& adId) {
        SdkMgr::MixtureAd->ShowMixtureAd(adId, false, l.On("show"), l.On("fail"), l.On("reward"),
                                         l.On("hide"), l.On("click"));
    };
    // Both shows are requested before any frame runs, so they are waiting at the same time and the
    // answers must be sorted by ad id.
    show(first, "a1");
    show(second, "a2");
    Step(3);
    // Nobody registered for this id, so the message must be ignored without disturbing the lists
    // of the other two.
    Post("MixtureShow", "a3"); // an ad nobody asked for
    StepFrames(2);

    EXPECT_THAT(first.heard, ElementsAre("1.show:a1", "1.reward:a1", "1.click:a1", "1.hide:a1"));
    EXPECT_THAT(second.heard, ElementsAre("2.fail:a2", "2.hide:a2"));
    EXPECT_TRUE(log().Contains("MixtureClick...刷新广告"));
}

TEST_F(AdBridgeTest, ASecondShowOfTheSameAdReplacesTheFirstCallersCallbacks) {
    Bring(Mode::Open);
    Listener first{{}, "1."}, second{{}, "2."};
    // Callbacks are kept by ad id, one set per id. The second request below takes the place of
    // this one before any answer arrives, so the first caller hears nothing at all, not even a
    // failure.
    SdkMgr::MixtureAd->ShowMixtureAd("a1", first.On("show"), first.On("fail"), first.On("reward"),
                                     first.On("hide"));
    SdkMgr::MixtureAd->ShowMixtureAd("a1", second.On("show"), second.On("fail"), second.On("reward"),
                                     second.On("hide"));
    Step(3);
    EXPECT_THAT(first.heard, IsEmpty());
    EXPECT_THAT(second.heard, ElementsAre("2.show:a1", "2.reward:a1", "2.hide:a1"));
    // The callbacks stay after the ad ended.
    Post("MixtureHide", "a1");
    StepFrames(2);
    EXPECT_EQ(second.heard.back(), "2.hide:a1");
    // Three answers from the show plus the hide posted by hand: the set was not thrown away after
    // the first hide.
    EXPECT_EQ(second.heard.size(), 4u);
}

TEST_F(AdBridgeTest, LoadMessagesReachEveryPreloadListenerWhateverItsAdId) {
    Bring(Mode::Open);
    java->Sim().SetLoadMode("bad", host::java_sim::LoadMode::Fail);
    Listener one{{}, "1."}, two{{}, "2."};
    SdkMgr::MixtureAd->PreloadMixtureAd("good", one.On("loaded"), one.On("loadFail"));
    SdkMgr::MixtureAd->PreloadMixtureAd("bad", two.On("loaded"), two.On("loadFail"));
    Step(2);
    // Each listener hears both ads, one loaded and one failed, so a preload callback has to look
    // at the id it is given. The order of the two load answers is not fixed here, hence the
    // unordered comparison.
    EXPECT_THAT(one.heard, ::testing::UnorderedElementsAre("1.loaded:good", "1.loadFail:bad"));
    EXPECT_THAT(two.heard, ::testing::UnorderedElementsAre("2.loaded:good", "2.loadFail:bad"));
}

TEST_F(AdBridgeTest, ABannerTakesOverTheViewAnswersOfItsAdIdButNotTheClick) {
    Bring(Mode::Open);
    java->Sim().SetViewMode("n1", host::java_sim::ViewMode::None); // the test sends the view's answers
    Listener view{{}, "v."}, banner{{}, "b."};
    SdkMgr::MixtureView->ShowMixtureView("n1", 0.5f, 200, view.On("show"), view.On("fail"), view.On("hide"),
                                         view.On("click"));
    // The banner fails at once, yet its callbacks stay registered under the ad id and replace the
    // view's show, fail and hide. It brings no click callback, so the view's own click stays in
    // place.
    SdkMgr::BannerAd->ShowBanner("n1", 0.1f, 0.9f, banner.On("show"), banner.On("fail"), banner.On("hide"));
    banner.heard.clear(); // its own failure at once
    Post("MixtureViewShow", "n1");
    Post("MixtureViewClick", "n1");
    Post("MixtureViewHide", "n1");
    StepFrames(2);
    // Of the three messages for n1 the view gets only the click; the show and the hide go to the
    // banner.
    EXPECT_THAT(view.heard, ElementsAre("v.click:n1"));
    EXPECT_THAT(banner.heard, ElementsAre("b.show:n1", "b.hide:n1"));
    EXPECT_TRUE(log().Contains("MixtureViewClick...刷新广告"));
}

TEST_F(AdBridgeTest, WithAdsSwitchedOffAShowDoesNothingAndKeepsTheEarlierCallbacks) {
    for (Mode mode : {Mode::NoJavaSide, Mode::Open}) {
        SCOPED_TRACE(ModeName(mode));
        java.reset();
        rt().GetScene().DestroyAll();
        // The first round ends with the switch off. It must be on again here, or the earlier show
        // of the second round would itself do nothing.
        QM::QMGlobalData::isOpenAd = true;
        Bring(mode);
        Listener earlier{{}, "e."}, later{{}, "l."};
        if (mode == Mode::Open) {
            // The simulated side stays silent for each ad, so the earlier callbacks are still
            // waiting when the later shows are tried.
            java->ScriptAds("*", "none");
            SdkMgr::MixtureAd->ShowMixtureAd("a1", earlier.On("show"), earlier.On("fail"),
                                             earlier.On("reward"), earlier.On("hide"));
            // Drops the earlier show, so that the check for no calls concerns only the shows made
            // with the switch off.
            java->Sim().Recorder().Clear();
        }
        QM::QMGlobalData::isOpenAd = false;
        // Both forms are tried. Not even the failure callback may run, although without a Java
        // side a show normally fails at once.
        SdkMgr::MixtureAd->ShowMixtureAd("a1", true, later.On("show"), later.On("fail"), later.On("reward"),
                                         later.On("hide"), later.On("click"));
        SdkMgr::MixtureAd->ShowMixtureAd("a1", later.On("show"), later.On("fail"), later.On("reward"),
                                         later.On("hide"));
        EXPECT_THAT(later.heard, IsEmpty());
        EXPECT_THAT(AdCalls(), IsEmpty());
        if (mode == Mode::Open) {
            // The proof that the refused shows did not replace anything: the message for the same
            // ad id still reaches the first caller.
            Post("MixtureShow", "a1");
            StepFrames(2);
            EXPECT_THAT(earlier.heard, ElementsAre("e.show:a1"));
            EXPECT_THAT(later.heard, IsEmpty());
        }
    }
}

TEST_F(AdBridgeTest, BusinessResultRunsWithNullAtOnceAndAgainWithTheConfiguration) {
    Bring(Mode::Open);
    Listener l;
    SdkMgr::Utils->GetBusinessResult(l.OnResult("biz"));
    // The callback runs a first time with no value, before the configuration is there, so a caller
    // must be prepared to be called more than once.
    EXPECT_THAT(l.heard, ElementsAre("biz:null"));
    java->Sim().SendBusinessConfig("[{\"adId\":\"a1\"}]");
    StepFrames(2);
    EXPECT_THAT(l.heard, ElementsAre("biz:null", "biz:[{\"adId\":\"a1\"}]"));
    // The configuration is not asked for: it comes as a message from the Java side, and the
    // request only registers the callback.
    EXPECT_THAT(AdCalls(), IsEmpty());
}

TEST_F(AdBridgeTest, OaIdAnswersThroughTheOaIdMessage) {
    Bring(Mode::Open);
    Listener l;
    SdkMgr::Utils->GetOaId(l.OnResult("oaid"));
    // Nothing may be heard yet, since with the class open the id comes as a message in a later
    // frame. In the other modes the null answer is given at once.
    EXPECT_THAT(l.heard, IsEmpty());
    ASSERT_TRUE(RunUntil([&] { return !l.heard.empty(); }, 1));
    EXPECT_THAT(l.heard, ElementsAre("oaid:" + java->Sim().OaId()));
}

TEST_F(AdBridgeTest, TrackBeforeAnyInitBringsTheBridgeUpAndSendsTheEvent) {
    java = std::make_unique<testing_support::JavaFixture>(rt());
    // Makes sure that no bridge exists yet; otherwise the test would not show that tracking itself
    // creates one.
    ASSERT_EQ(rt().GetScene().FindByName("SdkMgr", true), nullptr);
    QM::EventTrackCategory::Track("level_start", QM::TextDict{{"level", "3"}, {"reason", "quiet-value"}});

    EXPECT_NE(rt().GetScene().FindByName("SdkMgr", true), nullptr);
    EXPECT_TRUE(SdkMgr::IsInitialized());
    const auto events = java->Events("level_start");
    ASSERT_EQ(events.size(), 1u);
    // This form of Track takes neither an event id nor a configuration version, so both reach Java
    // as empty texts.
    EXPECT_EQ(events[0].eventId, "");
    EXPECT_EQ(events[0].configVersion, "");
    EXPECT_THAT(events[0].params, ElementsAre(std::pair<std::string, std::string>{"level", "3"},
                                              std::pair<std::string, std::string>{"reason", "quiet-value"}));
    EXPECT_TRUE(log().Contains("Track level_start"));
    // The name of the event may be logged, the values of its parameters may not. The value is an
    // unusual word so that it cannot be in the log for another reason.
    EXPECT_FALSE(log().Contains("quiet-value"));
}

// An event without parameters reaches the Java side with an empty parameter text, not "{}"; an explicit
// map, even an empty one, is sent as a JSON object. The facade's single-key Track is the common case.
TEST_F(AdBridgeTest, AnEventWithoutParametersSendsAnEmptyParameterText) {
    java = std::make_unique<testing_support::JavaFixture>(rt());
    SdkMgr::Init();
    struct Case {
        // Has to match the event name used in the function beside it, because the recorder is
        // searched by it. The names differ, so the recorder need not be cleared between the cases.
        const char* name;
        std::function<void()> track;
        // The text exactly as Java gets it. The parsed parameters would not do, as an empty text
        // and "{}" both hold none.
        const char* paramsText;
    };
    const Case cases[] = {
        {"bare", [] { QM::EventTrackCategory::Track("bare"); }, ""},
        {"bare_tracker", [] { QM::EventTrackCategory::Track(SdkMgr::EventTracker.Get(), "bare_tracker"); },
         ""},
        {"empty_map", [] { QM::EventTrackCategory::Track("empty_map", QM::TextDict{}); }, "{}"},
        {"one",
         [] {
             QM::EventTrackCategory::Track("one", QM::TextDict{{"k", "v"}});
         },
         R"({"k":"v"})"},
        {"facade", [] { SDKMananger::instance().Track("facade"); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.track();
        const auto events = java->Events(c.name);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].paramsText, c.paramsText);
        // The empty text counts as valid too.
        EXPECT_TRUE(events[0].paramsValid);
    }
}

// Adoption means that Init uses an object of the right name already in the scene and adds what it
// lacks, instead of creating a second one.
TEST_F(AdBridgeTest, AnExistingSdkMgrObjectIsAdoptedOnce) {
    struct Case {
        bool withController;
        bool inactive; // placed switched off: its components never woke
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{true, true}}) {
        const bool withController = c.withController;
        SCOPED_TRACE(std::string(withController ? "with" : "without") + " its controller" +
                     (c.inactive ? ", inactive" : ""));
        // Each case starts with an empty scene and a new Java side, so the bridge of the case
        // before cannot be the one that is found.
        rt().GetScene().DestroyAll();
        java = std::make_unique<testing_support::JavaFixture>(rt());
        engine::SceneObject* placed = rt().GetScene().CreateObject("SdkMgr");
        // Switched off before the components are added, so that they do not wake on being added
        // either.
        if (c.inactive) placed->SetActive(false);
        auto* mixture = placed->Add<Vel::Lumo::MixtureAd>();
        ImpController* controller = nullptr;
        if (withController)
            controller = rt().GetScene().CreateObject("ImpController", placed)->Add<ImpController>();

        SdkMgr::Init();
        // The second call must change nothing. The counts below would show a doubled component,
        // object or controller.
        SdkMgr::Init();

        ASSERT_TRUE(SdkMgr::IsInitialized());
        // The very component that was placed, not a new one of the same type.
        EXPECT_EQ(SdkMgr::MixtureAd.Get(), mixture);
        // The placed object had only the mixture part. The other six must have been added to that
        // same object and not to one created beside it.
        for (engine::Component* c : std::vector<engine::Component*>{
                 SdkMgr::AppWallAd.Get(), SdkMgr::MixtureView.Get(), SdkMgr::BannerAd.Get(),
                 SdkMgr::SplashAd.Get(), SdkMgr::EventTracker.Get(), SdkMgr::Utils.Get()}) {
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->OwnerPtr(), placed);
        }
        EXPECT_EQ(placed->GetAll<Vel::Lumo::MixtureAd>().size(), 1u);
        EXPECT_NE(placed->Get<SdkMgr>(), nullptr);
        int named = 0;
        // The comparison adds 0 or 1 for each root, so the sum is the number of objects with this
        // name.
        for (engine::SceneObject* root : rt().GetScene().Roots()) named += root->Name() == "SdkMgr";
        EXPECT_EQ(named, 1);
        ASSERT_NE(ImpController::Instance(), nullptr);
        if (withController) {
            // A controller that was placed is kept as the instance. In the case without one, Init
            // has to create it, and the count below is 1 either way.
            EXPECT_EQ(ImpController::Instance(), controller);
        }
        EXPECT_EQ(placed->GetAllInChildren<ImpController>(true).size(), 1u);
        EXPECT_TRUE(placed->SurvivesSceneLoad());
        EXPECT_TRUE(ImpController::Instance()->HasClassOpen());

        // The adopted bridge hears the Java side.
        Listener l;
        // Finding the right objects is not enough: a complete show proves that answers reach the
        // adopted bridge, even in the case where its object was placed switched off.
        SdkMgr::MixtureAd->ShowMixtureAd("a1", l.On("show"), l.On("fail"), l.On("reward"), l.On("hide"));
        Step(3);
        EXPECT_THAT(l.heard, ElementsAre("show:a1", "reward:a1", "hide:a1"));
        // Removed before the next round clears the scene and builds its own Java side.
        java.reset();
    }
}

TEST_F(AdBridgeTest, InitCreatesTheBridgeWithItsControllerChild) {
    Bring(Mode::Open);
    // Without a placed object Init creates the host itself. It must outlive a change of scene,
    // since the bridge's static parts point to components on it.
    engine::SceneObject* host = rt().GetScene().FindByName("SdkMgr", true);
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(host->SurvivesSceneLoad());
    ASSERT_NE(ImpController::Instance(), nullptr);
    // The controller sits on a child of its own and not on the host, which is also how the
    // adoption test places it.
    EXPECT_EQ(ImpController::Instance()->OwnerPtr(), host->Find("ImpController"));
    // One frame is run before the log is searched for the start line.
    StepFrames(1);
    EXPECT_TRUE(log().Contains("SDK begin init"));
}

} // namespace
