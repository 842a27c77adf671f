// Entry point of the browser build: the start-up question as a page dialog,
// then the presentation, one pass of the main loop per animation frame with
// the music's stream polled before each (the page has no threads), sound
// through Web Audio. The page's parameters:
//   ?from-order=N      the music starts at order N; the scenes over by then
//                      are skipped
//   ?freeze=K&fps=F    silent, on the capture's virtual clock at F frames per
//                      second (default 60), stopping on frame K: the canvas
//                      then holds frame K of `lumvora --capture DIR --fps F`
//                      with the same start order and answer
//   ?test-pattern      the colour-bar scenes instead of the presentation
//   ?stats             milliseconds per frame shown on the page
#include <emscripten/emscripten.h>

#include <cstdint>
#include <memory>

#include "platform/capture_audio_device.h"
#include "platform/web/web_audio_device.h"
#include "platform/web/web_display.h"
#include "platform/web/web_question.h"
#include "shell/capture_loop.h"
#include "shell/demo_shell.h"
#include "shell/frame_buffers.h"
#include "app/presentation_setup.h"

namespace {

// A whole number given on the page's address, or `fallback` when absent
// or not a number; a parameter without a value counts as 1.
EM_JS(int, pageNumber, (const char* name, int fallback), {
  const value = new URLSearchParams(location.search).get(UTF8ToString(name));
  if (value === null) return fallback;
  if (value.length === 0) return 1;
  return /^[0-9]{1,6}$/.test(value) ? parseInt(value, 10) : fallback;
});

// What the page shows of the run and a test reads: the state, the song
// position, the scene, and each scene's frame times in milliseconds.
EM_JS(void, pageReport, (const char* state, int scene, int order, int row, int milliseconds,
                         int frames, double frameMs), {
  const page = window.lumvora;
  page.state = UTF8ToString(state);
  page.scene = scene;
  page.order = order;
  page.row = row;
  page.milliseconds = milliseconds;
  page.frames = frames;
  const times = page.frameTimes[scene] || (page.frameTimes[scene] = []);
  times.push(frameMs);
  if (page.showStats && frames % 30 === 0) {
    const recent = times.slice(-30);
    const mean = recent.reduce((a, b) => a + b, 0) / recent.length;
    page.statsLine.textContent = 'scene ' + (scene + 1) + '  order ' + order + ' row ' + row +
        '  ' + mean.toFixed(1) + ' ms per frame';
  }
});

EM_JS(void, pageSetState, (const char* state), { window.lumvora.state = UTF8ToString(state); });

class DiscardSink : public AudioSink {
 public:
  void writeFrames(const int16_t*, uint32_t) override {}
};

// Before each pass, what a stream thread would have done since the last
// one: the output's position moved up to what has been heard, polling the
// stream at every step.
class HeardClock : public PassHook {
 public:
  HeardClock(WebAudioDevice& device, ShellMusic& music) : device_(device), music_(music) {}
  void beforePass() override {
    device_.catchUp([this] { music_.streamStep(); });
  }

 private:
  WebAudioDevice& device_;
  ShellMusic& music_;
};

struct Settings {
  int32_t fromOrder = 0;
  int32_t freezeFrame = -1;  // negative: play in real time with sound
  int32_t fps = 60;
  bool testPattern = false;
};

// Everything that lives from the answer to the end of the page.
struct Run {
  explicit Run(const Settings& s)
      : settings(s),
        presentation(frozen() ? static_cast<AudioDevice&>(virtualSound)
                              : static_cast<AudioDevice&>(sound),
                     s.testPattern),
        shell(display, presentation.music()),
        heardClock(sound, presentation.music()),
        virtualClock(virtualSound, discard, presentation.music(), s.fps, kSampleRate) {}

  bool frozen() const { return settings.freezeFrame >= 0; }

  Settings settings;
  WebDisplay display;
  WebAudioDevice sound;
  DiscardSink discard;
  CaptureAudioDevice virtualSound{discard};
  Presentation presentation;
  DemoShell shell;
  HeardClock heardClock;
  CaptureClock virtualClock;
  int32_t frames = 0;
};

Settings gSettings;
std::unique_ptr<Run> gRun;

void endRun(Run& run) {
  emscripten_cancel_main_loop();
  run.shell.shutdown();  // stops the sound; the display shows the end
}

void frame(void* arg) {
  Run& run = *static_cast<Run*>(arg);
  const double start = emscripten_get_now();
  const bool more = run.shell.pass();
  const double ms = emscripten_get_now() - start;
  if (!more) {
    endRun(run);
    return;
  }
  ++run.frames;
  const bool frozen = run.frozen() && run.frames > run.settings.freezeFrame;
  const char* state = frozen ? "frozen" : run.shell.sceneIndex() == 0 ? "loading" : "playing";
  const SongRecord song = run.shell.songRecord();
  pageReport(state, run.shell.sceneIndex(), song.order, song.row, song.milliseconds, run.frames,
             ms);
  if (frozen) emscripten_cancel_main_loop();
}

void answered(RenderAnswer answer, void*) {
  if (answer == RenderAnswer::kCancel) {
    showPageEnd("Cancelled: nothing was played.");
    return;
  }
  gRender2x2 = answer == RenderAnswer::kNo;
  // Still inside the click: the only moment the page may start sound.
  if (gSettings.freezeFrame < 0) WebAudioDevice::prepare(kSampleRate);
  if (!allocateFrameBuffers()) {
    showPageEnd("Out of memory.");
    return;
  }
  gRun = std::make_unique<Run>(gSettings);
  Run& run = *gRun;
  ShellMusic& music = run.presentation.music();
  if (!music.setManualStream(true) || !music.setStartOrder(gSettings.fromOrder)) {
    showPageEnd("This build's music cannot start at that order.");
    return;
  }
  run.presentation.addScenes(run.shell.scenes);
  run.shell.setStartOrder(gSettings.fromOrder);
  run.shell.setPassHook(run.frozen() ? static_cast<PassHook*>(&run.virtualClock)
                                     : static_cast<PassHook*>(&run.heardClock));
  if (!run.shell.begin(gFrameWidth, gFrameHeight, kSampleRate, run.presentation.moduleImage())) {
    showPageEnd("The canvas could not be used.");
    return;
  }
  pageSetState("loading");
  emscripten_set_main_loop_arg(&frame, &run, 0, 0);
}

}  // namespace

int main() {
  gSettings.fromOrder = pageNumber("from-order", 0);
  gSettings.freezeFrame = pageNumber("freeze", -1);
  gSettings.fps = pageNumber("fps", 60);
  gSettings.testPattern = pageNumber("test-pattern", 0) != 0;
  const int32_t end = Presentation::endPositionOf(gSettings.testPattern);
  if (gSettings.fromOrder * 256 >= end || gSettings.fps < 1 || gSettings.fps > 240) {
    showPageEnd("Unusable page parameters: from-order must be below the last scene's end, fps 1 to 240.");
    return 0;
  }
  askRenderResolutionInPage(&answered, nullptr);
  return 0;
}
