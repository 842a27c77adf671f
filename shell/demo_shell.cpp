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
  if (!display_.open(width, height)) return false;
  index_ = 0;
  if (scenes.count() == 0) return true;
  scenes[0]->start(0, 0);
  bool quit = false;
  // The loop runs over the scenes actually added, so a list reserved
  // larger than it was filled never reaches an empty slot.
  while (index_ < scenes.count()) {
    if (hook_) hook_->beforePass();
    if (display_.pollMessage() == WindowMessage::kQuit) quit = true;
    int32_t position = 0;
    int32_t milliseconds = 0;
    if (index_ > 0) readSong(&position, &milliseconds);
    Scene* scene = scenes[index_];
    if (!scene->render(position, milliseconds)) {
      scene->finish();
      if (index_ == 0) {
        startMusic(sampleRate);
        playModule(moduleImage);
        skipping_ = startOrder_ > 0;
      }
      if (++index_ == scenes.count()) break;
      if (!startCurrentScene()) break;
    }
    current_ = scenes[index_]->output;
    display_.present(current_);
    if (quit) break;
  }
  return true;
}

void DemoShell::shutdown() {
  stopMusic();
  display_.close();
}
