/*
 * Holds the one shared random source, which Seed and SetSource replace, and implements the seeded
 * generator it starts with.
 */
#include "engine/core/Random.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {
std::shared_ptr<RandomSource>& Current() {
    // Created on first use with a fixed seed, so draws repeat from run to run until the source is
    // replaced.
    static std::shared_ptr<RandomSource> s = std::make_shared<SeededRandom>(12345);
    return s;
}
} // namespace

int SeededRandom::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // The distribution includes both ends, hence the - 1: Range(0, 3) gives 0, 1 or 2.
    std::uniform_int_distribution<int> d(min, maxExclusive - 1);
    return d(gen_);
}

float SeededRandom::Range(float min, float max) {
    if (max <= min) return min;
    // Draw on a closed interval: 2^24 steps so that both ends can come out.
    constexpr std::uint32_t steps = 1u << 24;
    std::uniform_int_distribution<std::uint32_t> d(0, steps);
    float t = static_cast<float>(d(gen_)) / static_cast<float>(steps);
    // Rounding in the sum could land just outside the range, so the result is clamped.
    return std::clamp(min + (max - min) * t, min, max);
}

void Random::Seed(std::uint64_t seed) { Current() = std::make_shared<SeededRandom>(seed); }

void Random::SetSource(std::shared_ptr<RandomSource> source) {
    Current() = source ? std::move(source) : std::make_shared<SeededRandom>(12345);
}

// The reference may dangle after the next Seed or SetSource, so don't keep it.
RandomSource& Random::Source() { return *Current(); }

} // namespace engine
