// Runs the presentation: plays the scenes of its list one after another,
// starts the music when the loader is done, gives every frame the song
// position and time, and presents each scene's output. Keys pause it, go
// from scene to scene and show an on-screen display over the picture.
#pragma once

#include <cstdint>

#include "platform/display.h"
#include "shell/frame_rate.h"
#include "shell/scene_list.h"
#include "shell/shell_music.h"

// Runs before every pass of the main loop; the capture mode advances its
// virtual clock here.
class PassHook {
 public:
  virtual ~PassHook() = default;
  virtual void beforePass() = 0;
};

// What the main loop knows about its scenes beyond their contract: their
// names, where each begins in the song, and the shared state the scenes
// after the loader start from, to be put back before going to a scene.
class SceneGuide {
 public:
  virtual ~SceneGuide() = default;
  virtual const char* sceneName(int32_t index) const = 0;
  // Order at which scene `index` (1 or more: after the loader) begins.
  virtual int32_t firstOrder(int32_t index) const = 0;
  // Called once, when the loader has finished.
  virtual void keepStartState() = 0;
  virtual void restoreStartState() = 0;
};

// What the on-screen display shows.
struct OverlayFacts {
  const char* sceneName = nullptr;
  int32_t order = 0;
  int32_t row = 0;
  int32_t milliseconds = 0;
  float framesPerSecond = 0.0f;
  bool paused = false;
  bool vsync = false;  // the presents wait for vertical sync
};

class FrameOverlay {
 public:
  virtual ~FrameOverlay() = default;
  // The frame to present instead of `frame`: a copy with the display drawn
  // over it. `frame` itself is left as it is.
  virtual const uint32_t* draw(const uint32_t* frame, const OverlayFacts& facts) = 0;
};

class DemoShell {
 public:
  using Clock = int64_t (*)();  // nanoseconds, monotonic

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
  // Without a guide the keys that go to a scene do nothing.
  void setSceneGuide(SceneGuide* guide) { guide_ = guide; }
  // Without an overlay Tab does nothing.
  void setOverlay(FrameOverlay* overlay) { overlay_ = overlay; }
  void setClock(Clock clock) { clock_ = clock; }
  // Index in the list of the scene now running.
  int32_t sceneIndex() const { return index_; }
  bool paused() const { return paused_; }

  SceneList scenes;

 private:
  void readSong(int32_t* position, int32_t* milliseconds);
  // Starts scene index_ with the song now heard. When skipping to the
  // start order, finishes every scene that is already over there; false
  // once no scene is left.
  bool startCurrentScene();
  // One pass of the scenes: renders the current one, moving on to the next
  // when it is over. False once the last one is over.
  bool advance();
  enum class Obeyed { kNothingDrawn, kDrawn, kOver };
  // Carries out what a key asks: going to a scene draws its first frame.
  Obeyed obey(WindowMessage message);
  // The music restarts at scene `target`'s first order and the scenes from
  // the first after the loader are started again up to it, as a run from
  // that order would.
  bool goToScene(int32_t target);
  void present();
  void showPauseStatus();

  Display& display_;
  ShellMusic& music_;
  PassHook* hook_ = nullptr;
  SceneGuide* guide_ = nullptr;
  FrameOverlay* overlay_ = nullptr;
  Clock clock_ = &FrameRateMeter::steadyNanoseconds;
  FrameRateMeter meter_;
  uint32_t* current_ = nullptr;
  const uint8_t* moduleImage_ = nullptr;
  int32_t sampleRate_ = 0;
  int32_t index_ = 0;
  int32_t startOrder_ = 0;
  bool skipping_ = false;
  bool over_ = false;  // the last scene has ended or a quit was taken
  bool paused_ = false;
  bool overlayShown_ = false;
};
