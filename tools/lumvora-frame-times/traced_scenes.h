// The ten traced scenes in playing order, each with the song position that
// ends it, and the moment the song reaches each one: what the frame timer
// and the scenes benchmark both play.
#pragma once

#include <cstdint>
#include <vector>

#include "shell/scene.h"
#include "tools/lumvora-scene-shot/song_timeline.h"

inline constexpr int kTracedScenes = 10;

struct TracedScenes {
  TracedScenes();
  ~TracedScenes();
  TracedScenes(const TracedScenes&) = delete;
  TracedScenes& operator=(const TracedScenes&) = delete;

  Scene* scene[kTracedScenes];
  static const char* const kNames[kTracedScenes];
  static const uint32_t kEnds[kTracedScenes];
};

// The moment scene i starts: the first block of the song for the first, the
// first block that reaches the end of the one before for the others.
SongMoment tracedSceneStart(const std::vector<SongMoment>& timeline, int i);

// Runs the loader's sixty steps once, at frame scale `frameScale` with
// texels blended above 1 (as the program does by default): textures and
// stills. Later calls do nothing; false when the frame buffers cannot be
// allocated at that scale.
bool runLoader(int32_t frameScale);

// Readies scene i (after the loader, at frame scale 1 unless runLoader ran) of a fresh set as both the frame timer and the scenes
// benchmark play it: the random generator as the loader left it, the
// scenes before it started and finished (for the tracer settings they
// leave), then scene i started at the moment the song reaches it, which is
// returned. The scenes that draw random numbers as they play (the bouncing
// balls, the fountain) so see the same numbers in both.
SongMoment startTracedScene(TracedScenes& scenes, const std::vector<SongMoment>& timeline, int i);
