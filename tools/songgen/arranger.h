// Turns the score into the song module: five instruments, 24 patterns
// (three of them empty), the order table, speed 6 and 148 BPM.
#pragma once

#include <string>

#include "tools/songgen/xm_writer.h"

// False, with a reason in `error`, when the score does not fit its patterns.
bool arrangeSong(XmModule& module, std::string& error);
