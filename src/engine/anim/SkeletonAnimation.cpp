/*
 * Plays one animation track and reports completions, without posing anything itself. SetAnimation
 * and AddAnimation verify the name, then Begin resets the track or the request waits in queue_.
 * Update adds scaled time to elapsed_, and Advance turns it into completions and switches,
 * carrying surplus time into the next animation. generation_ changes whenever the track is set or
 * cleared, which lets Advance notice that a listener did so.
 */
#include "engine/anim/SkeletonAnimation.h"

#include "engine/core/SceneObject.h"
#include "engine/platform/Log.h"

#include <cmath>

namespace engine {

bool SkeletonAnimation::HasAnimation(std::string_view name) const {
    return skeletonData && skeletonData->HasAnimation(name);
}

bool SkeletonAnimation::Check(std::string_view name) const {
    if (HasAnimation(name)) return true;
    std::string where = OwnerPtr() ? Owner().Path() : std::string("?");
    if (!skeletonData)
        Log::Error("SkeletonAnimation on '" + where + "': no skeleton data for animation '" +
                   std::string(name) + "'");
    else
        Log::Error("SkeletonAnimation on '" + where + "': skeleton '" + skeletonData->name +
                   "' has no animation '" + std::string(name) + "'");
    return false;
}

void SkeletonAnimation::Begin(std::string_view name, bool loop, float startTime) {
    current_ = std::string(name);
    loop_ = loop;
    // Clamped because Duration returns -1 for an unknown name.
    duration_ = std::max(0.0f, skeletonData->Duration(name));
    elapsed_ = startTime;
    completions_ = 0;
    ended_ = false;
    ++generation_;
}

bool SkeletonAnimation::SetAnimation(std::string_view name, bool loop) {
    if (!Check(name)) return false;
    queue_.clear();
    Begin(name, loop, 0);
    return true;
}

bool SkeletonAnimation::AddAnimation(std::string_view name, bool loop, float delay) {
    if (!Check(name)) return false;
    // With nothing playing there is nothing to wait for, so the delay is ignored.
    if (current_.empty()) {
        Begin(name, loop, 0);
        return true;
    }
    queue_.push_back({std::string(name), loop, delay});
    return true;
}

void SkeletonAnimation::ClearTrack() {
    current_.clear();
    queue_.clear();
    loop_ = false;
    duration_ = elapsed_ = 0;
    completions_ = 0;
    ended_ = false;
    ++generation_;
}

float SkeletonAnimation::trackTime() const { return ended_ ? duration_ : elapsed_; }

float SkeletonAnimation::animationTime() const {
    // A zero length must not reach fmod. Otherwise 2.5 s into a 1 s loop gives 0.5.
    if (ended_ || duration_ <= 0) return std::min(elapsed_, duration_);
    return loop_ ? std::fmod(elapsed_, duration_) : std::min(elapsed_, duration_);
}

void SkeletonAnimation::StartNext(float startTime) {
    // Moved out before popping, as Begin reads the name through a view.
    Queued next = std::move(queue_.front());
    queue_.pop_front();
    Begin(next.name, next.loop, startTime);
}

void SkeletonAnimation::Wake() {
    if (!initialAnimation.empty() && current_.empty()) SetAnimation(initialAnimation, initialLoop);
}

void SkeletonAnimation::Update(float dt) {
    if (current_.empty()) return;
    float step = dt * timeScale;
    // Written this way to reject NaN as well as zero and negative steps.
    if (!(step > 0)) return;
    elapsed_ += step;
    Advance();
}

void SkeletonAnimation::Advance() {
    // Each pass handles one completion or one switch; a listener that changes the track ends the pass.
    for (int guard = 0; guard < 10000 && !current_.empty(); ++guard) {
        // Tested before ended_, so a finished one-shot can still wait for the delay. With delay
        // 0.5 and elapsed 0.6 the next one starts at 0.1.
        if (!queue_.empty() && queue_.front().delay > 0 && elapsed_ >= queue_.front().delay) {
            StartNext(elapsed_ - queue_.front().delay);
            continue;
        }
        if (ended_) return;
        bool looping = loop_ && duration_ > 0;
        float end = looping ? static_cast<float>(completions_ + 1) * duration_ : duration_;
        if (elapsed_ < end) return;
        if (looping)
            ++completions_;
        else
            ended_ = true;
        unsigned generation = generation_;
        // Copied, since a listener may replace current_.
        std::string name = current_;
        onComplete.Invoke(name);
        if (generation != generation_ || IsDestroyed()) return;
        if (!queue_.empty() && queue_.front().delay <= 0) StartNext(elapsed_ - end);
    }
}

} // namespace engine
