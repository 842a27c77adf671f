/*
 * Renders one texture layer: a pattern function writes a float per pixel into scratch.values, the
 * gradient turns each value into a colour, and the operation list then edits the red, green and
 * blue planes in place. parse fills the fields from script bytes and render reads them. The
 * fractal and noise patterns reseed the generator they are given, so their output depends on their
 * parameters and not on earlier draws.
 */
#include "texgen/texture_layer.h"

#include <cmath>
#include <new>

#include "texgen/byte_reader.h"

namespace {

constexpr float kInv32767 = 1.0f / 32767.0f;
constexpr float kAlmostOne = 0.99999f;

// Each of the two summed sines is bent by a sine of the other coordinate. Amplitudes are
// parameters over 64, so 64 gives 1, and the sum can be negative or above 1.
void sinePlasma(const uint8_t* p, float* values) {
  const float phaseY = float(p[5]) * kAngleStep;
  const float phaseX = float(p[6]) * kAngleStep;
  // The inner sines depend on one coordinate only: one per row and column.
  float angle[kPlaneSize];
  double bend2[kPlaneSize];
  double bend4[kPlaneSize];
  for (int k = 0; k < kPlaneSize; ++k) {
    // The whole-number multiplier makes k = 256 land on a whole number of turns, so the pattern
    // meets itself at the edges.
    angle[k] = float(p[0] * k) * kAngleStep;
    bend2[k] = (p[1] / 64.0) * std::sin(double(angle[k]));
    bend4[k] = (p[3] / 64.0) * std::sin(double(angle[k]));
  }
  for (int y = 0; y < kPlaneSize; ++y) {
    const float Y = angle[y];
    for (int x = 0; x < kPlaneSize; ++x) {
      const float X = angle[x];
      const double a = (p[2] / 64.0) * std::sin((Y + phaseY) + bend2[x]);
      const double b = (p[4] / 64.0) * std::sin((X + phaseX) + bend4[y]);
      values[planeIndex(x, y)] = float(a + b);
    }
  }
}

float limitFractal(float v) {
  if (v >= 1.0f) return kAlmostOne;
  if (v < 0.0f) return 0.0f;
  return v;
}

// Midpoint displacement on a wrapping grid; the order of the random draws
// is part of the result. The means are floats; the displacement and its sum
// with the mean are double, rounded once into the grid.
void fractal(uint8_t roughness, uint8_t seed, float* g, RandomState& random) {
  seedRandom(random, seed);
  const double r = roughness * 0.25;
  auto at = [g](int x, int y) -> float& { return g[planeIndex(x, y)]; };
  auto displaced = [&](float mean, double scale) {
    // The first factor runs from 16383 down to -16384, about 1 to -1 after scaling. With roughness
    // 4, r is 1, so the first pass moves a point by up to about 1 and the next by half that.
    const double noise = r * (16383 - nextRandom(random)) * scale * (1.0 / 16383);
    return limitFractal(float(mean + noise));
  };
  g[0] = 0.5f;
  // Each pass halves the spacing: a = 256 sets (128, 0), (0, 128) and (128, 128) from the single
  // wrapped corner. New points read only corners set earlier, so loop order matters just for which
  // draw each point receives.
  for (int a = kPlaneSize; a >= 2; a /= 2) {
    const int h = a / 2;
    const double scale = a / 256.0;
    for (int y = 0; y < kPlaneSize; y += a) {
      for (int x = h; x < kPlaneSize; x += a) {
        at(x, y) = displaced((at(x - h, y) + at(x + h, y)) * 0.5f, scale);
      }
    }
    for (int y = h; y < kPlaneSize; y += a) {
      for (int x = 0; x < kPlaneSize; x += a) {
        at(x, y) = displaced((at(x, y - h) + at(x, y + h)) * 0.5f, scale);
      }
      for (int x = h; x < kPlaneSize; x += a) {
        const float sum = at(x - h, y - h) + at(x + h, y - h) + at(x - h, y + h) + at(x + h, y + h);
        at(x, y) = displaced(sum * 0.25f, scale);
      }
    }
  }
}

void noise(uint8_t seed, float* values, RandomState& random) {
  seedRandom(random, seed);
  for (int i = 0; i < kPlanePixels; ++i) values[i] = float(nextRandom(random)) * kInv32767;
}

// Square or plain distance from the centre, scaled by 128 / p2, in double
// and rounded once.
void radial(bool square, uint8_t p2, float* values) {
  // With p2 = 128 the scale is 1: a pixel 64 right of the centre gets 0.5 for plain distance and
  // 0.25 for square. renderPattern keeps p2 = 0 out.
  const double scale = 128.0 / p2;
  for (int y = 0; y < kPlaneSize; ++y) {
    const int dy = y - 128;
    for (int x = 0; x < kPlaneSize; ++x) {
      const int dx = x - 128;
      const int d2 = dx * dx + dy * dy;
      const double r = square ? d2 / 16384.0 : std::sqrt(double(d2)) / 128.0;
      const float v = float(scale * r);
      values[planeIndex(x, y)] = v >= kAlmostOne ? kAlmostOne : v;
    }
  }
}

void checkerboard(uint8_t p1, float* values) {
  // p1 = 8 gives a period of 32 and squares of 16. Above 128 the period is 1 and h is 0, so the
  // whole plane is 0.
  const int d = 256 / p1;
  const int h = d / 2;
  for (int y = 0; y < kPlaneSize; ++y) {
    for (int x = 0; x < kPlaneSize; ++x) {
      values[planeIndex(x, y)] = ((x % d < h) == (y % d < h)) ? 0.0f : kAlmostOne;
    }
  }
}

}  // namespace

// The script encoder and parse both ask this function, so a change here alters the byte format on
// both sides.
uint8_t describedPatternParams(uint8_t patternType) {
  switch (patternType) {
    case kSinePlasma: return 0x7F;
    case kFractal: return 0x06;
    case kNoise:
    case kRadialSquare:
    case kRadialDistance: return 0x02;
    case kCheckerboard: return 0x01;
    default: return 0;
  }
}

size_t TextureLayer::parse(std::span<const uint8_t> bytes) {
  ByteReader in(bytes);
  uint8_t type = 0;
  uint8_t params[7];
  for (int i = 0; i < 7; ++i) params[i] = patternParams[i];
  if (!in.read(type)) return 0;
  const uint8_t described = describedPatternParams(type);
  for (int i = 0; i < 7; ++i) {
    if ((described >> i & 1) && !in.read(params[i])) return 0;
  }
  Gradient g;
  if (!in.read(g.keyCount)) return 0;
  for (int k = 0; k < g.keyCount; ++k) {
    uint8_t key[5];
    if (!in.read(key, 5)) return 0;
    // Extra keys must still be consumed, or the operation list would be read from the wrong
    // offset; keyCount keeps the full number.
    if (k < kMaxGradientKeys) g.keys[k] = {key[0], key[1], key[2], key[3], key[4]};
  }
  uint8_t count = 0;
  uint8_t codes[kMaxListEntries], masks[kMaxListEntries], values[kMaxListEntries];
  if (!in.read(count) || !in.read(codes, count) || !in.read(masks, count) ||
      !in.read(values, count)) {
    return 0;
  }
  patternType = type;
  for (int i = 0; i < 7; ++i) patternParams[i] = params[i];
  gradient = g;
  opCount = count;
  for (int i = 0; i < count; ++i) {
    opCodes[i] = codes[i];
    opMasks[i] = masks[i];
    opParams[i] = values[i];
  }
  return in.consumed();
}

void renderPattern(const TextureLayer& layer, float* values, RandomState& random) {
  const uint8_t* p = layer.patternParams;
  const bool zeroDivisor = ((layer.patternType == kRadialSquare ||
                             layer.patternType == kRadialDistance) && p[1] == 0) ||
                           (layer.patternType == kCheckerboard && p[0] == 0);
  if (zeroDivisor || layer.patternType > kCheckerboard) {
    for (int i = 0; i < kPlanePixels; ++i) values[i] = 0.0f;
    return;
  }
  switch (layer.patternType) {
    case kSinePlasma: sinePlasma(p, values); break;
    case kFractal: fractal(p[1], p[2], values, random); break;
    case kNoise: noise(p[1], values, random); break;
    case kRadialSquare: radial(true, p[1], values); break;
    case kRadialDistance: radial(false, p[1], values); break;
    default: checkerboard(p[0], values); break;
  }
}

void applyToChannels(uint8_t code, uint8_t mask, uint8_t param, ChannelPlanes& planes,
                     OpScratch& scratch) {
  if (!(mask & kMaskEnabled)) return;
  if (mask & kMaskRedBit) applyPlaneOp(code, planes.red, param, scratch);
  if (mask & kMaskGreenBit) applyPlaneOp(code, planes.green, param, scratch);
  if (mask & kMaskBlueBit) applyPlaneOp(code, planes.blue, param, scratch);
}

namespace {

// True when every key is colour 0 with alpha 0: then every value maps to 0.
bool allKeysBlack(const Gradient& g) {
  // keyCount may exceed the stored keys, so the scan is limited. A gradient with no keys counts as
  // black.
  const int count = g.keyCount < kMaxGradientKeys ? g.keyCount : kMaxGradientKeys;
  for (int k = 0; k < count; ++k) {
    const GradientKey& key = g.keys[k];
    if (key.alpha | key.red | key.green | key.blue) return false;
  }
  return true;
}

}  // namespace

bool TextureLayer::render(OpScratch& scratch) {
  if (!planes) planes.reset(new (std::nothrow) ChannelPlanes);
  if (!planes) return false;
  ChannelPlanes& c = *planes;
  // The black path neither seeds nor draws random numbers, even for a fractal or noise layer.
  if (allKeysBlack(gradient)) {
    c.clear();  // the pattern cannot show through a black gradient
  } else {
    renderPattern(*this, scratch.values, *scratch.random);
    for (int i = 0; i < kPlanePixels; ++i) {
      const uint32_t color = gradient.lookup(scratch.values[i]);
      c.packedColor[i] = color;
      c.alpha[i] = uint8_t(color >> 24);
    }
    c.splitColor();
  }
  for (int k = 0; k < opCount; ++k) applyToChannels(opCodes[k], opMasks[k], opParams[k], c, scratch);
  // Operations change only the channel planes, so packedColor is rebuilt here; its alpha bits
  // become 0 and alpha stays in its own plane.
  c.pack();
  return true;
}
