// Conversion of the 32-bit 0x00RRGGBB frame into the byte layouts of the
// three display depths. No rounding or dithering: low bits are dropped.
// Each writes `width` pixels per row and then moves `pitch` bytes on, so a
// destination's padding past a row is never touched.
#pragma once

#include <cstdint>

using PixelConverter = void (*)(uint8_t* destination, const uint32_t* source, int32_t width,
                                int32_t height, int32_t pitch);

// 4 bytes per pixel: B, G, R, 0 (the source word unchanged).
void convertFrame32(uint8_t* destination, const uint32_t* source, int32_t width,
                    int32_t height, int32_t pitch);
// 3 bytes per pixel: B, G, R.
void convertFrame24(uint8_t* destination, const uint32_t* source, int32_t width,
                    int32_t height, int32_t pitch);
// One little-endian 5-6-5 word per pixel.
void convertFrame16(uint8_t* destination, const uint32_t* source, int32_t width,
                    int32_t height, int32_t pitch);
// 4 bytes per pixel: R, G, B, 255 (a canvas's image data, fully opaque).
void convertFrameRgba(uint8_t* destination, const uint32_t* source, int32_t width,
                      int32_t height, int32_t pitch);
