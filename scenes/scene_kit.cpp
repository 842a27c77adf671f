#include "scenes/scene_kit.h"

#include <algorithm>
#include <cmath>

#include "gfx2d/font.h"
#include "gfx2d/tracks.h"
#include "gfx2d/pixel_ops.h"
#include "scenes/shared_resources.h"
#include "shell/frame_buffers.h"
#include "shell/scene.h"
#include "texgen/random.h"
#include "tracer/camera.h"
#include "tracer/tracer.h"
#include "tracer/worker_pool.h"

namespace {

// A 16.16 coordinate of a whole pixel.
constexpr int32_t fixed(int32_t pixels) { return pixels * 65536; }

}  // namespace

float sceneStartTime(int32_t milliseconds) { return static_cast<float>(milliseconds) * 0.001f; }

float sceneLocalTime(int32_t milliseconds, float startTime) {
  const float tau = static_cast<float>(milliseconds) * 0.001f - startTime;
  return tau > 0.0f ? tau : 0.001f;
}

uint32_t fadingAlpha(float u, float ratePerSecond) {
  const float faded = u * ratePerSecond;
  if (faded <= 0.0f) return 0xFFFF;
  if (faded >= 65535.0f) return 0;
  return 0xFFFFu - static_cast<uint32_t>(faded);
}

int clampLevel(int level) { return level < 0 ? 0 : (level > 255 ? 255 : level); }

bool textLookAt(const TextWindow& window, float tau, TextLook* look) {
  if (!insideWindow(tau, window.open, window.close)) return false;
  const float u = tau - window.open;
  look->size = window.sizeBase + window.sizeRate * u;
  look->alpha = fadingAlpha(u, window.alphaRate);
  return true;
}

float px(float picture) { return picture * static_cast<float>(gFrameScale); }
int32_t px(int32_t picture) { return picture * gFrameScale; }

void drawPictureText(const char* text, float x, float y, float size, uint32_t colour,
                     uint32_t alpha, RowSpan rows) {
  drawText(text, px(x), px(y), px(size), colour, alpha, gFrameScale, rows);
}

void drawPictureTextCentred(const char* text, float y, float size, uint32_t colour,
                            uint32_t alpha, RowSpan rows) {
  drawTextCentred(text, px(y), px(size), colour, alpha, gFrameScale, rows);
}

// Below this many pixels a pass costs less than handing it out.
constexpr int64_t kPixelsWorthSharing = int64_t{1} << 18;

namespace {

WorkerPool& framePool() {
  return gMainTracer && gMainTracer->pool ? *gMainTracer->pool : WorkerPool::shared();
}

void drawTextWindowsOnRows(const TextWindow* windows, int count, float tau, uint32_t color,
                           RowSpan rows) {
  for (int i = 0; i < count; ++i) {
    const TextWindow& w = windows[i];
    TextLook look;
    if (!textLookAt(w, tau, &look)) continue;
    if (w.centred) {
      drawPictureTextCentred(w.text, w.y, look.size, color, look.alpha, rows);
    } else {
      drawPictureText(w.text, w.x, w.y, look.size, color, look.alpha, rows);
    }
  }
}

}  // namespace

TextReach textReach(float y, float size) {
  const float baseline = px(y);
  const float scaled = px(size);
  return {baseline - 3.0f * scaled, baseline + 2.0f * scaled};
}

// At the larger frame scales the strokes of a few lines of text take as
// long as a good part of the traced frame on one thread. Each thread takes
// a piece of the rows the texts reach, the first and the last piece also
// the rows above and below them; each piece walks every stroke and draws
// only its own rows, so each pixel gets the blends it gets from the whole
// texts, in the same order.
void forTextRows(TextReach reach, void* context, TextRowsWork work) {
  WorkerPool& pool = framePool();
  const int32_t rows = gClipHeight;
  if (pool.size() == 1 || int64_t{rows} * gFrameWidth < kPixelsWorthSharing) {
    work(context, {});
    return;
  }
  const float last = static_cast<float>(rows);
  const auto from = static_cast<int32_t>(std::clamp(reach.top, 0.0f, last));
  const auto to = std::max(from, static_cast<int32_t>(std::clamp(reach.bottom, 0.0f, last)));
  const int pieces = pool.size();
  auto edge = [&](int k) { return from + static_cast<int32_t>(int64_t{to - from} * k / pieces); };
  pool.run(pieces, [&](int k, int) {
    work(context, {k == 0 ? 0 : edge(k), k == pieces - 1 ? INT32_MAX : edge(k + 1)});
  });
}

void drawTextWindows(const TextWindow* windows, int count, float tau, uint32_t color) {
  TextReach reach{};
  bool any = false;
  for (int i = 0; i < count; ++i) {
    TextLook look;
    if (!textLookAt(windows[i], tau, &look)) continue;
    const TextReach r = textReach(windows[i].y, look.size);
    reach = any ? TextReach{std::min(reach.top, r.top), std::max(reach.bottom, r.bottom)} : r;
    any = true;
  }
  if (!any) return;
  forTextRows(reach, [&](RowSpan rows) {
    drawTextWindowsOnRows(windows, count, tau, color, rows);
  });
}

// Each row alone, pieces of whole rows over the pool the frame was traced
// on: at the larger frame scales one thread would take as long as a good
// part of the traced frame for a pass over the picture.
void forRowPieces(int32_t rows, void* context, RowPieceWork work) {
  if (rows <= 0) return;
  if (int64_t{rows} * gFrameWidth < kPixelsWorthSharing) {
    work(context, 0, rows);
    return;
  }
  WorkerPool& pool = framePool();
  const int32_t piece = std::max(1, rows / (4 * pool.size()));
  pool.run((rows + piece - 1) / piece, [&](int k, int) {
    const int32_t top = k * piece;
    work(context, top, std::min(piece, rows - top));
  });
}

void blackenLetterbox() {
  const int32_t bottom = px(kLetterboxBottomRow);
  const int32_t topRows = px(kLetterboxTopRows);
  forRowPieces(topRows + gFrameHeight - bottom, [&](int32_t top, int32_t count) {
    // The pieces run over the top rows, then on from the bottom ones.
    for (int32_t row = top; row < top + count; ++row) {
      const int32_t y = row < topRows ? row : bottom + row - topRows;
      fillPixels(gFrame + int64_t{y} * gFrameWidth, 0, gFrameWidth, 1);
    }
  });
}

namespace {

// The two triangles of darkenColumns, on rows top .. top + count - 1.
void darkenColumnRows(int32_t x0, int32_t x1, uint32_t alpha, int32_t top, int32_t count) {
  const int32_t left = fixed(x0);
  const int32_t right = fixed(x1);
  const int32_t bottom = fixed(gFrameHeight);
  fillTriangleRows(left, 0, right, 0, right, bottom, 0, alpha, top, top + count);
  fillTriangleRows(left, 0, left, bottom, right, bottom, 0, alpha, top, top + count);
}

}  // namespace

// Each row gets both triangles in turn, as from one triangle after the
// other over the whole frame.
void darkenColumns(int32_t x0, int32_t x1, uint32_t alpha) {
  forRowPieces(gClipHeight, [&](int32_t top, int32_t count) {
    darkenColumnRows(x0, x1, alpha, top, count);
  });
}

// The strip reaches one column past the frame, which the clip bounds cut
// off.
void darkenEdgeStrip() { darkenColumns(px(kEdgeStripColumn), gFrameWidth + 1, 0xFFFF); }

void fadePicture(int level) {
  const uint32_t grey = static_cast<uint32_t>(clampLevel(level)) * 0x010101u;
  uint32_t* picture = gFrame + int64_t{px(kPictureTopRow)} * gFrameWidth;
  forRowPieces(px(kPictureRows), [&](int32_t top, int32_t count) {
    modulatePixels(picture + int64_t{top} * gFrameWidth, count * gFrameWidth, grey);
  });
}

void placeCamera(Camera& camera, Vec3 eye, Vec3 target, float roll) {
  camera.eye = eye;
  camera.target = target;
  camera.roll = roll;
}

void followTracks(const VectorTrack& eyeTrack, const VectorTrack& targetTrack, float t,
                  float roll, Vec3& eye, Vec3& target, Camera& camera) {
  eye = eyeTrack.evaluate(t);
  target = targetTrack.evaluate(t);
  placeCamera(camera, eye, target, roll);
}

void startSceneClock(Scene& scene, int32_t milliseconds, float& startTime) {
  scene.output = gFrame;
  startTime = sceneStartTime(milliseconds);
  gSceneClock = 0.0f;
}

float randomUnit() { return static_cast<float>(nextRandom()) / 32767.0f; }

BandSpan phraseBand(int k, float m) {
  const float c = m * 0.0005f + static_cast<float>(k) * 0.78539815f;
  const float wave = 30.0f * std::cos(c);
  // Whole picture columns, so that a finer frame shows the same bands.
  return {px(static_cast<int32_t>(wave + 250.0f)),
          px(static_cast<int32_t>(wave + (1.0f - std::sin(c)) * 20.0f + 255.0f))};
}

// Each row gets every band in turn, as from one band after the other.
void darkenSwayingBands(float m) {
  BandSpan bands[kBandCount];
  for (int k = 0; k < kBandCount; ++k) bands[k] = phraseBand(k, m);
  forRowPieces(gClipHeight, [&](int32_t top, int32_t count) {
    for (const BandSpan& band : bands) darkenColumnRows(band.x0, band.x1, 0x4000, top, count);
  });
}
