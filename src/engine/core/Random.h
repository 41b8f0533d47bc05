#pragma once
// One injectable uniform random source for the whole program: seeded from the clock by the host, fixed
// (or scripted) in tests.
#include <cstdint>
#include <memory>
#include <random>

namespace engine {

class RandomSource {
  public:
    virtual ~RandomSource() = default;
    // Integer in [min, maxExclusive); min when the range is empty.
    virtual int Range(int min, int maxExclusive) = 0;
    // Float in [min, max], both ends included.
    virtual float Range(float min, float max) = 0;
};

class SeededRandom : public RandomSource {
  public:
    explicit SeededRandom(std::uint64_t seed) : gen_(seed) {}
    int Range(int min, int maxExclusive) override;
    float Range(float min, float max) override;

  private:
    std::mt19937_64 gen_;
};

class Random {
  public:
    static int Range(int min, int maxExclusive) { return Source().Range(min, maxExclusive); }
    static float Range(float min, float max) { return Source().Range(min, max); }
    static float Value() { return Source().Range(0.0f, 1.0f); }
    static void Seed(std::uint64_t seed);
    static void SetSource(std::shared_ptr<RandomSource> source);
    static RandomSource& Source();
};

} // namespace engine
