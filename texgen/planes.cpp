/*
 * Converts between separate channel planes and one packed word per pixel; whichever form was
 * written last must be converted before the other is read.
 */
#include "texgen/planes.h"

void ChannelPlanes::pack() {
  for (int i = 0; i < kPlanePixels; ++i) {
    packedColor[i] = uint32_t(red[i]) << 16 | uint32_t(green[i]) << 8 | blue[i];
  }
}

void ChannelPlanes::splitColor() {
  for (int i = 0; i < kPlanePixels; ++i) {
    const uint32_t c = packedColor[i];
    red[i] = uint8_t(c >> 16);
    green[i] = uint8_t(c >> 8);
    blue[i] = uint8_t(c);
  }
}

void ChannelPlanes::clear() {
  red.fill(0);
  green.fill(0);
  blue.fill(0);
  alpha.fill(0);
  packedColor.fill(0);
}
