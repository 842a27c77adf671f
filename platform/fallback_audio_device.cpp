/*
 * Tries the preferred device on every open and stores the one in use in an atomic pointer, through
 * which the forwarding methods reach it.
 */
#include "platform/fallback_audio_device.h"

bool FallbackAudioDevice::open(int32_t sampleRate) {
  close();
  if (preferred_.open(sampleRate)) {
    active_.store(&preferred_, std::memory_order_release);
    return true;
  }
  active_.store(&fallback_, std::memory_order_release);
  // noticeGiven_ survives close, so reopening prints no second notice.
  if (!noticeGiven_ && notice_) {
    std::fprintf(notice_, "lumvora: no sound device could be opened; playing with no sound\n");
    noticeGiven_ = true;
  }
  return fallback_.open(sampleRate);
}

void FallbackAudioDevice::close() {
  preferred_.close();
  fallback_.close();
  active_.store(&preferred_, std::memory_order_release);
}
