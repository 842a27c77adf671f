/*
 * Keeps a song clock from the device's play position while a silent ring plays. If the open fails,
 * rate_ is 0 and playModule does nothing, so the clock stays at 0.
 */
#include "shell/silent_music.h"

void SilentMusic::startMusic(int32_t sampleRate) {
  rate_ = device_.open(sampleRate) ? sampleRate : 0;
}

void SilentMusic::playModule(const uint8_t*) {
  if (rate_ <= 0) return;
  device_.play(ring_, kRingFrames);
  playing_ = true;
}

void SilentMusic::stopMusic() {
  playing_ = false;
  device_.reset();
  device_.close();
}

int32_t SilentMusic::songTime() {
  if (!playing_) return 0;
  // A stereo 16-bit frame is 4 bytes: at 44000 Hz, 176000 bytes make 1000 ms.
  return static_cast<int32_t>(device_.positionBytes() / 4 * 1000 / static_cast<uint64_t>(rate_));
}

int32_t SilentMusic::songOrder() {
  if (!playing_) return 0;
  // An order lasts 6400 ms: from order 0, 13000 ms is order 2, row 130 % 64 = 2.
  return (startOrder_ + songTime() / (kRowMs * kRowsPerOrder)) & 0xFF;
}

int32_t SilentMusic::songRow() {
  if (!playing_) return 0;
  return songTime() / kRowMs % kRowsPerOrder;
}

bool SilentMusic::setStartOrder(int32_t order) {
  startOrder_ = order;
  return true;
}
