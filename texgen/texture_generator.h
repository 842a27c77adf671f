// A TextureGenerator turns one texture script into a finished 256x256
// texture (0x00RRGGBB, tiling) and a height map. Generation runs in three
// stages (layers, combine, finish) so that a caller can spread the work.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "texgen/planes.h"
#include "texgen/random.h"
#include "texgen/texture_layer.h"
#include "texgen/texture_ops.h"

constexpr int kLayerSlots = 6;
constexpr int kTextureCount = 19;

// Stage bits of TextureGenerator::generate, run in this order.
constexpr uint8_t kStageLayers = 1;
constexpr uint8_t kStageCombine = 2;
constexpr uint8_t kStageFinish = 4;
constexpr uint8_t kStageAll = 7;

class TextureGenerator {
 public:
  // Randomness comes from `random` (the process-wide generator unless a
  // caller supplies its own).
  explicit TextureGenerator(RandomState& random = gRandom);
  ~TextureGenerator();
  TextureGenerator(const TextureGenerator&) = delete;
  TextureGenerator& operator=(const TextureGenerator&) = delete;

  // Reads a script (layers, combine list, post list) after resetting every
  // layer and list to its default. False, leaving the generator empty, when
  // the script is cut short or names a layer slot past the sixth. A loaded
  // script arms generate again.
  bool loadScript(std::span<const uint8_t> script);

  // Runs the stages selected by `stageMask` in the order 1, 2, 4. Stage 4
  // publishes texture and heightMap and releases every working plane; after
  // it the generator is finished and generate does nothing until the next
  // loadScript. False when a selected stage could not run (finished, or
  // memory short).
  bool generate(uint8_t stageMask);

  // 256x256, 0x00RRGGBB; black until stage 4 first runs. The pointers stay
  // valid for the generator's life.
  const uint32_t* texture() const { return finalTexture.data(); }
  // (alpha + red + green + blue) / 4 of the finished texture.
  const uint8_t* heightMap() const { return finalHeight.data(); }
  bool finished() const { return isFinished; }

  // Draws the random numbers of the stages still to run from `random`:
  // lets generators run side by side, each on a state of its own.
  void useRandom(RandomState& random);

  uint8_t combineCount = 0;
  uint8_t combineCodes[kMaxListEntries] = {};
  uint8_t combineMasks[kMaxListEntries] = {};
  uint8_t combineParams[kMaxListEntries] = {};
  uint8_t combineTargets[kMaxListEntries] = {};
  uint8_t combineSources[kMaxListEntries] = {};
  uint8_t postCount = 0;
  uint8_t postCodes[kMaxListEntries] = {};
  uint8_t postMasks[kMaxListEntries] = {};
  uint8_t postParams[kMaxListEntries] = {};
  uint8_t layerCount = 0;
  TextureLayer layers[kLayerSlots];

 private:
  bool renderLayers();
  bool combine();
  bool finish();
  void reset();
  bool readScript(std::span<const uint8_t> script);
  bool ensureScratch();
  void releaseWork();

  RandomState* random;
  std::unique_ptr<OpScratch> scratch;
  std::unique_ptr<ChannelPlanes> work[kLayerSlots];  // working copies of the slots
  ColorPlane finalTexture = {};
  BytePlane finalHeight = {};
  bool isFinished = false;
};

// The nineteen process-wide generators, numbered in script load order.
extern TextureGenerator gTexture01, gTexture02, gTexture03, gTexture04, gTexture05,
    gTexture06, gTexture07, gTexture08, gTexture09, gTexture10, gTexture11, gTexture12,
    gTexture13, gTexture14, gTexture15, gTexture16, gTexture17, gTexture18, gTexture19;

// Generator `number` (1..19); null for other numbers.
TextureGenerator* textureGenerator(int number);

// The embedded script of texture `number` (1..19) in the byte format
// loadScript reads; empty for other numbers.
std::span<const uint8_t> textureScript(int number);

// Loads every embedded script into its generator (the loader's first step).
void loadTextureScripts();
