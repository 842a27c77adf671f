// A contact sheet: the textures in a grid, each with its number underneath.
#pragma once

#include <cstdint>
#include <vector>

constexpr int kSheetColumns = 5;
constexpr int kTileSize = 256;
constexpr int kLabelHeight = 24;
constexpr int kSheetGap = 8;

struct ContactSheet {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB
};

// A grey sheet with room for `count` tiles.
ContactSheet makeContactSheet(int count);

// Places the 256x256 `texture` in tile `index` and writes `number` below it.
void placeTile(ContactSheet& sheet, int index, const uint32_t* texture, int number);
