/*
 * Clears the whole target, then plots the frame and the textured fill block by block. Coordinates
 * stay in unscaled bar pixels until the put lambda turns them into target pixels and clips them.
 * The maximum starts at 0, so setMaximum has to come before draw for any fill to show.
 */
#include "gfx2d/progress_bar.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int32_t kTextureSize = 256;

}  // namespace

ProgressBar::ProgressBar(int32_t w, int32_t h, uint32_t* targetPixels, const uint32_t* tex,
                         int32_t k)
    : width(w), height(h), scale(k < 1 ? 1 : k), target(targetPixels), texture(tex) {}

void ProgressBar::setMaximum(int32_t m) { maximum = m; }

void ProgressBar::draw(int32_t v) {
  value = v > maximum ? maximum : v;
  if (value < 0) value = 0;
  if (!target || width <= 0 || height <= 0) return;

  const int64_t count = static_cast<int64_t>(width) * height;
  for (int64_t i = 0; i < count; ++i) target[i] = 0;

  // Every write goes through here, so a bar too big for its buffer is cut.
  const int32_t k = scale;
  auto put = [this, k](int32_t x, int32_t y, uint32_t pixel) {
    for (int32_t dy = 0; dy < k; ++dy) {
      for (int32_t dx = 0; dx < k; ++dx) {
        const int64_t px = int64_t{x} * k + dx;
        const int64_t py = int64_t{y} * k + dy;
        if (px >= 0 && px < width && py >= 0 && py < height) target[py * width + px] = pixel;
      }
    }
  };
  auto row = [&](int32_t y, int32_t from, int32_t to) {
    for (int32_t x = from; x <= to; ++x) put(x, y, kWhite);
  };

  const int32_t c = width / k / 2;
  // The fill spans at most c - 128 to c + 126, which leaves one blank pixel inside each side. With
  // height / k at 480, top is 230 and bottom 247, so the fill covers rows 232 to 246.
  const int32_t left = c - 130;
  const int32_t right = c + 128;
  const int32_t top = static_cast<int32_t>(static_cast<int64_t>(height / k) * 12 / 25);
  const int32_t bottom = static_cast<int32_t>(static_cast<int64_t>(height / k) * 13 / 25) - 2;
  const int32_t fill = maximum > 0 ? static_cast<int32_t>(int64_t{value} * 255 / maximum) : 0;

  row(top, left, right);
  put(left, top + 1, kWhite);
  put(right, top + 1, kWhite);
  for (int32_t y = top + 2, j = 0; y < bottom; ++y, ++j) {
    put(left, y, kWhite);
    put(right, y, kWhite);
    // The texture runs out after 256 rows; below that a taller bar gets only its sides.
    if (!texture || j >= kTextureSize) continue;
    for (int32_t i = 0; i < fill; ++i) put(c - 128 + i, y, texture[j * kTextureSize + i]);
  }
  put(left, bottom, kWhite);
  put(right, bottom, kWhite);
  row(bottom + 1, left, right);
}
