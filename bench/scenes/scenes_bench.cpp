// Frame times of the traced scenes at their slowest moments, on pools of
// several thread counts.
//
// Each case plays its scene from the moment the song reaches it, at 25
// frames per second of the song's clock, up to the start of its slowest two
// seconds (untimed), then times those 50 frames. The moments were found by
// lumvora-frame-times (every frame of a run timed on one thread, fastest of
// six runs), separately for 1*1 and 2*2. Earlier scenes are started and
// finished first so that the tracer settings they leave are in place.
//
// Arguments: scene, 2*2, threads (0: the CPUs this process may run on).
// `--hd K` before or among the library's options traces every case at
// frame scale K (the moments are those found at K = 1).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scenes/loader_scene.h"
#include "scenes/shared_resources.h"
#include "shell/frame_buffers.h"
#include "tools/lumvora-frame-times/traced_scenes.h"
#include "tracer/tracer.h"
#include "tracer/worker_pool.h"

namespace {

constexpr int32_t kFrameMs = 40;
constexpr int kTimedFrames = 50;

// Play time (ms) at which each scene's slowest two seconds start, at 1*1
// and at 2*2, in the order of TracedScenes: the "play ms" column of
// `taskset -c N lumvora-frame-times --threads 1 --runs 6 [--2x2]`.
const int32_t kSlowestMs[kTracedScenes][2] = {
    {13080, 24720},   {45826, 33266},   {55678, 57238},   {70393, 71513},   {82089, 82089},
    {94450, 94250},   {106583, 106583}, {131522, 131522}, {133498, 143698}, {146853, 146853},
};
// The same above frame scale 1, where the traced part of a frame weighs
// more against its 2D part: `lumvora-frame-times --hd 4 --threads 8
// --runs 2 [--2x2]`.
const int32_t kSlowestMsFiner[kTracedScenes][2] = {
    {24240, 24720},   {33226, 33386},   {57998, 57998},   {70633, 68153},   {82089, 82129},
    {90050, 90130},   {106503, 106543}, {131522, 131522}, {143138, 143698}, {146853, 146813},
};

// The frame scale of every case, from --hd K (default 1).
int32_t gScale = 1;

// One pool per thread count, kept for the process.
WorkerPool& poolOf(int threads) {
  static std::map<int, std::unique_ptr<WorkerPool>> pools;
  std::unique_ptr<WorkerPool>& p = pools[threads];
  if (!p) p = std::make_unique<WorkerPool>(threads);
  return *p;
}

int threadsOf(const benchmark::State& state) {
  return state.range(2) > 0 ? int(state.range(2)) : cpusAllowed();
}

void usePool(WorkerPool* pool) {
  gMainTracer->pool = pool;
  gOverlayTracer->pool = pool;
  gStillTracer->pool = pool;
}

// What every traced case does first: the loader's textures and tracers
// (made once), then the render mode the case asks for.
bool startCase(benchmark::State& state, bool twoByTwo) {
  if (!runLoader(gScale)) {
    state.SkipWithError("out of memory for the frame buffers");
    return false;
  }
  gRender2x2 = twoByTwo;
  gMainTracer->render2x2 = twoByTwo;
  gOverlayTracer->render2x2 = twoByTwo;
  return true;
}

void BM_SlowestMoment(benchmark::State& state) {
  static const std::vector<SongMoment> timeline = songTimeline();
  const bool twoByTwo = state.range(1) != 0;
  if (!startCase(state, twoByTwo)) return;
  const int i = int(state.range(0));
  const int threads = threadsOf(state);
  usePool(&poolOf(threads));

  auto scenes = std::make_unique<TracedScenes>();
  const SongMoment begin = startTracedScene(*scenes, timeline, i);
  Scene* scene = scenes->scene[i];
  const int32_t from = (gScale > 1 ? kSlowestMsFiner : kSlowestMs)[i][twoByTwo];
  int32_t ms = begin.ms;
  for (; ms < from; ms += kFrameMs) {
    const SongMoment now = momentAt(timeline, ms);
    scene->render(now.position, now.ms);
  }
  // The song moments of the timed frames, looked up beforehand.
  SongMoment timed[kTimedFrames];
  for (SongMoment& m : timed) {
    m = momentAt(timeline, ms);
    ms += kFrameMs;
  }
  int k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(scene->render(timed[k].position, timed[k].ms));
    ++k;
  }
  scene->finish();
  usePool(nullptr);
  state.SetLabel(std::string(TracedScenes::kNames[i]) + (twoByTwo ? " 2x2 " : " 1x1 ") +
                 std::to_string(threads) + " threads");
  state.counters["threads"] = threads;
  state.counters["from_s"] = (from - begin.ms) * 0.001;
}

void sceneArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"scene", "2x2", "threads"});
  for (int scene = 0; scene < kTracedScenes; ++scene) {
    for (int twoByTwo = 0; twoByTwo < 2; ++twoByTwo) {
      for (int threads : {1, 2, 4, 8, 0}) b->Args({scene, twoByTwo, threads});
    }
  }
}
BENCHMARK(BM_SlowestMoment)
    ->Apply(sceneArgs)
    ->Iterations(kTimedFrames)
    ->Unit(benchmark::kMillisecond);

// A copy of tracer src K times the size in each direction, as the frame
// scale builds its tracers (window, pixel scale, bilinear texels), with the
// same world, camera and settings; grid step src's times gridFactor.
std::unique_ptr<Tracer> scaledCopy(const Tracer& src, int k, int gridFactor, WorkerPool* pool) {
  auto t = std::make_unique<Tracer>(src.width * k, src.height * k);
  t->setPixelScale(k);
  t->setFocalLength(src.focalLength);
  t->bilinearTexels = k > 1;
  t->windowLeft = src.windowLeft * k;
  t->windowTop = src.windowTop * k;
  t->windowRight = src.windowRight * k;
  t->windowBottom = src.windowBottom * k;
  t->gridStep = src.gridStep * gridFactor;
  t->render2x2 = src.render2x2;
  t->colorThreshold = src.colorThreshold;
  t->lightThreshold = src.lightThreshold;
  t->highlightThreshold = src.highlightThreshold;
  t->maxDepth = src.maxDepth;
  t->fogEnabled = src.fogEnabled;
  t->fogNear = src.fogNear;
  t->fogFar = src.fogFar;
  t->fogScale = src.fogScale;
  t->drawMisses = src.drawMisses;
  t->brighten = src.brighten;
  t->flaresEnabled = false;
  t->backgroundColor = src.backgroundColor;
  t->ambientColor = src.ambientColor;
  t->camera = src.camera;
  t->pool = pool;
  for (auto* n = src.shapes.head; n; n = n->next) t->addShape(n->item);
  for (auto* n = src.lights.head; n; n = n->next) t->addLight(n->item);
  return t;
}

// The traced part of the first frame of a scene's slowest two seconds,
// through the tracer's interface at K times the size of the frame (run it
// at --hd 1): the main tracer's frame, then the overlay's where the scene has
// one. Sprites and flares stay behind. Arguments: scene, 2*2, K, grid
// factor (1: the grid step of the frame scale, 8 pixels; K: a grid scaled
// with the frame).
void BM_TracedAtScale(benchmark::State& state) {
  static const std::vector<SongMoment> timeline = songTimeline();
  const bool twoByTwo = state.range(1) != 0;
  if (!startCase(state, twoByTwo)) return;
  const int i = int(state.range(0));
  const int k = int(state.range(2));
  const int gridFactor = int(state.range(3));
  auto scenes = std::make_unique<TracedScenes>();
  const SongMoment begin = startTracedScene(*scenes, timeline, i);
  for (int32_t ms = begin.ms; ms <= kSlowestMs[i][twoByTwo]; ms += kFrameMs) {
    const SongMoment now = momentAt(timeline, ms);
    scenes->scene[i]->render(now.position, now.ms);
  }

  WorkerPool* pool = &poolOf(1);
  auto main = scaledCopy(*gMainTracer, k, gridFactor, pool);
  auto overlay =
      gOverlayTracer->shapeCount > 0 ? scaledCopy(*gOverlayTracer, k, gridFactor, pool) : nullptr;
  std::vector<uint32_t> frame(size_t(main->width) * size_t(main->height), 0);
  int64_t rays = 0;
  for (auto _ : state) {
    main->render(frame.data());
    rays = main->eyeRaysTraced;
    if (overlay) {
      overlay->render(frame.data());
      rays += overlay->eyeRaysTraced;
    }
    benchmark::DoNotOptimize(frame.data());
  }
  scenes->scene[i]->finish();
  state.SetLabel(std::string(TracedScenes::kNames[i]) + (twoByTwo ? " 2x2" : " 1x1") +
                 " K=" + std::to_string(k) + " grid " + std::to_string(main->gridStep));
  state.counters["eye_rays"] = double(rays);
}

void scaledArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"scene", "2x2", "K", "grid"});
  for (int scene = 0; scene < kTracedScenes; ++scene) {
    for (int twoByTwo = 0; twoByTwo < 2; ++twoByTwo) {
      for (int grid : {1, 4}) b->Args({scene, twoByTwo, 4, grid});
    }
  }
}
BENCHMARK(BM_TracedAtScale)->Apply(scaledArgs)->Unit(benchmark::kMillisecond);

// The loader from construction to its last frame: script loading, the
// nineteen textures and the five stills (640x480 at frame scale 1), these on
// a pool of the given thread count (0: all the process may run on).
void BM_Loader(benchmark::State& state) {
  gBilinearTexels = gScale > 1;
  if (!allocateFrameBuffers(gScale)) {
    state.SkipWithError("out of memory for the frame buffers");
    return;
  }
  const int threads = state.range(0) > 0 ? int(state.range(0)) : cpusAllowed();
  WorkerPool& pool = poolOf(threads);
  for (auto _ : state) {
    LoaderScene loader;
    usePool(&pool);
    loader.start(0, 0);
    while (loader.render(0, 0)) {
    }
    loader.finish();
  }
  usePool(nullptr);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["threads"] = threads;
  state.counters["peak_rss_mb"] = usage.ru_maxrss / 1024.0;
}
BENCHMARK(BM_Loader)->Arg(1)->Arg(4)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond);

// --hd K (or --hd=K), taken out before the benchmark library reads the
// rest. False with a message for a scale out of range.
bool takeFrameScale(int* argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    const std::string a = argv[i];
    std::string value;
    if (a == "--hd" && i + 1 < *argc) {
      value = argv[++i];
    } else if (a.rfind("--hd=", 0) == 0) {
      value = a.substr(5);
    } else {
      argv[kept++] = argv[i];
      continue;
    }
    gScale = std::atoi(value.c_str());
    if (gScale < 1 || gScale > kMaxFrameScale) {
      std::fprintf(stderr, "scenes_bench: --hd takes 1..%d, not '%s'\n", kMaxFrameScale,
                   value.c_str());
      return false;
    }
  }
  *argc = kept;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!takeFrameScale(&argc, argv)) return 2;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::AddCustomContext("frame", std::to_string(kBaseFrameWidth * gScale) + "x" +
                                           std::to_string(kBaseFrameHeight * gScale));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
