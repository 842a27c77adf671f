// The stroke font: each lower-case letter is one smooth stroke through a
// few control points, drawn as antialiased line pieces into gFrame.
#pragma once

#include <cstdint>

#include "gfx2d/pixel_ops.h"

struct GlyphPoint {
  float x;
  float y;
};

// Glyph space: x right (0 to 1), y up, baseline at 0, x-height at 1,
// ascenders to 2, descenders to -1. Points beyond pointCount are zero.
struct Glyph {
  int32_t pointCount;  // 3 to 6
  GlyphPoint points[6];
};

constexpr int kGlyphCount = 26;

// 'a' to 'z', indexed by character - 'a'.
extern const Glyph kGlyphs[kGlyphCount];

// Draws one glyph's stroke with its origin at screen point (x, y) (y grows
// downwards), size pixels per glyph unit; alpha, stroke and rows as
// drawLineAA.
void drawStroke(const Glyph& glyph, float x, float y, float size, uint32_t colour,
                uint32_t alpha, int32_t stroke = 1, RowSpan rows = {});

// Draws one letter with its glyph origin at screen point (x, y) (y grows
// downwards), size pixels per glyph unit. Characters other than 'a' to 'z'
// draw nothing. alpha, stroke (the stroke's width in pixels) and rows as
// drawLineAA.
void drawGlyph(char character, float x, float y, float size, uint32_t colour, uint32_t alpha,
               int32_t stroke = 1, RowSpan rows = {});

// Draws a zero-terminated string from its first glyph origin at (x, y),
// advancing 1.5 * size per character (spaces and unknown characters too).
void drawText(const char* text, float x, float y, float size, uint32_t colour, uint32_t alpha,
              int32_t stroke = 1, RowSpan rows = {});

// drawText centred on the clip width (the frame's width), counting a full
// advance for every character.
void drawTextCentred(const char* text, float y, float size, uint32_t colour, uint32_t alpha,
                     int32_t stroke = 1, RowSpan rows = {});
