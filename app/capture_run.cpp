#include "app/capture_run.h"

#include <cstdio>
#include <string>

#include "app/presentation_setup.h"
#include "platform/capture_audio_device.h"
#include "platform/capture_output.h"
#include "platform/progress_line.h"
#include "platform/stop_signals.h"
#include "shell/capture_loop.h"
#include "shell/demo_shell.h"
#include "shell/frame_buffers.h"

namespace {

// The per-pass work of a capture: the virtual clock, then (on a terminal)
// the progress line.
class CaptureProgress : public PassHook {
 public:
  CaptureProgress(CaptureClock& clock, DemoShell& shell, const CaptureDisplay& display,
                  int32_t startPosition, int32_t endPosition)
      : clock_(clock), shell_(shell), display_(display), startPosition_(startPosition),
        endPosition_(endPosition) {}

  void beforePass() override {
    clock_.beforePass();
    if (line_.due()) show();
  }

  double elapsed() const { return line_.elapsed(); }
  void endLine() { line_.finish(); }

 private:
  void show() {
    const SongRecord song = shell_.songRecord();
    const int32_t order = song.order;
    const int32_t row = song.row;
    // Song progress in rows of 64 per order, as an estimate of what is left.
    const double span = (endPosition_ >> 8) * 64.0 + (endPosition_ & 0xFF) -
                        ((startPosition_ >> 8) * 64.0 + (startPosition_ & 0xFF));
    const double done = order * 64.0 + row - ((startPosition_ >> 8) * 64.0 + (startPosition_ & 0xFF));
    const double t = elapsed();
    std::string left = "?";
    if (shell_.sceneIndex() > 0 && done > 0 && span > 0) left = clockText(t * (span - done) / done);
    char text[160];
    std::snprintf(text, sizeof text,
                  "capture: %lld frames  order %3d row %2d  scene %2d/%d  %s elapsed  ~%s left",
                  static_cast<long long>(display_.frames()), order, row, shell_.sceneIndex() + 1,
                  shell_.scenes.count(), clockText(t).c_str(), left.c_str());
    line_.show(text);
  }

  CaptureClock& clock_;
  DemoShell& shell_;
  const CaptureDisplay& display_;
  int32_t startPosition_;
  int32_t endPosition_;
  ProgressLine line_;
};

int fail(const std::string& message) {
  std::fprintf(stderr, "lumvora: %s\n", message.c_str());
  return 1;
}

}  // namespace

int runCapture(const Options& options) {
  CaptureFormat format;
  format.fps = options.fps;
  format.sampleRate = kSampleRate;
  format.width = kFrameWidth;
  format.height = kFrameHeight;
  const CaptureKind kind = captureKindOf(options.capture);
  format.scale = options.captureScale > 0 ? options.captureScale : defaultCaptureScale(kind);
  std::unique_ptr<CaptureOutput> output = makeCaptureOutput(options.capture, format);
  std::string error;
  catchStopSignals();
  if (!output->begin(&error)) return fail(error);

  // The question is not asked: 1*1 unless --2x2.
  gRender2x2 = options.answer == AnswerChoice::k2x2;
  if (!allocateFrameBuffers()) {
    output->discard();
    return fail("out of memory");
  }
  CaptureAudioDevice device(*output);
  Presentation presentation(device, options.testPattern);
  ShellMusic& music = presentation.music();
  if (!music.setManualStream(true) || !music.setStartOrder(options.fromOrder)) {
    output->discard();
    return fail("this build's music cannot be captured from order " +
                std::to_string(options.fromOrder));
  }
  CaptureDisplay display(*output, stopFlag());
  DemoShell shell(display, music);
  presentation.addScenes(shell.scenes);
  shell.setStartOrder(options.fromOrder);
  CaptureClock clock(device, *output, music, format.fps, format.sampleRate);
  CaptureProgress progress(clock, shell, display, options.fromOrder << 8,
                           presentation.endPosition());
  shell.setPassHook(&progress);

  shell.run(kFrameWidth, kFrameHeight, kSampleRate, presentation.moduleImage());
  clock.finish(display.frames());
  shell.shutdown();
  progress.endLine();
  // A stop while the encoder finishes counts as an interrupt too.
  const bool written = !stopRequested() && output->commit(&error);
  if (stopRequested()) {
    output->discard();
    std::fprintf(stderr, "lumvora: capture interrupted (%s); '%s' was not written\n",
                 signalName(stopSignal()).c_str(), options.capture.c_str());
    return 128 + stopSignal();
  }
  if (!written) return fail(error);
  const double seconds = static_cast<double>(display.frames()) / format.fps;
  std::fprintf(stderr, "lumvora: wrote '%s': %lld frames at %d fps (%s.%02d), %.1f MB, in %.1f s\n",
               options.capture.c_str(), static_cast<long long>(display.frames()), format.fps,
               clockText(seconds).c_str(),
               static_cast<int>((seconds - static_cast<long>(seconds)) * 100),
               static_cast<double>(output->outputBytes()) / 1e6, progress.elapsed());
  return 0;
}
