#include "platform/pixel_converters.h"

#include <bit>
#include <cstddef>
#include <cstring>

namespace {

// Walks the frame row by row, `bytesPerPixel` destination bytes per source
// pixel; after a row the destination moves to the next pitch boundary, so
// its padding is never written. Source rows are contiguous.
template <int bytesPerPixel, typename Store>
void convertRows(uint8_t* destination, const uint32_t* source, int32_t width, int32_t height,
                 int32_t pitch, Store store) {
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* d = destination;
    for (int32_t x = 0; x < width; ++x) {
      store(d, source[x]);
      d += bytesPerPixel;
    }
    source += width;
    destination += pitch;
  }
}

}  // namespace

void convertFrame32(uint8_t* destination, const uint32_t* source, int32_t width,
                    int32_t height, int32_t pitch) {
  if constexpr (std::endian::native == std::endian::little) {
    // The words are already stored B, G, R, top byte: copy whole rows.
    for (int32_t y = 0; y < height; ++y) {
      std::memcpy(destination + static_cast<std::ptrdiff_t>(y) * pitch,
                  source + static_cast<std::ptrdiff_t>(y) * width, static_cast<size_t>(width) * 4);
    }
    return;
  }
  convertRows<4>(destination, source, width, height, pitch, [](uint8_t* d, uint32_t p) {
    d[0] = static_cast<uint8_t>(p);
    d[1] = static_cast<uint8_t>(p >> 8);
    d[2] = static_cast<uint8_t>(p >> 16);
    d[3] = static_cast<uint8_t>(p >> 24);
  });
}

void convertFrame24(uint8_t* destination, const uint32_t* source, int32_t width,
                    int32_t height, int32_t pitch) {
  convertRows<3>(destination, source, width, height, pitch, [](uint8_t* d, uint32_t p) {
    d[0] = static_cast<uint8_t>(p);
    d[1] = static_cast<uint8_t>(p >> 8);
    d[2] = static_cast<uint8_t>(p >> 16);
  });
}

void convertFrame16(uint8_t* destination, const uint32_t* source, int32_t width,
                    int32_t height, int32_t pitch) {
  convertRows<2>(destination, source, width, height, pitch, [](uint8_t* d, uint32_t p) {
    // R from bits 19-23, G from bits 10-15, B from bits 3-7.
    const uint32_t word = ((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F);
    d[0] = static_cast<uint8_t>(word);
    d[1] = static_cast<uint8_t>(word >> 8);
  });
}

void convertFrameRgba(uint8_t* destination, const uint32_t* source, int32_t width,
                      int32_t height, int32_t pitch) {
  convertRows<4>(destination, source, width, height, pitch, [](uint8_t* d, uint32_t p) {
    d[0] = static_cast<uint8_t>(p >> 16);
    d[1] = static_cast<uint8_t>(p >> 8);
    d[2] = static_cast<uint8_t>(p);
    d[3] = 0xFF;
  });
}
