/*
 * Makes the test pattern the presentation: its scenes and end position, with no module image.
 */
#include "shell/presentation_setup.h"

#include "shell/test_pattern.h"

void Presentation::addScenes(SceneList& list) {
  list.reserve(kTestPatternScenes);
  addTestPatternScenes(list);
}

const uint8_t* Presentation::moduleImage() const { return nullptr; }

// Order 2, row 0: 2 * 256 + 0.
int32_t Presentation::endPosition() const { return 0x0200; }
