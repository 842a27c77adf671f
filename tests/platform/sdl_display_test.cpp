// The SDL display on SDL's offscreen driver: what reaches the window for
// each pixel format, and what each key asks. (The letterbox and the
// full-screen picture are checked under Xvfb by the end-to-end runs: this
// driver does not resize.)
#include "platform/sdl_display.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

class SdlDisplayTest : public testing::Test {
 protected:
  // The software renderer: no GL driver is loaded, the result is exact.
  static void SetUpTestSuite() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_RENDER_DRIVER", "software", 1);
  }
  static void TearDownTestSuite() { SDL_Quit(); }

  // A 320x240 frame of 8x8 blocks in varied colours.
  static std::vector<uint32_t> testFrame() {
    std::vector<uint32_t> frame(320 * 240);
    for (int y = 0; y < 240; ++y) {
      for (int x = 0; x < 320; ++x) {
        const uint32_t block = static_cast<uint32_t>((y / 8) * 40 + x / 8);
        frame[y * 320 + x] = (block * 2654435761u) & 0x00FFFFFF;
      }
    }
    return frame;
  }

  // The window's pixels as 0x00RRGGBB, read back after a present.
  static std::vector<uint32_t> windowPixels(int* width, int* height) {
    SDL_Window* window = SDL_GetWindowFromID(windowId());
    SDL_Renderer* renderer = SDL_GetRenderer(window);
    SDL_GetRendererOutputSize(renderer, width, height);
    std::vector<uint32_t> pixels(static_cast<size_t>(*width) * *height);
    SDL_RenderSetViewport(renderer, nullptr);
    EXPECT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(),
                                   *width * 4),
              0)
        << SDL_GetError();
    for (auto& p : pixels) p &= 0x00FFFFFF;
    return pixels;
  }
  static uint32_t windowId() {
    // The one window of the test: the highest id in use.
    for (uint32_t id = 64; id > 0; --id) {
      if (SDL_GetWindowFromID(id)) return id;
    }
    return 0;
  }
};

TEST_F(SdlDisplayTest, EachDepthShowsTheFrameWithItsLowBitsDropped) {
  const std::vector<uint32_t> frame = testFrame();
  struct Case {
    int32_t depth;
    uint32_t mask;  // the bits the format keeps
  } cases[] = {{32, 0xFFFFFF}, {24, 0xFFFFFF}, {16, 0xF8FCF8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    DisplaySettings settings;
    settings.fullScreen = false;
    settings.windowScale = 1;
    settings.depth = c.depth;
    settings.vsync = false;
    SdlDisplay display(settings);
    ASSERT_TRUE(display.open(320, 240)) << SDL_GetError();
    EXPECT_EQ(display.depth(), c.depth);
    display.present(frame.data());
    int w = 0, h = 0;
    const std::vector<uint32_t> shown = windowPixels(&w, &h);
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 240);
    int wrong = 0;
    for (size_t i = 0; i < frame.size(); ++i) {
      // 5 and 6 bits are widened again by the output; compare what was kept.
      wrong += (shown[i] & c.mask) != (frame[i] & c.mask);
    }
    EXPECT_EQ(wrong, 0);
    display.close();
  }
}

TEST_F(SdlDisplayTest, KeysAndRequestsToClose) {
  DisplaySettings settings;
  settings.fullScreen = false;
  settings.windowScale = 1;
  settings.vsync = false;
  SdlDisplay display(settings);
  ASSERT_TRUE(display.open(320, 240)) << SDL_GetError();
  while (display.pollMessage() != WindowMessage::kNone) {
  }
  auto key = [](SDL_Keycode code, uint16_t mod) {
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = code;
    e.key.keysym.mod = mod;
    return e;
  };
  SDL_Event close = {};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_Event quit = {};
  quit.type = SDL_QUIT;
  SDL_Event held = key(SDLK_SPACE, 0);
  held.key.repeat = 1;
  struct Case {
    SDL_Event event;
    WindowMessage expected;
    bool fullScreen;  // afterwards
  } cases[] = {{key(SDLK_a, 0), WindowMessage::kOther, false},
               {key(SDLK_RETURN, 0), WindowMessage::kOther, false},
               {key(SDLK_RETURN, KMOD_LALT), WindowMessage::kOther, true},
               {key(SDLK_f, 0), WindowMessage::kOther, false},
               {key(SDLK_f, 0), WindowMessage::kOther, true},
               {key(SDLK_RETURN, KMOD_RALT), WindowMessage::kOther, false},
               {key(SDLK_SPACE, 0), WindowMessage::kPause, false},
               {held, WindowMessage::kOther, false},  // a held key acts once
               {key(SDLK_RIGHT, 0), WindowMessage::kNextScene, false},
               {key(SDLK_LEFT, 0), WindowMessage::kPreviousScene, false},
               {key(SDLK_HOME, 0), WindowMessage::kRestart, false},
               {key(SDLK_TAB, 0), WindowMessage::kToggleOverlay, false},
               {key(SDLK_ESCAPE, 0), WindowMessage::kQuit, false},
               {close, WindowMessage::kQuit, false},
               {quit, WindowMessage::kQuit, false}};
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "event " << c.event.type << " key "
                                    << SDL_GetKeyName(c.event.key.keysym.sym));
    ASSERT_EQ(SDL_PushEvent(&c.event), 1);
    // Window events that a full-screen change causes may come before the
    // key: take everything, keep what is not kOther.
    std::vector<WindowMessage> got;
    for (WindowMessage m; (m = display.pollMessage()) != WindowMessage::kNone;) {
      if (m != WindowMessage::kOther) got.push_back(m);
    }
    const std::vector<WindowMessage> expected =
        c.expected == WindowMessage::kOther ? std::vector<WindowMessage>{}
                                            : std::vector<WindowMessage>{c.expected};
    EXPECT_EQ(got, expected);
    EXPECT_EQ(display.fullScreen(), c.fullScreen);
  }
  // One event per call.
  SDL_Event right = key(SDLK_RIGHT, 0);
  SDL_Event left = key(SDLK_LEFT, 0);
  ASSERT_EQ(SDL_PushEvent(&right), 1);
  ASSERT_EQ(SDL_PushEvent(&left), 1);
  EXPECT_EQ(display.pollMessage(), WindowMessage::kNextScene);
  EXPECT_EQ(display.pollMessage(), WindowMessage::kPreviousScene);
  EXPECT_EQ(display.pollMessage(), WindowMessage::kNone);
}

}  // namespace
