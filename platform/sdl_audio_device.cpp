#include "platform/sdl_audio_device.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstring>

namespace {

void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// While SDL looks for a device, the ALSA library reports every card it
// does not find on stderr itself; the caller says once that there is no
// sound. The handler is the library's own, shared with SDL's use of it.
class QuietAlsa {
 public:
  QuietAlsa() { snd_lib_error_set_handler(&ignoreAlsaMessage); }
  ~QuietAlsa() { snd_lib_error_set_handler(nullptr); }
  QuietAlsa(const QuietAlsa&) = delete;
  QuietAlsa& operator=(const QuietAlsa&) = delete;
};

}  // namespace

bool SdlAudioDevice::open(int32_t sampleRate) {
  close();
  const QuietAlsa quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want = {};
  want.freq = sampleRate;
  want.format = AUDIO_S16LSB;
  want.channels = 2;
  want.samples = 512;
  want.callback = &SdlAudioDevice::fill;
  want.userdata = this;
  SDL_AudioSpec have = {};
  // No changes allowed: SDL converts to whatever the hardware takes.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

void SdlAudioDevice::play(const int16_t* ring, uint32_t frames) {
  if (device_ == 0) return;
  SDL_LockAudioDevice(device_);
  ring_ = frames > 0 ? ring : nullptr;
  ringFrames_ = frames;
  cursor_ = 0;
  position_.store(0, std::memory_order_release);
  SDL_UnlockAudioDevice(device_);
  SDL_PauseAudioDevice(device_, paused_ ? 1 : 0);
}

void SdlAudioDevice::setPaused(bool paused) {
  paused_ = paused;
  // A reset device stays silent until the next play.
  if (device_ != 0 && ring_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void SdlAudioDevice::reset() {
  if (device_ == 0) return;
  SDL_PauseAudioDevice(device_, 1);
  SDL_LockAudioDevice(device_);
  ring_ = nullptr;
  ringFrames_ = 0;
  SDL_UnlockAudioDevice(device_);
}

void SdlAudioDevice::close() {
  if (device_ == 0) return;
  reset();
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::fill(void* self, uint8_t* stream, int length) {
  auto* d = static_cast<SdlAudioDevice*>(self);
  if (!d->ring_) {
    std::memset(stream, 0, static_cast<size_t>(length));
    return;
  }
  const uint32_t taken = static_cast<uint32_t>(length) / 4;
  uint32_t frames = taken;
  while (frames > 0) {
    const uint32_t run = std::min(frames, d->ringFrames_ - d->cursor_);
    std::memcpy(stream, d->ring_ + static_cast<size_t>(d->cursor_) * 2, run * 4ull);
    stream += run * 4ull;
    frames -= run;
    d->cursor_ += run;
    if (d->cursor_ == d->ringFrames_) d->cursor_ = 0;
  }
  // Only once the bytes are copied: the stream thread rewrites every block
  // the position has passed.
  d->position_.fetch_add(taken * 4ull, std::memory_order_release);
}
