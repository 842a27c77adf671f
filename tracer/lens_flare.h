#pragma once

#include <cstdint>

inline constexpr int kMaxFlareElements = 8;

// A row of textured discs along the line from a light's screen position
// through the canvas centre, each an additive copy of the centre region of
// its 256x256 texture (unscaled unless magnified).
class LensFlare {
 public:
  int32_t lightX = 0;
  int32_t lightY = 0;
  int32_t elementCount = 0;
  const uint32_t* elementTextures[kMaxFlareElements] = {};  // not owned
  // 0 on the light, 1 on the canvas centre, 2 on the light's mirror image.
  float elementOffsets[kMaxFlareElements] = {};
  int32_t elementWidths[kMaxFlareElements] = {256, 256, 256, 256, 256, 256, 256, 256};
  int32_t elementHeights[kMaxFlareElements] = {256, 256, 256, 256, 256, 256, 256, 256};
  uint32_t* canvas = nullptr;
  int32_t canvasWidth = 0;
  int32_t canvasHeight = 0;  // rows of the picture: its centre and clip
  // The picture row of canvas row 0: the canvas may hold only the rows that
  // drawElementRows is asked for (draw and drawElement need 0).
  int32_t canvasTop = 0;
  // Canvas pixels per texel: above 1 an element is magnified that many
  // times, its texels blended bilinearly.
  int32_t magnification = 1;

  // Ignored for an index outside 0..7.
  void setElementSize(int i, int w, int h);
  // Elements 0 .. elementCount - 1 (at most 8).
  void draw();
  // One element, clipped to the canvas; an element without a texture draws
  // nothing.
  void drawElement(int i);
  // Element i of the flare of a light at (x, y), on canvas rows rowBegin ..
  // rowEnd - 1 only.
  void drawElementRows(int i, int x, int y, int rowBegin, int rowEnd) const;
};
