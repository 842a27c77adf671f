// lumvora-xm play: a module on the sound device, with keys to pause, seek
// and move between orders, and a status line on a terminal.
#pragma once

#include <string>

#include "tools/lumvora-xm/xm_session.h"

// How a play ended.
enum class PlayEnd { kSongEnded, kQuit, kStopSignal, kDeviceFailed };

// Opens the default sound device at `plan.rate`; false with SDL's reason.
bool openSoundDevice(int32_t rate, std::string& error);
void closeSoundDevice();

// Plays `module` (called `name` on the status line) as `plan` says on the
// opened device.
PlayEnd playModule(Module& module, const std::string& name, const RenderPlan& plan);
