/*
 * Generates textures in parallel, each from its own copy of the random state, then merges the
 * copies into gRandom in list order.
 */
#include "scenes/texture_batch.h"

#include <vector>

#include "texgen/texture_generator.h"
#include "tracer/worker_pool.h"

void generateTextures(std::span<const int> numbers, WorkerPool& pool) {
  const RandomState before = gRandom;
  std::vector<RandomState> copies(numbers.size(), before);
  pool.run(int(numbers.size()), [&](int i, int) {
    TextureGenerator* g = textureGenerator(numbers[size_t(i)]);
    g->useRandom(copies[size_t(i)]);
    g->generate(kStageAll);
  });
  for (size_t i = 0; i < numbers.size(); ++i) {
    // Rebound before the local copies go out of scope.
    textureGenerator(numbers[i])->useRandom(gRandom);
    const RandomState& copy = copies[i];
    if (copy.seeds == before.seeds) continue;  // drew nothing
    gRandom.state = copy.state;
    // The counts add up: from 5, two textures seeding once each leave 7.
    gRandom.seeds += copy.seeds - before.seeds;
  }
}
