#include "app/capture_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/presentation_setup.h"
#include "platform/capture_audio_device.h"
#include "platform/capture_output.h"
#include "platform/capture_video_output.h"
#include "platform/progress_line.h"
#include "platform/stop_signals.h"
#include "shell/capture_loop.h"
#include "shell/demo_shell.h"
#include "shell/frame_buffers.h"

namespace {

// The per-pass work of a capture: the virtual clock, the end of a chosen
// range of orders, then (on a terminal) the progress line.
class CaptureProgress : public PassHook {
 public:
  CaptureProgress(CaptureClock& clock, DemoShell& shell, CaptureDisplay& display, int32_t fps,
                  int32_t startPosition, int32_t endPosition, int32_t toOrder)
      : clock_(clock), shell_(shell), display_(display), fps_(fps), startPosition_(startPosition),
        endPosition_(toOrder >= 0 ? std::min(endPosition, (toOrder + 1) << 8) : endPosition),
        toOrder_(toOrder) {}

  void beforePass() override {
    noteWrittenFrame();
    clock_.beforePass();
    // The frame about to be made would be past the range: none is written.
    if (toOrder_ >= 0 && shell_.sceneIndex() > 0 && shell_.songRecord().order > toOrder_) {
      display_.end();
    }
    if (line_.due()) show();
  }

  // Notes the song as the frame just written saw it: the music does not
  // move between a pass's frame and the next pass's clock step.
  void noteWrittenFrame() {
    if (display_.frames() == counted_) return;
    counted_ = display_.frames();
    if (shell_.sceneIndex() == 0 && !playing_) return;  // the loader, before the music
    last_ = shell_.songRecord();
    if (!playing_) first_ = last_;
    playing_ = true;
  }

  // "order 12 row 0 to order 16 row 63": the song at the first and the
  // last frame with music.
  std::string songRange() const {
    char text[64];
    std::snprintf(text, sizeof text, "order %d row %d to order %d row %d", first_.order,
                  first_.row, last_.order, last_.row);
    return playing_ ? text : "no music";
  }

  double elapsed() const { return line_.elapsed(); }
  void endLine() { line_.finish(); }

 private:
  void show() {
    const SongRecord song = shell_.songRecord();
    // Song progress in rows of 64 per order, as an estimate of what is left.
    auto rows = [](int32_t position) { return (position >> 8) * 64.0 + (position & 0xFF); };
    const double span = rows(endPosition_) - rows(startPosition_);
    const double done = song.order * 64.0 + song.row - rows(startPosition_);
    CaptureStatus status;
    status.frames = display_.frames();
    status.elapsed = elapsed();
    status.fps = fps_;
    status.order = song.order;
    status.row = song.row;
    status.scene = shell_.sceneIndex() + 1;
    status.scenes = shell_.scenes.count();
    if (shell_.sceneIndex() > 0 && done > 0 && span > 0) {
      status.secondsLeft = status.elapsed * (span - done) / done;
    }
    line_.show(captureStatusText(status));
  }

  CaptureClock& clock_;
  DemoShell& shell_;
  CaptureDisplay& display_;
  int32_t fps_;
  int32_t startPosition_;
  int32_t endPosition_;
  int32_t toOrder_;
  SongRecord first_, last_;
  int64_t counted_ = 0;  // frames written as of the last note
  bool playing_ = false;
  ProgressLine line_;
};

int fail(const std::string& message) {
  std::fprintf(stderr, "lumvora: %s\n", message.c_str());
  return 1;
}

// A refusal before any work: one line, exit code 2.
int refuse(const std::string& message) {
  std::fprintf(stderr, "lumvora: %s\n", message.c_str());
  return 2;
}

CaptureFormat captureFormat(const Options& options, CaptureKind kind) {
  CaptureFormat format;
  format.fps = options.fps;
  format.sampleRate = kSampleRate;
  format.width = kBaseFrameWidth * options.frameScale;
  format.height = kBaseFrameHeight * options.frameScale;
  // A finer frame is recorded at its own size unless a scale is asked for.
  format.scale = options.captureScale > 0  ? options.captureScale
                 : options.frameScale > 1 ? 1
                                          : defaultCaptureScale(kind);
  format.frameWidth = options.captureWidth;
  format.frameHeight = options.captureHeight;
  const bool sized = options.captureWidth > 0;
  format.scaler = options.scaler == "lanczos" || (options.scaler.empty() && sized)
                      ? CaptureScaler::kLanczos
                  : options.scaler == "area" ? CaptureScaler::kArea
                                             : CaptureScaler::kNearest;
  format.crf = options.crf;
  format.preset = options.preset;
  format.lossless = options.lossless;
  format.replace = options.force;
  return format;
}

// "1920x1080 traced at 1600x1200": the written frame, and the picture as
// made when it is scaled on the way.
std::string frameSizeText(const CaptureFormat& format) {
  const PictureRect r = pictureRect(format);
  std::string text = std::to_string(r.frameWidth) + "x" + std::to_string(r.frameHeight);
  if (r.width != format.width) {
    text += " traced at " + std::to_string(format.width) + "x" + std::to_string(format.height);
  }
  return text;
}

}  // namespace

std::string captureStatusText(const CaptureStatus& s) {
  const double t = s.elapsed;
  const double frames = static_cast<double>(s.frames);
  // The first moments' rates can be anything; bounded, they keep the width.
  const double perSecond = t > 0 ? std::min(frames / t, 9999.0) : 0;
  const double speed = t > 0 ? std::min(frames / s.fps / t, 99.99) : 0;
  const std::string left = s.secondsLeft < 0 ? "?" : clockText(std::min(s.secondsLeft, 59999.0));
  char text[160];
  std::snprintf(text, sizeof text, "%lld frames  %.0f fps %.2fx  order %d row %d  scene %d/%d  ~%s left",
                static_cast<long long>(s.frames), perSecond, speed, s.order, s.row, s.scene,
                s.scenes, left.c_str());
  return text;
}

int runCapture(const Options& options) {
  std::string error;
  CaptureKind kind;
  if (!captureKindFor(options.capture, options.frames, &kind, &error)) return refuse(error);
  const CaptureFormat format = captureFormat(options, kind);
  if (!checkCaptureTarget(options.capture, kind, format.replace, &error)) return refuse(error);
  if (kind != CaptureKind::kPngDirectory && !checkVideoSettings(kind, format, &error)) {
    return refuse(error);
  }
  std::unique_ptr<CaptureOutput> output = makeCaptureOutput(options.capture, kind, format);
  catchStopSignals();
  if (!output->begin(&error)) return fail(error);

  // The question is not asked: 1*1 unless --2x2.
  gRender2x2 = options.answer == AnswerChoice::k2x2;
  if (!allocateFrameBuffers(options.frameScale)) {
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
  CaptureClock clock(device, *output, music, format.fps, format.sampleRate);
  // A chosen range of a later start order begins the video there, without
  // the loader's frames (a later start alone keeps them, as ever).
  const bool range = options.toOrder >= 0 || options.duration > 0;
  if (options.fromOrder > 0 && range) {
    display.skipUntilPlaying(&device);
    clock.skipLeadingSilence();
  }
  if (options.duration > 0) {
    display.setFrameLimit(std::max<int64_t>(1, std::llround(options.duration * format.fps)));
  }
  DemoShell shell(display, music);
  presentation.addScenes(shell.scenes);
  shell.setStartOrder(options.fromOrder);
  CaptureProgress progress(clock, shell, display, format.fps, options.fromOrder << 8,
                           presentation.endPosition(), options.toOrder);
  shell.setPassHook(&progress);

  shell.run(gFrameWidth, gFrameHeight, kSampleRate, presentation.moduleImage());
  progress.noteWrittenFrame();
  clock.finish(display.frames() + display.skipped());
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
  std::fprintf(stderr,
               "lumvora: wrote '%s': %lld frames of %s at %d fps (%s.%02d), %s, %.1f MB, in %.1f "
               "s\n",
               options.capture.c_str(), static_cast<long long>(display.frames()),
               frameSizeText(format).c_str(), format.fps,
               clockText(seconds).c_str(),
               static_cast<int>((seconds - static_cast<long>(seconds)) * 100),
               progress.songRange().c_str(),
               static_cast<double>(output->outputBytes()) / 1e6, progress.elapsed());
  return 0;
}
