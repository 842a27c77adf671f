#include "shell/demo_shell.h"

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
  const bool quit = display_.pollMessage() == WindowMessage::kQuit;
  int32_t position = 0;
  int32_t milliseconds = 0;
  if (index_ > 0) readSong(&position, &milliseconds);
  Scene* scene = scenes[index_];
  if (!scene->render(position, milliseconds)) {
    scene->finish();
    if (index_ == 0) {
      startMusic(sampleRate_);
      playModule(moduleImage_);
      skipping_ = startOrder_ > 0;
    }
    // The loop runs over the scenes actually added, so a list reserved
    // larger than it was filled never reaches an empty slot; past the last
    // one nothing more is presented.
    over_ = ++index_ == scenes.count() || !startCurrentScene();
    if (over_) return false;
  }
  current_ = scenes[index_]->output;
  display_.present(current_);
  over_ = quit;
  return !over_;
}

void DemoShell::shutdown() {
  stopMusic();
  display_.close();
}
