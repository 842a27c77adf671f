/*
 * Converts 32-bit frames to RGBA bytes and puts them on the page's canvas through small JavaScript
 * functions. Opening gives the canvas image and the conversion buffer the same dimensions, which
 * presenting a frame relies on. A keydown callback on the window sets the quit flag that polling
 * reports. Closing paints the end card and empties the buffer, so later frames are ignored until
 * the display is opened again.
 */
#include "platform/web/web_display.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstring>

#include "platform/pixel_converters.h"

// The page (index.html) holds the canvas and the line of text; these only
// size, fill and label them.
EM_JS(void, pageSizeCanvas, (int width, int height), {
  const canvas = document.getElementById('screen');
  canvas.width = width;
  canvas.height = height;
  canvas.lumvoraImage = canvas.getContext('2d').createImageData(width, height);
});

// The view on module memory is made anew for each frame, since memory growth replaces HEAPU8. set
// throws if the source is longer than the image, so the size must be the one last given to
// pageSizeCanvas.
EM_JS(void, pagePutFrame, (const uint8_t* rgba, int width, int height), {
  const canvas = document.getElementById('screen');
  const image = canvas.lumvoraImage;
  image.data.set(HEAPU8.subarray(rgba, rgba + width * height * 4));
  canvas.getContext('2d').putImageData(image, 0, 0);
});

EM_JS(void, pageShowEnd, (const char* line), {
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  context.fillStyle = '#000';
  context.fillRect(0, 0, canvas.width, canvas.height);
  const text = document.getElementById('end-line');
  text.textContent = UTF8ToString(line);
  text.hidden = false;
  document.body.classList.add('ended');
  window.lumvora.state = 'ended';
});

namespace {

// Returning EM_TRUE makes Emscripten suppress the browser's default action; other keys pass
// through.
EM_BOOL onKey(int, const EmscriptenKeyboardEvent* key, void* display) {
  if (std::strcmp(key->key, "Escape") != 0) return EM_FALSE;
  static_cast<WebDisplay*>(display)->requestQuit();
  return EM_TRUE;
}

}  // namespace

WebDisplay::WebDisplay() {
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &onKey);
}

// The callback holds a raw pointer to this object, so it must be removed before the object goes.
WebDisplay::~WebDisplay() {
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
}

bool WebDisplay::open(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return false;
  width_ = width;
  height_ = height;
  rgba_.assign(static_cast<size_t>(width) * height * 4, 0);
  pageSizeCanvas(width, height);
  return true;
}

void WebDisplay::present(const uint32_t* frame) {
  if (!frame || rgba_.empty()) return;
  convertFrameRgba(rgba_.data(), frame, width_, height_, width_ * 4);
  pagePutFrame(rgba_.data(), width_, height_);
}

void WebDisplay::close() {
  showPageEnd("The presentation is over. Reload the page to play it again.");
  rgba_.clear();
}

WindowMessage WebDisplay::pollMessage() { return quit_ ? WindowMessage::kQuit : WindowMessage::kNone; }

void showPageEnd(const char* line) { pageShowEnd(line); }
