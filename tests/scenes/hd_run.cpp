// The whole presentation at frame scale K, recorded and compared with the
// picture-scale run.
//
//   hd_run record K STEP FPS FILE [full]
//     plays the presentation at scale K on the song's own clock at FPS
//     frames per second, the frame-sized tracers at grid step STEP (0: their
//     own), and writes every frame reduced by K x K block
//     means to 320x240 (with `full`, unreduced). The rasterisers' layers
//     (texts, bands, the edge strip) are drawn into a layer of their own
//     through the row table, so the frame holds the rest and the layer's
//     ink is recorded beside it.
//   hd_run compare REFERENCE RUN BOUND
//     compares two records of the same size frame by frame: the mean
//     absolute channel difference of the frames (its distribution is
//     printed per scene; it fails when a frame's mean exceeds BOUND), and
//     per frame the layers' ink: the edge strip's within 1 percent, the
//     rest's within 10 percent and at most 5 percent of it farther than a
//     pixel from the other run's ink.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gfx2d/pixel_ops.h"
#include "scenes/presentation.h"
#include "scenes/scene_kit.h"
#include "scenes/shared_resources.h"
#include "shell/demo_shell.h"
#include "shell/frame_buffers.h"
#include "tests/scenes/timeline_music.h"
#include "tracer/tracer.h"

namespace {

constexpr int kSceneCount = 11;
// Far more than a run at five frames per second shows: a run that does not
// end is stopped there.
constexpr int64_t kMaxFrames = 3000;
// A record never grows past this: a run that would is stopped and fails.
constexpr int64_t kMaxRecordBytes = int64_t(1) << 30;
constexpr uint32_t kUntouched = 0xFF808080u;  // a drawn pixel loses the top byte

struct Header {
  int32_t width, height;
};

struct FrameRecord {
  int32_t scene;
  float renderMs;
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> ink;  // how far the layer strays from grey
};

// The ink of a layer pixel: its largest channel's distance from 0x80, 0
// where nothing was drawn.
int inkOf(uint32_t p) {
  if (p >> 24) return 0;
  int most = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    most = std::max(most, std::abs(int(p >> shift & 255) - 0x80));
  }
  return most;
}

struct RecordingDisplay : Display {
  const DemoShell* shell = nullptr;
  std::vector<uint32_t>* layer = nullptr;
  int32_t reduce = 1;
  FILE* out = nullptr;
  std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
  int64_t frames = 0;
  int64_t bytes = 0;
  bool overflowed = false;

  bool open(int32_t, int32_t) override { return true; }
  void close() override {}
  WindowMessage pollMessage() override {
    return frames >= kMaxFrames || overflowed ? WindowMessage::kQuit : WindowMessage::kNone;
  }

  void present(const uint32_t* frame) override {
    const int64_t frameBytes = int64_t(gFrameWidth / reduce) * (gFrameHeight / reduce) * 5 + 8;
    if (overflowed || bytes + frameBytes > kMaxRecordBytes) {
      overflowed = true;
      return;
    }
    bytes += frameBytes;
    ++frames;
    const auto now = std::chrono::steady_clock::now();
    const float ms = std::chrono::duration<float, std::milli>(now - last).count();
    const int32_t w = gFrameWidth / reduce;
    const int32_t h = gFrameHeight / reduce;
    std::vector<uint32_t> pixels(size_t(w) * h);
    std::vector<uint8_t> ink(size_t(w) * h);
    const int32_t n = reduce * reduce;
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        uint32_t sums[3] = {0, 0, 0};
        uint32_t inkSum = 0;
        for (int32_t j = 0; j < reduce; ++j) {
          for (int32_t i = 0; i < reduce; ++i) {
            const int64_t at = int64_t(y * reduce + j) * gFrameWidth + x * reduce + i;
            for (int c = 0; c < 3; ++c) sums[c] += frame[at] >> (8 * c) & 255;
            inkSum += uint32_t(inkOf((*layer)[at]));
          }
        }
        pixels[size_t(y) * w + x] = sums[0] / n | (sums[1] / n) << 8 | (sums[2] / n) << 16;
        ink[size_t(y) * w + x] = uint8_t(inkSum / n);
      }
    }
    const int32_t scene = shell->sceneIndex();
    std::fwrite(&scene, sizeof scene, 1, out);
    std::fwrite(&ms, sizeof ms, 1, out);
    std::fwrite(pixels.data(), 4, pixels.size(), out);
    std::fwrite(ink.data(), 1, ink.size(), out);
    std::fill(layer->begin(), layer->end(), kUntouched);
    last = std::chrono::steady_clock::now();
  }
};

int record(int32_t k, int32_t step, int32_t fps, const char* path, bool full) {
  const std::vector<SongMoment> timeline = songTimeline();
  if (timeline.empty() || !allocateFrameBuffers(k)) return 1;
  gBilinearTexels = k > 1;
  createSharedTracers(false, gBilinearTexels);
  if (step > 0) gMainTracer->gridStep = gOverlayTracer->gridStep = step;
  std::vector<uint32_t> layer(size_t(gFrameWidth) * gFrameHeight, kUntouched);
  initRowTable(gFrameWidth, gFrameHeight, layer.data());

  FILE* out = std::fopen(path, "wb");
  if (!out) return 1;
  RecordingDisplay display;
  display.layer = &layer;
  display.reduce = full ? 1 : k;
  display.out = out;
  const Header header{gFrameWidth / display.reduce, gFrameHeight / display.reduce};
  std::fwrite(&header, sizeof header, 1, out);
  TimelineMusic music(timeline, 1000 / fps);
  DemoShell shell(display, music);
  display.shell = &shell;
  shell.setPassHook(&music);
  const std::vector<std::unique_ptr<Scene>> scenes = makePresentationScenes();
  shell.scenes.reserve(kSceneCount);
  for (const std::unique_ptr<Scene>& scene : scenes) shell.scenes.add(scene.get());
  const bool ran = shell.run(gFrameWidth, gFrameHeight, 44000, nullptr) &&
                   shell.sceneIndex() == kSceneCount && !display.overflowed;
  if (display.overflowed) std::fprintf(stderr, "hd_run: the record would pass 1 GiB\n");
  shell.shutdown();
  return std::fclose(out) == 0 && ran ? 0 : 1;
}

bool readRecord(const char* path, Header* header, std::vector<FrameRecord>* frames) {
  FILE* in = std::fopen(path, "rb");
  if (!in || std::fread(header, sizeof *header, 1, in) != 1) return false;
  const size_t pixels = size_t(header->width) * header->height;
  for (;;) {
    FrameRecord f;
    if (std::fread(&f.scene, sizeof f.scene, 1, in) != 1) break;
    f.pixels.resize(pixels);
    f.ink.resize(pixels);
    if (std::fread(&f.renderMs, sizeof f.renderMs, 1, in) != 1 ||
        std::fread(f.pixels.data(), 4, pixels, in) != pixels ||
        std::fread(f.ink.data(), 1, pixels, in) != pixels) {
      std::fclose(in);
      return false;
    }
    frames->push_back(std::move(f));
  }
  std::fclose(in);
  return true;
}

double meanDifference(const FrameRecord& a, const FrameRecord& b) {
  double sum = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    for (int shift = 0; shift <= 16; shift += 8) {
      sum += std::abs(int(a.pixels[i] >> shift & 255) - int(b.pixels[i] >> shift & 255));
    }
  }
  return sum / (3.0 * double(a.pixels.size()));
}

// The share of run's ink (left of column `edge`, the texts and bands; the
// edge strip is compared whole) that lies farther than one pixel from any
// ink of the reference: a displaced or wrongly sized layer puts its ink
// where the reference has none.
double strayInk(const FrameRecord& reference, const FrameRecord& run, int32_t width,
                int32_t edge) {
  const int32_t height = int32_t(run.ink.size() / size_t(width));
  double all = 0, stray = 0;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < edge; ++x) {
      const double v = run.ink[size_t(y) * width + x];
      if (v == 0) continue;
      bool near = false;
      for (int32_t j = std::max(0, y - 1); j <= std::min(height - 1, y + 1) && !near; ++j) {
        for (int32_t i = std::max(0, x - 1); i <= std::min(width - 1, x + 1) && !near; ++i) {
          near = reference.ink[size_t(j) * width + i] > 0;
        }
      }
      all += v;
      if (!near) stray += v;
    }
  }
  return all > 0 ? stray / all : 0;
}

double inkMass(const FrameRecord& f, int32_t width, int32_t from, int32_t to) {
  double mass = 0;
  for (size_t i = 0; i < f.ink.size(); ++i) {
    const int32_t x = int32_t(i % size_t(width));
    if (x >= from && x < to) mass += f.ink[i];
  }
  return mass;
}

double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[size_t(q * double(v.size() - 1))];
}

int compare(const char* referencePath, const char* runPath, double bound) {
  Header ha{}, hb{};
  std::vector<FrameRecord> a, b;
  if (!readRecord(referencePath, &ha, &a) || !readRecord(runPath, &hb, &b)) {
    std::fprintf(stderr, "hd_run: cannot read the records\n");
    return 1;
  }
  if (ha.width != hb.width || ha.height != hb.height || a.size() != b.size()) {
    std::fprintf(stderr, "hd_run: the records differ in size (%dx%d %zu frames, %dx%d %zu)\n",
                 ha.width, ha.height, a.size(), hb.width, hb.height, b.size());
    return 1;
  }
  int failures = 0;
  std::vector<double> all;
  std::vector<double> perScene[kSceneCount];
  std::vector<float> msPerScene[kSceneCount];
  double worstMass = 0, worstStray = 0, worstStrip = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].scene != b[i].scene) {
      std::fprintf(stderr, "hd_run: frame %zu shows scene %d, not %d\n", i, b[i].scene, a[i].scene);
      return 1;
    }
    const double d = meanDifference(a[i], b[i]);
    all.push_back(d);
    const int s = std::clamp(a[i].scene, 0, kSceneCount - 1);
    perScene[s].push_back(d);
    msPerScene[s].push_back(b[i].renderMs);
    if (d > bound && failures++ < 10) {
      std::fprintf(stderr, "hd_run: frame %zu (scene %d): mean difference %.2f above %.2f\n", i,
                   a[i].scene + 1, d, bound);
    }
    const int32_t edge = ha.width * kEdgeStripColumn / kBaseFrameWidth;
    const double stripA = inkMass(a[i], ha.width, edge, ha.width);
    const double strip = stripA > 0 ? std::abs(inkMass(b[i], hb.width, edge, hb.width) / stripA - 1) : 0;
    worstStrip = std::max(worstStrip, strip);
    if (strip > 0.01 && failures++ < 10) {
      std::fprintf(stderr, "hd_run: frame %zu (scene %d): edge strip ink off by %.1f%%\n", i,
                   a[i].scene + 1, 100 * strip);
    }
    // Frames whose layers hold less than a short word are too faint to say.
    const double massA = inkMass(a[i], ha.width, 0, edge);
    if (massA < 2000) continue;
    const double mass = std::abs(inkMass(b[i], hb.width, 0, edge) / massA - 1.0);
    const double stray = std::max(strayInk(a[i], b[i], ha.width, edge),
                                  strayInk(b[i], a[i], ha.width, edge));
    worstMass = std::max(worstMass, mass);
    worstStray = std::max(worstStray, stray);
    if ((mass > 0.10 || stray > 0.05) && failures++ < 10) {
      std::fprintf(stderr, "hd_run: frame %zu (scene %d): layer ink off by %.1f%%, %.1f%% astray\n",
                   i, a[i].scene + 1, 100 * mass, 100 * stray);
    }
  }
  std::printf("frames %zu: mean difference min %.2f median %.2f p90 %.2f p99 %.2f max %.2f\n",
              all.size(), quantile(all, 0), quantile(all, 0.5), quantile(all, 0.9),
              quantile(all, 0.99), quantile(all, 1));
  for (int s = 0; s < kSceneCount; ++s) {
    if (perScene[s].empty()) continue;
    std::vector<double> ms(msPerScene[s].begin(), msPerScene[s].end());
    std::printf("scene %2d: %3zu frames, difference median %.2f max %.2f; ms median %.1f max %.1f\n",
                s + 1, perScene[s].size(), quantile(perScene[s], 0.5), quantile(perScene[s], 1),
                quantile(ms, 0.5), quantile(ms, 1));
  }
  std::printf("layers: ink within %.1f%% (edge strip %.1f%%), at most %.1f%% astray\n",
              100 * worstMass, 100 * worstStrip, 100 * worstStray);
  return failures == 0 ? 0 : 1;
}

int usage() {
  std::fprintf(stderr,
               "usage: hd_run record K STEP FPS FILE [full]\n"
               "       hd_run compare REFERENCE RUN BOUND\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 6 && !std::strcmp(argv[1], "record")) {
    const bool full = argc > 6 && !std::strcmp(argv[6], "full");
    return record(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), argv[5], full);
  }
  if (argc == 5 && !std::strcmp(argv[1], "compare")) {
    return compare(argv[2], argv[3], std::atof(argv[4]));
  }
  return usage();
}
