#include "app/presentation_setup.h"

#include "music/embedded_song.h"
#include "scenes/presentation.h"
#include "shell/test_pattern.h"

namespace {
constexpr int32_t kPresentationScenes = 11;
constexpr int32_t kLastScenesEnd = 0x1F38;
}  // namespace

void Presentation::addScenes(SceneList& list) {
  if (testPattern_) {
    list.reserve(kTestPatternScenes);
    addTestPatternScenes(list);
    return;
  }
  list.reserve(kPresentationScenes);
  addPresentationScenes(list);
}

const uint8_t* Presentation::moduleImage() const { return kSongImage; }

int32_t Presentation::endPositionOf(bool testPattern) {
  return testPattern ? kTestPatternEnd : kLastScenesEnd;
}
