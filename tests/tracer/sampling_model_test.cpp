// The frame sampler against a plain step-by-step model of it: the coarse
// grid, each refinement level with its mixed, textured and plain cells, the
// 2*2 fill and the brightening, written out naively and run on the same
// worlds. The model asks the tracer only for single rays (traceRay,
// relightSample); every decision and every mean is its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "tests/tracer/render_model_world.h"
#include "tracer/tracer.h"
#include "tracer/worker_pool.h"

namespace {

constexpr uint32_t kSentinel = 0x5a5a5a;

uint32_t channel(uint32_t c, int k) { return (c >> (8 * k)) & 255; }

uint32_t fromChannels(const uint32_t ch[3]) { return ch[2] << 16 | ch[1] << 8 | ch[0]; }

uint32_t mean2(uint32_t p, uint32_t q) {
  uint32_t ch[3];
  for (int k = 0; k < 3; ++k) ch[k] = (channel(p, k) + channel(q, k)) / 2;
  return fromChannels(ch);
}

uint32_t mean4(uint32_t p, uint32_t q, uint32_t r, uint32_t t) {
  uint32_t ch[3];
  for (int k = 0; k < 3; ++k) {
    ch[k] = (channel(p, k) + channel(q, k) + channel(r, k) + channel(t, k)) / 4;
  }
  return fromChannels(ch);
}

// Green decides, blue breaks a tie, red is ignored; v is the unpacked level.
bool close(uint32_t p, uint32_t q, uint32_t v) {
  auto diff = [](int a, int b) { return a >= b ? a - b : b - a - 1; };
  int dg = diff(int(channel(p, 1)), int(channel(q, 1)));
  int db = diff(int(channel(p, 0)), int(channel(q, 0)));
  return dg < int(v) || (dg == int(v) && db < int(v));
}

struct Model {
  Tracer& t;
  uint32_t* out;
  uint32_t colorV, lightV, highlightV;
  std::vector<bool> sampled;
  int rays = 0;  // traced against some shape, as the tracer counts them

  bool have(int x, int y) const {
    return x >= 0 && y >= 0 && x < t.width && y < t.height && sampled[y * t.width + x];
  }

  void eyeRay(int i, const Shape* only, bool all) {
    Vec3 dir = t.camera->cameraToWorld.transformDirection(t.rayTable[i]);
    uint32_t c = t.traceRay(t.camera->eye, dir, 1, only, i, all);
    if (t.drawMisses || t.pixelRecords[i].hit) out[i] = c;
    sampled[i] = true;
    if (all || only) ++rays;
  }

  bool edges(const uint32_t* v, const int k[4], uint32_t level) const {
    // a-b, b-d, d-c, c-a with k = {a, b, c, d}
    return close(v[k[0]], v[k[1]], level) && close(v[k[1]], v[k[3]], level) &&
           close(v[k[3]], v[k[2]], level) && close(v[k[2]], v[k[0]], level);
  }
  // The same over one field of the pixel records.
  bool edges(uint32_t PixelRecord::*field, const int k[4], uint32_t level) const {
    const uint32_t v[4] = {t.pixelRecords[k[0]].*field, t.pixelRecords[k[1]].*field,
                           t.pixelRecords[k[2]].*field, t.pixelRecords[k[3]].*field};
    const int corners[4] = {0, 1, 2, 3};
    return edges(v, corners, level);
  }

  bool texClose(const int k[4]) const {
    const int order[5] = {k[0], k[1], k[3], k[2], k[0]};
    for (int e = 0; e < 4; ++e) {
      const TexCoord p = t.pixelRecords[order[e]].tex, q = t.pixelRecords[order[e + 1]].tex;
      if (std::abs(p.u - q.u) >= 0x8000 || std::abs(p.v - q.v) >= 0x8000) return false;
    }
    return true;
  }

  void cell(int x, int y, int s) {
    const int w = t.width, h = s / 2;
    const int a = y * w + x, b = a + s, c = a + s * w, d = c + s;
    const int k[4] = {a, b, c, d};
    const int m1 = a + h, m2 = m1 + h * w, m3 = m2 - h;
    const bool lowerInside = y + h < t.height;
    std::vector<int> news = {m1};
    if (lowerInside) news = {m1, m2, m3};
    auto traceAll = [&](const Shape* only, bool all) {
      for (int m : news) eyeRay(m, only, all);
    };
    if (!(have(x, y) && have(x + s, y) && have(x, y + s) && have(x + s, y + s))) {
      traceAll(nullptr, true);
      return;
    }
    const Shape* T = t.pixelRecords[a].hit;
    if (t.pixelRecords[b].hit != T || t.pixelRecords[c].hit != T || t.pixelRecords[d].hit != T) {
      traceAll(nullptr, true);
      return;
    }
    if (!T && !t.drawMisses) {
      for (int m : news) {
        t.pixelRecords[m].hit = nullptr;
        sampled[m] = true;
      }
      return;
    }
    if (T && T->textured) {
      if (!edges(&PixelRecord::light, k, lightV) || !edges(&PixelRecord::highlight, k, highlightV) ||
          !texClose(k)) {
        traceAll(nullptr, true);
        return;
      }
      for (int m : news) {
        const int corners = m == m2 ? 4 : 2;
        const int p = a, q = m == m3 ? c : b;
        const PixelRecord* r = t.pixelRecords;
        auto mix = [&](uint32_t PixelRecord::*v) {
          return corners == 4 ? mean4(r[a].*v, r[b].*v, r[c].*v, r[d].*v)
                              : mean2(r[p].*v, r[q].*v);
        };
        auto tc = [&](int i) { return r[i].tex; };
        TexCoord uv = corners == 4 ? TexCoord{(tc(a).u + tc(b).u + tc(c).u + tc(d).u) >> 2,
                                              (tc(a).v + tc(b).v + tc(c).v + tc(d).v) >> 2}
                                   : TexCoord{(tc(p).u + tc(q).u) >> 1, (tc(p).v + tc(q).v) >> 1};
        t.pixelRecords[m].hit = T;
        t.pixelRecords[m].tex = uv;
        t.pixelRecords[m].fog = mix(&PixelRecord::fog);
        t.pixelRecords[m].light = mix(&PixelRecord::light);
        t.pixelRecords[m].highlight = mix(&PixelRecord::highlight);
        out[m] = t.relightSample(T, m);
        sampled[m] = true;
      }
      return;
    }
    if (!edges(out, k, colorV)) {
      // An inside-out primitive's near side is not its cavity wall.
      if (T && T->inverted) {
        traceAll(nullptr, true);
      } else {
        traceAll(T, false);
      }
      return;
    }
    const uint32_t means[3] = {mean2(out[a], out[b]), mean4(out[a], out[b], out[c], out[d]),
                               mean2(out[a], out[c])};
    for (size_t n = 0; n < news.size(); ++n) {
      t.pixelRecords[news[n]].hit = T;
      out[news[n]] = means[n];
      sampled[news[n]] = true;
    }
  }

  // Returns the pixels whose fill had all four samples.
  std::vector<bool> fill() {
    std::vector<bool> exact(sampled.size(), false);
    const int w = t.width;
    for (int y = t.windowTop; y < t.windowBottom - 2; y += 2) {
      for (int x = t.windowLeft; x < t.windowRight; x += 2) {
        if (!(have(x, y) && have(x + 2, y) && have(x, y + 2) && have(x + 2, y + 2))) continue;
        const int i = y * w + x;
        const uint32_t p = out[i], q = out[i + 2], r = out[i + 2 * w], s = out[i + 2 * w + 2];
        // Undrawn misses: a pixel between misses only keeps what was there.
        auto hit = [&](int k) { return t.drawMisses || t.pixelRecords[k].hit != nullptr; };
        if (hit(i) || hit(i + 2)) out[i + 1] = mean2(p, q);
        if (hit(i) || hit(i + 2 * w)) out[i + w] = mean2(p, r);
        if (hit(i) || hit(i + 2) || hit(i + 2 * w) || hit(i + 2 * w + 2)) {
          out[i + w + 1] = mean4(p, q, r, s);
        }
        exact[i] = exact[i + 1] = exact[i + w] = exact[i + w + 1] = true;
      }
    }
    return exact;
  }

  // Fills out as render would; the result marks the pixels to compare.
  std::vector<bool> run() {
    sampled.assign(size_t(t.width) * t.height, false);
    t.prepareFrame();
    const int g = t.gridStep;
    for (int y = t.windowTop; y < t.windowBottom; y += g) {
      for (int x = t.windowLeft; x <= t.windowRight - g; x += g) eyeRay(y * t.width + x, nullptr, true);
    }
    const int last = t.render2x2 ? 2 : 1;
    for (int s = g; s > last; s /= 2) {
      for (int y = t.windowTop; y < t.windowBottom; y += s) {
        for (int x = t.windowLeft; x <= t.windowRight - g; x += s) cell(x, y, s);
      }
    }
    std::vector<bool> compare = sampled;
    if (t.render2x2) {
      std::vector<bool> exact = fill();
      for (size_t i = 0; i < compare.size(); ++i) compare[i] = compare[i] || exact[i];
    }
    if (t.brighten) {
      for (int i = 0; i < t.width * t.height; ++i) {
        uint32_t ch[3];
        for (int k = 0; k < 3; ++k) ch[k] = std::min(255u, channel(out[i], k) * 3 / 2);
        out[i] = fromChannels(ch);
      }
    }
    return compare;
  }
};

// The model world over a letterbox window with fog.
struct ModelWorld : ::testing::Test {
  static constexpr int kW = 96, kH = 72;
  ModelScene scene;
  Tracer tracer{kW, kH};

  void SetUp() override {
    scene.install(tracer);
    tracer.setFocalLength(110.0f);
    tracer.maxDepth = 2;
    tracer.fogEnabled = true;
    tracer.fogNear = 0.0f;
    tracer.fogFar = 90.0f;
    tracer.fogScale = 1.0f / 90.0f;
    tracer.windowTop = 8;
    tracer.windowBottom = 64;
    tracer.brighten = true;
    tracer.flaresEnabled = false;
  }

  // Misses left undrawn over the whole frame, as an overlay draws.
  void makeOverlay() {
    tracer.drawMisses = false;
    tracer.fogEnabled = false;
    tracer.brighten = false;
    tracer.windowTop = 0;
    tracer.windowBottom = kH;
  }

  // Renders the frame both ways from the same starting buffer and compares
  // every pixel the model defines; returns how many were compared.
  int compare(uint32_t colorV, uint32_t lightV, uint32_t highlightV) {
    tracer.setColorThreshold(colorV);
    tracer.setLightThreshold(lightV);
    tracer.setHighlightThreshold(highlightV);
    std::vector<uint32_t> actual(kW * kH, kSentinel), expected(kW * kH, kSentinel);
    tracer.render(actual.data());
    Model model{tracer, expected.data(), colorV, lightV, highlightV, {}};
    std::vector<bool> defined = model.run();
    EXPECT_EQ(tracer.eyeRaysTraced, model.rays);
    int compared = 0;
    for (int i = 0; i < kW * kH; ++i) {
      if (!defined[size_t(i)]) continue;
      EXPECT_EQ(actual[size_t(i)], expected[size_t(i)])
          << "pixel " << i % kW << "," << i / kW << std::hex << " " << actual[size_t(i)] << " "
          << expected[size_t(i)];
      if (actual[size_t(i)] != expected[size_t(i)]) return -1;
      ++compared;
    }
    return compared;
  }
};

TEST_F(ModelWorld, EveryGridAndThresholdGivesTheModelsFrame) {
  struct Case {
    int grid;
    uint32_t colorV, lightV, highlightV;
  };
  const Case cases[] = {{8, 16, 32, 16}, {8, 4, 8, 4}, {4, 16, 32, 16}, {8, 64, 64, 64},
                        {2, 16, 32, 16}, {8, 0, 0, 0}};
  for (bool twoByTwo : {false, true}) {
    for (const Case& c : cases) {
      tracer.gridStep = c.grid;
      tracer.render2x2 = twoByTwo;
      const int n = compare(c.colorV, c.lightV, c.highlightV);
      ASSERT_GT(n, (kW - c.grid) * 50) << "grid " << c.grid << " 2x2 " << twoByTwo;
    }
  }
}

// Grid 10 halves to 5 and then to 2: its levels do not sample every corner
// of the next one, so no cell may take its corners for granted.
TEST_F(ModelWorld, AGridThatDoesNotHalveEvenlyGivesTheModelsFrame) {
  for (bool twoByTwo : {false, true}) {
    tracer.gridStep = 10;
    tracer.render2x2 = twoByTwo;
    ASSERT_GT(compare(16, 32, 16), 500) << "2x2 " << twoByTwo;
  }
}

TEST_F(ModelWorld, OverlayWithoutMissesGivesTheModelsFrame) {
  makeOverlay();
  tracer.camera->target = {0.0f, 14.0f, 30.0f};  // the upper part sees nothing
  for (bool twoByTwo : {false, true}) {
    tracer.gridStep = 8;
    tracer.render2x2 = twoByTwo;
    ASSERT_GT(compare(16, 32, 16), (kW - 8) * 50) << twoByTwo;
  }
}

// Cells beside cells that see nothing, over the records and grid misses of
// earlier frames, on one thread and on several.
TEST_F(ModelWorld, OverlayCellsFindWhatTheirNeighboursFindAtTheirEdges) {
  makeOverlay();
  for (const Shape* s : std::initializer_list<const Shape*>{&scene.floor, &scene.mirror,
                                                             &scene.glass, &scene.carved}) {
    ASSERT_TRUE(tracer.removeShape(s));
  }
  EdgeDots world;
  world.install(tracer);
  std::vector<uint32_t> scratch(kW * kH);
  for (int threads : {1, 3}) {
    WorkerPool pool(threads);
    tracer.pool = &pool;
    for (bool twoByTwo : {false, true}) {
      tracer.render2x2 = twoByTwo;
      world.renderEarlierFrames(tracer, scratch.data());
      world.dots(tracer);
      ASSERT_GT(compare(16, 32, 16), (kW - 8) * 50) << threads << " threads, 2x2 " << twoByTwo;
    }
  }
  tracer.pool = nullptr;
}

// Islands in an empty field that move from frame to frame: cells that see
// nothing next to cells that see something on every side, over records the
// frame before left where the islands were.
TEST_F(ModelWorld, OverlayIslandsMovingOverAnEmptyFieldGiveTheModelsFrames) {
  makeOverlay();
  ASSERT_TRUE(tracer.removeShape(&scene.floor));
  for (int grid : {4, 8, 16}) {
    for (bool twoByTwo : {false, true}) {
      tracer.gridStep = grid;
      tracer.render2x2 = twoByTwo;
      for (int frame = 0; frame < 4; ++frame) {
        tracer.camera->target = {-9.0f + 6.0f * float(frame), 4.0f + float(frame), 30.0f};
        ASSERT_GT(compare(16, 32, 16), (kW - grid) * 50)
            << "grid " << grid << " 2x2 " << twoByTwo << " frame " << frame;
      }
    }
  }
}

}  // namespace
