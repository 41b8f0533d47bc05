// The clip player: automatic play on activation, event timing and order, receivers, loader.
#include "engine/anim/Animation.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/io/PropertyReader.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;
using testing_support::LogCapture;

namespace {

// Records every event it sees; handles the names in `handles` (all when empty) and runs `onEvent`.
class Recorder : public Component, public AnimationEventReceiver {
    ENGINE_COMPONENT(Recorder)
  public:
    std::vector<std::string>* log = nullptr;
    std::vector<std::string> handles;
    std::function<void(std::string_view)> onEvent;

    bool OnAnimationEvent(std::string_view function) override {
        // The event is recorded before onEvent runs, so it is in the log even when onEvent throws
        // or destroys the object.
        if (log) log->emplace_back(function);
        if (onEvent) onEvent(function);
        if (handles.empty()) return true;
        for (auto& h : handles)
            if (h == function) return true;
        return false;
    }
};

AnimationClip Clip(std::string name, float length, bool loop, std::vector<AnimationEvent> events) {
    return AnimationClip{std::move(name), length, loop, std::move(events)};
}

// Frames of 1/8 s keep the clock exact in binary floating point.
constexpr float kDt = 0.125f;

class AnimationTest : public ::testing::Test {
  protected:
    // An inactive object with the player and a recorder, then activated (so the default clip auto-plays).
    Animation* Make(std::vector<AnimationClip> clips, bool playAutomatically = true, bool activate = true) {
        // The object is switched off before the components are added, so clips, flags and the log
        // are in place when activation starts the default clip. Tests that install onEvent first
        // pass activate = false and switch the object on themselves.
        obj = rt.GetScene().CreateObject("Fx");
        obj->SetActive(false);
        anim = obj->Add<Animation>();
        anim->clips = std::move(clips);
        anim->playAutomatically = playAutomatically;
        recorder = obj->Add<Recorder>();
        recorder->log = &events;
        if (activate) obj->SetActive(true);
        return anim;
    }
    void Run(int frames, float dt = kDt) {
        for (int i = 0; i < frames; ++i) rt.Frame(dt);
    }

    // Members are destroyed in reverse order, so the log capture is still there while the runtime
    // is torn down.
    LogCapture log;
    Runtime rt;
    SceneObject* obj = nullptr;
    Animation* anim = nullptr;
    Recorder* recorder = nullptr;
    std::vector<std::string> events;
};

// The list is deliberately out of time order, and two events share 0.5: those must fire in list
// order, b before c.
const std::vector<AnimationEvent> kShowEvents = {
    {0.5f, "b"}, {0.25f, "a"}, {0.5f, "c"}, {1.0f, "end"}, {0.0f, "zero"}};

TEST_F(AnimationTest, EventsFireInTimeThenListOrderOnceEachWhateverTheFrameLength) {
    // An event fires once the clock has gone past its time, not when it just reaches it: a single
    // frame to 0.25 fires "zero" but not "a". The clip's end is the exception, since arriving at
    // exactly 1.0 fires "end" and stops playback. Frames adding up to 0.875 leave the clip
    // playing.
    struct Case {
        const char* name;
        std::vector<float> frames;
        std::vector<std::string> fired;
        bool playing;
    };
    const std::vector<std::string> all = {"zero", "a", "b", "c", "end"};
    std::vector<Case> cases = {
        {"eighth-second frames to the end", std::vector<float>(8, kDt), all, false},
        {"one long frame passing everything", {5.0f}, all, false},
        {"up to an event's time, not past it", {0.25f}, {"zero"}, true},
        {"just past the events at 0.5", {0.25f, 0.375f}, {"zero", "a", "b", "c"}, true},
        {"stopping short of the end", {0.5f, 0.25f, 0.125f}, {"zero", "a", "b", "c"}, true},
        {"exactly to the end, then more frames", {1.0f, kDt, kDt}, all, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        Make({Clip("show", 1.0f, false, kShowEvents)});
        ASSERT_TRUE(anim->IsPlaying("show"));
        // The first frame runs Start before any update: nothing may fire then.
        rt.Frame(0);
        for (float dt : c.frames) rt.Frame(dt);
        EXPECT_EQ(events, c.fired);
        EXPECT_EQ(anim->IsPlaying(), c.playing);
        // The cases share one scene and one events list, so the object must be gone before the
        // next case starts.
        rt.GetScene().Destroy(obj);
    }
}

TEST_F(AnimationTest, AdvancesWithScaledTime) {
    Make({Clip("show", 1.0f, false, {{1.0f, "end"}})});
    rt.SetTimeScale(0.5f);
    Run(15); // 1.875 s of real time = 0.9375 s of clip time
    EXPECT_FLOAT_EQ(anim->time(), 0.9375f);
    EXPECT_TRUE(events.empty());
    // The sixteenth frame brings the clip to exactly 1.0 s, which is enough for an event at its
    // end.
    Run(1);
    EXPECT_EQ(events, std::vector<std::string>{"end"});
    rt.SetTimeScale(0);
    EXPECT_FALSE(anim->IsPlaying());
}

TEST_F(AnimationTest, PlaysTheDefaultClipOnEachActivationFromTheStart) {
    Make({Clip("idle", 2.0f, false, {{1.5f, "idle-late"}}), Clip("show", 1.0f, false, {{0.5f, "half"}})});
    // Make has already activated the object, so it is switched off and on again for activation to
    // pick up the new default clip.
    anim->clip = "show";
    obj->SetActive(false);
    obj->SetActive(true);
    EXPECT_TRUE(anim->IsPlaying("show"));
    Run(5); // 0.625 s
    EXPECT_EQ(events, std::vector<std::string>{"half"});

    obj->SetActive(false);
    EXPECT_FALSE(anim->IsPlaying());
    // Frames that pass while the object is inactive must not count: playback begins again at 0 and
    // "half" fires a second time.
    Run(10);
    obj->SetActive(true);
    EXPECT_TRUE(anim->IsPlaying("show"));
    EXPECT_FLOAT_EQ(anim->time(), 0);
    Run(5);
    EXPECT_EQ(events, (std::vector<std::string>{"half", "half"}));

    // Disabling the component alone stops it as well; enabling replays.
    anim->SetEnabled(false);
    EXPECT_FALSE(anim->IsPlaying());
    anim->SetEnabled(true);
    EXPECT_TRUE(anim->IsPlaying("show"));
}

TEST_F(AnimationTest, WithoutAutomaticPlayNothingStartsUntilPlay) {
    Make({Clip("show", 1.0f, false, {{0.5f, "half"}})}, false);
    Run(10);
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_TRUE(events.empty());
    ASSERT_TRUE(anim->Play("show"));
    Run(5);
    EXPECT_EQ(events, std::vector<std::string>{"half"});
}

TEST_F(AnimationTest, PlayRefusesUnknownClipsAndInactiveObjects) {
    Make({Clip("show", 1.0f, false, {})}, false);
    // An unknown name is refused with a logged error that mentions it, and nothing starts playing.
    EXPECT_FALSE(anim->Play("missing"));
    EXPECT_TRUE(log.Contains("missing", LogType::Error));
    EXPECT_FALSE(anim->IsPlaying());

    // Here the clip exists, but an inactive object cannot play, so Play returns false as well.
    obj->SetActive(false);
    EXPECT_FALSE(anim->Play("show"));
    EXPECT_FALSE(anim->IsPlaying());
}

TEST_F(AnimationTest, ReceiverThatDeactivatesTheObjectStopsTheClipAtOnce) {
    Make({Clip("show", 1.0f, false, kShowEvents)}, true, false);
    // One frame of 5 s makes all five events due at once. Switching the object off at "b" must
    // drop the rest of that frame, even "c", which has the same time. Playback therefore has to
    // look at its state again after each event, not once per frame.
    recorder->onEvent = [this](std::string_view f) {
        if (f == "b") obj->SetActive(false);
    };
    obj->SetActive(true);
    Run(1, 5.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"zero", "a", "b"}));
    EXPECT_FALSE(anim->IsPlaying());
    Run(4);
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(AnimationTest, ReceiverThatDestroysTheObjectEndsPlaybackSafely) {
    Make({Clip("show", 1.0f, false, kShowEvents)}, true, false);
    recorder->onEvent = [this](std::string_view f) {
        // The object goes away while its own events are being delivered, with three more due in
        // the same frame. The test does not touch obj or anim afterwards, since they may no longer
        // point to anything.
        if (f == "a") rt.GetScene().Destroy(obj);
    };
    obj->SetActive(true);
    Run(1, 5.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"zero", "a"}));
}

TEST_F(AnimationTest, ReplayFromInsideAnEventRestartsTheClip) {
    Make({Clip("show", 1.0f, false, {{0.5f, "half"}, {1.0f, "end"}})}, true, false);
    int replays = 0;
    recorder->onEvent = [&](std::string_view f) {
        // The counter allows a single replay; without it, every "end" would start the clip again.
        if (f == "end" && replays++ == 0) anim->Play("show");
    };
    obj->SetActive(true);
    // "end" is delivered at the moment the clip finishes. Finishing must not undo the Play called
    // from the receiver, so the clip is still playing, at time 0.
    Run(1, 1.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"half", "end"}));
    EXPECT_TRUE(anim->IsPlaying("show"));
    EXPECT_FLOAT_EQ(anim->time(), 0);
    Run(1, 1.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"half", "end", "half", "end"}));
    EXPECT_FALSE(anim->IsPlaying());
}

TEST_F(AnimationTest, LoopingClipFiresEveryCycleIncludingItsEnd) {
    Make({Clip("spin", 0.5f, true, {{0.0f, "start"}, {0.5f, "end"}})});
    // The clip is 0.5 s long, so its ends fall at 0.5 and 1.0, each followed by the "start" of the
    // next cycle. The clock is left at 1.25 - 1.0 = 0.25.
    Run(10); // 1.25 s: two whole cycles and a quarter
    EXPECT_EQ(events, (std::vector<std::string>{"start", "end", "start", "end", "start"}));
    EXPECT_TRUE(anim->IsPlaying());
    EXPECT_FLOAT_EQ(anim->time(), 0.25f);

    events.clear();
    // From 0.25 a full second passes two ends and stops at 0.25 again. Each passed cycle delivers
    // its own events, in order, and none are merged.
    Run(1, 1.0f); // one frame over two cycle ends
    EXPECT_EQ(events, (std::vector<std::string>{"end", "start", "end", "start"}));
}

TEST_F(AnimationTest, EventsGoToEveryReceiverOfTheObjectAndUnhandledOnesWarnOncePerName) {
    Make({Clip("spin", 0.5f, true, {{0.25f, "known"}, {0.25f, "unknown"}})}, true, false);
    // This makes the recorder answer false for "unknown", which leaves that event unhandled.
    recorder->handles = {"known"};
    // A second receiver that throws: logged, and the others still get the event.
    auto* thrower = obj->Add<Recorder>();
    std::vector<std::string> second;
    thrower->log = &second;
    thrower->handles = {"none"};
    // The exception leaves OnAnimationEvent before handles is looked at, so this receiver cannot
    // count as having handled anything.
    thrower->onEvent = [](std::string_view) { throw std::runtime_error("receiver failed"); };
    // A receiver on another object hears nothing.
    auto* other = rt.GetScene().CreateObject("Other")->Add<Recorder>();
    std::vector<std::string> elsewhere;
    other->log = &elsewhere;
    obj->SetActive(true);

    // Twelve frames are 1.5 s, three cycles of two events each, so both receivers must have
    // recorded six.
    Run(12); // three cycles
    EXPECT_EQ(events.size(), 6u);
    EXPECT_EQ(second, events);
    EXPECT_TRUE(elsewhere.empty());
    EXPECT_TRUE(log.Contains("receiver failed", LogType::Exception));
    // "unknown" goes unhandled three times but warns once, and "known" gives no warning because
    // one receiver handled it.
    EXPECT_EQ(log.Count(LogType::Warning), 1u);
    EXPECT_TRUE(log.Contains("'unknown'", LogType::Warning));
}

TEST_F(AnimationTest, StopEndsEventsAndLeavesTheClipStopped) {
    Make({Clip("show", 1.0f, false, kShowEvents)});
    // One frame gets past time 0 and fires "zero". The 16 frames after Stop cover 2 s, twice the
    // clip's length, so anything still pending would show.
    Run(1);
    anim->Stop();
    Run(16);
    EXPECT_EQ(events, std::vector<std::string>{"zero"});
    EXPECT_FALSE(anim->IsPlaying());
}

// Template loading.

std::vector<std::string> LoadInto(Animation& anim, const nlohmann::json& props) {
    // The reader's context only points to this vector, so the vector must outlive the reader; it
    // is returned once loading is over. The text given to the reader comes back in each error to
    // say where it arose.
    std::vector<std::string> errors;
    PropertyReader::Context ctx;
    ctx.registry = &ComponentRegistry::Global();
    ctx.errors = &errors;
    PropertyReader reader(props, "Fx: components[0]", ctx);
    ComponentRegistry::Global().Load("engine::Animation", anim, reader);
    return errors;
}

TEST(AnimationLoaderTest, ReadsClipsEventsAndSettings) {
    Animation anim;
    auto errors = LoadInto(anim, nlohmann::json::parse(R"({
        "clip": "show", "playAutomatically": false,
        "clips": [
          { "name": "idle", "length": 2, "loop": true },
          { "name": "show", "length": 1.2,
            "events": [ { "time": 0, "function": "StartAnimation" }, { "time": 1.2, "function": "EndAnimation" } ] }
        ] })"));
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_FALSE(anim.playAutomatically);
    ASSERT_EQ(anim.clips.size(), 2u);
    EXPECT_TRUE(anim.clips[0].loop);
    EXPECT_FLOAT_EQ(anim.clips[0].length, 2);
    // The default clip is found by the name in "clip", although it is second in the list.
    const AnimationClip* show = anim.DefaultClip();
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->name, "show");
    ASSERT_EQ(show->events.size(), 2u);
    EXPECT_EQ(show->events[1].function, "EndAnimation");
    // An event may lie exactly at the clip's length, here 1.2. One beyond it is an error, as the
    // next test shows with 1.5 in a clip of length 1.
    EXPECT_FLOAT_EQ(show->events[1].time, 1.2f);
    EXPECT_TRUE(ComponentRegistry::Global().Has("engine::Animation"));
}

TEST(AnimationLoaderTest, ReportsMalformedClips) {
    struct Case {
        const char* json;
        const char* error;
    };
    std::vector<Case> cases = {
        {R"({"clips": {"name": "x"}})", "clips"},
        {R"({"clips": [ {"length": 1} ]})", "name"},
        {R"({"clips": [ {"name": "a", "length": -1} ]})", "length"},
        {R"({"clips": [ {"name": "a"}, {"name": "a"} ]})", "twice"},
        {R"({"clips": [ {"name": "a", "length": 1, "events": [ {"time": 1.5, "function": "f"} ]} ]})",
         "time"},
        {R"({"clips": [ {"name": "a", "length": 1, "events": [ {"time": 0.5} ]} ]})", "function"},
        {R"({"clip": "b", "clips": [ {"name": "a", "length": 1} ]})", "no clip named 'b'"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Each case loads into a new component, so clips from an earlier case cannot cause a
        // duplicate name.
        Animation anim;
        auto errors = LoadInto(anim, nlohmann::json::parse(c.json));
        ASSERT_FALSE(errors.empty());
        // The first error must name both the offending field and the component it was read from.
        EXPECT_NE(errors.front().find(c.error), std::string::npos) << errors.front();
        EXPECT_NE(errors.front().find("Fx: components[0]"), std::string::npos) << errors.front();
    }
}

} // namespace
