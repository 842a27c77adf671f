// PNG files of frames, for the capture mode and the picture tools.
#pragma once

#include <cstdint>

// Writes `width` x `height` pixels 0x00RRGGBB (rows `stride` pixels apart)
// as an 8-bit RGB PNG, each pixel enlarged to `scale` x `scale`
// (nearest neighbour). `level` is the zlib level (1 is fast). False, with
// nothing left under `path`, when the file cannot be written or the
// enlarged picture would exceed 1000000 pixels on a side.
bool writePngRgb(const char* path, const uint32_t* pixels, int width, int height,
                 int stride, int scale = 1, int level = 1);

// Writes 8-bit grey values (rows `stride` bytes apart) as a grey PNG.
bool writePngGrey(const char* path, const uint8_t* values, int width, int height,
                  int stride, int level = 1);
