#include "tracer/lens_flare.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "tracer/pixel_color.h"
#include "tracer/shape.h"
#include "tracer/tracer.h"

namespace {

// Canvas pixel p samples the texture at (p + 1/2) / m texels, in 1/256
// texel units.
int32_t texelCoord(int64_t p, int64_t m) { return int32_t(((2 * p + 1) * 128) / m); }

// The unscaled copy of w texels from column tx of each texture row, wrapping
// at its edge, onto rows first .. end - 1 of the element.
void addCopy(uint32_t* row, int64_t pitch, const uint32_t* texture, int64_t tx, int64_t ty,
             int64_t w, int64_t first, int64_t end) {
  for (int64_t j = first; j < end; ++j, row += pitch) {
    const uint32_t* line = texture + ((ty + j) & 255) * 256;
    for (int64_t c = 0; c < w;) {
      const int64_t from = (tx + c) & 255;
      const int64_t run = std::min(w - c, 256 - from);
      colorAddSatRun(row + c, line + from, run);
      c += run;
    }
  }
}

#if defined(__SSE2__)
// Canvas columns drawn per pass over the rows.
constexpr int kTableColumns = 1024;

// Where each of n canvas columns samples the texture: its left texel column
// (before wrapping) less that of the first column, and its horizontal
// weights, 256 - fu in the low and fu in the high 16 bits.
struct ColumnTable {
  int32_t first = 0;   // the first column's left texel column
  int32_t texels = 0;  // texel columns read, the right neighbours included
  int32_t index[kTableColumns];
  int32_t weights[kTableColumns];
};

void fillColumnTable(ColumnTable& table, int64_t p, int64_t m, int n) {
  for (int i = 0; i < n; ++i) {
    const int32_t su = texelCoord(p + i, m) - 128;
    const int32_t fu = su & 255;
    if (i == 0) table.first = su >> 8;
    table.index[i] = (su >> 8) - table.first;
    table.weights[i] = (256 - fu) | fu << 16;
  }
  table.texels = table.index[n - 1] + 2;
}

// Texel columns first .. first + 1 + kTableColumns / 2 (at magnification 2 or
// more), an even count, 16-byte aligned.
struct ColumnBlends {
  alignas(16) uint64_t lanes[kTableColumns / 2 + 4];
};

// Each texel column the table reads blended vertically at v, a 16-bit lane
// per channel: (256 - fv)·upper + fv·lower, at most 255·256, less 32768 so
// that it is a signed lane.
void blendColumns(const uint32_t* texture, const ColumnTable& table, int32_t v, ColumnBlends& out) {
  const int32_t sv = v - 128;
  const int32_t fv = sv & 255;
  const uint32_t* upper = texture + ((sv >> 8) & 255) * 256;
  const uint32_t* lower = texture + (((sv >> 8) + 1) & 255) * 256;
  const __m128i zero = _mm_setzero_si128();
  const __m128i wUp = _mm_set1_epi16(short(256 - fv));
  const __m128i wDown = _mm_set1_epi16(short(fv));
  const __m128i bias = _mm_set1_epi16(short(0x8000));
  for (int k = 0; k < table.texels; k += 2) {
    const int x0 = (table.first + k) & 255;
    const int x1 = (x0 + 1) & 255;
    const __m128i up = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, int(upper[x1]), int(upper[x0])), zero);
    const __m128i down =
        _mm_unpacklo_epi8(_mm_set_epi32(0, 0, int(lower[x1]), int(lower[x0])), zero);
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(up, wUp), _mm_mullo_epi16(down, wDown));
    _mm_store_si128(reinterpret_cast<__m128i*>(out.lanes + k), _mm_xor_si128(sum, bias));
  }
}

// Canvas column i of the table: (256 - fu)·left + fu·right per channel, the
// bilinear sum regrouped, exact in 32 bits; the bias sums to 256·32768, so
// the >> 16 gives each channel less 128.
__m128i blendPixel(const ColumnBlends& blends, const ColumnTable& table, int i) {
  const __m128i pair =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(blends.lanes + table.index[i]));
  const __m128i sides = _mm_unpacklo_epi16(pair, _mm_srli_si128(pair, 8));
  return _mm_srai_epi32(_mm_madd_epi16(sides, _mm_set1_epi32(table.weights[i])), 16);
}

// Channels less 128 in 32-bit lanes (two or four pixels) to colour bytes.
__m128i colorBytes(__m128i p0, __m128i p1, __m128i p2, __m128i p3) {
  const __m128i bytes = _mm_packs_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3));
  return _mm_xor_si128(bytes, _mm_set1_epi8(char(0x80)));
}

// The magnified element: per row, the texel columns blended vertically once,
// then per canvas pixel the horizontal step.
void addMagnified(uint32_t* row, int64_t pitch, const uint32_t* texture, int64_t m, int64_t tx,
                  int64_t ty, int64_t w, int64_t first, int64_t end) {
  ColumnTable table;
  ColumnBlends blends;
  for (int64_t c0 = 0; c0 < w; c0 += kTableColumns) {
    const int n = int(std::min<int64_t>(kTableColumns, w - c0));
    fillColumnTable(table, tx + c0, m, n);
    uint32_t* line = row + c0;
    for (int64_t j = first; j < end; ++j, line += pitch) {
      blendColumns(texture, table, texelCoord(ty + j, m), blends);
      int i = 0;
      for (; i + 4 <= n; i += 4) {
        const __m128i add =
            colorBytes(blendPixel(blends, table, i), blendPixel(blends, table, i + 1),
                       blendPixel(blends, table, i + 2), blendPixel(blends, table, i + 3));
        auto* p = reinterpret_cast<__m128i*>(line + i);
        _mm_storeu_si128(p, colorAddSat4(_mm_loadu_si128(p), add));
      }
      for (; i < n; ++i) {
        const __m128i one = blendPixel(blends, table, i);
        line[i] = colorAddSat(line[i], uint32_t(_mm_cvtsi128_si32(colorBytes(one, one, one, one))));
      }
    }
  }
}
#else
void addMagnified(uint32_t* row, int64_t pitch, const uint32_t* texture, int64_t m, int64_t tx,
                  int64_t ty, int64_t w, int64_t first, int64_t end) {
  for (int64_t j = first; j < end; ++j, row += pitch) {
    const int32_t v = texelCoord(ty + j, m);
    for (int64_t c = 0; c < w; ++c) {
      row[c] = colorAddSat(row[c], bilinearTexel(texture, texelCoord(tx + c, m), v));
    }
  }
}
#endif

}  // namespace

void LensFlare::setElementSize(int i, int w, int h) {
  if (i < 0 || i >= kMaxFlareElements) return;
  elementWidths[i] = w;
  elementHeights[i] = h;
}

void LensFlare::draw() {
  const int n = elementCount < kMaxFlareElements ? elementCount : kMaxFlareElements;
  for (int i = 0; i < n; ++i) drawElement(i);
}

void LensFlare::drawElement(int i) { drawElementRows(i, lightX, lightY, 0, canvasHeight); }

void LensFlare::drawElementRows(int i, int x, int y, int rowBegin, int rowEnd) const {
  if (i < 0 || i >= kMaxFlareElements) return;
  const uint32_t* texture = elementTextures[i];
  if (!texture || !canvas || canvasWidth <= 0 || canvasHeight <= 0) return;
  const int64_t m = magnification < 1 ? 1 : magnification;
  int64_t w = elementWidths[i] * m;
  int64_t h = elementHeights[i] * m;
  if (w <= 0 || h <= 0) return;
  const float k = elementOffsets[i];
  const int64_t cx = truncToInt(float((canvasWidth >> 1) - x) * k + float(x));
  const int64_t cy = truncToInt(float((canvasHeight >> 1) - y) * k + float(y));

  int64_t left = cx - (w >> 1);
  int64_t top = cy - (h >> 1);
  // (tx, ty): the region's first texel, or at magnification m its first
  // canvas pixel in texels times m.
  int64_t tx = (128 - (elementWidths[i] >> 1)) * m;
  int64_t ty = (128 - (elementHeights[i] >> 1)) * m;
  if (left >= canvasWidth || top >= canvasHeight || left + w <= 0 || top + h <= 0) return;
  if (top < 0) {
    ty -= top;
    h += top;
    top = 0;
  }
  if (top + h > canvasHeight) h = canvasHeight - top;
  if (left < 0) {
    tx -= left;
    w += left;
    left = 0;
  }
  if (left + w > canvasWidth) w = canvasWidth - left;

  // An additive copy; texel addresses wrap inside the texture.
  const int64_t first = std::max<int64_t>(0, rowBegin - top);
  const int64_t end = std::min<int64_t>(h, rowEnd - top);
  if (first >= end) return;
  uint32_t* row = canvas + (top + first - canvasTop) * canvasWidth + left;
  if (m == 1) {
    addCopy(row, canvasWidth, texture, tx, ty, w, first, end);
  } else {
    addMagnified(row, canvasWidth, texture, m, tx, ty, w, first, end);
  }
}
