// Reads an XM image into a Module: header and order table, patterns
// unpacked into 5-byte cells, instruments, samples converted to 16-bit with
// their loops prepared for the interpolating mixer.
#pragma once

#include <string>

#include "music/memory_file.h"
#include "music/module.h"

// Fills `module` (default-constructed, `sampleLoader` set) from `file`.
// False when the image is not an XM module or is malformed: wrong magic,
// truncated, a header, pattern, instrument or sample that reaches outside
// the image, 0 or more than 32 channels, a song length of 0 or above 256,
// more than 256 patterns, rows or instruments, or more than 16 samples in
// an instrument; `reason`, when given, then says which, e.g.
// "truncated: pattern 12 needs 3012 bytes, 2400 remain". What was loaded
// before a failure stays in the module for the caller to free.
bool loadXm(Module& module, ModuleFile& file, std::string* reason = nullptr);
