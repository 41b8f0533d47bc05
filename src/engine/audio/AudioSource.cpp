/*
 * Nothing here advances per frame: the position is worked out on demand as the clock minus
 * startedAt_. Pausing freezes that difference in pausedPos_, while resuming and seeking move
 * startedAt_ to match the wanted position.
 */
#include "engine/audio/AudioSource.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace engine {

double AudioSource::Now() const {
    Runtime* rt = OwnerPtr() ? OwnerPtr()->GetScene().GetRuntime() : nullptr;
    // Without an owner's runtime the current one supplies the clock; with neither, time reads 0.
    if (!rt) rt = Runtime::Current();
    return rt ? rt->Time().unscaledTime : 0.0;
}

double AudioSource::Elapsed() const { return paused_ ? pausedPos_ : Now() - startedAt_; }

void AudioSource::Play() {
    playing_ = clip != nullptr;
    paused_ = false;
    startedAt_ = Now();
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
}

void AudioSource::Pause() {
    if (!isPlaying()) return;
    pausedPos_ = Elapsed();
    paused_ = true;
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    // Backdates the start so the pause doesn't count: paused at 2 s and resumed at clock 10,
    // startedAt_ becomes 8.
    startedAt_ = Now() - pausedPos_;
}

bool AudioSource::isPlaying() const {
    if (!playing_ || paused_ || !clip) return false;
    return loop || Elapsed() < clip->length;
}

float AudioSource::time() const {
    if (!playing_ || !clip) return 0;
    double e = Elapsed();
    // Looping wraps, so 7 s into a 3 s clip reads 1; the length check avoids fmod by zero, which
    // gives NaN.
    if (loop)
        return clip->length > 0 ? static_cast<float>(std::fmod(e, static_cast<double>(clip->length))) : 0;
    return e < clip->length ? static_cast<float>(e) : 0;
}

void AudioSource::SetTime(float seconds) {
    if (!playing_ || !clip) return;
    double s = std::clamp(static_cast<double>(seconds), 0.0, static_cast<double>(clip->length));
    if (paused_)
        pausedPos_ = s;
    else
        startedAt_ = Now() - s;
}

void AudioSource::PlayOneShot(AudioClipPtr oneShot, float volumeScale) {
    if (!oneShot) return;
    ++oneShotCount_;
    oneShots_.push_back({std::move(oneShot), volumeScale, Now()});
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

} // namespace engine
