// The loader's work without a window: textures and the five still
// pictures, written as PNG files.
#pragma once

#include <cstdint>

// Runs a fresh loader through its 60 steps and writes gStills 0..4 as
// OUTDIR/still0.png .. still4.png (the frame size at frame scale `scale`,
// 320x240 at 1). On a terminal a progress line
// is kept up to date on stderr. False, after a message on stderr, when the
// frame buffers cannot be allocated or a file cannot be written.
bool exportStills(const char* outDir, int32_t scale = 1);
