/*
 * Gives the screen, capture and browser runs one source for the song image, the scenes and their
 * names and starting orders, choosing between the test pattern's tables and the presentation's.
 */
#include "app/presentation_setup.h"

#include "music/embedded_song.h"
#include "scenes/presentation.h"
#include "scenes/shared_resources.h"
#include "shell/test_pattern.h"

void Presentation::addScenes(SceneList& list) {
  if (testPattern_) {
    list.reserve(kTestPatternScenes);
    addTestPatternScenes(list);
    return;
  }
  scenes_ = makePresentationScenes();
  list.reserve(static_cast<int32_t>(scenes_.size()));
  for (const std::unique_ptr<Scene>& scene : scenes_) list.add(scene.get());
}

const uint8_t* Presentation::moduleImage() const { return kSongImage; }

int32_t Presentation::endPositionOf(bool testPattern) {
  return static_cast<int32_t>(testPattern ? kTestPatternEnd
                                          : kPresentationSceneEnds[kPresentationSceneCount - 1]);
}

int32_t Presentation::sceneCount() const {
  return testPattern_ ? kTestPatternScenes : kPresentationSceneCount;
}

const char* Presentation::sceneName(int32_t index) const {
  if (index < 0 || index >= sceneCount()) return "";
  return testPattern_ ? kTestPatternNames[index] : kPresentationSceneNames[index];
}

int32_t Presentation::firstOrder(int32_t index) const {
  if (index < 1 || index >= sceneCount()) return 0;
  // Positions hold the order above the low 8 bits and the row in them, so adding 0xFF rounds up to
  // a whole order: an end at 0x0C20 gives 13, one at 0x0C00 gives 12.
  const uint32_t previousEnd =
      testPattern_ ? kTestPatternEnds[index - 1] : kPresentationSceneEnds[index - 1];
  // The first order at which the scene before is over.
  return static_cast<int32_t>((previousEnd + 0xFF) >> 8);
}

void Presentation::keepStartState() {
  random_ = gRandom;
  sceneClock_ = gSceneClock;
}

// Expects an earlier keepStartState; without one the clock goes back to 0.
void Presentation::restoreStartState() {
  gRandom = random_;
  gSceneClock = sceneClock_;
}
