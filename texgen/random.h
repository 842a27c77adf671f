// The runtime's random generator: a 32-bit linear congruential generator.
// The textures are only reproduced with exactly this sequence; the scenes
// use it as their rand/srand (values 0..32767).
#pragma once

#include <cstdint>

constexpr int kRandomMax = 32767;

struct RandomState {
  uint32_t state = 1;  // the runtime's state when nothing has seeded it
  // How often seedRandom has set it: tells a caller that ran work on a copy
  // whether the work took the generator over, and so what the shared one
  // would hold after the same work.
  uint32_t seeds = 0;
};

inline void seedRandom(RandomState& random, uint32_t seed) {
  random.state = seed;
  ++random.seeds;
}

// state = state * 214013 + 2531011 (mod 2^32); returns bits 16..30.
inline int nextRandom(RandomState& random) {
  random.state = random.state * 214013u + 2531011u;
  return static_cast<int>((random.state >> 16) & 0x7FFF);
}

// The process-wide generator shared by the texture generators and the scenes
// (main thread only).
extern RandomState gRandom;

inline void seedRandom(uint32_t seed) { seedRandom(gRandom, seed); }
inline int nextRandom() { return nextRandom(gRandom); }
