// The scenes of the presentation in playing order.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "shell/scene.h"

inline constexpr int kPresentationSceneCount = 11;

// Short names of the scenes, in playing order.
inline constexpr const char* kPresentationSceneNames[kPresentationSceneCount] = {
    "loader", "title", "phrases", "cube", "tunnel", "balls",
    "greetings", "fountain", "carved ball", "credits", "end"};

// Song position at which each scene is over, in playing order; the loader
// ends after its frames, not at a position (0). Each later scene begins
// where the one before it ends.
inline constexpr uint32_t kPresentationSceneEnds[kPresentationSceneCount] = {
    0, 0x0600, 0x0A00, 0x0C00, 0x1000, 0x1400, 0x1600, 0x1B00, 0x1D00, 0x1F00, 0x1F38};

// Constructs the scenes in playing order, the loader first (its
// constructor builds the shared resources the others use). The caller owns
// them and adds them to its list; they must outlive the list's use.
std::vector<std::unique_ptr<Scene>> makePresentationScenes();
