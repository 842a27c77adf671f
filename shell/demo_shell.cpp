#include "shell/demo_shell.h"

#include <cstdio>

namespace {
// While paused the loop waits this long for a key between presents.
constexpr int32_t kPausedWaitMs = 20;
}  // namespace

void DemoShell::readSong(int32_t* position, int32_t* milliseconds) {
  const SongRecord song = songRecord();
  *position = song.packed();
  *milliseconds = song.milliseconds;
}

bool DemoShell::startCurrentScene() {
  for (;;) {
    int32_t position = 0;
    int32_t milliseconds = 0;
    readSong(&position, &milliseconds);
    Scene* scene = scenes[index_];
    scene->start(position, milliseconds);
    if (!skipping_) return true;
    // A scene that is over draws nothing and reports it at once.
    if (scene->render(position, milliseconds)) {
      skipping_ = false;
      return true;
    }
    scene->finish();
    if (++index_ == scenes.count()) return false;
  }
}

bool DemoShell::advance() {
  int32_t position = 0;
  int32_t milliseconds = 0;
  if (index_ > 0) readSong(&position, &milliseconds);
  Scene* scene = scenes[index_];
  if (scene->render(position, milliseconds)) return true;
  scene->finish();
  if (index_ == 0) {
    if (guide_) guide_->keepStartState();
    startMusic(sampleRate_);
    playModule(moduleImage_);
    skipping_ = startOrder_ > 0;
  }
  // The loop runs over the scenes actually added, so a list reserved
  // larger than it was filled never reaches an empty slot.
  if (++index_ == scenes.count()) return false;
  return startCurrentScene();
}

bool DemoShell::goToScene(int32_t target) {
  scenes[index_]->finish();
  guide_->restoreStartState();
  music_.setStartOrder(guide_->firstOrder(target));
  playModule(moduleImage_);
  index_ = 1;
  skipping_ = true;
  return startCurrentScene();
}

DemoShell::Obeyed DemoShell::obey(WindowMessage message) {
  // Going to a scene needs the music, which plays once the loader is done.
  const bool inSong = index_ > 0 && guide_;
  int32_t target = -1;
  switch (message) {
    case WindowMessage::kPause:
      paused_ = !paused_;
      music_.setPaused(paused_);
      // The time spent paused is no frame; the rate from before stays shown.
      if (!paused_) meter_.restart();
      break;
    case WindowMessage::kToggleOverlay:
      overlayShown_ = !overlayShown_ && overlay_;
      break;
    case WindowMessage::kNextScene:
      if (inSong && index_ + 1 < scenes.count()) target = index_ + 1;
      break;
    case WindowMessage::kPreviousScene:
      if (inSong) target = index_ > 1 ? index_ - 1 : 1;
      break;
    case WindowMessage::kRestart:
      if (inSong) target = 1;
      break;
    default:
      return Obeyed::kNothingDrawn;
  }
  Obeyed result = Obeyed::kNothingDrawn;
  if (target > 0) result = goToScene(target) ? Obeyed::kDrawn : Obeyed::kOver;
  showPauseStatus();
  return result;
}

void DemoShell::showPauseStatus() {
  if (!paused_) {
    display_.showStatus(nullptr);
    return;
  }
  int32_t position = 0;
  int32_t milliseconds = 0;
  if (index_ > 0) readSong(&position, &milliseconds);
  char status[160];
  std::snprintf(status, sizeof status, "paused in %s at order %d row %d, %d ms",
                guide_ ? guide_->sceneName(index_) : "scene", position >> 8, position & 0xFF,
                milliseconds);
  display_.showStatus(status);
}

void DemoShell::present() {
  current_ = scenes[index_]->output;
  const uint32_t* shown = current_;
  if (overlayShown_ && current_) {
    OverlayFacts facts;
    facts.sceneName = guide_ ? guide_->sceneName(index_) : nullptr;
    int32_t position = 0;
    if (index_ > 0) readSong(&position, &facts.milliseconds);
    facts.order = position >> 8;
    facts.row = position & 0xFF;
    facts.framesPerSecond = meter_.rate();
    facts.paused = paused_;
    facts.vsync = display_.presentsOnVsync();
    shown = overlay_->draw(current_, facts);
  }
  display_.present(shown);
  if (!paused_) meter_.count(clock_());
}

bool DemoShell::run(int32_t width, int32_t height, int32_t sampleRate,
                    const uint8_t* moduleImage) {
  if (!begin(width, height, sampleRate, moduleImage)) return false;
  while (pass()) {
  }
  return true;
}

bool DemoShell::begin(int32_t width, int32_t height, int32_t sampleRate,
                      const uint8_t* moduleImage) {
  if (!display_.open(width, height)) return false;
  sampleRate_ = sampleRate;
  moduleImage_ = moduleImage;
  index_ = 0;
  over_ = scenes.count() == 0;
  if (!over_) scenes[0]->start(0, 0);
  return true;
}

bool DemoShell::pass() {
  if (over_) return false;
  if (hook_) hook_->beforePass();
  const WindowMessage message =
      paused_ ? display_.waitMessage(kPausedWaitMs) : display_.pollMessage();
  const bool quit = message == WindowMessage::kQuit;
  const Obeyed obeyed = obey(message);
  // While paused nothing is rendered: the last picture is shown again.
  // Past the last scene nothing more is presented.
  over_ = obeyed == Obeyed::kOver ||
          (obeyed == Obeyed::kNothingDrawn && !paused_ && !advance());
  if (over_) return false;
  present();
  over_ = quit;
  return !over_;
}

void DemoShell::shutdown() {
  stopMusic();
  display_.close();
}
