/*
 * Plays the embedded song offline until its first pass completes and notes the player's position
 * and clock after each block. The two lookups scan that record from the front. They also read an
 * end of the vector, so a caller must rule out the empty timeline of a failed load first.
 */
#include "tools/lumvora-scene-shot/song_timeline.h"

#include <memory>

#include "music/embedded_song.h"
#include "music/memory_file.h"
#include "music/offline_render.h"
#include "music/xm_loader.h"

namespace {
constexpr int32_t kRate = 44000;
constexpr int kMaxBlocks = 50 * 60 * 10;  // ten minutes of 20 ms blocks
}  // namespace

std::vector<SongMoment> songTimeline() {
  std::vector<SongMoment> timeline;
  auto module = std::make_unique<Module>();
  ModuleFile file(memoryFileCallbacks(), kSongImage);
  if (!file.isOpen() || !loadXm(*module, file)) return timeline;
  OfflineRenderer renderer;
  renderer.start(module.get(), kRate);
  // The first block starts at order 0, row 0, time 0.
  timeline.push_back({0, 0});
  for (int i = 0; i < kMaxBlocks && !renderer.passComplete(); ++i) {
    renderer.renderBlock();
    timeline.push_back({renderer.order() * 256 + renderer.row(), renderer.timeMs()});
  }
  return timeline;
}

SongMoment momentAt(const std::vector<SongMoment>& timeline, int32_t ms) {
  SongMoment now = timeline.front();
  for (const SongMoment& m : timeline) {
    if (m.ms > ms) break;
    now = m;
  }
  return now;
}

SongMoment firstReaching(const std::vector<SongMoment>& timeline, uint32_t position) {
  for (const SongMoment& m : timeline) {
    if (static_cast<uint16_t>(m.position) >= position) return m;
  }
  // A position the song does not get to in its first pass yields the last moment.
  return timeline.back();
}
