/*
 * Checks the four converters that turn 0x00RRGGBB pixels into output bytes. Known pixels fix each
 * byte layout, a row of distinct pixels fixes the order within a group, a wide pitch shows that
 * padding is left alone, and a full frame is decoded back and compared. The tests share the
 * kLayouts table.
 */
#include "platform/pixel_converters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Layout {
  const char* name;
  PixelConverter convert;
  int bytesPerPixel;
};

// Tests pick entries by index, so the order matters: 32, 24, 16, rgba.
const Layout kLayouts[] = {
    {"32", convertFrame32, 4},
    {"24", convertFrame24, 3},
    {"16", convertFrame16, 2},
    {"rgba", convertFrameRgba, 4}};

std::vector<uint8_t> convertOne(const Layout& layout, uint32_t pixel) {
  // One row of four equal pixels: the narrowest width every converter takes.
  const uint32_t row[4] = {pixel, pixel, pixel, pixel};
  // The 0xAA fill makes a byte the converter skips visible, such as the zero top byte at 32 bits.
  std::vector<uint8_t> out(4 * layout.bytesPerPixel, 0xAA);
  layout.convert(out.data(), row, 4, 1, static_cast<int32_t>(out.size()));
  out.resize(layout.bytesPerPixel);
  return out;
}

TEST(PixelConverters, KnownPixelLayouts) {
  // The 16-bit form keeps the top 5, 6 and 5 bits, low byte first. For 0x12345678, red 0x34 gives
  // 6, green 0x56 gives 21 and blue 0x78 gives 15, which makes 0x32AF, stored as AF 32.
  struct Case {
    uint32_t pixel;
    std::vector<uint8_t> b32, b24, b16, rgba;
  } cases[] = {
      {0x00FF8040, {0x40, 0x80, 0xFF, 0x00}, {0x40, 0x80, 0xFF}, {0x08, 0xFC}, {0xFF, 0x80, 0x40, 0xFF}},
      {0x00070307, {0x07, 0x03, 0x07, 0x00}, {0x07, 0x03, 0x07}, {0x00, 0x00}, {0x07, 0x03, 0x07, 0xFF}},
      {0x00FFFFFF, {0xFF, 0xFF, 0xFF, 0x00}, {0xFF, 0xFF, 0xFF}, {0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}},
      {0x00F80000, {0x00, 0x00, 0xF8, 0x00}, {0x00, 0x00, 0xF8}, {0x00, 0xF8}, {0xF8, 0x00, 0x00, 0xFF}},
      {0x0000FC00, {0x00, 0xFC, 0x00, 0x00}, {0x00, 0xFC, 0x00}, {0xE0, 0x07}, {0x00, 0xFC, 0x00, 0xFF}},
      {0x000000F8, {0xF8, 0x00, 0x00, 0x00}, {0xF8, 0x00, 0x00}, {0x1F, 0x00}, {0x00, 0x00, 0xF8, 0xFF}},
      // The top byte passes through at 32 bits and is dropped otherwise
      // (the canvas's alpha is always opaque).
      {0x12345678, {0x78, 0x56, 0x34, 0x12}, {0x78, 0x56, 0x34}, {0xAF, 0x32}, {0x34, 0x56, 0x78, 0xFF}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.pixel);
    EXPECT_EQ(convertOne(kLayouts[0], c.pixel), c.b32);
    EXPECT_EQ(convertOne(kLayouts[1], c.pixel), c.b24);
    EXPECT_EQ(convertOne(kLayouts[2], c.pixel), c.b16);
    EXPECT_EQ(convertOne(kLayouts[3], c.pixel), c.rgba);
  }
}

TEST(PixelConverters, TwentyFourBitGroupOrder) {
  // Four different pixels show a swap within the group, which the equal pixels of convertOne
  // can't.
  const uint32_t row[4] = {0x00030201, 0x00060504, 0x00090807, 0x000C0B0A};
  uint8_t out[12] = {};
  convertFrame24(out, row, 4, 1, 12);
  const uint8_t expected[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  EXPECT_EQ(0, std::memcmp(out, expected, 12));
}

// A pitch beyond the row leaves every padding byte as it was.
TEST(PixelConverters, PaddingUntouched) {
  constexpr int kWidth = 320, kHeight = 3;
  std::vector<uint32_t> frame(kWidth * kHeight);
  // Scatters the index over the 24 colour bits, so that neighbouring pixels and rows differ.
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
  for (const auto& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    // 1024 for 320 pixels at 24 bits; 64 spare bytes a row otherwise.
    const int kPitch = layout.bytesPerPixel == 3 ? 1024 : kWidth * layout.bytesPerPixel + 64;
    std::vector<uint8_t> out(kPitch * kHeight, 0x5A);
    layout.convert(out.data(), frame.data(), kWidth, kHeight, kPitch);
    const int rowBytes = kWidth * layout.bytesPerPixel;
    int touchedPadding = 0;
    for (int y = 0; y < kHeight; ++y) {
      // Counts the changed bytes, so a failure is reported once per layout and not once per byte.
      for (int x = rowBytes; x < kPitch; ++x) touchedPadding += out[y * kPitch + x] != 0x5A;
    }
    EXPECT_EQ(touchedPadding, 0);
    // Each row starts at its pitch offset with the row's first pixel.
    for (int y = 0; y < kHeight; ++y) {
      EXPECT_EQ(out[y * kPitch], convertOne(layout, frame[y * kWidth])[0]) << "row " << y;
    }
  }
}

// Full frame: decoding every converted pixel gives back the source with
// only the dropped low bits cleared.
TEST(PixelConverters, FullFrameRoundTrip) {
  constexpr int kWidth = 320, kHeight = 240;
  std::vector<uint32_t> frame(kWidth * kHeight);
  // The fixed seed gives the same frame on every run.
  uint32_t seed = 12345;
  for (auto& p : frame) {
    seed = seed * 1103515245u + 12345u;
    p = seed & 0x00FFFFFF;
  }
  struct Decode {
    const Layout& layout;
    // The bits that survive the conversion; 16-bit output loses the low 3, 2 and 3 bits of red,
    // green and blue.
    uint32_t mask;
  } decodes[] = {{kLayouts[0], 0x00FFFFFF},
                 {kLayouts[1], 0x00FFFFFF},
                 {kLayouts[2], 0x00F8FCF8},
                 {kLayouts[3], 0x00FFFFFF}};
  for (const auto& d : decodes) {
    SCOPED_TRACE(d.layout.name);
    const int pitch = kWidth * d.layout.bytesPerPixel;
    std::vector<uint8_t> out(pitch * kHeight);
    d.layout.convert(out.data(), frame.data(), kWidth, kHeight, pitch);
    int mismatches = 0;
    for (int i = 0; i < kWidth * kHeight; ++i) {
      const uint8_t* b = &out[i * d.layout.bytesPerPixel];
      uint32_t back;
      if (d.layout.bytesPerPixel == 2) {
        const uint32_t w = b[0] | (b[1] << 8);
        // Puts each field back at the top of its byte: 0xFC08 becomes 0xF88040, which is 0xFF8040
        // under the mask.
        back = ((w >> 11) << 19) | (((w >> 5) & 0x3F) << 10) | ((w & 0x1F) << 3);
      } else if (d.layout.convert == convertFrameRgba) {
        // This layout has four bytes like the 32-bit one, so the branch goes by the converter and
        // not by the size.
        back = (b[0] << 16) | (b[1] << 8) | b[2];
        // `back` carries no alpha, so the opaque byte is counted separately.
        mismatches += b[3] != 0xFF;
      } else {
        back = b[0] | (b[1] << 8) | (b[2] << 16);
      }
      mismatches += back != (frame[i] & d.mask);
    }
    EXPECT_EQ(mismatches, 0);
  }
}

}  // namespace
