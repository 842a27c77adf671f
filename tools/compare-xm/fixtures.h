// Small XM modules for comparing the project's player with reference
// players: row timing, tempo changes, slides, sample loops, order jumps,
// retriggers, quiet volumes, fades to silence, note starts, set finetune,
// key off and note delay, each a few seconds long.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/songgen/xm_writer.h"

std::vector<std::pair<std::string, XmModule>> comparisonFixtures();
