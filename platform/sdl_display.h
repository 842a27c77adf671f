// The presentation's window over SDL2: full-screen (or a window) showing
// the frame letterboxed inside the renderer's real output, nearest-neighbour
// scaled, optionally by whole multiples only.
#pragma once

#include <cstdio>

#include "platform/display.h"
#include "platform/letterbox.h"
#include "platform/pixel_converters.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

struct DisplaySettings {
  bool fullScreen = true;
  int32_t windowScale = 3;    // window size in multiples of the frame size
  int32_t depth = 0;          // 32, 24 or 16 forces that format; 0 tries them in turn
  bool vsync = true;
  bool integerScale = false;  // whole multiples of the frame size only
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

// The usable area of the first screen (without panels and docks) in
// `area`; false when SDL cannot tell. SDL's video must be running.
bool usableScreenArea(WindowSize* area);
// The one line saying that a window of size `asked` did not fit the
// screen's usable `area` and is `given` instead.
void noteSmallerWindow(std::FILE* out, WindowSize asked, WindowSize area, WindowSize given);

class SdlDisplay : public Display {
 public:
  // `notice` receives the one line saying that the window was made smaller
  // to fit the screen.
  explicit SdlDisplay(const DisplaySettings& settings, std::FILE* notice = stderr)
      : settings_(settings), notice_(notice) {}
  ~SdlDisplay() override { close(); }

  bool open(int32_t width, int32_t height) override;
  void present(const uint32_t* frame) override;
  void close() override;
  WindowMessage pollMessage() override;
  WindowMessage waitMessage(int32_t milliseconds) override;
  void showStatus(const char* status) override;

  int32_t depth() const { return depth_; }
  bool fullScreen() const { return fullScreen_; }
  // Where the last frame went on the renderer's output.
  PictureRect pictureRect() const { return picture_; }
  bool presentsOnVsync() const override { return vsynced_; }

 private:
  WindowMessage handle(const SDL_Event& event);
  void setFullScreen(bool on);
  // Without a window manager the window is put in place by hand.
  void placeByHand();
  // Shows the texture again, letterboxed inside the output's current size.
  void redraw();

  DisplaySettings settings_;
  std::FILE* notice_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t depth_ = 0;
  int windowedWidth_ = 0;  // the window's size out of full-screen
  int windowedHeight_ = 0;
  bool fullScreen_ = false;
  bool noWindowManager_ = false;
  bool vsynced_ = false;
  bool hasFrame_ = false;
  PictureRect picture_;
  PixelConverter converter_ = nullptr;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
};
