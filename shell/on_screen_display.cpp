#include "shell/on_screen_display.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gfx2d/font.h"
#include "gfx2d/pixel_ops.h"
#include "shell/frame_buffers.h"

namespace {

// Digits in the letters' manner: one smooth stroke each, x 0 to 1, from the
// baseline up to 2.
const Glyph kDigits[10] = {
    {5, {{0.5f, 2}, {0, 1}, {0.5f, 0}, {1, 1}, {0.5f, 2}}},                     // 0
    {3, {{0.2f, 1.5f}, {0.6f, 2}, {0.6f, 0}}},                                   // 1
    {5, {{0, 1.5f}, {0.5f, 2}, {1, 1.4f}, {0, 0}, {1, 0}}},                      // 2
    {5, {{0, 1.8f}, {0.9f, 1.6f}, {0.3f, 1}, {1, 0.4f}, {0, 0.1f}}},            // 3
    {4, {{0.8f, 0}, {0.8f, 2}, {0, 0.6f}, {1, 0.6f}}},                           // 4
    {5, {{1, 2}, {0.1f, 2}, {0, 1.1f}, {1, 0.7f}, {0, 0}}},                      // 5
    {5, {{0.9f, 2}, {0, 0.7f}, {0.5f, 0}, {1, 0.6f}, {0.1f, 0.8f}}},            // 6
    {3, {{0, 2}, {1, 2}, {0.3f, 0}}},                                            // 7
    {6, {{1, 1.5f}, {0.5f, 2}, {0, 1.5f}, {1, 0.5f}, {0.5f, 0}, {0, 0.5f}}},     // 8
    {5, {{1, 1.4f}, {0.1f, 1.5f}, {0.5f, 2}, {1, 1.5f}, {0.6f, 0}}},            // 9
};
// A dot: a stroke too short to be more.
const Glyph kDot = {3, {{0.4f, 0}, {0.5f, 0.15f}, {0.6f, 0}}};

constexpr uint32_t kTextColour = 0x00FFFFFF;
// Rows of the band behind the text, in a 240-row frame, and the text's
// glyph size and baselines there.
constexpr float kBandRows = 30.0f;
constexpr float kGlyphSize = 4.0f;
constexpr float kFirstBaseline = 11.0f;
constexpr float kSecondBaseline = 24.0f;
constexpr float kLeft = 8.0f;
// The band keeps a quarter of the picture's brightness.
constexpr uint32_t kBandShade = 0x40404040;

// The rasterisers draw through gRows: pointed at the display's own copy
// while it draws, then back at what they covered before.
class RowTableSwap {
 public:
  RowTableSwap(int32_t width, int32_t height, uint32_t* pixels)
      : clipWidth_(gClipWidth), clipHeight_(gClipHeight) {
    std::memcpy(rows_, gRows, sizeof rows_);
    initRowTable(width, height, pixels);
  }
  ~RowTableSwap() {
    std::memcpy(gRows, rows_, sizeof rows_);
    gClipWidth = clipWidth_;
    gClipHeight = clipHeight_;
  }
  RowTableSwap(const RowTableSwap&) = delete;
  RowTableSwap& operator=(const RowTableSwap&) = delete;

 private:
  uint32_t* rows_[kMaxRows];
  int32_t clipWidth_;
  int32_t clipHeight_;
};

}  // namespace

std::string overlayFirstLine(const OverlayFacts& facts) {
  char line[96];
  std::snprintf(line, sizeof line, "%s  order %d row %d%s",
                facts.sceneName ? facts.sceneName : "", facts.order, facts.row,
                facts.paused ? "  paused" : "");
  return line;
}

std::string overlaySecondLine(const OverlayFacts& facts) {
  const int32_t ms = facts.milliseconds > 0 ? facts.milliseconds : 0;
  char line[96];
  std::snprintf(line, sizeof line, "time %d:%02d.%03d  fps %d%s", ms / 60000, ms / 1000 % 60,
                ms % 1000, static_cast<int>(facts.framesPerSecond + 0.5f),
                facts.vsync ? "  vsync" : "");
  return line;
}

void drawOverlayText(const char* text, float x, float y, float size, uint32_t colour,
                     int32_t stroke) {
  const float advance = 1.5f * size;
  for (const char* c = text; *c; ++c) {
    if (*c >= 'a' && *c <= 'z') drawGlyph(*c, x, y, size, colour, 0xFFFF, stroke);
    if (*c >= '0' && *c <= '9') drawStroke(kDigits[*c - '0'], x, y, size, colour, 0xFFFF, stroke);
    if (*c == '.' || *c == ':') drawStroke(kDot, x, y, size, colour, 0xFFFF, stroke);
    if (*c == ':') drawStroke(kDot, x, y - size, size, colour, 0xFFFF, stroke);
    x += advance;
  }
}

OnScreenDisplay::OnScreenDisplay(int32_t width, int32_t height)
    : width_(width), height_(height), picture_(static_cast<size_t>(width) * height) {}

const uint32_t* OnScreenDisplay::draw(const uint32_t* frame, const OverlayFacts& facts) {
  copyPixels(picture_.data(), frame, width_ * height_);
  // Sizes follow the frame: a larger frame shows the same layout.
  const float unit = static_cast<float>(height_) / 240.0f;
  const int32_t bandRows = static_cast<int32_t>(kBandRows * unit);
  modulatePixels(picture_.data(), width_ * (bandRows < height_ ? bandRows : height_), kBandShade);
  const RowTableSwap rows(width_, height_, picture_.data());
  const int32_t stroke = std::max(1, static_cast<int32_t>(unit));
  drawOverlayText(overlayFirstLine(facts).c_str(), kLeft * unit, kFirstBaseline * unit,
                  kGlyphSize * unit, kTextColour, stroke);
  drawOverlayText(overlaySecondLine(facts).c_str(), kLeft * unit, kSecondBaseline * unit,
                  kGlyphSize * unit, kTextColour, stroke);
  return picture_.data();
}
