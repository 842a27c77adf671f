// The scenes of the presentation in playing order.
#pragma once

#include <memory>
#include <vector>

#include "shell/scene.h"

// Constructs the scenes in playing order, the loader first (its
// constructor builds the shared resources the others use). The caller owns
// them and adds them to its list; they must outlive the list's use.
std::vector<std::unique_ptr<Scene>> makePresentationScenes();
