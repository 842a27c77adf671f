#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Per-channel arithmetic on 0x00RRGGBB colours. The red/blue pair and the
// green channel are each computed in one integer operation; no channel
// carries into its neighbour.

// Each channel (a·b) >> 8.
inline uint32_t colorMul(uint32_t a, uint32_t b) {
  uint32_t r = ((a >> 16) & 0xff) * ((b >> 16) & 0xff) >> 8;
  uint32_t g = ((a >> 8) & 0xff) * ((b >> 8) & 0xff) >> 8;
  uint32_t bl = (a & 0xff) * (b & 0xff) >> 8;
  return (r << 16) | (g << 8) | bl;
}

// Each channel a + b, saturated at 255.
inline uint32_t colorAddSat(uint32_t a, uint32_t b) {
  uint32_t rb = (a & 0xff00ff) + (b & 0xff00ff);  // 9-bit sums, no carry between
  uint32_t g = (a & 0xff00) + (b & 0xff00);
  uint32_t rbOver = rb & 0x1000100;
  uint32_t gOver = g & 0x10000;
  rb = (rb | (rbOver - (rbOver >> 8))) & 0xff00ff;
  g = (g | (gOver - (gOver >> 8))) & 0xff00;
  return rb | g;
}

#if defined(__SSE2__)
// colorAddSat of four colours at once, equal in all 32 bits: bytewise
// saturation is the per-channel one, and the top byte is cleared.
inline __m128i colorAddSat4(__m128i a, __m128i b) {
  return _mm_and_si128(_mm_adds_epu8(a, b), _mm_set1_epi32(0xffffff));
}
#endif

// dst[i] = colorAddSat(dst[i], src[i]) for i < n.
inline void colorAddSatRun(uint32_t* dst, const uint32_t* src, int64_t n) {
  int64_t i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= n; i += 4) {
    auto* d = reinterpret_cast<__m128i*>(dst + i);
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    _mm_storeu_si128(d, colorAddSat4(_mm_loadu_si128(d), s));
  }
#endif
  for (; i < n; ++i) dst[i] = colorAddSat(dst[i], src[i]);
}

// Per-channel mean of two colours, truncated.
inline uint32_t colorMean2(uint32_t p, uint32_t q) {
  uint32_t rb = ((p & 0xff00ff) + (q & 0xff00ff)) >> 1 & 0xff00ff;
  uint32_t g = ((p & 0xff00) + (q & 0xff00)) >> 1 & 0xff00;
  return rb | g;
}

// Per-channel mean of four colours, truncated.
inline uint32_t colorMean4(uint32_t p, uint32_t q, uint32_t r, uint32_t t) {
  uint32_t rb = (p & 0xff00ff) + (q & 0xff00ff) + (r & 0xff00ff) + (t & 0xff00ff);
  uint32_t g = (p & 0xff00) + (q & 0xff00) + (r & 0xff00) + (t & 0xff00);
  return (rb >> 2 & 0xff00ff) | (g >> 2 & 0xff00);
}

// The fog colour weighted by fog (a grey weight per channel) over c weighted
// by its complement.
inline uint32_t applyFog(uint32_t fogColor, uint32_t c, uint32_t fog) {
  return colorAddSat(colorMul(fogColor, fog), colorMul(c, 0xffffffu - fog));
}

// The colour of a textured sample from its records: the texel under the
// light plus the highlight, then, with fog, applyFog over that. The same
// arithmetic as the operations above; on SSE2 it is done in 16-bit lanes,
// one lane per channel, because the refinement relights most pixels of a
// large frame.
#if defined(__SSE2__)
namespace pixel_color_detail {
inline __m128i channels(uint32_t c) {
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(c & 0xffffffu)), _mm_setzero_si128());
}
// Lanes up to 255: products below 65536, exact in 16 bits.
inline __m128i mulLanes(__m128i a, __m128i b) {
  return _mm_srli_epi16(_mm_mullo_epi16(a, b), 8);
}
inline __m128i addSatLanes(__m128i a, __m128i b) {
  return _mm_min_epi16(_mm_add_epi16(a, b), _mm_set1_epi16(255));
}
inline uint32_t color(__m128i lanes) {
  return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(lanes, lanes)));
}
inline __m128i litLanes(uint32_t texel, uint32_t light, uint32_t highlight) {
  return addSatLanes(mulLanes(channels(texel), channels(light)), channels(highlight));
}
}  // namespace pixel_color_detail

inline uint32_t litTexel(uint32_t texel, uint32_t light, uint32_t highlight) {
  return pixel_color_detail::color(pixel_color_detail::litLanes(texel, light, highlight));
}

inline uint32_t litTexelFogged(uint32_t texel, uint32_t light, uint32_t highlight,
                               uint32_t fogColor, uint32_t fog) {
  using namespace pixel_color_detail;
  const __m128i lit = litLanes(texel, light, highlight);
  return color(addSatLanes(mulLanes(channels(fogColor), channels(fog)),
                           mulLanes(lit, channels(0xffffffu - fog))));
}

// litTexel and litTexelFogged of fog, light and highlight in the low three
// 32-bit lanes of one register, the order the sampler's records keep them
// in; the top lane and every top byte are ignored.
namespace pixel_color_detail {
// Fog in the low four 16-bit lanes, light in the high four.
inline __m128i fogAndLight(__m128i row) {
  return _mm_unpacklo_epi8(_mm_and_si128(row, _mm_set1_epi32(0xffffff)), _mm_setzero_si128());
}
inline __m128i litLanesOfRow(uint32_t texel, __m128i row, __m128i fogLight) {
  const __m128i highlight = _mm_unpackhi_epi8(
      _mm_and_si128(row, _mm_set_epi32(0, 0xffffff, 0, 0)), _mm_setzero_si128());
  return addSatLanes(mulLanes(channels(texel), _mm_unpackhi_epi64(fogLight, fogLight)),
                     highlight);
}
}  // namespace pixel_color_detail

[[gnu::always_inline]] inline uint32_t litTexelRow(uint32_t texel, __m128i fogLightHighlight) {
  using namespace pixel_color_detail;
  return color(litLanesOfRow(texel, fogLightHighlight, fogAndLight(fogLightHighlight)));
}

[[gnu::always_inline]] inline uint32_t litTexelFoggedRow(uint32_t texel, __m128i fogLightHighlight,
                                                         uint32_t fogColor) {
  using namespace pixel_color_detail;
  const __m128i fogLight = fogAndLight(fogLightHighlight);
  const __m128i lit = litLanesOfRow(texel, fogLightHighlight, fogLight);
  // Only the low four lanes reach the colour: fog's complement per channel there.
  const __m128i unfogged = _mm_sub_epi16(channels(0xffffffu), fogLight);
  return color(addSatLanes(mulLanes(channels(fogColor), fogLight), mulLanes(lit, unfogged)));
}
#else
inline uint32_t litTexel(uint32_t texel, uint32_t light, uint32_t highlight) {
  return colorAddSat(colorMul(texel, light), highlight);
}

inline uint32_t litTexelFogged(uint32_t texel, uint32_t light, uint32_t highlight,
                               uint32_t fogColor, uint32_t fog) {
  return applyFog(fogColor, litTexel(texel, light, highlight), fog);
}
#endif
