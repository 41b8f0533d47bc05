/*
 * Plays a private copy of a clip by moving a time cursor and firing the events it passes. Update
 * cuts a frame into stretches that end at the clip's end, FireBetween picks the events of one
 * stretch, and Dispatch offers each to the receivers on the object. Starting a clip or stopping a
 * playing one changes generation_, which tells loops further up the stack that a receiver altered
 * playback.
 */
#include "engine/anim/Animation.h"

#include "engine/core/Guarded.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Log.h"

#include <algorithm>

namespace engine {

namespace {
// Upper bound of loop cycles handled in one frame (a very short looping clip and a very long frame).
constexpr int kMaxCyclesPerFrame = 1000;
} // namespace

const AnimationClip* Animation::GetClip(std::string_view name) const {
    for (const AnimationClip& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

const AnimationClip* Animation::DefaultClip() const {
    if (clip.empty()) return clips.empty() ? nullptr : &clips.front();
    return GetClip(clip);
}

bool Animation::Play() {
    const AnimationClip* c = DefaultClip();
    if (!c) {
        std::string where = OwnerPtr() ? Owner().Path() : std::string("?");
        Log::Error("Animation on '" + where + "': no default clip" + (clip.empty() ? "" : " '" + clip + "'"));
        return false;
    }
    // Goes through the name again, so among clips sharing a name the first one plays.
    return Play(c->name);
}

bool Animation::Play(std::string_view name) {
    const AnimationClip* c = GetClip(name);
    if (!c) {
        std::string where = OwnerPtr() ? Owner().Path() : std::string("?");
        Log::Error("Animation on '" + where + "': no clip '" + std::string(name) + "'");
        return false;
    }
    if (!IsLive()) return false;
    // A copy, so later edits to clips do not disturb the run. Sorting it lets FireBetween stop at
    // the first event past its range; the stable sort keeps list order for equal times.
    playingClip_ = *c;
    std::stable_sort(playingClip_.events.begin(), playingClip_.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    current_ = c->name;
    playing_ = true;
    time_ = 0;
    ++generation_;
    return true;
}

void Animation::Stop() {
    if (!playing_) return;
    playing_ = false;
    time_ = 0;
    ++generation_;
}

void Animation::OnEnable() {
    if (playAutomatically && DefaultClip()) Play();
}

void Animation::OnDisable() { Stop(); }

// The counter catches a stop or a replay, even a replay of the same clip; the other tests catch
// destruction and deactivation.
bool Animation::Interrupted(unsigned generation) const {
    return generation != generation_ || IsDestroyed() || !IsLive();
}

void Animation::Dispatch(const std::string& function) {
    // Receivers are collected first: a handler may add or remove components.
    std::vector<Ref<Component>> receivers;
    for (auto& c : Owner().Components())
        if (!c->IsDestroyed() && dynamic_cast<AnimationEventReceiver*>(c.get()))
            receivers.emplace_back(c.get());
    bool handled = false;
    for (auto& r : receivers) {
        // Resolved again before each call, because an earlier receiver may have destroyed this
        // one.
        Component* c = r.Get();
        if (!c) continue;
        Guarded(*c, "OnAnimationEvent", [&] {
            if (dynamic_cast<AnimationEventReceiver*>(c)->OnAnimationEvent(function)) handled = true;
        });
    }
    // insert reports true only for a name not yet in the set, which limits the warning to once per
    // function name, whichever clip fires it.
    if (!handled && warned_.insert(function).second) {
        std::string where = OwnerPtr() && !Owner().IsDestroyed() ? Owner().Path() : std::string("?");
        Log::Warning("Animation on '" + where + "': no receiver handles the event '" + function +
                     "' of clip '" + current_ + "'");
    }
}

// The open end keeps an event on a frame boundary from firing twice: with frames 0.4 to 0.5 and
// 0.5 to 0.6, an event at 0.5 fires only in the second. The closed end is for the clip's end,
// after which no later stretch would pick it up.
bool Animation::FireBetween(float from, float to, bool inclusiveEnd) {
    unsigned generation = generation_;
    // Copied: a receiver may replay the clip, which replaces playingClip_.
    const std::vector<AnimationEvent> events = playingClip_.events;
    for (const AnimationEvent& e : events) {
        if (e.time < from || e.time < 0) continue;
        if (e.time > to || (!inclusiveEnd && e.time >= to)) break;
        Dispatch(e.function);
        if (Interrupted(generation)) return false;
    }
    return true;
}

void Animation::Update(float dt) {
    if (!playing_ || !(dt > 0)) return;
    unsigned generation = generation_;
    float length = std::max(0.0f, playingClip_.length);
    float now = time_ + dt;
    bool looping = playingClip_.loop && length > 0;
    // Each pass handles one cycle. With length 1, time_ 0.75 and dt 1.5, now is 2.25: the passes
    // fire [0.75, 1], then [0, 1], then [0, 0.25), and time_ ends at 0.25.
    for (int cycle = 0; cycle < kMaxCyclesPerFrame; ++cycle) {
        float from = time_;
        if (now < length) {
            // Set before firing, so receivers read the new position and a Play from inside an
            // event is not overwritten afterwards.
            time_ = now;
            FireBetween(from, now, false);
            return;
        }
        // The end of the clip (or of one cycle) lies within this frame.
        time_ = length;
        if (!FireBetween(from, length, true)) return;
        if (!looping) {
            if (!Interrupted(generation)) playing_ = false;
            return;
        }
        now -= length;
        time_ = 0;
        // An event at 0 of the next cycle fires only when time has moved past it.
        if (!(now > 0)) return;
    }
    // Reached only when the cycle limit runs out: the cycles left over are dropped with their
    // events, and the cursor is clamped into the clip.
    time_ = std::min(now, length);
}

} // namespace engine
