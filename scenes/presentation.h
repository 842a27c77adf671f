// The scenes of the presentation in playing order.
#pragma once

class SceneList;

// Constructs the scenes, the loader first (its constructor builds the
// shared resources the others use), and adds them to the list in playing
// order. The caller has reserved the list. The scenes live until the
// process ends.
void addPresentationScenes(SceneList& list);
