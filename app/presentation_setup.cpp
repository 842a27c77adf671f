#include "app/presentation_setup.h"

#include "music/embedded_song.h"
#include "scenes/presentation.h"
#include "shell/test_pattern.h"

namespace {
constexpr int32_t kLastScenesEnd = 0x1F38;
}  // namespace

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
  return testPattern ? kTestPatternEnd : kLastScenesEnd;
}
