// Entry point of the presentation: the start-up question, the buffers, the
// scene list, then the main loop on the screen or into a capture.
#include <SDL.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/display_probe.h"
#include "platform/fallback_audio_device.h"
#include "platform/sdl_display.h"
#include "platform/startup_question.h"
#include "app/capture_run.h"
#include "shell/demo_shell.h"
#include "shell/frame_buffers.h"
#include "app/options.h"
#include "app/presentation_setup.h"
#include "shell/on_screen_display.h"
#include "scenes/stills_export.h"
#include "tracer/worker_pool.h"

namespace {

// Bilinear texels above frame scale 1 unless --texture-filter says.
void setTextureFilter(const Options& options) {
  gBilinearTexels = options.textureFilter == TextureFilter::kDefault
                        ? options.frameScale > 1
                        : options.textureFilter == TextureFilter::kBilinear;
}

// --hd auto: the largest frame scale whose frame fits whole on the desktop
// (full-screen) or in the window --scale N asks for (N*320 x N*240, as much
// of it as the screen's usable area holds, said in one line when that is
// less).
int32_t autoFrameScale(const Options& options) {
  SDL_DisplayMode mode;
  if (!options.window) {
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 1;
    return largestFrameScaleWithin(mode.w, mode.h);
  }
  const WindowSize asked{options.scale * kBaseFrameWidth, options.scale * kBaseFrameHeight};
  WindowSize area;
  if (!usableScreenArea(&area) || (asked.width <= area.width && asked.height <= area.height)) {
    return largestFrameScaleWithin(asked.width, asked.height);
  }
  const int32_t k = largestFrameScaleWithin(std::min(asked.width, area.width),
                                            std::min(asked.height, area.height));
  noteSmallerWindow(stderr, asked, area, {kBaseFrameWidth * k, kBaseFrameHeight * k});
  return k;
}

int playOnScreen(Options options) {
  if (!displayAvailable()) {
    std::fprintf(stderr,
                 "lumvora: no display available (no X11 or Wayland display could be reached); "
                 "use --capture OUT to record the presentation without one\n");
    return 2;
  }
  RenderAnswer answer = RenderAnswer::kYes;
  if (options.answer == AnswerChoice::kAsk) answer = askRenderResolution();
  if (options.answer == AnswerChoice::k2x2) answer = RenderAnswer::kNo;
  if (answer == RenderAnswer::kCancel) {
    SDL_Quit();
    return 1;
  }
  gRender2x2 = answer == RenderAnswer::kNo;
  if (options.hdAuto) {
    options.frameScale = autoFrameScale(options);
    std::printf("lumvora: --hd auto: frames of %dx%d (K = %d)\n",
                kBaseFrameWidth * options.frameScale, kBaseFrameHeight * options.frameScale,
                options.frameScale);
    std::fflush(stdout);
  }
  setTextureFilter(options);
  if (!allocateFrameBuffers(options.frameScale)) return 1;

  DisplaySettings settings;
  settings.fullScreen = !options.window;
  // The window counts in frames: as many whole ones as fit N*320 across,
  // at least one.
  settings.windowScale = std::max(1, options.scale / options.frameScale);
  settings.depth = options.depth;
  settings.vsync = options.vsync;
  settings.integerScale = options.integerScale == Options::IntegerScale::kDefault
                              ? settings.fullScreen
                              : options.integerScale == Options::IntegerScale::kOn;
  SdlDisplay display(settings);
  SoundOutput sound;
  Presentation presentation(sound.device, options.testPattern);
  if (!presentation.music().setStartOrder(options.fromOrder)) {
    std::fprintf(stderr, "lumvora: this build's music cannot start at order %d\n",
                 options.fromOrder);
    return 2;
  }
  DemoShell shell(display, presentation.music());
  presentation.addScenes(shell.scenes);
  shell.setStartOrder(options.fromOrder);
  shell.setSceneGuide(&presentation);
  OnScreenDisplay overlay(gFrameWidth, gFrameHeight);
  shell.setOverlay(&overlay);
  const bool shown = shell.run(gFrameWidth, gFrameHeight, kSampleRate, presentation.moduleImage());
  shell.shutdown();
  SDL_Quit();
  if (!shown) {
    std::fprintf(stderr, "lumvora: the display could not be opened (%s)\n", SDL_GetError());
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // A fixed threshold: blocks of 128 KiB and more are mapped on their own
  // and given back when freed. By default glibc raises the threshold to the
  // size of each large block freed, up to 32 MiB, and from then on the
  // frame-sized buffers and the texture generators' layers come from the
  // heap, where the ones freed while the loader runs stay resident.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  Options options;
  int status = 0;
  if (!parseOptions(argc, argv, &options, &status)) return status;
  WorkerPool::setSharedThreads(options.threads);
  // A start order at or after the last scene's end would show nothing (and
  // one past the song's end would play it from the start instead).
  const int32_t end = Presentation::endPositionOf(options.testPattern);
  if (options.fromOrder * 256 >= end) {
    std::fprintf(stderr, "lumvora: --from-order %d is past the last scene (the last order shown is %d)\n",
                 options.fromOrder, (end - 1) / 256);
    return 2;
  }
  if (!options.stills.empty() || !options.capture.empty()) setTextureFilter(options);
  if (!options.stills.empty()) return exportStills(options.stills.c_str(), options.frameScale) ? 0 : 1;
  if (!options.capture.empty()) return runCapture(options);
  return playOnScreen(options);
}
