// 16.16 fixed-point helpers of the rasterisers (65536 = one pixel).
//
// The rasterisers work in 64-bit values so that no coordinate a caller can
// pass overflows. Each step whose value fits a signed 32-bit int has exactly
// the 32-bit value. Where that would wrap (a slope above 32768 pixels per
// row, on a sliver a few units tall, or differences of coordinates far
// outside the frame) the wide value is kept, so a sliver still fills the
// span it crosses instead of a span from a wrapped slope.
#pragma once

#include <cstdint>

// (a * b) >> 16 of the 64-bit product. The product must fit 64 bits.
constexpr int64_t fixedMulWide(int64_t a, int64_t b) { return (a * b) >> 16; }

// n / d in 16.16. Below two pixels (|d| < 0x20000) through the reciprocal
// 0xFFFFFFFF / d, otherwise by a direct 64-bit division; the two round
// differently and the rasterisers rely on both. d == 0 gives 0 (the
// rasterisers never divide by less than two units).
constexpr int64_t fixedSlopeWide(int64_t n, int64_t d) {
  if (d == 0) return 0;
  if (d > -0x20000 && d < 0x20000) {
    const int64_t q = int64_t{0xFFFFFFFF} / d;
    return fixedMulWide(q, n);
  }
  return (n * 65536) / d;
}

// Bits 16 to 47 of the 64-bit signed product a * b.
constexpr int32_t fixedMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(fixedMulWide(a, b));
}

constexpr int32_t fixedSlope(int32_t n, int32_t d) {
  return static_cast<int32_t>(fixedSlopeWide(n, d));
}
