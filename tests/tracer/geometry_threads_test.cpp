/*
 * Traces a 64 by 64 grid of pixels through one shared scene, first on the main thread and then on
 * four threads at once, and compares the answers exactly. The Scene constructor does the
 * preparing, so the threads only call the const trace on finished shapes. Each thread fills its
 * own result vector, and the results are read after the joins.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tracer/blob.h"
#include "tracer/box.h"
#include "tracer/csg_node.h"
#include "tracer/cylinder.h"
#include "tracer/plane.h"
#include "tracer/sphere.h"

// Once prepared, shapes are only read by rays: several threads tracing the
// same prepared shapes get bit-identical answers to one thread.

namespace {

struct Answer {
  HitSpan span;
  Vec3 normal;
  TextureCoords tex;
};

// shapes and carved hold addresses of the member shapes, so a Scene has to stay where it was
// built. ball and hole are not listed in shapes; rays reach them through carved.
struct Scene {
  Sphere ball;
  Sphere hole;
  Plane floor;
  CylinderY pillar;
  Box box;
  Blob blob{2};
  CsgNode* carved = nullptr;
  std::vector<Shape*> shapes;

  Scene() {
    ball.radius = 2;
    ball.bumped = true;
    hole.position = {1, 1, -1};
    carved = new CsgNode(&ball, '-', &hole);
    floor.setDirection({0, 1, 0});
    floor.position = {0, -2, 0};
    floor.setTextureAxisU({1, 0, 0});
    floor.setTextureAxisV({0, 0, 1});
    pillar.position = {3, 0, 2};
    pillar.radius = 0.5f;
    box.position = {-3, 0, 1};
    box.direction = {0.3f, 0.6f, 0};
    box.size = 1.5f;
    blob.centres[0] = {0, 2, 3};
    blob.centres[1] = {1, 2.5f, 3};
    blob.weights[0] = 1;
    blob.weights[1] = 1;
    blob.threshold = 1.5f;
    blob.marchSteps = 7;
    blob.refineSteps = 5;
    blob.bumped = true;
    shapes = {carved, &floor, &pillar, &box, &blob};
    // The eye and light positions must equal the ones in trace, because kEyeRay and light rays
    // rely on the terms stored here.
    const Vec3 eye{0, 1, -10};
    for (Shape* s : shapes) {
      s->prepareFrame(eye);
      s->prepareLight(0, {5, 8, -5});
    }
  }
  // The destructor body runs before the members are destroyed, so carved goes while ball and hole
  // still exist.
  ~Scene() { delete carved; }

  // Every query a pixel's eye ray and shadow ray make.
  Answer trace(int pixel) const {
    const Vec3 eye{0, 1, -10};
    // Pixel 0 gives {-0.64, -0.64, 1} before normalizing, and pixel 2080 (row 32, column 32) looks
    // straight along z.
    const Vec3 dir = normalize(Vec3{(pixel % 64 - 32) * 0.02f, (pixel / 64 - 32) * 0.02f, 1});
    Answer a{};
    float best = kSpanFar;
    for (const Shape* s : shapes) {
      const HitSpan span = s->intersect(eye, dir, kEyeRay);
      const SurfaceHit hit = span.nearestHit();
      // The strict comparison lets the earlier shape in the list win a tie, which keeps the choice
      // the same on each run.
      if (hit.shape != nullptr && hit.t < best) {
        best = hit.t;
        a.span = span;
        const Vec3 p = eye + dir * hit.t;
        a.normal = hit.shape->normalAt(p);
        a.tex = hit.shape->mapTexture(p);
        const Vec3 toPoint = normalize(p - Vec3{5, 8, -5});
        // The light ray is tested against s alone. Its first interval joins the eye ray's span, so
        // same compares it too; a nearer shape found later replaces both.
        a.span.append(s->intersect({5, 8, -5}, toPoint, lightRayKind(0)).intervals[0]);
      }
    }
    return a;
  }
};

// Floats are compared without tolerance, as the answers must match exactly. Checking the counts
// first keeps the loop within the intervals of both spans.
bool same(const Answer& a, const Answer& b) {
  if (a.span.count != b.span.count) return false;
  for (int k = 0; k < a.span.count; ++k) {
    const SpanInterval& x = a.span.intervals[k];
    const SpanInterval& y = b.span.intervals[k];
    if (x.tIn != y.tIn || x.tOut != y.tOut || x.inShape != y.inShape || x.outShape != y.outShape) return false;
  }
  return a.normal == b.normal && a.tex.u == b.tex.u && a.tex.v == b.tex.v && a.tex.tangentU == b.tex.tangentU &&
         a.tex.tangentV == b.tex.tangentV;
}

TEST(GeometryThreads, PreparedShapesAnswerIdenticallyFromSeveralThreads) {
  const Scene scene;
  constexpr int kPixels = 64 * 64;
  std::vector<Answer> reference(kPixels);
  for (int i = 0; i < kPixels; ++i) reference[i] = scene.trace(i);

  constexpr int kThreads = 4;
  // The vectors get their full size before the threads start, so each thread writes only to its
  // own elements and needs no lock.
  std::vector<std::vector<Answer>> results(kThreads, std::vector<Answer>(kPixels));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread walks all pixels from a different start, so the same
    // shapes are read at the same time.
    threads.emplace_back([&, t] {
      for (int n = 0; n < kPixels; ++n) {
        // The threads start at pixels 0, 1024, 2048 and 3072 and wrap around; thread 3 reaches
        // pixel 0 at n = 1024. Storing by i keeps the results lined up with reference.
        const int i = (n + t * kPixels / kThreads) % kPixels;
        results[t][i] = scene.trace(i);
      }
    });
  }
  for (std::thread& th : threads) th.join();
  int hits = 0;
  for (int i = 0; i < kPixels; ++i) {
    hits += reference[i].span.count > 0;
    for (int t = 0; t < kThreads; ++t) ASSERT_TRUE(same(results[t][i], reference[i])) << "pixel " << i;
  }
  // More than 1024 pixels must hit something, or the match would mostly compare empty answers.
  EXPECT_GT(hits, kPixels / 4);
}

}  // namespace
