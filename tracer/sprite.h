#pragma once

#include <cstdint>

#include "tracer/vec3.h"

inline constexpr int kMaxSprites = 1024;

// Where a sprite's region lands on its canvas: the clipped rectangle, the
// texel it starts from and the texture step per canvas pixel (16.16).
// Nothing is drawn when h is 0.
struct SpriteFootprint {
  int64_t left = 0, top = 0, w = 0, h = 0;
  int64_t tx = 0, ty = 0;
  uint32_t step = 0;
};

// A textured point in world space with a life, moved as a particle and
// drawn additively as a scaled square cut from the centre of a 256x256
// texture. The tracer owns its sprites and sets the canvas every frame.
class Sprite {
 public:
  float lifeSpan = 0.0f;
  float life = 0.0f;
  Vec3 position{0.0f, 0.0f, 0.0f};
  Vec3 velocity{0.0f, 0.0f, 0.0f};
  Vec3 acceleration{0.0f, 0.0f, 0.0f};
  const uint32_t* texture = nullptr;  // 256x256 texels, not owned
  int32_t regionWidth = 0;            // centred in the texture, at most 256
  int32_t regionHeight = 0;
  uint32_t* canvas = nullptr;
  int32_t canvasWidth = 0;
  int32_t canvasHeight = 0;  // rows of the picture, which clip the sprite
  // The picture row of canvas row 0: the canvas may hold only the rows that
  // drawRows is asked for (draw needs 0).
  int32_t canvasTop = 0;

  void setSize(int w, int h);
  // Explicit Euler step: position by the old velocity, then velocity by the
  // acceleration; life decreases by dt.
  void advance(float dt);
  // Advances to the hit at tHit, mirrors the velocity about normal at half
  // the speed, then advances the rest of dt.
  void bounce(float dt, Vec3 normal, float tHit);
  // Adds the region, scaled by scale times the remaining life fraction (at
  // least 5 percent), then by magnify (a canvas finer than the picture),
  // centred on canvas pixel (x, y). Clipped to the canvas; texel reads wrap
  // inside the texture.
  void draw(int x, int y, float scale, int32_t magnify = 1);
  // The part of draw that falls on canvas rows rowBegin .. rowEnd - 1: those
  // rows end exactly as draw leaves them.
  void drawRows(int x, int y, float scale, int rowBegin, int rowEnd, int32_t magnify = 1) const;
  // The same in two steps, so that the footprint is worked out once for
  // many bands of rows.
  SpriteFootprint footprint(int x, int y, float scale, int32_t magnify = 1) const;
  void drawRows(const SpriteFootprint& at, int rowBegin, int rowEnd) const;
};
