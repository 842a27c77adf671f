// Several of the process-wide textures generated side by side.
#pragma once

#include <span>

class WorkerPool;

// Runs every stage of the textures numbered in `numbers` (1..19, scripts
// loaded), one texture per task of `pool`, each generator drawing its random
// numbers from a copy of the process-wide state. The textures and that state
// afterwards are those of generating them one after the other in the listed
// order: every generator seeds before it draws, so its texture does not
// depend on the state it starts from, and the shared state ends as the last
// of them to seed left its copy.
void generateTextures(std::span<const int> numbers, WorkerPool& pool);
