/*
 * Parses a script into layers, a combine list and a post list, then renders it in three stages.
 * The layer stage fills each slot's own planes; combine copies them into work and mixes the copies
 * there; finish filters work[0], writes the final texture and height map and frees the working
 * memory. The stages share layers, work and a scratch made on first need, so they may run in
 * separate calls but must keep that order. isFinished blocks further runs until a script is loaded
 * again.
 */
#include "texgen/texture_generator.h"

#include <new>

#include "texgen/byte_reader.h"

namespace {

constexpr uint8_t kFinalBlur = 10;

template <class T>
std::unique_ptr<T> allocate() {
  // The nothrow form returns null, which callers report as false. The planes of a new object are
  // not zeroed, so the caller must copy over or clear them.
  return std::unique_ptr<T>(new (std::nothrow) T);
}

}  // namespace

// The shared direction table is built at start-up, not inside the first
// directional blur.
TextureGenerator::TextureGenerator(RandomState& random) : random(&random) { directionTable(); }

void TextureGenerator::useRandom(RandomState& r) {
  random = &r;
  // An existing scratch took its own pointer when it was built and would keep drawing from the old
  // state.
  if (scratch) scratch->random = &r;
}

TextureGenerator::~TextureGenerator() = default;

void TextureGenerator::reset() {
  // finalTexture and finalHeight are left alone, so the last published picture stays readable
  // while a new script is loaded and rendered.
  for (TextureLayer& layer : layers) layer = TextureLayer();
  releaseWork();
  layerCount = 0;
  combineCount = 0;
  postCount = 0;
  isFinished = false;
}

bool TextureGenerator::loadScript(std::span<const uint8_t> script) {
  reset();
  if (readScript(script)) return true;
  reset();
  return false;
}

bool TextureGenerator::readScript(std::span<const uint8_t> script) {
  ByteReader in(script);
  uint8_t count = 0;
  if (!in.read(count)) return false;
  for (int i = 0; i < count; ++i) {
    uint8_t slot = 0;
    if (!in.read(slot) || slot >= kLayerSlots) return false;
    // A slot named twice is parsed twice; the later description wins, but parameters its pattern
    // does not carry keep the earlier values.
    const size_t used = layers[slot].parse(in.rest());
    if (used == 0 || !in.skip(used)) return false;
  }
  uint8_t combines = 0;
  uint8_t slots[kMaxListEntries];
  if (!in.read(combines) || !in.read(combineCodes, combines) ||
      !in.read(combineMasks, combines) || !in.read(combineParams, combines) ||
      !in.read(slots, combines)) {
    return false;
  }
  for (int i = 0; i < combines; ++i) {
    combineTargets[i] = slots[i] >> 4;
    combineSources[i] = slots[i] & 0x0F;
  }
  uint8_t posts = 0;
  if (!in.read(posts) || !in.read(postCodes, posts) || !in.read(postMasks, posts) ||
      !in.read(postParams, posts)) {
    return false;
  }
  layerCount = count;
  combineCount = combines;
  postCount = posts;
  return true;
}

bool TextureGenerator::generate(uint8_t stageMask) {
  if (isFinished) return false;
  if ((stageMask & kStageLayers) && !renderLayers()) return false;
  if ((stageMask & kStageCombine) && !combine()) return false;
  if ((stageMask & kStageFinish) && !finish()) return false;
  return true;
}

bool TextureGenerator::ensureScratch() {
  if (!scratch) scratch.reset(new (std::nothrow) OpScratch(*random));
  return scratch != nullptr;
}

bool TextureGenerator::renderLayers() {
  if (!ensureScratch()) return false;
  for (TextureLayer& layer : layers) {
    if (!layer.render(*scratch)) return false;
  }
  return true;
}

bool TextureGenerator::combine() {
  if (!ensureScratch()) return false;
  for (int i = 0; i < kLayerSlots; ++i) {
    if (!work[i]) work[i] = allocate<ChannelPlanes>();
    if (!work[i]) return false;
    // Combining works on copies, so the rendered layers stay intact and this stage can run again
    // from the same start.
    if (layers[i].planes) {
      *work[i] = *layers[i].planes;
    } else {
      work[i]->clear();  // a slot never rendered is black
    }
  }
  for (int k = 0; k < combineCount; ++k) {
    const uint8_t mask = combineMasks[k];
    // Slots are nibbles: entries naming a slot past the sixth are skipped.
    if (!(mask & kMaskEnabled) || combineTargets[k] >= kLayerSlots ||
        combineSources[k] >= kLayerSlots) {
      continue;
    }
    ChannelPlanes& target = *work[combineTargets[k]];
    const ChannelPlanes& source = *work[combineSources[k]];
    const uint8_t code = combineCodes[k];
    const uint8_t param = combineParams[k];
    if (code == kDirectionalBlur) {
      // This blur reads whole packed colours and takes the source's red plane as directions, so
      // the mask's colour bits play no part.
      directionalBlur(target.packedColor, source.red, param, *scratch);
      target.splitColor();
      continue;
    }
    if (mask & kMaskRedBit) applyCombineOp(code, target.red, source.red, param, *scratch);
    if (mask & kMaskGreenBit) applyCombineOp(code, target.green, source.green, param, *scratch);
    if (mask & kMaskBlueBit) applyCombineOp(code, target.blue, source.blue, param, *scratch);
    // Keeps packedColor in step with the channels, because a later directional blur on this slot
    // reads it.
    target.pack();
  }
  return true;
}

bool TextureGenerator::finish() {
  if (!ensureScratch()) return false;
  if (!work[0]) {
    work[0] = allocate<ChannelPlanes>();
    if (!work[0]) return false;
    work[0]->clear();
  }
  // The post stage works on slot 0 itself: nothing reads it afterwards.
  ChannelPlanes& result = *work[0];
  for (int k = 0; k < postCount; ++k) {
    applyToChannels(postCodes[k], postMasks[k], postParams[k], result, *scratch);
  }
  applyToChannels(kBlur, kAllChannels, kFinalBlur, result, *scratch);
  for (int i = 0; i < kPlanePixels; ++i) {
    finalTexture[i] =
        uint32_t(result.red[i]) << 16 | uint32_t(result.green[i]) << 8 | result.blue[i];
    // The sum is computed as int, so four channels at 255 give 1020, which shifts down to 255
    // without overflow.
    finalHeight[i] = uint8_t((result.alpha[i] + result.red[i] + result.green[i] + result.blue[i]) >> 2);
  }
  releaseWork();
  isFinished = true;
  return true;
}

void TextureGenerator::releaseWork() {
  for (auto& slot : work) slot.reset();
  for (TextureLayer& layer : layers) layer.releasePlanes();
  scratch.reset();
}

TextureGenerator gTexture01, gTexture02, gTexture03, gTexture04, gTexture05, gTexture06,
    gTexture07, gTexture08, gTexture09, gTexture10, gTexture11, gTexture12, gTexture13,
    gTexture14, gTexture15, gTexture16, gTexture17, gTexture18, gTexture19;

TextureGenerator* textureGenerator(int number) {
  static TextureGenerator* const generators[kTextureCount] = {
      &gTexture01, &gTexture02, &gTexture03, &gTexture04, &gTexture05, &gTexture06, &gTexture07,
      &gTexture08, &gTexture09, &gTexture10, &gTexture11, &gTexture12, &gTexture13, &gTexture14,
      &gTexture15, &gTexture16, &gTexture17, &gTexture18, &gTexture19};
  if (number < 1 || number > kTextureCount) return nullptr;
  return generators[number - 1];
}

// Script k goes to generator k; a generator whose script fails to load is left empty and the loop
// goes on to the next.
void loadTextureScripts() {
  for (int k = 1; k <= kTextureCount; ++k) textureGenerator(k)->loadScript(textureScript(k));
}
