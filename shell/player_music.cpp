/*
 * Runs one module at a time on the module player. startMusic prepares the player with the memory
 * callbacks and the rate, playModule loads an image and plays it with the stored thread choice and
 * start order, and stopMusic frees the module before closing the output. setStartOrder and
 * setManualStream therefore take effect at the next playModule.
 */
#include "shell/player_music.h"

#include "music/memory_file.h"

PlayerMusic::PlayerMusic(AudioDevice& device, bool startThread)
    : device_(device), startThread_(startThread) {
  player_.setAudioDevice(&device);
}

PlayerMusic::~PlayerMusic() {
  if (module_) player_.freeModule(module_);
}

void PlayerMusic::startMusic(int32_t sampleRate) {
  // A module left from an earlier start is freed rather than leaked.
  if (module_) player_.freeModule(module_);
  // Cleared so that neither playModule nor the destructor frees the same module again.
  module_ = nullptr;
  player_.setFileCallbacks(memoryFileOpen, memoryFileClose, memoryFileRead, memoryFileSeek,
                           memoryFileTell);
  player_.init(sampleRate);  // the result is not examined
}

void PlayerMusic::playModule(const uint8_t* moduleImage) {
  if (module_) player_.freeModule(module_);
  module_ = player_.loadModule(moduleImage, nullptr);
  player_.play(module_, startThread_, startOrder_);
}

void PlayerMusic::stopMusic() {
  if (module_) player_.freeModule(module_);
  module_ = nullptr;
  player_.closeOutput();
}

SongRecord PlayerMusic::songRecord() {
  const PositionRecord r = player_.getPosition(module_);
  return {r.order, r.row, r.timeMs};
}

bool PlayerMusic::setStartOrder(int32_t order) {
  // A refused order leaves the earlier one in force.
  if (order < 0 || order > 255) return false;
  startOrder_ = order;
  return true;
}

bool PlayerMusic::setManualStream(bool manual) {
  startThread_ = !manual;
  return true;
}
