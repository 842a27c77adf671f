/*
 * Plays loaded modules through SDL's audio queue, with SDL itself loaded at run time.
 * openSoundDevice must succeed first, because playModule uses the function table and device id it
 * leaves in gSdl and gDevice; one open device then serves several modules in turn until
 * closeSoundDevice. The play loop tops up a short queue from a SongCursor, redraws the status line
 * and waits briefly for a key. Since rendering runs ahead of the device, the time heard is worked
 * out from what is still queued.
 */
#include "tools/lumvora-xm/xm_play.h"

#include <SDL.h>
#include <dlfcn.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/progress_line.h"
#include "platform/stop_signals.h"

namespace {

// SDL is loaded when a module is played rather than when the program
// starts: render and info, which need no device, then start without the
// fifty libraries it brings (most of a short render's CPU time).
struct SdlAudio {
  decltype(&SDL_InitSubSystem) initSubSystem;
  decltype(&SDL_QuitSubSystem) quitSubSystem;
  decltype(&SDL_GetError) getError;
  decltype(&SDL_OpenAudioDevice) openAudioDevice;
  decltype(&SDL_CloseAudioDevice) closeAudioDevice;
  decltype(&SDL_PauseAudioDevice) pauseAudioDevice;
  decltype(&SDL_QueueAudio) queueAudio;
  decltype(&SDL_GetQueuedAudioSize) getQueuedAudioSize;
  decltype(&SDL_ClearQueuedAudio) clearQueuedAudio;
};

const SdlAudio* gSdl = nullptr;
SDL_AudioDeviceID gDevice = 0;

template <typename F>
bool bind(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(library, name));
  return function != nullptr;
}

// Null with dlerror's reason when the library or one of its functions is
// missing.
const SdlAudio* loadSdl(std::string& error) {
  static SdlAudio sdl;
  static void* library = nullptr;
  // library is set only once every function is bound, so a failed attempt is retried from the
  // start on the next call.
  if (library) return &sdl;
  void* opened = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  bool ok = opened && bind(opened, "SDL_InitSubSystem", sdl.initSubSystem) &&
            bind(opened, "SDL_QuitSubSystem", sdl.quitSubSystem) && bind(opened, "SDL_GetError", sdl.getError) &&
            bind(opened, "SDL_OpenAudioDevice", sdl.openAudioDevice) &&
            bind(opened, "SDL_CloseAudioDevice", sdl.closeAudioDevice) &&
            bind(opened, "SDL_PauseAudioDevice", sdl.pauseAudioDevice) &&
            bind(opened, "SDL_QueueAudio", sdl.queueAudio) &&
            bind(opened, "SDL_GetQueuedAudioSize", sdl.getQueuedAudioSize) &&
            bind(opened, "SDL_ClearQueuedAudio", sdl.clearQueuedAudio);
  if (!ok) {
    // The chain above stops at the first failure, so dlerror still holds its reason; it is read
    // before dlclose, which can replace it.
    const char* reason = dlerror();
    error = reason ? reason : "libSDL2-2.0.so.0 cannot be loaded";
    if (opened) dlclose(opened);
    return nullptr;
  }
  library = opened;
  return &sdl;
}

// Sound queued ahead of the device: short, so that keys act at once.
constexpr double kQueueSeconds = 0.15;
constexpr double kSeekStepSeconds = 10.0;

enum class Key { kNone, kPause, kBack, kForward, kNextOrder, kPreviousOrder, kQuit };

// Keys without Enter while playing, restored on the way out.
class RawKeys {
 public:
  RawKeys() {
    active_ = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_) == 0;
    if (!active_) return;
    termios raw = saved_;
    // ICANON off delivers bytes without Enter, and ECHO off keeps them out of the status line.
    // ISIG is not touched, so Ctrl-C still raises a signal.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  ~RawKeys() {
    if (active_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }
  RawKeys(const RawKeys&) = delete;
  RawKeys& operator=(const RawKeys&) = delete;

  // Waits up to `ms` for a key; the arrows arrive as ESC [ A..D.
  Key wait(int ms) {
    if (!active_) {
      // Sleeps for the time asked, so that playModule's loop does not spin when there are no keys
      // to read.
      poll(nullptr, 0, ms);
      return Key::kNone;
    }
    pollfd p{STDIN_FILENO, POLLIN, 0};
    char c[8];
    if (poll(&p, 1, ms) <= 0) return Key::kNone;
    // One call yields at most one key: two quick presses of an arrow may arrive as 6 bytes, of
    // which the first 3 count.
    ssize_t n = read(STDIN_FILENO, c, sizeof c);
    if (n <= 0) return Key::kNone;
    if (n >= 3 && c[0] == 27 && c[1] == '[') {
      switch (c[2]) {
        case 'A': return Key::kNextOrder;
        case 'B': return Key::kPreviousOrder;
        case 'C': return Key::kForward;
        case 'D': return Key::kBack;
        default: return Key::kNone;
      }
    }
    if (c[0] == ' ') return Key::kPause;
    if (c[0] == 'q' || c[0] == 'Q') return Key::kQuit;
    return Key::kNone;
  }

 private:
  termios saved_{};
  bool active_ = false;
};

}  // namespace

bool openSoundDevice(int32_t rate, std::string& error) {
  std::string reason;
  gSdl = loadSdl(reason);
  if (!gSdl) {
    error = "cannot open the audio device: " + reason;
    return false;
  }
  if (gSdl->initSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("cannot open the audio device: ") + gSdl->getError();
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  SDL_AudioSpec have{};
  // With no changes allowed, SDL keeps the requested format towards the caller, which is what lets
  // playModule count 4 bytes a frame.
  gDevice = gSdl->openAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts if it must
  if (gDevice == 0) {
    error = std::string("cannot open the audio device: ") + gSdl->getError();
    gSdl->quitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

void closeSoundDevice() {
  if (gDevice == 0) return;
  gSdl->closeAudioDevice(gDevice);
  gDevice = 0;
  gSdl->quitSubSystem(SDL_INIT_AUDIO);
}

PlayEnd playModule(Module& module, const std::string& name, const RenderPlan& plan) {
  SongCursor cursor;
  cursor.start(module, plan);
  RawKeys keys;
  ProgressLine line(stderr);
  // Two 16-bit channels make 4 bytes a frame: at 44000 Hz that is 176000 bytes a second, and 0.15
  // s of queue is 26400.
  const double bytesPerSecond = 4.0 * plan.rate;
  bool paused = false;
  gSdl->clearQueuedAudio(gDevice);
  // SDL opens a device paused, and the end of an earlier playModule pauses it again, so each
  // module has to start it.
  gSdl->pauseAudioDevice(gDevice, 0);
  PlayEnd end = PlayEnd::kSongEnded;
  for (;;) {
    if (stopRequested()) {
      end = PlayEnd::kStopSignal;
      break;
    }
    double queued = gSdl->getQueuedAudioSize(gDevice) / bytesPerSecond;
    const int16_t* frames = nullptr;
    while (!paused && queued < kQueueSeconds) {
      int32_t n = cursor.next(&frames);
      if (n == 0) break;
      if (gSdl->queueAudio(gDevice, frames, uint32_t(n) * 4) != 0) return PlayEnd::kDeviceFailed;
      queued += n / double(plan.rate);
    }
    // The cursor finishes before the sound does, so the loop runs on until the device has drained
    // the queue.
    if (cursor.finished() && gSdl->getQueuedAudioSize(gDevice) == 0) break;
    // Rendered up to 12.15 s with 0.15 s queued means 12.0 s is being heard; seeks are counted
    // from there.
    const double heard = std::max(cursor.seconds() - queued, 0.0);
    if (line.due()) {
      char text[160];
      std::snprintf(text, sizeof text, "%s  order %3d  row %2d  %s%s", name.c_str(), cursor.order(), cursor.row(),
                    clockText(heard).c_str(), paused ? "  (paused)" : "");
      line.show(text);
    }
    Key key = keys.wait(10);
    if (key == Key::kQuit) {
      end = PlayEnd::kQuit;
      break;
    }
    if (key == Key::kPause) {
      paused = !paused;
      gSdl->pauseAudioDevice(gDevice, paused ? 1 : 0);
    } else if (key != Key::kNone) {
      // Drops what was rendered for the old place, which would otherwise be heard before the new
      // one. heard was computed above, so the seeks below are not thrown off by the emptied queue.
      gSdl->clearQueuedAudio(gDevice);
      if (key == Key::kBack) cursor.seek(heard - kSeekStepSeconds);
      if (key == Key::kForward) cursor.seek(heard + kSeekStepSeconds);
      if (key == Key::kNextOrder) cursor.restartAt(cursor.order() + 1);
      if (key == Key::kPreviousOrder) cursor.restartAt(cursor.order() - 1);
    }
  }
  gSdl->pauseAudioDevice(gDevice, 1);
  gSdl->clearQueuedAudio(gDevice);
  line.finish();
  return end;
}
