// Cost of writing one captured frame: a PNG file (fast zlib level) and a
// raw frame into the ffmpeg encoder, on a frame with smooth shading and
// noise like a traced one. Items per second are frames per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/capture_output.h"
#include "platform/capture_png_output.h"
#include "platform/capture_video_output.h"

namespace {

std::vector<uint32_t> tracedLikeFrame() {
  std::vector<uint32_t> frame(320 * 240);
  uint32_t seed = 1;
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 320; ++x) {
      seed = seed * 1103515245u + 12345u;
      const uint32_t noise = (seed >> 16) & 7;
      const uint32_t r = (x * 255 / 319 + noise) & 0xFF;
      const uint32_t g = (y * 255 / 239 + noise) & 0xFF;
      const uint32_t b = ((x + y) / 3 + noise) & 0xFF;
      frame[y * 320 + x] = (r << 16) | (g << 8) | b;
    }
  }
  return frame;
}

std::string scratchDir() {
  char name[] = "/tmp/lumvora-bench-XXXXXX";
  return ::mkdtemp(name);
}

void runOutput(benchmark::State& state, CaptureOutput& out) {
  const std::vector<uint32_t> frame = tracedLikeFrame();
  const std::vector<int16_t> audio(2 * 733, 0);
  std::string error;
  if (!out.begin(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    out.writeFrames(audio.data(), 733);
    benchmark::DoNotOptimize(out.writeFrame(frame.data()));
  }
  state.SetItemsProcessed(state.iterations());
  if (!out.commit(&error)) state.SkipWithError(error.c_str());
}

void BM_PngFrame(benchmark::State& state) {
  const std::string dir = scratchDir();
  CaptureFormat format;
  format.scale = static_cast<int32_t>(state.range(0));
  PngDirectoryOutput out(dir + "/frames", format);
  runOutput(state, out);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PngFrame)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Includes ffmpeg's encoding: the pipe blocks while the encoder is behind.
void BM_Mp4Frame(benchmark::State& state) {
  const std::string dir = scratchDir();
  CaptureFormat format;
  format.scale = 3;
  VideoFileOutput out(dir + "/clip.mp4", CaptureKind::kMp4, format);
  runOutput(state, out);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Mp4Frame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
