#pragma once

#include <cstdint>

// The refinement's closeness test of two colours against a threshold stored
// as v·0x10001: green and blue differences packed as dG·65536 + dB (each
// p - q, or q - p - 1 when q is larger) must be below it, compared unsigned.
// Red takes no part; with v = 0 no pair passes.
bool colorsPassThreshold(uint32_t p, uint32_t q, uint32_t threshold);
