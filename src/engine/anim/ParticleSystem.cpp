/*
 * Models an emitter by timing alone: no particles are stored, and particleCount derives the number
 * from how long emission ran and how long ago it ended. While stopped, sinceLastEmit_ carries the
 * state: negative means nothing is left to count, 0 or more is the seconds since emission ended.
 */
#include "engine/anim/ParticleSystem.h"

#include "engine/core/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace engine {

template <class F> void ParticleSystem::ForEach(bool withChildren, F&& f) {
    if (!withChildren || !OwnerPtr()) {
        f(*this);
        return;
    }
    for (ParticleSystem* p : Owner().GetAllInChildren<ParticleSystem>(true)) f(*p);
}

void ParticleSystem::Play(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& p) {
        // A system already playing keeps its timing; only a stopped one restarts from zero,
        // dropping what remained of its last run.
        if (p.playing_) return;
        p.playing_ = true;
        p.time_ = 0;
        p.emittedFor_ = 0;
        p.sinceLastEmit_ = -1;
    });
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    ForEach(withChildren, [clear](ParticleSystem& p) {
        if (p.playing_) {
            p.playing_ = false;
            p.sinceLastEmit_ = 0;
        }
        // Passes false because ForEach already visits the children; true would walk each subtree
        // again.
        if (clear) p.Clear(false);
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& p) {
        p.emittedFor_ = 0;
        p.sinceLastEmit_ = -1;
    });
}

int ParticleSystem::particleCount() const {
    // Particles alive are those emitted during the last `startLifetime` seconds of emission.
    double window = std::max(0.0f, startLifetime);
    double alive = std::min(emittedFor_, window);
    if (!playing_) {
        if (sinceLastEmit_ < 0) return 0;
        // The oldest particles expire first. With lifetime 2, rate 10 and 5 seconds emitted, 0.5
        // seconds after stopping min(5, 1.5) * 10 gives 15.
        alive = std::min(emittedFor_, window - sinceLastEmit_);
    }
    if (alive <= 0) return 0;
    double n = std::floor(alive * std::max(0.0f, emissionRate));
    return static_cast<int>(std::min(n, static_cast<double>(std::max(0, maxParticles))));
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
    playing_ = false;
    Clear(false);
}

void ParticleSystem::Update(float dt) {
    if (!playing_) {
        if (sinceLastEmit_ >= 0) sinceLastEmit_ += dt;
        return;
    }
    time_ += dt;
    emittedFor_ += dt;
    if (duration > 0 && time_ < duration) return;
    if (loop) {
        // The overshoot carries into the next loop, while emittedFor_ runs on so the count does
        // not drop at the wrap.
        time_ = duration > 0 ? std::fmod(time_, duration) : 0;
    } else {
        float end = std::max(0.0f, duration);
        // The run is over: leftover time counts as time since emission stopped.
        sinceLastEmit_ = time_ - end;
        // Emission ended inside this frame: with duration 1 and time_ at 1.25, 0.25 seconds move
        // to sinceLastEmit_ and emittedFor_ returns to 1.
        emittedFor_ -= sinceLastEmit_;
        time_ = end;
        playing_ = false;
    }
}

} // namespace engine
