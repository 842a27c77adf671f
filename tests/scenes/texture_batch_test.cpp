// Textures generated side by side on a pool are those generated one after
// the other, and the shared random state ends where the serial run leaves
// it (the bouncing balls and the fountain draw from it after the loader).
#include <gtest/gtest.h>

#include <vector>

#include "scenes/loader_scene.h"
#include "scenes/texture_batch.h"
#include "texgen/random.h"
#include "texgen/texture_generator.h"
#include "tracer/worker_pool.h"

namespace {

struct Generated {
  std::vector<std::vector<uint32_t>> textures;
  std::vector<std::vector<uint8_t>> heights;
  RandomState after;
};

constexpr uint32_t kSeedBefore = 12345;

Generated collect(const std::vector<int>& numbers) {
  Generated g;
  for (int k : numbers) {
    const TextureGenerator* t = textureGenerator(k);
    EXPECT_TRUE(t->finished()) << k;
    g.textures.emplace_back(t->texture(), t->texture() + kPlanePixels);
    g.heights.emplace_back(t->heightMap(), t->heightMap() + kPlanePixels);
  }
  g.after = gRandom;
  return g;
}

Generated oneAfterTheOther(const std::vector<int>& numbers) {
  loadTextureScripts();
  gRandom = RandomState{};
  seedRandom(kSeedBefore);
  for (int k : numbers) {
    for (uint8_t stage : {kStageLayers, kStageCombine, kStageFinish}) {
      textureGenerator(k)->generate(stage);
    }
  }
  return collect(numbers);
}

Generated sideBySide(const std::vector<int>& numbers, WorkerPool& pool) {
  loadTextureScripts();
  gRandom = RandomState{};
  seedRandom(kSeedBefore);
  generateTextures(numbers, pool);
  return collect(numbers);
}

TEST(TextureBatch, SideBySideGivesTheSerialTexturesAndRandomState) {
  struct Batch {
    std::vector<int> numbers;
    int threads;  // odd counts too, so the tasks do not pair off evenly
  };
  const Batch batches[] = {
      {{kLoaderGenerationOrder, kLoaderGenerationOrder + kGeneratedInSteps}, 7},
      // The flares' and sprites' textures (11..19) draw no random numbers:
      // the state ends as texture 3 leaves it, or as it was.
      {{8, 3, 17, 19}, 4},
      {{11, 12}, 3},
  };
  for (const Batch& b : batches) {
    SCOPED_TRACE(testing::Message() << b.numbers.size() << " textures from " << b.numbers[0]
                                    << ", " << b.threads << " threads");
    const Generated serial = oneAfterTheOther(b.numbers);
    WorkerPool pool(b.threads);
    const Generated parallel = sideBySide(b.numbers, pool);
    for (size_t i = 0; i < b.numbers.size(); ++i) {
      EXPECT_TRUE(parallel.textures[i] == serial.textures[i]) << b.numbers[i];
      EXPECT_TRUE(parallel.heights[i] == serial.heights[i]) << b.numbers[i];
    }
    EXPECT_EQ(parallel.after.state, serial.after.state);
    EXPECT_EQ(parallel.after.seeds, serial.after.seeds);
  }
}

}  // namespace
