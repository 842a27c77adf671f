/*
 * Builds the ten scenes, finds where each one begins in the song, and brings a chosen one to its
 * starting state. The scene array and the two static tables share one order, so a single index
 * picks a scene's object, name and end position. The random state left by the loader is saved once
 * and copied back at each start, which makes repeated runs repeatable.
 */
#include "tools/lumvora-frame-times/traced_scenes.h"

#include "scenes/bouncing_balls_scene.h"
#include "scenes/carved_ball_scene.h"
#include "scenes/credits_scene.h"
#include "scenes/cube_scene.h"
#include "scenes/end_scene.h"
#include "scenes/fountain_scene.h"
#include "scenes/greetings_scene.h"
#include "scenes/loader_scene.h"
#include "scenes/phrases_scene.h"
#include "scenes/title_scene.h"
#include "scenes/tunnel_scene.h"
#include "shell/frame_buffers.h"
#include "texgen/random.h"

const char* const TracedScenes::kNames[kTracedScenes] = {
    "title",    "phrases",     "cube",    "tunnel", "balls", "greetings",
    "fountain", "carved-ball", "credits", "end"};

const uint32_t TracedScenes::kEnds[kTracedScenes] = {
    kTitleEnd,     kPhrasesEnd,  kCubeEnd,       kTunnelEnd,  kBouncingBallsEnd,
    kGreetingsEnd, kFountainEnd, kCarvedBallEnd, kCreditsEnd, kEndSceneEnd};

TracedScenes::TracedScenes()
    : scene{new TitleScene,     new PhrasesScene,  new CubeScene,       new TunnelScene,
            new BouncingBallsScene, new GreetingsScene, new FountainScene, new CarvedBallScene,
            new CreditsScene,   new EndScene} {}

TracedScenes::~TracedScenes() {
  for (Scene* s : scene) delete s;
}

// The timeline must not be empty, since scene 0 takes its front. Scene 3, the tunnel, starts where
// kEnds[2], the cube's end, is first reached.
SongMoment tracedSceneStart(const std::vector<SongMoment>& timeline, int i) {
  return i == 0 ? timeline.front() : firstReaching(timeline, TracedScenes::kEnds[i - 1]);
}

namespace {

bool gLoaded = false;
RandomState gAfterLoader;  // the random generator's state after the loader

}  // namespace

bool runLoader(int32_t frameScale) {
  // The first successful call fixes the scale; the runLoader(1) in startTracedScene ends here once
  // main has loaded.
  if (gLoaded) return true;
  gBilinearTexels = frameScale > 1;
  if (!allocateFrameBuffers(frameScale)) return false;
  static LoaderScene loader;
  loader.start(0, 0);
  while (loader.render(0, 0)) {
  }
  loader.finish();
  gAfterLoader = gRandom;
  gLoaded = true;
  return true;
}

SongMoment startTracedScene(TracedScenes& scenes, const std::vector<SongMoment>& timeline, int i) {
  runLoader(1);
  // Restored before the earlier scenes start, so draws they make also repeat.
  gRandom = gAfterLoader;
  for (int k = 0; k < i; ++k) {
    scenes.scene[k]->start(0, 0);
    scenes.scene[k]->finish();
  }
  const SongMoment begin = tracedSceneStart(timeline, i);
  scenes.scene[i]->start(begin.position, begin.ms);
  return begin;
}
