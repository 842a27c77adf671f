/*
 * Runs the loader scene without a window and writes its finished pictures as PNG files. The folder
 * is checked and the frame buffers allocated first, so a failure there costs no rendering. The
 * loader then runs to its last step before a file is written, and the first failed write ends the
 * export, with the stills before it already in place.
 */
#include "scenes/stills_export.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/png_writer.h"
#include "platform/safe_files.h"
#include "scenes/loader_scene.h"
#include "shell/frame_buffers.h"

namespace {

// Refuses, before any work, a folder that is missing or not writable.
bool writableFolder(const char* dir) {
  struct stat info;
  const char* reason = nullptr;
  if (stat(dir, &info) != 0) {
    reason = std::strerror(errno);
  } else if (!S_ISDIR(info.st_mode)) {
    reason = "not a directory";
  } else if (access(dir, W_OK | X_OK) != 0) {
    reason = std::strerror(errno);
  }
  if (reason) std::fprintf(stderr, "lumvora: cannot write the stills to '%s': %s\n", dir, reason);
  return reason == nullptr;
}

}  // namespace

bool exportStills(const char* outDir, int32_t scale) {
  if (!writableFolder(outDir)) return false;
  // Must come before the loader, whose constructor creates the tracers for this frame size.
  if (!allocateFrameBuffers(scale)) {
    std::fprintf(stderr, "lumvora: out of memory for the frame buffers\n");
    return false;
  }
  const bool terminal = isatty(STDERR_FILENO) != 0;
  LoaderScene loader;
  loader.start(0, 0);
  // The step whose render returns false is counted and shown too, before the loop ends.
  for (int step = 1;; ++step) {
    const bool more = loader.render(0, 0);
    if (terminal) std::fprintf(stderr, "\rloader step %2d of %d", step, kLoaderSteps);
    if (!more) break;
  }
  loader.finish();
  if (terminal) std::fprintf(stderr, "\n");

  for (int i = 0; i < kStillCount; ++i) {
    const std::string path = std::string(outDir) + "/still" + std::to_string(i) + ".png";
    std::string error;
    const bool written = writeFileStaged(
        path,
        [i](const char* staged) {
          return writePngRgb(staged, gStills[i], gFrameWidth, gFrameHeight, gFrameWidth);
        },
        &error);
    if (!written) {
      std::fprintf(stderr, "lumvora: %s\n", error.c_str());
      return false;
    }
  }
  return true;
}
