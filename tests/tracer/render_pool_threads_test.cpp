// The worker pool, and frames rendered on pools of several sizes: every
// thread count gives the frame of one thread, byte for byte, with band and
// grid edges that do not line up.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>
#include <vector>

#include "tests/tracer/render_model_world.h"
#include "tracer/tracer.h"
#include "tracer/worker_pool.h"

namespace {

TEST(WorkerPool, EveryIndexRunsOnceOnAWorkerOfThePool) {
  for (int threads : {1, 2, 7}) {
    WorkerPool pool(threads);
    for (int count : {0, 1, 3, 1000}) {
      std::vector<std::atomic<int>> runs(size_t(count) + 1);
      std::atomic<int> badWorker{0};
      pool.run(count, [&](int i, int worker) {
        runs[size_t(i)].fetch_add(1);
        if (worker < 0 || worker >= pool.size()) badWorker.fetch_add(1);
      });
      for (int i = 0; i < count; ++i) EXPECT_EQ(runs[size_t(i)].load(), 1) << threads << " " << i;
      EXPECT_EQ(runs[size_t(count)].load(), 0);
      EXPECT_EQ(badWorker.load(), 0);
    }
  }
}

// Index 0 opens the caller's share; while it is held up, the other threads
// finish their shares and then take the rest of the caller's.
TEST(WorkerPool, AThreadHeldUpLeavesTheRestOfItsShareToTheOthers) {
  for (int threads : {2, 4}) {
    WorkerPool pool(threads);
    const int count = 40 * threads;
    std::atomic<int> others{0};
    bool allRanMeanwhile = false;
    pool.run(count, [&](int i, int) {
      if (i != 0) {
        others.fetch_add(1);
        return;
      }
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (others.load() < count - 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
      }
      allRanMeanwhile = others.load() == count - 1;
    });
    EXPECT_TRUE(allRanMeanwhile) << threads << " threads";
    EXPECT_EQ(others.load(), count - 1);
  }
}

TEST(WorkerPool, OneThreadRunsInOrderOnTheCaller) {
  WorkerPool pool(1);
  std::vector<int> order;
  const std::thread::id caller = std::this_thread::get_id();
  bool elsewhere = false;
  pool.run(5, [&](int i, int) {
    order.push_back(i);
    elsewhere |= std::this_thread::get_id() != caller;
  });
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_FALSE(elsewhere);
}

TEST(WorkerPool, RunsFromInsideATaskAndFromTwoThreadsAtOnceComplete) {
  WorkerPool pool(4);
  std::vector<int> sums(8, 0);
  // Inner runs are serial on the task's thread, with that task's worker.
  pool.run(8, [&](int i, int worker) {
    pool.run(10, [&](int j, int innerWorker) {
      sums[size_t(i)] += j;
      EXPECT_EQ(innerWorker, worker);
    });
  });
  EXPECT_EQ(sums, std::vector<int>(8, 45));

  std::atomic<long> total{0};
  auto work = [&] {
    for (int k = 0; k < 50; ++k) pool.run(20, [&](int i, int) { total.fetch_add(i); });
  };
  std::thread other(work);
  work();
  other.join();
  EXPECT_EQ(total.load(), 2L * 50 * 190);
}

struct Frame {
  std::vector<uint32_t> pixels;
  int32_t rays;
};

// The model world with sprites and flares, rendered once per pool.
struct PooledFrames : ::testing::Test {
  ModelScene scene;
  std::vector<uint32_t> glow = std::vector<uint32_t>(256 * 256);
  Light beacon;  // in view, so that its flare crosses bands

  void SetUp() override {
    beacon.position = {-3.0f, 7.0f, 20.0f};
    beacon.setColor(0x808080);
    for (int i = 0; i < 256 * 256; ++i) glow[size_t(i)] = uint32_t(i * 2654435761u) & 0x0f0f0f;
  }

  struct Setup {
    int width, height, grid;
    bool twoByTwo, drawMisses;
    int windowTop, windowBottom;
    int scale = 1;
  };

  bool flared = false;

  Frame render(const Setup& s, int threads) {
    WorkerPool pool(threads);
    Tracer t(s.width, s.height);
    t.pool = &pool;
    prepare(t, s);
    std::vector<uint32_t> out = background(s);
    t.render(out.data());
    flared = t.flare.canvas != nullptr;
    return {out, t.eyeRaysTraced};
  }

  // The picture rendered strip after strip in buffers of `rows` rows.
  Frame renderInStrips(const Setup& s, int threads, int rows) {
    WorkerPool pool(threads);
    Tracer t(s.width, rows);
    t.setStrip(s.height, 0);
    t.pool = &pool;
    prepare(t, s);
    std::vector<uint32_t> out = background(s);
    std::vector<uint32_t> strip(size_t(s.width) * size_t(rows));
    int32_t rays = 0;
    for (int top = 0; top < s.height; top += rows) {
      t.setStrip(s.height, top);
      const auto first = out.begin() + ptrdiff_t(top) * s.width;
      const ptrdiff_t held = ptrdiff_t(std::min(rows, s.height - top)) * s.width;
      std::copy(first, first + held, strip.begin());
      t.render(strip.data());
      rays += t.eyeRaysTraced;
      std::copy(strip.begin(), strip.begin() + held, first);
    }
    return {out, rays};
  }

  // The drawn-over background differs per pixel, so a skipped or doubled
  // add shows.
  static std::vector<uint32_t> background(const Setup& s) {
    std::vector<uint32_t> out(size_t(s.width) * size_t(s.height));
    for (size_t i = 0; i < out.size(); ++i) out[i] = uint32_t(i * 40503u) & 0x7f7f7f;
    return out;
  }

  void prepare(Tracer& t, const Setup& s) {
    t.setPixelScale(s.scale);
    t.setFocalLength(192.0f);
    t.gridStep = s.grid;
    t.render2x2 = s.twoByTwo;
    t.drawMisses = s.drawMisses;
    t.brighten = true;
    t.windowTop = s.windowTop;
    t.windowBottom = s.windowBottom;
    t.setColorThreshold(16);
    t.setLightThreshold(32);
    t.setHighlightThreshold(16);
    t.maxDepth = 2;
    t.fogEnabled = true;
    t.fogFar = 500.0f;
    t.fogScale = 0.002f;
    scene.install(t);
    t.addLight(&beacon);
    t.flare.elementCount = 2;
    t.flare.elementTextures[0] = glow.data();
    t.flare.elementTextures[1] = glow.data();
    t.flare.elementOffsets[1] = 1.5f;
    t.flare.setElementSize(0, 90, 70);
    t.flare.setElementSize(1, 40, 40);
    // Sprites across the picture, big ones over band edges, overlapping.
    for (int i = 0; i < 12; ++i) {
      t.addSprite(1.0f, {float(i % 6) * 4.0f - 11.0f, 2.0f + float(i / 6) * 4.0f, 18.0f},
                  {0.3f, 1.0f, 0.0f}, {0.0f, -9.8f, 0.0f}, glow.data(), 12 + 4 * i, 12 + 4 * i);
    }
    t.updateSprites(0.04f);
  }
};

TEST_F(PooledFrames, AnyThreadCountRendersTheFrameOfOneThread) {
  // Heights and windows off the grid step and the band height; a frame of
  // fewer rows than threads; bands of several grid rows with a shorter last
  // one; a step that does not halve evenly; a window of no rows, off the
  // rows of the sprites' pieces.
  const Setup setups[] = {
      {101, 77, 8, false, true, 0, 77},    {101, 77, 8, true, true, 0, 77},
      {160, 120, 8, false, false, 0, 120}, {160, 120, 8, true, false, 5, 113},
      {96, 75, 4, true, true, 3, 74},      {64, 5, 2, false, true, 0, 5},
      {64, 3, 8, true, true, 0, 3},        {200, 150, 4, true, true, 6, 143},
      {200, 150, 4, false, false, 0, 150}, {120, 90, 12, true, true, 4, 88},
      {160, 120, 8, true, true, 31, 31},
  };
  for (const Setup& s : setups) {
    const Frame serial = render(s, 1);
    for (int threads : {2, 3, 7, 16}) {
      const Frame parallel = render(s, threads);
      EXPECT_EQ(parallel.rays, serial.rays) << s.width << "x" << s.height << " on " << threads;
      EXPECT_TRUE(parallel.pixels == serial.pixels)
          << s.width << "x" << s.height << " 2x2 " << s.twoByTwo << " on " << threads;
    }
  }
  // The world is in view and not washed out: rays are traced, the flare is
  // drawn, and most pixels are not white.
  const Frame first = render(setups[0], 1);
  EXPECT_GT(first.rays, 101 * 77 / 16);
  EXPECT_TRUE(flared);
  EXPECT_LT(std::count(first.pixels.begin(), first.pixels.end(), 0xffffffu), 101 * 77 / 2);
}

// At grid step 1 every pixel is traced alone: a picture rendered in strips
// of a few rows, on any thread count, is the picture rendered whole, with
// the sprites and flares that cross the strips' edges.
TEST_F(PooledFrames, StripsAtGridStepOneMakeTheWholePicture) {
  const Setup setups[] = {
      {101, 77, 1, false, true, 0, 77},
      {96, 75, 1, false, false, 9, 68},
      {128, 96, 1, false, true, 6, 90, 2},
  };
  for (const Setup& s : setups) {
    const Frame whole = render(s, 1);
    for (int rows : {1, 6, 16, 33}) {
      for (int threads : {1, 3}) {
        const Frame stripped = renderInStrips(s, threads, rows);
        EXPECT_EQ(stripped.rays, whole.rays) << s.width << "x" << s.height << " in " << rows;
        EXPECT_TRUE(stripped.pixels == whole.pixels)
            << s.width << "x" << s.height << " in strips of " << rows << " on " << threads;
      }
    }
  }
  EXPECT_TRUE(flared);
}

// Cells that see nothing beside cells that see something, over the records
// and grid misses of the frames before, with bands of one grid row.
TEST(PooledOverlay, CellsBesideEmptyOnesRenderTheFrameOfOneThread) {
  constexpr int kW = EdgeDots::kW, kH = EdgeDots::kH;
  constexpr uint32_t kBackground = 0x123456;
  auto render = [&](int threads, bool twoByTwo) {
    WorkerPool pool(threads);
    Tracer t(kW, kH);
    t.pool = &pool;
    t.setFocalLength(110.0f);
    t.render2x2 = twoByTwo;
    EdgeDots world;
    world.install(t);
    Light lamp;
    lamp.position = {-20.0f, 40.0f, 0.0f};
    lamp.setColor(0xd0d0d0);
    t.addLight(&lamp);
    std::vector<uint32_t> out(size_t(kW * kH));
    world.renderEarlierFrames(t, out.data());
    world.dots(t);
    std::fill(out.begin(), out.end(), kBackground);
    t.render(out.data());
    return Frame{out, t.eyeRaysTraced};
  };
  for (bool twoByTwo : {false, true}) {
    const Frame serial = render(1, twoByTwo);
    // The left dot left of the edge it is found on, the top dot above its own.
    EXPECT_NE(serial.pixels[36 * kW + 54], kBackground);
    EXPECT_NE(serial.pixels[14 * kW + 76], kBackground);
    for (int threads : {2, 3, 7}) {
      const Frame parallel = render(threads, twoByTwo);
      EXPECT_EQ(parallel.rays, serial.rays) << threads << " threads, 2x2 " << twoByTwo;
      EXPECT_TRUE(parallel.pixels == serial.pixels) << threads << " threads, 2x2 " << twoByTwo;
    }
  }
}

}  // namespace
