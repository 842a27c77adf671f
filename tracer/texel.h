#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Texel lookups in a 256x256 texture of 0x00RRGGBB colours; coordinates in
// 1/256 texel units wrap at its edges. Inline because the sampler relights
// most pixels of a large frame with them.

// Index of the texel at (u, v).
inline int texelIndex(int32_t u, int32_t v) { return ((v >> 8) & 255) * 256 + ((u >> 8) & 255); }

// The colour at (u, v) blended from the four texels whose centres surround
// it.
[[gnu::always_inline]] inline uint32_t bilinearTexel(const uint32_t* texture, int32_t u, int32_t v) {
  // Texel k's centre lies at (k + 1/2) texels.
  const int32_t su = u - 128;
  const int32_t sv = v - 128;
  const uint32_t fu = uint32_t(su) & 255;
  const uint32_t fv = uint32_t(sv) & 255;
  const int x0 = (su >> 8) & 255;
  const int y0 = (sv >> 8) & 255;
  const int x1 = (x0 + 1) & 255;
  const int y1 = (y0 + 1) & 255;
  const uint32_t t[4] = {texture[y0 * 256 + x0], texture[y0 * 256 + x1], texture[y1 * 256 + x0],
                         texture[y1 * 256 + x1]};
#if defined(__SSE2__)
  // The same sums taken apart: (256 - fv)·((256 - fu)·t0 + fu·t1) +
  // fv·((256 - fu)·t2 + fu·t3), exact integers throughout. The row sums stay
  // below 65536 in 16-bit lanes (the two rows side by side, a lane per
  // channel); the column step forms 32-bit products.
  const __m128i zero = _mm_setzero_si128();
  const __m128i left = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, int(t[2]), int(t[0])), zero);
  const __m128i right = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, int(t[3]), int(t[1])), zero);
  const __m128i rows = _mm_add_epi16(_mm_mullo_epi16(left, _mm_set1_epi16(short(256 - fu))),
                                     _mm_mullo_epi16(right, _mm_set1_epi16(short(fu))));
  const short up = short(256 - fv);
  const short down = short(fv);
  const __m128i weights = _mm_set_epi16(down, down, down, down, up, up, up, up);
  const __m128i lo = _mm_mullo_epi16(rows, weights);
  const __m128i hi = _mm_mulhi_epu16(rows, weights);
  const __m128i sum = _mm_add_epi32(_mm_unpacklo_epi16(lo, hi), _mm_unpackhi_epi16(lo, hi));
  const __m128i channels = _mm_srli_epi32(sum, 16);
  const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(channels, channels), zero);
  return uint32_t(_mm_cvtsi128_si32(bytes)) & 0xffffffu;
#else
  const uint32_t w[4] = {(256 - fu) * (256 - fv), fu * (256 - fv), (256 - fu) * fv, fu * fv};
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    uint32_t sum = 0;
    for (int i = 0; i < 4; ++i) sum += ((t[i] >> shift) & 255) * w[i];
    out |= (sum >> 16) << shift;
  }
  return out;
#endif
}
