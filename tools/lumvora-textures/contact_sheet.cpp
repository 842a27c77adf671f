/*
 * Lays out a grid of tiles and paints textures and two-digit numbers into one pixel buffer.
 * makeContactSheet sizes the buffer from the tile count, and placeTile then copies into it at
 * offsets worked out from the same constants. Those offsets are used as computed, so an index must
 * lie between 0 and the count the sheet was made for, less one.
 */
#include "tools/lumvora-textures/contact_sheet.h"

#include <cstddef>

namespace {

constexpr uint32_t kBackground = 0x202020;
constexpr uint32_t kInk = 0xFFFFFF;
constexpr int kDigitScale = 3;

// 3x5 digits, one row per entry, bit 2 the left column.
constexpr uint8_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

int tileLeft(int index) { return kSheetGap + (index % kSheetColumns) * (kTileSize + kSheetGap); }
int tileTop(int index) {
  return kSheetGap + (index / kSheetColumns) * (kTileSize + kLabelHeight + kSheetGap);
}

void drawDigit(ContactSheet& sheet, int left, int top, int digit) {
  for (int row = 0; row < 5; ++row) {
    for (int col = 0; col < 3; ++col) {
      if (!(kDigits[digit][row] >> (2 - col) & 1)) continue;
      for (int dy = 0; dy < kDigitScale; ++dy) {
        for (int dx = 0; dx < kDigitScale; ++dx) {
          const int x = left + col * kDigitScale + dx;
          const int y = top + row * kDigitScale + dy;
          sheet.pixels[y * sheet.width + x] = kInk;
        }
      }
    }
  }
}

}  // namespace

ContactSheet makeContactSheet(int count) {
  ContactSheet sheet;
  // Rounds up so that a part-filled last row has its space: 19 tiles give (19 + 4) / 5 = 4 rows.
  const int rows = (count + kSheetColumns - 1) / kSheetColumns;
  sheet.width = kSheetGap + kSheetColumns * (kTileSize + kSheetGap);
  sheet.height = kSheetGap + rows * (kTileSize + kLabelHeight + kSheetGap);
  sheet.pixels.assign(size_t(sheet.width) * sheet.height, kBackground);
  return sheet;
}

void placeTile(ContactSheet& sheet, int index, const uint32_t* texture, int number) {
  const int left = tileLeft(index);
  const int top = tileTop(index);
  for (int y = 0; y < kTileSize; ++y) {
    for (int x = 0; x < kTileSize; ++x) {
      sheet.pixels[(top + y) * sheet.width + left + x] = texture[y * kTileSize + x];
    }
  }
  const int labelTop = top + kTileSize + (kLabelHeight - 5 * kDigitScale) / 2;
  // A digit takes 3 * 3 = 9 pixels and a 3-pixel gap, so the first starts 12 left of the middle
  // and the second at the middle, 128 from the tile's edge.
  const int labelLeft = left + kTileSize / 2 - 4 * kDigitScale;
  drawDigit(sheet, labelLeft, labelTop, number / 10 % 10);
  drawDigit(sheet, labelLeft + 4 * kDigitScale, labelTop, number % 10);
}
