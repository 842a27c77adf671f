#pragma once

#include <cstdint>

// The refinement's closeness test of two colours against a threshold stored
// as v·0x10001: green and blue differences packed as dG·65536 + dB (each
// p - q, or q - p - 1 when q is larger) must be below it, compared unsigned.
// Red takes no part; with v = 0 no pair passes.
bool colorsPassThreshold(uint32_t p, uint32_t q, uint32_t threshold);

// The four edges of a cell with corners a (top left), b (top right), c
// (bottom left) and d: (a, b), (b, d), (d, c) and (c, a) all pass.
bool cellEdgesPass(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t threshold);

struct TexCoord;

// Texture coordinates below 128 texels apart along the same four edges, in
// u and in v, so that a cell across the wrap of a texture fails.
bool cellTexCoordsNear(const TexCoord& a, const TexCoord& b, const TexCoord& c,
                       const TexCoord& d);
