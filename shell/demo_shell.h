// Runs the presentation: plays the scenes of its list one after another,
// starts the music when the loader is done, gives every frame the song
// position and time, and presents each scene's output.
#pragma once

#include <cstdint>

#include "platform/display.h"
#include "shell/scene_list.h"
#include "shell/shell_music.h"

// Runs before every pass of the main loop; the capture mode advances its
// virtual clock here.
class PassHook {
 public:
  virtual ~PassHook() = default;
  virtual void beforePass() = 0;
};

class DemoShell {
 public:
  DemoShell(Display& display, ShellMusic& music) : display_(display), music_(music) {}

  // The whole presentation. True when it is over or was quit; false when
  // the display could not be opened (then no scene was started).
  bool run(int32_t width, int32_t height, int32_t sampleRate, const uint8_t* moduleImage);
  // run in two steps, for a host that calls back once per frame (the
  // browser): begin opens the display and starts the first scene (false
  // when the display could not be opened); each pass then takes one
  // message, renders and presents one frame, and is false once the
  // presentation is over or was quit.
  bool begin(int32_t width, int32_t height, int32_t sampleRate, const uint8_t* moduleImage);
  bool pass();
  // Stops the music and closes the display.
  void shutdown();

  void startMusic(int32_t sampleRate) { music_.startMusic(sampleRate); }
  void playModule(const uint8_t* moduleImage) { music_.playModule(moduleImage); }
  void stopMusic() { music_.stopMusic(); }
  SongRecord songRecord() { return music_.songRecord(); }

  void setPassHook(PassHook* hook) { hook_ = hook; }
  // The music starts at `order`: the scenes that end at or before it are
  // started and finished without being shown. The music must have been
  // told the same order.
  void setStartOrder(int32_t order) { startOrder_ = order; }
  // Index in the list of the scene now running.
  int32_t sceneIndex() const { return index_; }

  SceneList scenes;

 private:
  void readSong(int32_t* position, int32_t* milliseconds);
  // Starts scene index_ with the song now heard. When skipping to the
  // start order, finishes every scene that is already over there; false
  // once no scene is left.
  bool startCurrentScene();

  Display& display_;
  ShellMusic& music_;
  PassHook* hook_ = nullptr;
  uint32_t* current_ = nullptr;
  const uint8_t* moduleImage_ = nullptr;
  int32_t sampleRate_ = 0;
  int32_t index_ = 0;
  int32_t startOrder_ = 0;
  bool skipping_ = false;
  bool over_ = false;  // the last scene has ended or a quit was taken
};
