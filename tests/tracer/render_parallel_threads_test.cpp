// After the frame's preparation, eye rays of disjoint pixels can be traced
// on several threads with the same results as one after the other: tracing
// a pixel writes nothing but that pixel's own records.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/tracer/render_doubles.h"
#include "tracer/blob.h"
#include "tracer/box.h"
#include "tracer/csg_node.h"
#include "tracer/cylinder.h"
#include "tracer/light.h"
#include "tracer/plane.h"
#include "tracer/sphere.h"
#include "tracer/tracer.h"

namespace {

// Traces one scene twice through traceRay, first on the test's own thread and then on four
// threads, and compares what each pass left behind. The scene mixes surface kinds, with
// reflection, transparency, fog and two lights, so that rays take many paths through the tracer.
// prepareFrame runs once, after the scene is complete and before either pass. traceRows writes the
// colours and recordsOf then gathers them with the tracer's pixel records into a snapshot, which
// must be taken before the next pass overwrites those records.
constexpr int kW = 96, kH = 64;

struct Records {
  std::vector<uint32_t> color, light, highlight;
  // Compared by address, which works because both passes trace the same shape objects.
  std::vector<const Shape*> hit;
  std::vector<int32_t> u, v;
  bool operator==(const Records&) const = default;
};

// Traces the eye rays of rows first, first + step, ... into out.
void traceRows(Tracer& t, std::vector<uint32_t>& out, int first, int step) {
  // Calls with the same step and different first values below it share no row, and so no element
  // of out: with step 4, each of four threads gets 16 of the 64 rows.
  for (int y = first; y < kH; y += step) {
    for (int x = 0; x < kW; ++x) {
      const int i = y * kW + x;
      Vec3 dir = t.camera->cameraToWorld.transformDirection(t.rayTable[i]);
      out[i] = t.traceRay(t.camera->eye, dir, 1, nullptr, i, true);
    }
  }
}

Records recordsOf(const Tracer& t, const std::vector<uint32_t>& out) {
  Records r{out, {}, {}, {}, {}, {}};
  for (int i = 0; i < kW * kH; ++i) {
    r.hit.push_back(t.pixelRecords[i].hit);
    // Only the records a hit writes are compared.
    const bool hit = t.pixelRecords[i].hit != nullptr;
    // A miss is entered as 0, so that whatever its record still holds cannot make two snapshots
    // differ.
    r.light.push_back(hit ? t.pixelRecords[i].light : 0);
    r.highlight.push_back(hit ? t.pixelRecords[i].highlight : 0);
    // Texture coordinates count only where the shape hit is textured or bumped; elsewhere they are
    // entered as 0 too.
    const bool mapped = hit && (t.pixelRecords[i].hit->textured || t.pixelRecords[i].hit->bumped);
    r.u.push_back(mapped ? t.pixelRecords[i].tex.u : 0);
    r.v.push_back(mapped ? t.pixelRecords[i].tex.v : 0);
  }
  return r;
}

TEST(RenderParallel, FourThreadsTraceWhatOneThreadTraces) {
  std::vector<uint32_t> tex = makeTexture(0x806040, 9, 0xffffff);
  std::vector<uint8_t> bumps(256 * 256);
  // The cast keeps the low eight bits, so the heights wrap: i = 8 gives 37, and i = 56 gives 259,
  // stored as 3.
  for (int i = 0; i < 256 * 256; ++i) bumps[i] = uint8_t(i * 37 >> 3);

  Tracer tracer(kW, kH);
  tracer.setFocalLength(150.0f);
  tracer.maxDepth = 3;
  tracer.fogEnabled = true;
  tracer.fogFar = 200.0f;
  tracer.fogScale = 1.0f / 200.0f;
  tracer.ambientColor = 0x202020;
  tracer.camera->eye = {0.0f, 4.0f, -6.0f};
  tracer.camera->target = {0.0f, 0.0f, 10.0f};

  Plane floor;
  floor.position = {0.0f, -2.0f, 0.0f};
  floor.setDirection({0.0f, 1.0f, 0.0f});
  floor.setTextureAxisU({1.0f, 0.0f, 0.0f});
  floor.setTextureAxisV({0.0f, 0.0f, 1.0f});
  floor.setTexture(tex.data());
  floor.setTextureScale(16.0f, 16.0f);
  floor.setReflection(0.4f);
  Sphere ball, bite, glass, bumpy;
  ball.position = {-3.0f, 0.0f, 10.0f};
  ball.radius = 2.0f;
  ball.setTextureSpecular(tex.data(), 16);
  bite.position = {-2.0f, 1.0f, 8.5f};
  bite.radius = 1.3f;
  bite.setTexture(tex.data());
  CsgNode carved(&ball, '-', &bite);
  // The ball's own sphere is bound enough, since subtracting the bite can only take away from the
  // ball.
  carved.setBoundingSphere(ball.position, ball.radius);
  glass.position = {0.5f, 0.0f, 8.0f};
  glass.setTransparency(1.0f, 2.0f);
  bumpy.position = {3.5f, 0.0f, 12.0f};
  bumpy.radius = 1.5f;
  bumpy.setColor(0x80c0ff);
  bumpy.bumped = true;
  bumpy.bumpMap = bumps.data();
  Box box;
  box.position = {0.0f, 0.0f, 16.0f};
  box.direction = {0.3f, 0.6f, 0.1f};
  box.size = 3.0f;
  box.setTexture(tex.data());
  CylinderY pillar;
  pillar.position = {-6.0f, 0.0f, 18.0f};
  pillar.setTexture(tex.data());
  Blob blob(2);
  blob.centres[0] = {5.0f, 3.0f, 20.0f};
  blob.centres[1] = {7.0f, 3.5f, 20.0f};
  blob.weights[0] = blob.weights[1] = 2.0f;
  blob.threshold = 1.5f;
  blob.marchSteps = 7;
  blob.refineSteps = 5;
  blob.setTexture(tex.data());
  Light lamp, spot;
  lamp.position = {-8.0f, 10.0f, 0.0f};
  lamp.setColor(0xffffff);
  spot.position = {6.0f, 8.0f, 4.0f};
  spot.target = {2.0f, -2.0f, 10.0f};
  spot.setSpotCone(0.3f, 0.6f);
  spot.setColor(0xff8040);
  // The element type is spelled out because the addresses have different pointer types, from which
  // a plain braced list could not deduce one.
  for (Shape* s : std::initializer_list<Shape*>{&floor, &carved, &glass, &bumpy, &box, &pillar,
                                                &blob}) {
    tracer.addShape(s);
  }
  tracer.addLight(&lamp);
  tracer.addLight(&spot);
  tracer.prepareFrame();

  std::vector<uint32_t> out(kW * kH, 0);
  traceRows(tracer, out, 0, 1);
  const Records serial = recordsOf(tracer, out);

  // Clears the colours of the first pass, so that a pixel no thread traced cannot pass with its
  // old colour.
  std::fill(out.begin(), out.end(), 0u);
  std::vector<std::thread> threads;
  // k is captured by value because the loop changes it while the threads run. The rest may be
  // captured by reference, as the threads are joined before those objects go.
  for (int k = 0; k < 4; ++k) threads.emplace_back([&, k] { traceRows(tracer, out, k, 4); });
  // The joins must come before the snapshot, which reads what the threads write.
  for (std::thread& t : threads) t.join();
  const Records parallel = recordsOf(tracer, out);

  EXPECT_TRUE(serial == parallel);
  // The world is seen: most pixels hit something, several kinds of surface.
  int hits = 0;
  for (const Shape* s : serial.hit) hits += s != nullptr;
  // Two passes that saw nothing would be equal as well, so more than 3072 of the 6144 pixels must
  // hit a shape.
  EXPECT_GT(hits, kW * kH / 2);
}

}  // namespace
