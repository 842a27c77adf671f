// A frame allocates nothing: not per ray, pixel, sprite or frame. Counts
// every operator new of this test program while frames are rendered.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "tests/tracer/render_doubles.h"
#include "tracer/csg_node.h"
#include "tracer/light.h"
#include "tracer/plane.h"
#include "tracer/sphere.h"
#include "tracer/tracer.h"

namespace {
// Replaces the program's global operator new and delete with versions over malloc and free, so
// that plain and array new raise one counter. The test builds a full scene once per setting of
// render2x2 and reads the counter. It then adds a sprite, advances the sprites and renders, three
// times over, and requires the counter to stand where it was. What may allocate during setup, the
// output buffer included, has to come before that first reading. The counter is atomic, so that
// allocations on several threads would be counted too.
std::atomic<long> gAllocations{0};

// Out of line, so that the compiler does not pair an inlined free with the
// operator new it sees and warn about a mismatch.
[[gnu::noinline]] void release(void* p) noexcept { std::free(p); }
}  // namespace

void* operator new(std::size_t n) {
  ++gAllocations;
  // malloc(0) may return null, which would be taken for a failure here, so an empty request asks
  // for one byte.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Goes through the scalar form, so an array allocation counts once.
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

namespace {

TEST(RenderAllocation, FramesWithShadowsReflectionsSpritesAndFlaresAllocateNothing) {
  std::vector<uint32_t> tex = makeTexture(0x808080, 5, 0xffffff);
  for (bool twoByTwo : {false, true}) {
    Tracer tracer(160, 120);
    tracer.setFocalLength(192.0f);
    tracer.gridStep = 8;
    tracer.setColorThreshold(16);
    tracer.setLightThreshold(32);
    tracer.setHighlightThreshold(16);
    tracer.maxDepth = 2;
    tracer.render2x2 = twoByTwo;
    tracer.brighten = true;
    tracer.fogEnabled = true;
    tracer.fogFar = 500.0f;
    tracer.fogScale = 0.002f;
    tracer.camera->eye = {0.0f, 3.0f, -5.0f};
    tracer.camera->target = {0.0f, 0.0f, 8.0f};

    Plane floor;
    floor.setDirection({0.0f, 1.0f, 0.0f});
    floor.position = {0.0f, -2.0f, 0.0f};
    floor.setTextureAxisU({1.0f, 0.0f, 0.0f});
    floor.setTextureAxisV({0.0f, 0.0f, 1.0f});
    floor.setTexture(tex.data());
    floor.setReflection(0.4f);
    Sphere ball, bite, glass;
    ball.position = {-2.0f, 0.0f, 8.0f};
    ball.radius = 2.0f;
    ball.setColor(0x8080a0);
    bite.position = {-1.5f, 0.5f, 6.5f};
    bite.radius = 1.2f;
    glass.position = {2.5f, 0.0f, 8.0f};
    glass.setTransparency(1.0f, 2.0f);
    // The bite's centre lies about 1.66 from the ball's; with its radius of 1.2 it reaches past
    // the ball's surface at 2, so the hollow is open.
    CsgNode carved(&ball, '-', &bite);
    Light lamp, spot;
    lamp.position = {-5.0f, 8.0f, 0.0f};
    lamp.setColor(0xffffff);
    spot.position = {4.0f, 6.0f, 4.0f};
    spot.target = {2.0f, -2.0f, 8.0f};
    spot.setSpotCone(0.3f, 0.5f);
    spot.setColor(0xff8080);
    tracer.addShape(&floor);
    tracer.addShape(&carved);
    tracer.addShape(&glass);
    tracer.addLight(&lamp);
    tracer.addLight(&spot);
    tracer.flare.elementCount = 1;
    tracer.flare.elementTextures[0] = tex.data();
    // x runs from -3 to 2.7 in steps of 0.3 and starts over after 20 sprites, so ten share each
    // starting place.
    for (int i = 0; i < 200; ++i) {
      tracer.addSprite(1.0f, {float(i % 20) * 0.3f - 3.0f, 1.0f, 6.0f}, {0.0f, 1.0f, 0.0f},
                       {0.0f, -9.8f, 0.0f}, tex.data(), 28, 28);
    }
    std::vector<uint32_t> out(160 * 120, 0);

    const long before = gAllocations.load();
    for (int frame = 0; frame < 3; ++frame) {
      tracer.addSprite(1.0f, {0.0f, 1.0f, 6.0f}, {0.5f, 2.0f, 0.0f}, {}, tex.data(), 28, 28);
      tracer.updateSprites(0.04f);
      tracer.render(out.data());
    }
    EXPECT_EQ(gAllocations.load() - before, 0) << "2x2 " << twoByTwo;
    // A frame that traced no rays could pass the check above without proving anything.
    EXPECT_GT(tracer.eyeRaysTraced, 0);
  }
}

}  // namespace
