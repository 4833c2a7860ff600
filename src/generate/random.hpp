// The level generator's own random numbers: xoshiro256** seeded through
// splitmix64. Every draw is integer arithmetic on 64-bit words, so a seed
// gives the same sequence with any compiler and standard library (the
// desktop build and the web build link different ones, and the standard
// distributions are free to differ between them).
#pragma once

#include <array>
#include <cstdint>

namespace tilepath {

// splitmix64: one step of the seed scrambler, also a good 64-bit mix of a
// number (the daily seed of a date).
constexpr std::uint64_t SplitMix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

class Random {
 public:
  explicit constexpr Random(std::uint64_t seed) {
    for (std::uint64_t& word : s_) word = SplitMix64(seed);
  }

  constexpr std::uint64_t Next() {
    const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
  }

  // A whole number in [0, n), n > 0, every value equally likely: draws that
  // fall into the incomplete last block of n are thrown away.
  constexpr std::uint32_t Below(std::uint32_t n) {
    const std::uint64_t range = n;
    const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % range + 1) % range;
    for (;;) {
      const std::uint64_t draw = Next();
      if (draw <= limit) return static_cast<std::uint32_t>(draw % range);
    }
  }
  // A whole number in [low, high].
  constexpr int Between(int low, int high) {
    return low + static_cast<int>(Below(static_cast<std::uint32_t>(high - low + 1)));
  }
  // True `num` times in `den`.
  constexpr bool Chance(std::uint32_t num, std::uint32_t den) { return Below(den) < num; }

 private:
  static constexpr std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  std::array<std::uint64_t, 4> s_{};
};

}  // namespace tilepath
