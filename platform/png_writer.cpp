#include "platform/png_writer.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace {

// libpng's limit on either side; checked before the enlarged size is
// computed, so that no scale can overflow it.
constexpr int kMaxSide = 1000000;

// Row source: fills one output row of `bytesPerPixel` * outWidth bytes.
template <typename FillRow>
bool writePng(const char* path, int outWidth, int outHeight, int colorType, int level,
              FillRow fillRow) {
  if (outWidth <= 0 || outHeight <= 0) return false;
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const int channels = colorType == PNG_COLOR_TYPE_RGB ? 3 : 1;
  std::vector<uint8_t> row(static_cast<size_t>(outWidth) * channels);
  bool ok = png && info;
  // libpng reports errors by longjmp; nothing with a destructor is created
  // between here and the end of the writes.
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_compression_level(png, level);
    // One cheap filter instead of trying all five on every row: frames are
    // written as they are captured, and this keeps that fast.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, outWidth, outHeight, 8, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < outHeight; ++y) {
      fillRow(y, row.data());
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  } else {
    ok = false;
  }
  png_destroy_write_struct(&png, &info);
  if (std::fclose(file) != 0) ok = false;
  if (!ok) std::remove(path);
  return ok;
}

}  // namespace

bool writePngRgb(const char* path, const uint32_t* pixels, int width, int height, int stride,
                 int scale, int level) {
  if (scale < 1 || width <= 0 || height <= 0) return false;
  if (width > kMaxSide / scale || height > kMaxSide / scale) return false;
  return writePng(path, width * scale, height * scale, PNG_COLOR_TYPE_RGB, level,
                  [&](int y, uint8_t* out) {
                    const uint32_t* src = pixels + static_cast<size_t>(y / scale) * stride;
                    for (int x = 0; x < width; ++x) {
                      const uint32_t p = src[x];
                      for (int k = 0; k < scale; ++k) {
                        *out++ = static_cast<uint8_t>(p >> 16);
                        *out++ = static_cast<uint8_t>(p >> 8);
                        *out++ = static_cast<uint8_t>(p);
                      }
                    }
                  });
}

bool writePngGrey(const char* path, const uint8_t* values, int width, int height, int stride,
                  int level) {
  return writePng(path, width, height, PNG_COLOR_TYPE_GRAY, level, [&](int y, uint8_t* out) {
    const uint8_t* src = values + static_cast<size_t>(y) * stride;
    for (int x = 0; x < width; ++x) out[x] = src[x];
  });
}
