/*
 * Draws the test scenes as filled rectangles on the shared frame, in 320x240 coordinates that
 * fillRect scales up. Each render returns false without drawing once its scene is over: the
 * progress bar counts its own frames, the bars compare the song position.
 */
#include "shell/test_pattern.h"

#include "shell/frame_buffers.h"

namespace {

// The rectangle given in 320x240 picture coordinates, on the frame.
void fillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
  const int32_t k = gFrameScale;
  // The far edges are excluded and nothing is clipped, so callers must stay within the picture. At
  // scale 3, x 40..280 covers columns 120..839.
  for (int64_t y = int64_t{y0} * k; y < int64_t{y1} * k; ++y) {
    for (int64_t x = int64_t{x0} * k; x < int64_t{x1} * k; ++x) gFrame[y * gFrameWidth + x] = colour;
  }
}

}  // namespace

void ProgressPatternScene::start(int32_t, int32_t) {
  output = gFrame;
  frames_ = 0;
}

bool ProgressPatternScene::render(int32_t, int32_t) {
  if (frames_ == kFrames) return false;
  ++frames_;
  fillRect(0, 0, kBaseFrameWidth, kBaseFrameHeight, 0x00102040);
  fillRect(40, 110, 280, 130, 0x00303030);
  // frames_ is already counted up here, so the first frame shows 4 units of bar and the 60th
  // reaches x = 280.
  fillRect(40, 110, 40 + 240 * frames_ / kFrames, 130, 0x00E0E0E0);
  return true;
}

void BarsPatternScene::start(int32_t, int32_t milliseconds) {
  output = gFrame;
  startSeconds_ = static_cast<float>(milliseconds) * 0.001f;
}

bool BarsPatternScene::render(int32_t position, int32_t milliseconds) {
  if (positionReached(position, end_)) return false;
  static constexpr uint32_t kBars[8] = {0x00FFFFFF, 0x00FFFF00, 0x0000FFFF, 0x0000FF00,
                                        0x00FF00FF, 0x00FF0000, 0x000000FF, 0x00000000};
  for (int32_t i = 0; i < 8; ++i) fillRect(i * 40, 0, i * 40 + 40, kBaseFrameHeight, kBars[i]);
  // A band that sweeps down once a second, and the row as a block column.
  float tau = static_cast<float>(milliseconds) * 0.001f - startSeconds_;
  // A negative time would put the band above the frame's first row.
  if (!(tau > 0.0f)) tau = 0.001f;
  // The fraction of the second is below 1, so band is at most 219 and its lower edge, 239, stays
  // inside the picture.
  const auto band = static_cast<int32_t>((tau - static_cast<float>(static_cast<int32_t>(tau))) * 220.0f);
  fillRect(0, band, kBaseFrameWidth, band + 20, tint_);
  const int32_t row = position & 0xFF;
  fillRect(300, 0, kBaseFrameWidth, kBaseFrameHeight, 0);
  // Row 32 fills half the column: 32 * 240 / 64 = 120.
  fillRect(300, 0, kBaseFrameWidth, (row % 64) * kBaseFrameHeight / 64, tint_);
  return true;
}

void addTestPatternScenes(SceneList& list) {
  // Static because the list keeps bare pointers to them.
  static ProgressPatternScene progress;
  static BarsPatternScene first(kTestPatternEnds[1], 0x00FF8040);
  static BarsPatternScene second(kTestPatternEnd, 0x004080FF);
  list.add(&progress);
  list.add(&first);
  list.add(&second);
}
