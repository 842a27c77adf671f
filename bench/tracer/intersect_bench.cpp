// Cost of one intersect call per ray for the primitives and a CSG node, for
// eye rays (cached terms) and general rays (terms from the origin).
#include <benchmark/benchmark.h>

#include <vector>

#include "tracer/blob.h"
#include "tracer/box.h"
#include "tracer/csg_node.h"
#include "tracer/cylinder.h"
#include "tracer/plane.h"
#include "tracer/sphere.h"

namespace {

const Vec3 kEye{0, 1, -10};

// A 64x48 fan of unit directions from the eye, most of them aimed at the
// shapes near the origin.
const std::vector<Vec3>& rayFan() {
  static const std::vector<Vec3> fan = [] {
    std::vector<Vec3> dirs;
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 64; ++x) dirs.push_back(normalize(Vec3{(x - 32) * 0.01f, (24 - y) * 0.01f - 0.1f, 1}));
    }
    return dirs;
  }();
  return fan;
}

void runRays(benchmark::State& state, const Shape& shape, RayKind kind) {
  const std::vector<Vec3>& dirs = rayFan();
  int hits = 0;
  for (auto _ : state) {
    for (const Vec3& d : dirs) {
      const HitSpan span = shape.intersect(kEye, d, kind);
      hits += span.nearestHit().shape != nullptr;
      benchmark::DoNotOptimize(span);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(dirs.size()));
  state.counters["hitRatio"] =
      benchmark::Counter(static_cast<double>(hits) / static_cast<double>(state.iterations() * dirs.size()));
}

void BM_SphereIntersect(benchmark::State& state) {
  Sphere s;
  s.radius = 2;
  s.prepareFrame(kEye);
  runRays(state, s, static_cast<RayKind>(state.range(0)));
}

void BM_PlaneIntersect(benchmark::State& state) {
  Plane p;
  p.setDirection({0, 1, 0});
  p.position = {0, -1, 0};
  p.prepareFrame(kEye);
  runRays(state, p, static_cast<RayKind>(state.range(0)));
}

void BM_CylinderIntersect(benchmark::State& state) {
  CylinderY c;
  c.prepareFrame(kEye);
  runRays(state, c, static_cast<RayKind>(state.range(0)));
}

void BM_BoxIntersect(benchmark::State& state) {
  Box b;
  b.size = 3;
  b.direction = {0.3f, 0.7f, 0};
  b.prepareFrame(kEye);
  runRays(state, b, static_cast<RayKind>(state.range(0)));
}

void BM_BlobIntersect(benchmark::State& state) {
  Blob b(3);
  const Vec3 centres[3] = {{-1.5f, 0, 0}, {1.5f, 0.5f, 0}, {0, -1, 1}};
  for (int i = 0; i < 3; ++i) {
    b.centres[i] = centres[i];
    b.weights[i] = 10;
  }
  b.threshold = 12;
  b.marchSteps = 7;
  b.refineSteps = 5;
  b.prepareFrame(kEye);
  runRays(state, b, static_cast<RayKind>(state.range(0)));
}

// A ball carved by three spheres inside a bounding sphere, the deepest tree
// the scenes build.
void BM_CsgIntersect(benchmark::State& state) {
  Sphere ball, hole1, hole2, hole3;
  ball.radius = 2.5f;
  hole1.position = {1.5f, 1, -1.5f};
  hole2.position = {-1.5f, 0, -1.5f};
  hole3.position = {0, -1.5f, -1.5f};
  for (Sphere* h : {&hole1, &hole2, &hole3}) h->radius = 1.2f;
  CsgNode a(&ball, '-', &hole1);
  CsgNode b(&a, '-', &hole2);
  CsgNode c(&b, '-', &hole3);
  c.setBoundingSphere({0, 0, 0}, 2.5f);
  c.prepareFrame(kEye);
  runRays(state, c, static_cast<RayKind>(state.range(0)));
}

// Argument: the ray kind, 1 (eye ray, cached) or 2 (general ray).
BENCHMARK(BM_SphereIntersect)->Arg(kEyeRay)->Arg(kGeneralRay);
BENCHMARK(BM_PlaneIntersect)->Arg(kEyeRay)->Arg(kGeneralRay);
BENCHMARK(BM_CylinderIntersect)->Arg(kEyeRay)->Arg(kGeneralRay);
BENCHMARK(BM_BoxIntersect)->Arg(kEyeRay)->Arg(kGeneralRay);
BENCHMARK(BM_BlobIntersect)->Arg(kEyeRay)->Arg(kGeneralRay);
BENCHMARK(BM_CsgIntersect)->Arg(kEyeRay)->Arg(kGeneralRay);

}  // namespace

BENCHMARK_MAIN();
