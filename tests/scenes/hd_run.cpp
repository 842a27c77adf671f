// The whole presentation at frame scale K, recorded and compared with the
// picture-scale run.
//
//   hd_run record K GRID MS FILE [full]
//     plays the presentation at scale K on the song's own clock, a frame
//     every MS milliseconds of it, the frame-sized tracers' grid steps
//     chosen for K (GRID `own`), 1 (`every`: every pixel traced) or N
//     times the scenes' steps, and writes every frame reduced by K x K block
//     means to 320x240 (with `full`, unreduced). The rasterisers' layers
//     (texts, bands, the edge strip) are drawn into a layer of their own
//     through the row table, and the tracers' sprites and flares into
//     another, so the frame holds the rest and the two layers' ink is
//     recorded beside it. At most 3000 frames and 1 GiB are written.
//   hd_run compare REFERENCE RUN BOUND
//     compares two records of the same size frame by frame: the mean
//     absolute channel difference of the frames (its distribution is
//     printed per scene; it fails when a frame's mean exceeds BOUND), and
//     per frame the layers' ink: the edge strip's within 1 percent, the
//     texts' and bands' within 10 percent and at most 5 percent of it
//     farther than a pixel from the other run's ink, the sprites' and
//     flares' within 25 percent and at most 25 percent of it astray (the
//     fountain's particles are the loosest: a finer frame shows some that
//     round to nothing, or to another pixel, on the 320x240 one).
#include <time.h>

#include <algorithm>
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
// Far more than a run at a frame every 200 ms shows: a run that does not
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
  std::vector<uint8_t> ink;   // how far the rasterisers' layer strays from grey
  std::vector<uint8_t> glow;  // the sprites' and flares' largest channel
};

int glowOf(uint32_t p) {
  return std::max({int(p & 255), int(p >> 8 & 255), int(p >> 16 & 255)});
}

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

// Processor time of the whole process, all its threads, in milliseconds:
// what a frame costs, whatever else the machine runs meanwhile.
double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

struct RecordingDisplay : Display {
  const DemoShell* shell = nullptr;
  std::vector<uint32_t>* layer = nullptr;
  std::vector<uint32_t>* decorations = nullptr;
  int32_t reduce = 1;
  FILE* out = nullptr;
  double last = cpuMs();
  int64_t frames = 0;
  int64_t bytes = 0;
  bool overflowed = false;

  bool open(int32_t, int32_t) override { return true; }
  void close() override {}
  WindowMessage pollMessage() override {
    return frames >= kMaxFrames || overflowed ? WindowMessage::kQuit : WindowMessage::kNone;
  }

  void present(const uint32_t* frame) override {
    const int64_t frameBytes = int64_t(gFrameWidth / reduce) * (gFrameHeight / reduce) * 6 + 8;
    if (overflowed || bytes + frameBytes > kMaxRecordBytes) {
      overflowed = true;
      return;
    }
    bytes += frameBytes;
    ++frames;
    const float ms = float(cpuMs() - last);
    const int32_t w = gFrameWidth / reduce;
    const int32_t h = gFrameHeight / reduce;
    std::vector<uint32_t> pixels(size_t(w) * h);
    std::vector<uint8_t> ink(size_t(w) * h);
    std::vector<uint8_t> glow(size_t(w) * h);
    const int32_t n = reduce * reduce;
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        uint32_t sums[3] = {0, 0, 0};
        uint32_t inkSum = 0, glowSum = 0;
        for (int32_t j = 0; j < reduce; ++j) {
          for (int32_t i = 0; i < reduce; ++i) {
            const int64_t at = int64_t(y * reduce + j) * gFrameWidth + x * reduce + i;
            for (int c = 0; c < 3; ++c) sums[c] += frame[at] >> (8 * c) & 255;
            inkSum += uint32_t(inkOf((*layer)[at]));
            glowSum += uint32_t(glowOf((*decorations)[at]));
          }
        }
        pixels[size_t(y) * w + x] = sums[0] / n | (sums[1] / n) << 8 | (sums[2] / n) << 16;
        ink[size_t(y) * w + x] = uint8_t(inkSum / n);
        glow[size_t(y) * w + x] = uint8_t(glowSum / n);
      }
    }
    const int32_t scene = shell->sceneIndex();
    std::fwrite(&scene, sizeof scene, 1, out);
    std::fwrite(&ms, sizeof ms, 1, out);
    std::fwrite(pixels.data(), 4, pixels.size(), out);
    std::fwrite(ink.data(), 1, ink.size(), out);
    std::fwrite(glow.data(), 1, glow.size(), out);
    std::fill(layer->begin(), layer->end(), kUntouched);
    std::fill(decorations->begin(), decorations->end(), 0u);
    last = cpuMs();
  }
};

int record(int32_t k, const char* grid, int32_t frameMs, const char* path, bool full) {
  const std::vector<SongMoment> timeline = songTimeline();
  if (timeline.empty() || frameMs < 1 || !allocateFrameBuffers(k)) return 1;
  gBilinearTexels = k > 1;
  createSharedTracers(false, gBilinearTexels);
  if (std::strcmp(grid, "own") != 0) {
    gGridStepFactor = std::strcmp(grid, "every") == 0 ? 0 : std::atoi(grid);
    if (gGridStepFactor < 0) return 1;
    gMainTracer->gridStep = gOverlayTracer->gridStep = frameGridStep(8);
  }
  std::vector<uint32_t> layer(size_t(gFrameWidth) * gFrameHeight, kUntouched);
  initRowTable(gFrameWidth, gFrameHeight, layer.data());
  std::vector<uint32_t> decorations(size_t(gFrameWidth) * gFrameHeight, 0u);
  gMainTracer->decorationLayer = gOverlayTracer->decorationLayer = decorations.data();

  FILE* out = std::fopen(path, "wb");
  if (!out) return 1;
  RecordingDisplay display;
  display.layer = &layer;
  display.decorations = &decorations;
  display.reduce = full ? 1 : k;
  display.out = out;
  const Header header{gFrameWidth / display.reduce, gFrameHeight / display.reduce};
  std::fwrite(&header, sizeof header, 1, out);
  TimelineMusic music(timeline, frameMs);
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
    f.glow.resize(pixels);
    if (std::fread(&f.renderMs, sizeof f.renderMs, 1, in) != 1 ||
        std::fread(f.pixels.data(), 4, pixels, in) != pixels ||
        std::fread(f.ink.data(), 1, pixels, in) != pixels ||
        std::fread(f.glow.data(), 1, pixels, in) != pixels) {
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

// One of a frame's layers: the rasterisers' ink or the tracers' glow.
using Plane = std::vector<uint8_t> FrameRecord::*;

// The share of run's ink in columns from .. to - 1 of plane that lies
// farther than one pixel from any ink of the reference: a displaced or
// wrongly sized layer puts its ink where the reference has none.
double strayInk(const FrameRecord& reference, const FrameRecord& run, Plane plane, int32_t width,
                int32_t from, int32_t to) {
  const std::vector<uint8_t>& ink = run.*plane;
  const std::vector<uint8_t>& near = reference.*plane;
  const int32_t height = int32_t(ink.size() / size_t(width));
  double all = 0, stray = 0;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = from; x < to; ++x) {
      const double v = ink[size_t(y) * width + x];
      if (v == 0) continue;
      bool close = false;
      for (int32_t j = std::max(0, y - 1); j <= std::min(height - 1, y + 1) && !close; ++j) {
        for (int32_t i = std::max(0, x - 1); i <= std::min(width - 1, x + 1) && !close; ++i) {
          close = near[size_t(j) * width + i] > 0;
        }
      }
      all += v;
      if (!close) stray += v;
    }
  }
  return all > 0 ? stray / all : 0;
}

double inkMass(const FrameRecord& f, Plane plane, int32_t width, int32_t from, int32_t to) {
  const std::vector<uint8_t>& ink = f.*plane;
  double mass = 0;
  for (size_t i = 0; i < ink.size(); ++i) {
    const int32_t x = int32_t(i % size_t(width));
    if (x >= from && x < to) mass += ink[i];
  }
  return mass;
}

// How a layer of one frame compares with the reference's, where the
// reference holds at least minMass of ink there.
struct LayerCheck {
  const char* name;
  Plane plane;
  double minMass, massBound, strayBound;
  double worstMass = 0, worstStray = 0;
  int frames = 0;

  // False when the layer's ink is off by more than the bounds.
  bool holds(const FrameRecord& a, const FrameRecord& b, int32_t width, int32_t from, int32_t to,
             double* mass, double* stray) {
    *mass = *stray = 0;
    const double massA = inkMass(a, plane, width, from, to);
    if (massA < minMass) return true;
    ++frames;
    *mass = std::abs(inkMass(b, plane, width, from, to) / massA - 1.0);
    *stray = std::max(strayInk(a, b, plane, width, from, to), strayInk(b, a, plane, width, from, to));
    worstMass = std::max(worstMass, *mass);
    worstStray = std::max(worstStray, *stray);
    return *mass <= massBound && *stray <= strayBound;
  }
};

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
  double worstStrip = 0;
  // Texts and bands: frames whose layer holds less than a short word are
  // too faint to say. Sprites and flares: frames with less than a small
  // sprite's glow.
  LayerCheck texts{"texts and bands", &FrameRecord::ink, 2000, 0.10, 0.05};
  LayerCheck glows{"sprites and flares", &FrameRecord::glow, 2000, 0.25, 0.25};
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
    const int32_t w = ha.width;
    const int32_t edge = w * kEdgeStripColumn / kBaseFrameWidth;
    const double stripA = inkMass(a[i], &FrameRecord::ink, w, edge, w);
    const double strip =
        stripA > 0 ? std::abs(inkMass(b[i], &FrameRecord::ink, w, edge, w) / stripA - 1) : 0;
    worstStrip = std::max(worstStrip, strip);
    if (strip > 0.01 && failures++ < 10) {
      std::fprintf(stderr, "hd_run: frame %zu (scene %d): edge strip ink off by %.1f%%\n", i,
                   a[i].scene + 1, 100 * strip);
    }
    double mass, stray;
    for (LayerCheck* check : {&texts, &glows}) {
      const int32_t to = check == &texts ? edge : w;
      if (!check->holds(a[i], b[i], w, 0, to, &mass, &stray) && failures++ < 10) {
        std::fprintf(stderr, "hd_run: frame %zu (scene %d): %s' ink off by %.1f%%, %.1f%% astray\n",
                     i, a[i].scene + 1, check->name, 100 * mass, 100 * stray);
      }
    }
  }
  std::printf("frames %zu: mean difference min %.2f median %.2f p90 %.2f p99 %.2f max %.2f\n",
              all.size(), quantile(all, 0), quantile(all, 0.5), quantile(all, 0.9),
              quantile(all, 0.99), quantile(all, 1));
  for (int s = 0; s < kSceneCount; ++s) {
    if (perScene[s].empty()) continue;
    std::vector<double> ms(msPerScene[s].begin(), msPerScene[s].end());
    std::printf("scene %2d: %3zu frames, difference median %.2f max %.2f; cpu ms median %.1f max %.1f\n",
                s + 1, perScene[s].size(), quantile(perScene[s], 0.5), quantile(perScene[s], 1),
                quantile(ms, 0.5), quantile(ms, 1));
  }
  std::printf("edge strip: ink within %.1f%%\n", 100 * worstStrip);
  for (const LayerCheck* check : {&texts, &glows}) {
    std::printf("%s: %d frames, ink within %.1f%%, at most %.1f%% astray\n", check->name,
                check->frames, 100 * check->worstMass, 100 * check->worstStray);
  }
  return failures == 0 ? 0 : 1;
}

int usage() {
  std::fprintf(stderr,
               "usage: hd_run record K own|every|N MS FILE [full]\n"
               "       hd_run compare REFERENCE RUN BOUND\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 6 && !std::strcmp(argv[1], "record")) {
    const bool full = argc > 6 && !std::strcmp(argv[6], "full");
    return record(std::atoi(argv[2]), argv[3], std::atoi(argv[4]), argv[5], full);
  }
  if (argc == 5 && !std::strcmp(argv[1], "compare")) {
    return compare(argv[2], argv[3], std::atof(argv[4]));
  }
  return usage();
}
