/*
 * Turns a table-form texture script into the byte stream that loadScript parses: layers first,
 * then the combine list, then the post list. Each operation list is a count followed by one run of
 * bytes per field, not one record per entry. Pattern parameters are filtered through
 * describedPatternParams, the same function the parser consults, so both sides agree on how many
 * bytes a layer takes.
 */
#include "texgen/script_builder.h"

#include <algorithm>

namespace {

ScriptPattern pattern(uint8_t type, uint8_t p1, uint8_t p2) {
  return {type, {p1, p2, 1, 1, 1, 0, 0}};
}

// Clamping comes before narrowing: 256 entries become 255, where a bare cast would write a count
// of 0.
uint8_t countOf(size_t size) { return uint8_t(std::min<size_t>(size, 255)); }

// Count, then every code, every mask, every parameter.
void appendOps(std::vector<uint8_t>& out, const std::vector<ScriptOp>& ops) {
  const uint8_t n = countOf(ops.size());
  out.push_back(n);
  for (int i = 0; i < n; ++i) out.push_back(ops[i].code);
  for (int i = 0; i < n; ++i) out.push_back(ops[i].mask);
  for (int i = 0; i < n; ++i) out.push_back(ops[i].param);
}

void appendLayer(std::vector<uint8_t>& out, const ScriptLayer& layer) {
  out.push_back(layer.slot);
  out.push_back(layer.pattern.type);
  const uint8_t described = describedPatternParams(layer.pattern.type);
  for (int i = 0; i < 7; ++i) {
    // Bit i stands for params[i]: fractal's 0x06 writes params[1] and params[2] and skips
    // params[0].
    if (described >> i & 1) out.push_back(layer.pattern.params[i]);
  }
  const uint8_t keys = countOf(layer.gradient.size());
  out.push_back(keys);
  for (int k = 0; k < keys; ++k) {
    const uint32_t c = layer.gradient[k].color;
    out.insert(out.end(), {layer.gradient[k].position, uint8_t(c >> 24), uint8_t(c >> 16),
                           uint8_t(c >> 8), uint8_t(c)});
  }
  appendOps(out, layer.ops);
}

}  // namespace

ScriptPattern sine(uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4, uint8_t p5, uint8_t p6,
                   uint8_t p7) {
  return {kSinePlasma, {p1, p2, p3, p4, p5, p6, p7}};
}
ScriptPattern fractal(uint8_t roughness, uint8_t seed) {
  ScriptPattern p = pattern(kFractal, 1, roughness);
  p.params[2] = seed;
  return p;
}
ScriptPattern noise(uint8_t seed) { return pattern(kNoise, 1, seed); }
ScriptPattern radialSquare(uint8_t p2) { return pattern(kRadialSquare, 1, p2); }
ScriptPattern radialDistance(uint8_t p2) { return pattern(kRadialDistance, 1, p2); }
ScriptPattern checker(uint8_t p1) { return pattern(kCheckerboard, p1, 1); }

std::vector<uint8_t> encodeScript(const ScriptSource& source) {
  std::vector<uint8_t> out;
  const uint8_t layers = countOf(source.layers.size());
  out.push_back(layers);
  for (int i = 0; i < layers; ++i) appendLayer(out, source.layers[i]);

  const uint8_t n = countOf(source.combine.size());
  const auto& c = source.combine;
  out.push_back(n);
  for (int i = 0; i < n; ++i) out.push_back(c[i].code);
  for (int i = 0; i < n; ++i) out.push_back(c[i].mask);
  for (int i = 0; i < n; ++i) out.push_back(c[i].param);
  // Both slots share one byte, target in the high nibble: target 2 with source 5 gives 0x25.
  for (int i = 0; i < n; ++i) out.push_back(uint8_t((c[i].target & 0x0F) << 4 | (c[i].source & 0x0F)));

  appendOps(out, source.post);
  return out;
}
