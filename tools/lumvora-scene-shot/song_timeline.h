// The song's position and clock block by block, as the player reports them
// while each block is heard, computed offline.
#pragma once

#include <cstdint>
#include <vector>

struct SongMoment {
  int32_t position;  // order * 256 + row
  int32_t ms;
};

// One entry per mixed block of the song's first pass; empty when the
// embedded song does not load.
std::vector<SongMoment> songTimeline();

// The moment heard at play time `ms` (the last block whose time is not
// above it).
SongMoment momentAt(const std::vector<SongMoment>& timeline, int32_t ms);

// The first moment whose position (low 16 bits) has reached `position`.
SongMoment firstReaching(const std::vector<SongMoment>& timeline, uint32_t position);
