#pragma once
// A particle effect as a state machine (nothing is simulated or drawn). Play starts a run of `duration`
// seconds on the scaled clock; a looping system keeps playing until stopped, a one-shot one stops by
// itself when the run ends. Play on a system that is playing leaves its run alone. With playOnAwake it plays
// whenever it enables; disabling stops and clears it. Play, Stop and Clear act on the particle systems below
// as well unless told otherwise.
#include "engine/core/Component.h"

namespace engine {

class ParticleSystem : public Component {
    ENGINE_COMPONENT(ParticleSystem)
  public:
    float duration = 5;
    bool loop = true;
    bool playOnAwake = true;
    int sortingOrder = 0;
    // Particles emitted per second and how long each lives, for particleCount().
    float emissionRate = 10;
    float startLifetime = 5;
    int maxParticles = 1000;

    void Play(bool withChildren = true);
    // Stops emitting; with `clear` the live particles go as well.
    void Stop(bool withChildren = true, bool clear = false);
    void Clear(bool withChildren = true);
    bool IsPlaying() const { return playing_; }
    // Playing, or particles of the last run still alive.
    bool IsAlive() const { return playing_ || particleCount() > 0; }
    // Seconds into the current run (within the loop for looping systems).
    float time() const { return time_; }
    // Particles alive now: emitted at emissionRate, each living startLifetime, capped at maxParticles.
    int particleCount() const;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update(float dt) override;

  private:
    template <class F> void ForEach(bool withChildren, F&& f);

    bool playing_ = false;
    float time_ = 0;
    double emittedFor_ = 0;     // seconds of emission in this run
    double sinceLastEmit_ = -1; // seconds since emission stopped (-1: still emitting or never)
};

} // namespace engine
