// The presentation's window over SDL2: full-screen (or a window) showing
// the frame letterboxed at the largest 4:3 size, nearest-neighbour scaled.
#pragma once

#include "platform/display.h"
#include "platform/pixel_converters.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

struct DisplaySettings {
  bool fullScreen = true;
  int32_t windowScale = 3;  // window size in multiples of the frame size
  int32_t depth = 0;        // 32, 24 or 16 forces that format; 0 tries them in turn
  bool vsync = true;
};

// Converter of the first format that the display accepts, tried in the
// order 32, 24, 16 bits (only `forcedDepth` when it is not 0).
// `accepts(depth)` says whether the output takes that format.
template <typename Accepts>
PixelConverter chooseConverter(int32_t forcedDepth, Accepts accepts, int32_t* chosenDepth) {
  static constexpr struct {
    int32_t depth;
    PixelConverter convert;
  } kFormats[] = {{32, convertFrame32}, {24, convertFrame24}, {16, convertFrame16}};
  for (const auto& f : kFormats) {
    if (forcedDepth != 0 && forcedDepth != f.depth) continue;
    if (accepts(f.depth)) {
      *chosenDepth = f.depth;
      return f.convert;
    }
  }
  return nullptr;
}

class SdlDisplay : public Display {
 public:
  explicit SdlDisplay(const DisplaySettings& settings) : settings_(settings) {}
  ~SdlDisplay() override { close(); }

  bool open(int32_t width, int32_t height) override;
  void present(const uint32_t* frame) override;
  void close() override;
  WindowMessage pollMessage() override;

  int32_t depth() const { return depth_; }

 private:
  void toggleFullScreen();

  DisplaySettings settings_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t depth_ = 0;
  PixelConverter converter_ = nullptr;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
};
