// lumvora-preview: renders the tracer's fixed test worlds to PNG files, each
// with the adaptive 320x240 sampler and traced in full at 640x480.
//   lumvora-preview OUTDIR [WORLD...]
#include <cstdio>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/png_writer.h"
#include "platform/safe_files.h"
#include "tools/lumvora-preview/preview_worlds.h"
#include "tracer/worker_pool.h"

namespace {

// Frames of an animated world worth a picture.
const int kFountainFrames[] = {30, 80, 250};

// Plays one world from its start with a tracer of its own and writes the wanted frames, giving up
// with false at the first file that cannot be written.
bool renderWorld(const std::string& name, const std::string& folder, PreviewSetup setup) {
  const char* suffix = setup == PreviewSetup::kAdaptive320 ? "320" : "640";
  // Declared before the tracer so that it is destroyed after it: install gives the tracer plain
  // pointers to shapes and lights the world owns.
  auto world = makePreviewWorld(name);
  auto tracer = makePreviewTracer(setup);
  world->install(*tracer);
  std::vector<uint32_t> frame(size_t(tracer->width) * tracer->height, 0);
  std::vector<int> shots = {0};
  if (world->fountain) shots.assign(std::begin(kFountainFrames), std::end(kFountainFrames));
  // Counts frames across the shots, not within one. The fountain renders 30 frames for its first
  // picture, 50 more to reach 80 and 170 more to reach 250. A still world has the single shot 0
  // and renders once, because the test follows the body.
  int n = 0;
  for (int shot : shots) {
    // Every frame is rendered: the sprite pass is what retires old particles.
    do {
      world->step(*tracer);
      std::fill(frame.begin(), frame.end(), 0u);
      tracer->render(frame.data());
    } while (++n < shot);
    std::string path = folder + "/" + name + "_" + suffix;
    // Keeps the fountain's pictures apart, as in fountain_320_f30.png.
    if (world->fountain) path += "_f" + std::to_string(shot);
    path += ".png";
    std::string error;
    if (!writeFileStaged(
            path,
            [&](const char* staged) {
              return writePngRgb(staged, frame.data(), tracer->width, tracer->height, tracer->width);
            },
            &error)) {
      std::fprintf(stderr, "lumvora-preview: %s\n", error.c_str());
      return false;
    }
    std::printf("%s: %d eye rays\n", path.c_str(), tracer->eyeRaysTraced);
  }
  tracer->clearSprites();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string worlds;
  for (const std::string& name : previewWorldNames()) worlds += " " + name;
  CommandLine cli("lumvora-preview", "[options] OUTDIR [WORLD...]",
                  "Renders the tracer's fixed test worlds (all, or the WORLDs named) into OUTDIR "
                  "as PNG files, with the adaptive 320x240 sampler and traced in full at "
                  "640x480. WORLD is one of:" + worlds + ".");
  int32_t threads = 0;
  cli.integer("--threads", "N", kThreadsHelp, 1, kMaxThreads, &threads);
  if (!cli.parse(argc, argv)) return cli.exitStatus();
  if (cli.operands().empty()) return cli.usageError();
  WorkerPool::setSharedThreads(threads);
  const std::string folder = cli.operands()[0];
  std::vector<std::string> names(cli.operands().begin() + 1, cli.operands().end());
  if (names.empty()) names = previewWorldNames();
  // Checks the names before rendering starts, so a misspelt last world stops the run before
  // pictures are written. The worlds built here are dropped at once; renderWorld makes its own.
  for (const std::string& name : names) {
    if (!makePreviewWorld(name)) return cli.fail("no world named '" + name + "'");
  }
  for (const std::string& name : names) {
    // The 640x480 picture is tried only when the 320x240 one was written.
    if (!renderWorld(name, folder, PreviewSetup::kAdaptive320) ||
        !renderWorld(name, folder, PreviewSetup::kFull640)) {
      return 1;
    }
  }
  return 0;
}
