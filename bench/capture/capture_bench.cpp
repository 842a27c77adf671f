// Cost of writing one captured frame: a PNG file (fast zlib level) and a
// raw frame into the ffmpeg encoder, on a frame with smooth shading and
// noise like a traced one. Items per second are frames per second. And the
// time the capture loop itself spends handing a frame and its sound to a
// video encoder while it traces the frames in between.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// The capture loop's own time per frame handed to a video encoder that
// takes everything at once (a shell reading both pipes away), at frame
// scale K (arg 0), the loop busy for arg 1 microseconds between frames as
// if tracing. Only the hand-off is timed: the frame and a frame's sound in
// the capture clock's 5 ms steps.
void BM_VideoHandOff(benchmark::State& state) {
  const std::string dir = scratchDir();
  std::filesystem::create_directory(dir + "/bin");
  auto tool = [&](const char* name, const char* script) {
    const std::string path = dir + "/bin/" + name;
    std::ofstream(path) << "#!/bin/sh\n" << script << "\n";
    ::chmod(path.c_str(), 0755);
  };
  tool("ffmpeg",
       "for last; do :; done; cat <&3 >/dev/null & cat >/dev/null; wait; echo x >\"${last#file:}\"");
  tool("ffprobe", "echo video");
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (dir + "/bin:" + oldPath).c_str(), 1);

  const auto k = static_cast<int32_t>(state.range(0));
  const auto busy = std::chrono::microseconds(state.range(1));
  CaptureFormat format;
  format.width = 320 * k;
  format.height = 240 * k;
  std::vector<uint32_t> frame(static_cast<size_t>(format.width) * format.height);
  const std::vector<uint32_t> tile = tracedLikeFrame();
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = tile[i % tile.size()];
  const std::vector<int16_t> audio(2 * 220, 0);
  VideoFileOutput out(dir + "/clip.mp4", CaptureKind::kMp4, format);
  std::string error;
  if (!out.begin(&error)) state.SkipWithError(error.c_str());
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const auto traced = Clock::now() + busy;
    while (Clock::now() < traced) {
    }
    const auto start = Clock::now();
    for (uint32_t step : {220u, 220u, 220u, 75u}) out.writeFrames(audio.data(), step);
    benchmark::DoNotOptimize(out.writeFrame(frame.data()));
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.SetItemsProcessed(state.iterations());
  if (!out.commit(&error)) state.SkipWithError(error.c_str());
  ::setenv("PATH", oldPath.c_str(), 1);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_VideoHandOff)
    ->ArgsProduct({{1, 2, 4}, {2000}})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1000)
    ->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
