/*
 * Copies a precomputed still picture into the frame and draws the closing words over it, both
 * chosen from the song position alone. It traces nothing and owns no objects, so start only sets
 * the clock and finish has nothing to undo. The stills must have been filled beforehand.
 */
#include "scenes/end_scene.h"

#include <algorithm>

#include "gfx2d/font.h"
#include "gfx2d/pixel_ops.h"
#include "scenes/scene_kit.h"
#include "scenes/shared_resources.h"
#include "shell/frame_buffers.h"

namespace {

constexpr uint32_t kFirstStillPosition = 0x1F00;
constexpr uint32_t kRowsPerStill = 3;
constexpr float kShadowOffset = 3.0f;

}  // namespace

const EndWord kEndWords[kEndWordCount] = {
    {0x0000, "quorvel", 40.0f, 60.0f, 20.0f},   {0x1F03, "we", 240.0f, 90.0f, 13.0f},
    {0x1F06, "are", 120.0f, 120.0f, 17.5f},     {0x1F09, "vastly", 80.0f, 150.0f, 7.5f},
    {0x1F0C, "superior", 160.0f, 180.0f, 10.0f},
};

int endStillIndex(int32_t position) {
  const uint32_t p = static_cast<uint16_t>(position);
  if (p < kFirstStillPosition) return -1;
  // Position 0x1F07 gives 7 / 3 = 2. From 0x1F0C on the index is held at the last still.
  const uint32_t index = (p - kFirstStillPosition) / kRowsPerStill;
  return index < kStillCount - 1 ? static_cast<int>(index) : kStillCount - 1;
}

// Counting stops at the first word not yet reached, so the table must stay in ascending order of
// position. At 0x1F07 three words show.
int endWordsShown(int32_t position) {
  int shown = 0;
  while (shown < kEndWordCount && positionReached(position, kEndWords[shown].from)) ++shown;
  return shown;
}

void EndScene::start(int32_t, int32_t milliseconds) {
  startSceneClock(*this, milliseconds, startTime);
}

void EndScene::finish() {}

bool EndScene::render(int32_t position, int32_t milliseconds) {
  if (positionReached(position, kEndSceneEnd)) return false;
  const float t = sceneLocalTime(milliseconds, startTime);

  // The top 180 rows of the reduced picture fill rows 30..209.
  const int still = endStillIndex(position);
  if (still >= 0) {
    uint32_t* picture = gFrame + int64_t{px(kPictureTopRow)} * gFrameWidth;
    forRowPieces(px(kPictureRows), [&](int32_t top, int32_t count) {
      const int64_t first = int64_t{top} * gFrameWidth;
      copyPixels(picture + first, gStills[still] + first, count * gFrameWidth);
    });
  }

  const int words = endWordsShown(position);
  if (words > 0) {
    // The shadows lie below and right of the words.
    TextReach reach = textReach(kEndWords[0].y, kEndWords[0].size);
    // The loop starts at word 0 again because the initial reach lacks its shadow. A row outside
    // the final reach is not drawn, so the reach must cover every word and shadow.
    for (int i = 0; i < words; ++i) {
      const EndWord& w = kEndWords[i];
      reach.top = std::min(reach.top, textReach(w.y, w.size).top);
      reach.bottom = std::max(reach.bottom, textReach(w.y + kShadowOffset, w.size).bottom);
    }
    forTextRows(reach, [&](RowSpan rows) {
      // Each piece of rows draws all the words in the same order, every shadow before its word, so
      // overlaps look alike across piece borders.
      for (int i = 0; i < words; ++i) {
        const EndWord& w = kEndWords[i];
        drawPictureText(w.text, w.x + kShadowOffset, w.y + kShadowOffset, w.size, 0, 0x8000,
                        rows);
        drawPictureText(w.text, w.x, w.y, w.size, 0xFFFFFF, 0xFFFF, rows);
      }
    });
  }

  blackenLetterbox();
  gSceneClock = t;
  darkenEdgeStrip();
  return true;
}
