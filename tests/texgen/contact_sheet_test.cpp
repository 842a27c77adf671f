/*
 * Checks the layout of a sheet that shows textures as numbered tiles in rows of five. A sheet is
 * made for a given number of tiles, tiles are then placed by index with the number to print, and
 * single pixels and label strips are read back from it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/lumvora-textures/contact_sheet.h"

namespace {

uint32_t at(const ContactSheet& s, int x, int y) { return s.pixels[size_t(y) * s.width + x]; }

// The label strip under tile `index` as a string of ink ('#') and paper.
std::string label(const ContactSheet& s, int index) {
  // Index 6 is column 1, row 1. Adding the tile's height to the top skips the picture and lands on
  // the strip beneath it.
  const int left = kSheetGap + (index % kSheetColumns) * (kTileSize + kSheetGap);
  const int top = kSheetGap + (index / kSheetColumns) * (kTileSize + kLabelHeight + kSheetGap) +
                  kTileSize;
  std::string out;
  for (int y = top; y < top + kLabelHeight; ++y) {
    for (int x = left; x < left + kTileSize; ++x) out += at(s, x, y) == 0xFFFFFF ? '#' : '.';
  }
  return out;
}

TEST(ContactSheet, TilesLandInRowsOfFiveWithTheirNumbers) {
  ContactSheet sheet = makeContactSheet(19);
  EXPECT_EQ(sheet.width, kSheetGap + 5 * (kTileSize + kSheetGap));
  // 19 tiles need four rows of five, with one place left over.
  EXPECT_EQ(sheet.height, kSheetGap + 4 * (kTileSize + kLabelHeight + kSheetGap));
  std::vector<uint32_t> texture(kTileSize * kTileSize);
  for (size_t i = 0; i < texture.size(); ++i) texture[i] = uint32_t(i * 40503u) & 0xFFFFFF;
  placeTile(sheet, 6, texture.data(), 7);
  const int left = kSheetGap + (kTileSize + kSheetGap);
  const int top = kSheetGap + (kTileSize + kLabelHeight + kSheetGap);
  EXPECT_EQ(at(sheet, left, top), texture[0]);
  // The far corner, 255 on both axes, catches a tile that is cut short or copied with the wrong
  // row length.
  EXPECT_EQ(at(sheet, left + 255, top + 255), texture[255 * 256 + 255]);
  EXPECT_EQ(at(sheet, left + 17, top + 3), texture[3 * 256 + 17]);
  EXPECT_EQ(at(sheet, left - 1, top), at(sheet, 0, 0));  // the gap stays background

  placeTile(sheet, 0, texture.data(), 16);
  placeTile(sheet, 1, texture.data(), 19);
  const std::string l16 = label(sheet, 0), l19 = label(sheet, 1), l07 = label(sheet, 6);
  EXPECT_NE(l16.find('#'), std::string::npos);
  EXPECT_NE(l16, l19);
  EXPECT_NE(l07, l16);
  EXPECT_EQ(label(sheet, 2).find('#'), std::string::npos);  // no tile, no number
}

}  // namespace
