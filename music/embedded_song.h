// The presentation's song, generated at build time by tools/songgen: a
// 32-bit little-endian byte count followed by that many bytes of an XM
// module. Link lumvora_song.
#pragma once

#include <cstdint>

extern const uint8_t kSongImage[];
