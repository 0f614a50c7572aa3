#pragma once
// A small deterministic random source for the demo data. The generator's own
// arithmetic (not the standard library's distributions, whose results differ
// between implementations), so the same seed gives the same files everywhere.

#include <cstdint>

namespace kalvenor::demo {

// One step of SplitMix64: a good 64-bit mix of any integer.
constexpr std::uint64_t mix64(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

class DemoRandom {
  public:
    explicit DemoRandom(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        state_ += 0x9E3779B97F4A7C15ULL;
        return mix64(state_);
    }

    // Uniform in [0, 1).
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

    // Uniform in [lo, hi).
    double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }

    // Close to a standard normal value: the sum of four uniforms, centred and
    // scaled to variance 1. Bounded (|z| < 3.47), which suits noise on positions.
    double normal() {
        const double s = uniform() + uniform() + uniform() + uniform();
        return (s - 2.0) * 1.7320508075688772;
    }

  private:
    std::uint64_t state_;
};

// A seed made from several small numbers, e.g. (position, run, set).
constexpr std::uint64_t seed_of(std::uint64_t a, std::uint64_t b = 0, std::uint64_t c = 0,
                                std::uint64_t d = 0) {
    return mix64(mix64(mix64(mix64(a) ^ b) ^ c) ^ d);
}

}  // namespace kalvenor::demo
