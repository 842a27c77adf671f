#include "platform/sdl_display.h"

#include <SDL.h>

namespace {

constexpr const char* kTitle = "Lumvora by Quorvel";

// SDL texture formats whose memory layout is each converter's output.
uint32_t textureFormat(int32_t depth) {
  switch (depth) {
    case 32: return SDL_PIXELFORMAT_RGB888;  // 32-bit words 0x00RRGGBB
    case 24: return SDL_PIXELFORMAT_BGR24;   // bytes B, G, R
    default: return SDL_PIXELFORMAT_RGB565;  // 16-bit words 5-6-5
  }
}

// Only keys and requests to close have an effect. Mouse, touch and text
// events are not queued at all: SDL does not merge them, and with one event
// taken per frame a moving mouse would hold Escape back for many seconds.
void ignoreUnusedEvents() {
  static constexpr uint32_t kUnused[] = {
      SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL, SDL_FINGERDOWN,
      SDL_FINGERUP,    SDL_FINGERMOTION,    SDL_TEXTINPUT,     SDL_TEXTEDITING};
  for (const uint32_t type : kUnused) SDL_EventState(type, SDL_IGNORE);
}

}  // namespace

bool SdlDisplay::open(int32_t width, int32_t height) {
  close();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  width_ = width;
  height_ = height;
  const int32_t scale = settings_.windowScale > 0 ? settings_.windowScale : 1;
  uint32_t flags = SDL_WINDOW_HIDDEN;
  if (settings_.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             width * scale, height * scale, flags);
  if (window_) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    renderer_ = SDL_CreateRenderer(window_, -1, settings_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer_) {
    // Logical size: the frame is drawn at the largest 4:3 size that fits,
    // with black bars elsewhere.
    SDL_RenderSetLogicalSize(renderer_, width, height);
    converter_ = chooseConverter(
        settings_.depth,
        [&](int32_t depth) {
          texture_ = SDL_CreateTexture(renderer_, textureFormat(depth),
                                       SDL_TEXTUREACCESS_STREAMING, width, height);
          return texture_ != nullptr;
        },
        &depth_);
  }
  if (!converter_) {
    close();
    return false;
  }
  SDL_ShowCursor(SDL_DISABLE);
  ignoreUnusedEvents();
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  return true;
}

void SdlDisplay::present(const uint32_t* frame) {
  if (!texture_ || !frame) return;
  void* pixels = nullptr;
  int pitch = 0;
  // A texture that cannot be locked skips the frame.
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
  converter_(static_cast<uint8_t*>(pixels), frame, width_, height_, pitch);
  SDL_UnlockTexture(texture_);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

void SdlDisplay::close() {
  const bool wasOpen = window_ != nullptr;
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  converter_ = nullptr;
  depth_ = 0;
  if (wasOpen) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlDisplay::toggleFullScreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

WindowMessage SdlDisplay::pollMessage() {
  SDL_Event event;
  if (!SDL_PollEvent(&event)) return WindowMessage::kNone;
  switch (event.type) {
    case SDL_QUIT:
      return WindowMessage::kQuit;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) return WindowMessage::kQuit;
      break;
    case SDL_KEYDOWN:
      if (event.key.keysym.sym == SDLK_ESCAPE) return WindowMessage::kQuit;
      if (event.key.keysym.sym == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT) &&
          !event.key.repeat && window_) {
        toggleFullScreen();
      }
      break;
    default:
      break;
  }
  return WindowMessage::kOther;
}
