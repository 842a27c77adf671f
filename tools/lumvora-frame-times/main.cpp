// lumvora-frame-times: times every frame of a run of the ten traced scenes,
// each played from the moment the song reaches it at 25 frames per second of
// the song's clock (as the scenes benchmark plays them), and reports each
// scene's slowest two seconds: the window the benchmark should time.
//
//   lumvora-frame-times [--2x2] [--hd K] [--threads N] [--runs N] [--csv FILE]
//
// --runs repeats the whole run and keeps each frame's fastest time, which
// takes out most of the noise of a shared machine.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "scenes/shared_resources.h"
#include "shell/frame_buffers.h"
#include "tools/lumvora-frame-times/slowest_window.h"
#include "tools/lumvora-frame-times/traced_scenes.h"
#include "tracer/worker_pool.h"

namespace {

constexpr int32_t kFrameMs = 40;
constexpr int kWindowFrames = 50;  // two seconds

struct FrameTime {
  int32_t playMs;  // the song time asked for: the scene's start + 40 ms a frame
  SongMoment at;   // what the song reports then
  double ms;
};

// One run of every scene; each frame's time is kept when it is the fastest
// seen so far.
void timeRun(const std::vector<SongMoment>& timeline, std::vector<FrameTime> (&frames)[kTracedScenes]) {
  for (int i = 0; i < kTracedScenes; ++i) {
    TracedScenes scenes;
    const SongMoment begin = startTracedScene(scenes, timeline, i);
    Scene* scene = scenes.scene[i];
    for (size_t k = 0;; ++k) {
      const int32_t playMs = begin.ms + int32_t(k) * kFrameMs;
      const SongMoment now = momentAt(timeline, playMs);
      const auto t0 = std::chrono::steady_clock::now();
      const bool more = scene->render(now.position, now.ms);
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      if (!more) break;
      if (k == frames[i].size()) frames[i].push_back({playMs, now, ms});
      if (ms < frames[i][k].ms) frames[i][k].ms = ms;
    }
    scene->finish();
  }
}

}  // namespace

int main(int argc, char** argv) {
  int32_t runs = 1;
  int32_t threads = 0;
  int32_t frameScale = 1;
  std::string csv;
  CommandLine cli("lumvora-frame-times", "[options]",
                  "Times every frame of the ten traced scenes, each played from the moment the "
                  "song reaches it at 25 frames per second, and prints each scene's slowest two "
                  "seconds: where its song moment starts and the mean frame time there.");
  cli.flag("--2x2", "trace on a 2*2 basis", &gRender2x2);
  cli.integer("--threads", "N", kThreadsHelp, 1, kMaxThreads, &threads);
  cli.integer("--hd", "K", "trace frames K times finer (320K x 240K)", 1, kMaxFrameScale,
              &frameScale);
  cli.integer("--runs", "N", "repeat the whole run and keep each frame's fastest time", 1, 100,
              &runs);
  cli.text("--csv", "FILE", "also write every frame's time to FILE", &csv);
  if (!cli.parse(argc, argv)) return cli.exitStatus();
  if (!cli.operands().empty()) return cli.usageError();
  WorkerPool::setSharedThreads(threads);
  const std::vector<SongMoment> timeline = songTimeline();
  if (timeline.empty()) {
    std::fprintf(stderr, "lumvora-frame-times: the embedded song does not load\n");
    return 1;
  }
  if (!runLoader(frameScale)) {
    std::fprintf(stderr, "lumvora-frame-times: out of memory for the frame buffers\n");
    return 1;
  }
  // Every scene of every run starts from the same state, so the runs
  // repeat the same frames.
  std::vector<FrameTime> frames[kTracedScenes];
  for (int r = 0; r < runs; ++r) timeRun(timeline, frames);

  std::printf("%dx%d, %s, %d threads, fastest of %d runs\n", gFrameWidth, gFrameHeight,
              gRender2x2 ? "2x2" : "1x1", WorkerPool::shared().size(), runs);
  std::printf("%-12s %7s %9s %8s %8s %10s %10s\n", "scene", "frames", "mean ms", "from s",
              "position", "play ms", "slowest ms");
  for (int i = 0; i < kTracedScenes; ++i) {
    const std::vector<FrameTime>& f = frames[i];
    if (f.empty()) continue;
    double all = 0.0;
    for (const FrameTime& t : f) all += t.ms;
    std::vector<double> ms(f.size());
    for (size_t k = 0; k < f.size(); ++k) ms[k] = f[k].ms;
    const FrameWindow slowest = slowestWindow(ms, kWindowFrames);
    const size_t first = slowest.first;
    std::printf("%-12s %7zu %9.3f %8.2f %8.4X %10d %10.3f\n", TracedScenes::kNames[i], f.size(),
                all / double(f.size()), double(f[first].playMs - f[0].playMs) * 0.001,
                unsigned(f[first].at.position), f[first].playMs, slowest.mean);
  }

  if (!csv.empty()) {
    FILE* out = std::fopen(csv.c_str(), "w");
    if (!out) {
      std::fprintf(stderr, "lumvora-frame-times: cannot write %s\n", csv.c_str());
      return 1;
    }
    std::fprintf(out, "scene,frame,play_ms,position,song_ms,ms\n");
    for (int i = 0; i < kTracedScenes; ++i) {
      for (size_t k = 0; k < frames[i].size(); ++k) {
        const FrameTime& t = frames[i][k];
        std::fprintf(out, "%s,%zu,%d,%04X,%d,%.4f\n", TracedScenes::kNames[i], k, t.playMs,
                     unsigned(t.at.position), t.at.ms, t.ms);
      }
    }
    std::fclose(out);
  }
  return 0;
}
