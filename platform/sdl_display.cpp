/*
 * Shows 32-bit frames in an SDL window and turns SDL events into WindowMessage values. open()
 * makes the window, the renderer and a streaming texture in that order, and the texture format SDL
 * accepts decides the converter. present() converts a frame into the texture and calls redraw(),
 * which handle() also calls when the window's size, exposure or display changes. pollMessage() and
 * waitMessage() take one event per call and pass it to handle(). Where no window manager runs,
 * placeByHand() sets the window's place and size after a change of mode.
 */
#include "platform/sdl_display.h"

#include <SDL.h>

#include <string>

#include "platform/x11_session.h"

namespace {

constexpr const char* kTitle = "Lumvora by Quorvel";

// SDL texture formats whose memory layout is each converter's output.
uint32_t textureFormat(int32_t depth) {
  switch (depth) {
    // Despite its name this SDL2 format takes 32 bits a pixel, the top 8 unused.
    case 32: return SDL_PIXELFORMAT_RGB888;  // 32-bit words 0x00RRGGBB
    case 24: return SDL_PIXELFORMAT_BGR24;   // bytes B, G, R
    default: return SDL_PIXELFORMAT_RGB565;  // 16-bit words 5-6-5
  }
}

// Only keys, window changes and requests to close have an effect. Mouse,
// touch and text events are not queued at all: SDL does not merge them, and
// with one event taken per frame a moving mouse would hold Escape back for
// many seconds.
void ignoreUnusedEvents() {
  static constexpr uint32_t kUnused[] = {
      SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL, SDL_FINGERDOWN,
      SDL_FINGERUP,    SDL_FINGERMOTION,    SDL_TEXTINPUT,     SDL_TEXTEDITING, SDL_KEYUP};
  for (const uint32_t type : kUnused) SDL_EventState(type, SDL_IGNORE);
}

// Keys without a meaning give kOther, not kNone, since kNone tells the caller of pollMessage()
// that no event was waiting.
WindowMessage keyMessage(SDL_Keycode key) {
  switch (key) {
    case SDLK_ESCAPE: return WindowMessage::kQuit;
    case SDLK_SPACE: return WindowMessage::kPause;
    case SDLK_RIGHT: return WindowMessage::kNextScene;
    case SDLK_LEFT: return WindowMessage::kPreviousScene;
    case SDLK_HOME: return WindowMessage::kRestart;
    case SDLK_TAB: return WindowMessage::kToggleOverlay;
    default: return WindowMessage::kOther;
  }
}

SDL_Rect usableArea(SDL_Window* window) {
  // Before a window exists, or when SDL cannot tell its display, the first display is used. A
  // failed query gives an empty rectangle, which usableScreenArea() reports as false.
  const int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
  SDL_Rect area{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &area) != 0) area = {0, 0, 0, 0};
  return area;
}

}  // namespace

bool usableScreenArea(WindowSize* area) {
  const SDL_Rect bounds = usableArea(nullptr);
  if (bounds.w <= 0 || bounds.h <= 0) return false;
  *area = {bounds.w, bounds.h};
  return true;
}

void noteSmallerWindow(std::FILE* out, WindowSize asked, WindowSize area, WindowSize given) {
  std::fprintf(out,
               "lumvora: a %dx%d window does not fit the screen's usable %dx%d; "
               "playing in a %dx%d window\n",
               asked.width, asked.height, area.width, area.height, given.width, given.height);
}

bool SdlDisplay::open(int32_t width, int32_t height) {
  close();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  width_ = width;
  height_ = height;
  // A scale of zero or less counts as 1. A 320x240 frame at scale 3 asks for 960x720, and a result
  // narrower than 960 is announced below unless full-screen is set.
  const int32_t asked = settings_.windowScale > 0 ? settings_.windowScale : 1;
  const SDL_Rect area = usableArea(nullptr);
  const WindowSize windowed = fittingWindow(asked, width, height, area.w, area.h);
  if (windowed.width < width * asked && !settings_.fullScreen && notice_) {
    noteSmallerWindow(notice_, {width * asked, height * asked}, {area.w, area.h}, windowed);
  }
  // The window stays hidden until renderer and texture exist, so a failed open() never flashes an
  // empty window.
  uint32_t flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings_.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             windowed.width, windowed.height, flags);
  if (window_) {
    // SDL2 reads this hint when a texture is created, so it must be set before the textures below.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    renderer_ = SDL_CreateRenderer(window_, -1, settings_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    // The software renderer is the fallback, so whether presenting waits for vsync is read back
    // from the renderer below, not taken from the settings.
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer_) {
    SDL_RendererInfo info;
    vsynced_ = SDL_GetRendererInfo(renderer_, &info) == 0 &&
               (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    // The lambda runs once per candidate depth until a texture is created, so texture_ and
    // converter_ always match. With depth 0, a refused 32 leads to 24, then 16.
    converter_ = chooseConverter(
        settings_.depth,
        [&](int32_t depth) {
          texture_ = SDL_CreateTexture(renderer_, textureFormat(depth),
                                       SDL_TEXTUREACCESS_STREAMING, width, height);
          return texture_ != nullptr;
        },
        &depth_);
  }
  // close() cleared converter_ at the start, so this one test also catches a missing window or
  // renderer.
  if (!converter_) {
    close();
    return false;
  }
  SDL_ShowCursor(SDL_DISABLE);
  ignoreUnusedEvents();
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  fullScreen_ = settings_.fullScreen;
  // Stored before placeByHand() can run, which centres the window by this size.
  windowedWidth_ = windowed.width;
  windowedHeight_ = windowed.height;
  noWindowManager_ = x11LacksWindowManager(window_);
  if (noWindowManager_) placeByHand();
  return true;
}

void SdlDisplay::present(const uint32_t* frame) {
  if (!texture_ || !frame) return;
  void* pixels = nullptr;
  int pitch = 0;
  // A texture that cannot be locked skips the frame.
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
  // `pitch` is SDL's row length in bytes and may be more than the pixels of a row need, so the
  // converter must step rows by it.
  converter_(static_cast<uint8_t*>(pixels), frame, width_, height_, pitch);
  SDL_UnlockTexture(texture_);
  // Until the first frame is in the texture its content is undefined, and redraw() does nothing.
  hasFrame_ = true;
  redraw();
}

void SdlDisplay::redraw() {
  if (!hasFrame_) return;
  // The size that counts is the renderer's own: the window's may not be
  // what reaches the screen (high-DPI outputs, full-screen changes on
  // their way).
  int w = 0;
  int h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return;
  picture_ = letterbox(w, h, width_, height_, settings_.integerScale);
  const SDL_Rect target{picture_.x, picture_.y, picture_.width, picture_.height};
  // The target rectangle is relative to the viewport, so the viewport must be the whole output.
  SDL_RenderSetViewport(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // Paints the bars black. It is needed on each redraw because the back buffer's content is
  // undefined after SDL_RenderPresent().
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
}

void SdlDisplay::close() {
  const bool wasOpen = window_ != nullptr;
  // Destroyed in the reverse order of creation, since the texture belongs to the renderer and the
  // renderer to the window.
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  converter_ = nullptr;
  depth_ = 0;
  hasFrame_ = false;
  if (wasOpen) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlDisplay::setFullScreen(bool on) {
  // The size is read before the switch and only on the way in; read while already full-screen, it
  // would be the screen's and the old size would be lost.
  if (on && !fullScreen_) SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
  SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  fullScreen_ = on;
  if (noWindowManager_) placeByHand();
}

void SdlDisplay::placeByHand() {
  // SDL asks the window manager for full-screen and already takes the
  // screen's size as the window's; with nobody to carry the request out,
  // the X window keeps its old place and size unless moved here.
  if (fullScreen_) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &bounds) != 0) return;
    x11PlaceWindow(window_, bounds.x, bounds.y, bounds.w, bounds.h);
    return;
  }
  // Back in a window: the size it had before full-screen.
  const SDL_Rect area = usableArea(window_);
  // Centres in the usable area: for 1920x1040 at (0, 40) and a 960x720 window, x = 0 + 960 / 2 =
  // 480 and y = 40 + 320 / 2 = 200.
  x11PlaceWindow(window_, area.x + (area.w - windowedWidth_) / 2,
                 area.y + (area.h - windowedHeight_) / 2, windowedWidth_, windowedHeight_);
}

void SdlDisplay::showStatus(const char* status) {
  if (!window_) return;
  if (!status || !*status) {
    SDL_SetWindowTitle(window_, kTitle);
    return;
  }
  const std::string title = std::string(kTitle) + " - " + status;
  SDL_SetWindowTitle(window_, title.c_str());
}

WindowMessage SdlDisplay::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      return WindowMessage::kQuit;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          return WindowMessage::kQuit;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          // A full-screen window has to cover the display it is now on. It is placed before the
          // redraw, which reads the output's size; a window out of full-screen stays where it is.
          if (noWindowManager_ && fullScreen_) placeByHand();
          redraw();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
          // The texture still holds the last frame, so the picture comes back without a new
          // present().
          redraw();
          break;
        default:
          break;
      }
      break;
    case SDL_DISPLAYEVENT:
      if (noWindowManager_ && fullScreen_) placeByHand();
      redraw();
      break;
    case SDL_KEYDOWN: {
      // Repeats from a held key are dropped; otherwise holding F would keep switching full-screen
      // on and off.
      if (event.key.repeat) break;
      const SDL_Keycode key = event.key.keysym.sym;
      const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
      // Alt+Return and F without Alt toggle full-screen. Return alone and Alt+F go on to
      // keyMessage(), which gives kOther.
      if ((key == SDLK_RETURN && alt) || (key == SDLK_f && !alt)) {
        if (window_) setFullScreen(!fullScreen_);
        break;
      }
      return keyMessage(key);
    }
    default:
      break;
  }
  return WindowMessage::kOther;
}

WindowMessage SdlDisplay::pollMessage() {
  SDL_Event event;
  if (!SDL_PollEvent(&event)) return WindowMessage::kNone;
  return handle(event);
}

WindowMessage SdlDisplay::waitMessage(int32_t milliseconds) {
  SDL_Event event;
  // A timeout and an error both return 0 and so both give kNone.
  if (!SDL_WaitEventTimeout(&event, milliseconds)) return WindowMessage::kNone;
  return handle(event);
}
