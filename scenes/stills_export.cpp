#include "scenes/stills_export.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/png_writer.h"
#include "scenes/loader_scene.h"
#include "shell/frame_buffers.h"

bool exportStills(const char* outDir) {
  if (!allocateFrameBuffers()) {
    std::fprintf(stderr, "out of memory for the frame buffers\n");
    return false;
  }
  const bool terminal = isatty(STDERR_FILENO) != 0;
  LoaderScene loader;
  loader.start(0, 0);
  for (int step = 1;; ++step) {
    const bool more = loader.render(0, 0);
    if (terminal) std::fprintf(stderr, "\rloader step %2d of %d", step, kLoaderSteps);
    if (!more) break;
  }
  loader.finish();
  if (terminal) std::fprintf(stderr, "\n");

  for (int i = 0; i < kStillCount; ++i) {
    const std::string path = std::string(outDir) + "/still" + std::to_string(i) + ".png";
    if (!writePngRgb(path.c_str(), gStills[i], kFrameWidth, kFrameHeight, kFrameWidth)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return false;
    }
  }
  return true;
}
