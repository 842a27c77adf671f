// Frame times of the scenes at fixed song moments, on one core.
//
// Each case plays its scene from its start at 25 frames per second up to
// the chosen moment (untimed), then times 50 frames, two seconds of play
// time, from there. Earlier scenes are started and finished first so that
// the tracer settings they leave are in place. The song moments (position
// and play time) are those of the embedded song.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>

#include "scenes/bouncing_balls_scene.h"
#include "scenes/carved_ball_scene.h"
#include "scenes/credits_scene.h"
#include "scenes/cube_scene.h"
#include "scenes/end_scene.h"
#include "scenes/fountain_scene.h"
#include "scenes/greetings_scene.h"
#include "scenes/loader_scene.h"
#include "scenes/phrases_scene.h"
#include "scenes/shared_resources.h"
#include "scenes/title_scene.h"
#include "scenes/tunnel_scene.h"
#include "shell/frame_buffers.h"
#include "tracer/tracer.h"

namespace {

constexpr int32_t kFrameMs = 40;
constexpr int kTimedFrames = 50;

struct Moment {
  int32_t position;
  int32_t ms;
};

struct SceneCase {
  const char* name;
  Moment start;
  Moment points[3];
};

const SceneCase kCases[] = {
    {"title", {0x0000, 0}, {{0x0113, 7999}, {0x0212, 13984}, {0x0511, 22999}}},
    {"phrases", {0x0600, 26702}, {{0x0714, 34706}, {0x0812, 40690}, {0x083C, 44701}}},
    {"cube", {0x0A00, 51113}, {{0x0A15, 53113}, {0x0A3E, 57104}, {0x0B28, 61112}}},
    {"tunnel", {0x0C00, 63311}, {{0x0C0A, 64311}, {0x0D1E, 69299}, {0x0F13, 74306}}},
    {"balls", {0x1000, 75527}, {{0x100A, 76527}, {0x1214, 83527}, {0x131D, 87517}}},
    {"greetings", {0x1400, 89250}, {{0x140A, 90246}, {0x143E, 95234}, {0x1533, 100240}}},
    {"fountain", {0x1600, 101463}, {{0x1615, 103460}, {0x180E, 110460}, {0x1A02, 118460}}},
    {"carved ball", {0x1B00, 121282}, {{0x1B0A, 122281}, {0x1B3E, 127268}, {0x1C33, 132274}}},
    {"credits", {0x1D00, 133498}, {{0x1D0A, 134494}, {0x1D34, 138484}, {0x1E28, 143491}}},
    {"end", {0x1F00, 145693}, {{0x1F03, 145976}, {0x1F14, 147688}, {0x1F34, 150681}}},
};
constexpr int kSceneCases = static_cast<int>(sizeof(kCases) / sizeof(kCases[0]));

struct Scenes {
  TitleScene title;
  PhrasesScene phrases;
  CubeScene cube;
  TunnelScene tunnel;
  BouncingBallsScene balls;
  GreetingsScene greetings;
  FountainScene fountain;
  CarvedBallScene carved;
  CreditsScene credits;
  EndScene ending;
  Scene* inOrder[kSceneCases] = {&title,     &phrases,  &cube,   &tunnel,  &balls,
                                 &greetings, &fountain, &carved, &credits, &ending};
};

// The loader's work once per process: textures and stills.
void ensureLoaded() {
  static bool loaded = [] {
    allocateFrameBuffers();
    static LoaderScene loader;
    loader.start(0, 0);
    while (loader.render(0, 0)) {
    }
    loader.finish();
    return true;
  }();
  (void)loaded;
}

void BM_Scene(benchmark::State& state) {
  ensureLoaded();
  const SceneCase& c = kCases[state.range(0)];
  const Moment at = c.points[state.range(1)];
  const bool twoByTwo = state.range(2) != 0;
  gMainTracer->render2x2 = twoByTwo;
  gOverlayTracer->render2x2 = twoByTwo;

  auto scenes = std::make_unique<Scenes>();
  Scene* scene = scenes->inOrder[state.range(0)];
  for (int i = 0; i < state.range(0); ++i) {
    scenes->inOrder[i]->start(0, 0);
    scenes->inOrder[i]->finish();
  }
  scene->start(c.start.position, c.start.ms);
  for (int32_t ms = c.start.ms; ms < at.ms; ms += kFrameMs) scene->render(at.position, ms);

  int32_t ms = at.ms;
  for (auto _ : state) {
    benchmark::DoNotOptimize(scene->render(at.position, ms));
    ms += kFrameMs;
  }
  scene->finish();
  state.SetLabel(std::string(c.name) + (twoByTwo ? " 2x2" : " 1x1"));
  state.counters["tau"] = (at.ms - c.start.ms) * 0.001;
}

void sceneArgs(benchmark::internal::Benchmark* b) {
  for (int scene = 0; scene < kSceneCases; ++scene) {
    for (int point = 0; point < 3; ++point) {
      for (int twoByTwo = 0; twoByTwo < 2; ++twoByTwo) b->Args({scene, point, twoByTwo});
    }
  }
}
BENCHMARK(BM_Scene)->Apply(sceneArgs)->Iterations(kTimedFrames)->Unit(benchmark::kMillisecond);

// The loader from construction to its last frame: script loading, the
// nineteen textures and the five 640x480 stills.
void BM_Loader(benchmark::State& state) {
  allocateFrameBuffers();
  for (auto _ : state) {
    LoaderScene loader;
    loader.start(0, 0);
    while (loader.render(0, 0)) {
    }
    loader.finish();
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_mb"] = usage.ru_maxrss / 1024.0;
}
BENCHMARK(BM_Loader)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
