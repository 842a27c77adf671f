#include "shell/demo_shell.h"
#include "shell/frame_rate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// The music clock of these tests: after playModule, pass p of the loop
// (counted from the music's start) reports order p, row 1 and p * 19 ms.
struct FakeMusic : ShellMusic {
  Log& log;
  bool playing = false;
  int32_t passesPlayed = 0;
  int32_t startOrder = 0;
  explicit FakeMusic(Log& l) : log(l) {}
  void startMusic(int32_t rate) override { log.push_back("startMusic " + std::to_string(rate)); }
  void playModule(const uint8_t* image) override {
    log.push_back(std::string("playModule ") + reinterpret_cast<const char*>(image));
    playing = true;
    passesPlayed = 0;
  }
  bool setStartOrder(int32_t order) override {
    log.push_back("startOrder " + std::to_string(order));
    startOrder = order;
    return true;
  }
  // Paused, the clock below stands still, as the player's does.
  bool paused = false;
  void setPaused(bool p) override {
    log.push_back(p ? "pause" : "resume");
    paused = p;
  }
  void stopMusic() override {
    log.push_back("stopMusic");
    playing = false;
  }
  SongRecord songRecord() override {
    if (!playing) return {};
    return {startOrder + passesPlayed, 1, passesPlayed * 19 + 19};
  }
};

struct Clock : PassHook {
  FakeMusic& music;
  explicit Clock(FakeMusic& m) : music(m) {}
  void beforePass() override {
    if (music.playing && !music.paused) ++music.passesPlayed;
  }
};

struct FakeDisplay : Display {
  Log& log;
  bool opens = true;
  std::deque<WindowMessage> messages;  // one per pass, then none
  std::vector<const uint32_t*> presented;
  int waits = 0;       // passes that waited for a message
  std::vector<std::string> statuses;  // every status shown, "" for none
  bool vsync = false;
  explicit FakeDisplay(Log& l) : log(l) {}
  bool presentsOnVsync() const override { return vsync; }
  bool open(int32_t w, int32_t h) override {
    log.push_back("open " + std::to_string(w) + "x" + std::to_string(h));
    return opens;
  }
  void present(const uint32_t* frame) override { presented.push_back(frame); }
  void close() override { log.push_back("close"); }
  WindowMessage pollMessage() override {
    if (messages.empty()) return WindowMessage::kNone;
    const WindowMessage m = messages.front();
    messages.pop_front();
    return m;
  }
  WindowMessage waitMessage(int32_t) override {
    ++waits;
    return pollMessage();
  }
  void showStatus(const char* s) override { statuses.push_back(s ? s : ""); }
};

// Renders `frames` frames, then reports itself over; or, with an end
// position, renders until the position reaches it.
struct ScriptedScene : Scene {
  Log& log;
  std::string name;
  int32_t frames;
  uint32_t end;
  int32_t rendered = 0;
  uint32_t buffer[1] = {};
  ScriptedScene(Log& l, std::string n, int32_t f, uint32_t e = 0xFFFF)
      : log(l), name(std::move(n)), frames(f), end(e) {}
  void start(int32_t position, int32_t ms) override {
    output = buffer;
    log.push_back(name + " start " + std::to_string(position) + " " + std::to_string(ms));
  }
  void finish() override { log.push_back(name + " finish"); }
  bool render(int32_t position, int32_t ms) override {
    const bool more = rendered < frames && !positionReached(position, end);
    log.push_back(name + " render " + std::to_string(position) + " " + std::to_string(ms) +
                  (more ? "" : " over"));
    if (more) ++rendered;
    return more;
  }
};

const uint8_t kImage[] = "song";

class MainLoop : public testing::Test {
 protected:
  Log log;
  FakeMusic music{log};
  Clock clock{music};
  FakeDisplay display{log};
  DemoShell shell{display, music};
  std::vector<std::unique_ptr<ScriptedScene>> scenes;

  void addScene(const char* name, int32_t frames, uint32_t end = 0xFFFF) {
    scenes.push_back(std::make_unique<ScriptedScene>(log, name, frames, end));
  }
  void fill(int32_t capacity) {
    shell.scenes.reserve(capacity);
    for (auto& s : scenes) shell.scenes.add(s.get());
    shell.setPassHook(&clock);
  }
  bool run() { return shell.run(320, 240, 44000, kImage); }
  const uint32_t* out(int i) { return scenes[i]->buffer; }
};

TEST_F(MainLoop, PlaysEveryScenePresentingAfterEachPass) {
  addScene("A", 2);
  addScene("B", 1);
  addScene("C", 1);
  fill(3);
  ASSERT_TRUE(run());
  const Log expected = {
      "open 320x240",
      "A start 0 0",
      "A render 0 0",
      "A render 0 0",
      "A render 0 0 over",
      "A finish",
      "startMusic 44000",
      "playModule song",
      // The next scene starts on the same pass with the first block's song.
      "B start 1 19",
      "B render 257 38",
      "B render 513 57 over",
      "B finish",
      "C start 513 57",
      "C render 769 76",
      "C render 1025 95 over",
      "C finish",
  };
  EXPECT_EQ(log, expected);
  // One present per pass, the output after every start; none after the end.
  const std::vector<const uint32_t*> presents = {out(0), out(0), out(1), out(1),
                                                 out(2), out(2)};
  EXPECT_EQ(display.presented, presents);
  EXPECT_FALSE(shell.pass());
  EXPECT_EQ(log.back(), "C finish");
  shell.shutdown();
  EXPECT_EQ(log.back(), "close");
  EXPECT_EQ(log[log.size() - 2], "stopMusic");
}

TEST_F(MainLoop, OtherMessagesDoNothing) {
  addScene("A", 1);
  addScene("B", 2);
  fill(2);
  display.messages = {WindowMessage::kOther, WindowMessage::kNone, WindowMessage::kOther,
                      WindowMessage::kOther};
  ASSERT_TRUE(run());
  EXPECT_EQ(log.back(), "B finish");
  EXPECT_EQ(display.presented.size(), 4u);
}

// Quit ends the loop after the frame on which it arrives: that frame is
// rendered and presented, the scene is not finished, later scenes never start.
TEST_F(MainLoop, QuitAfterTheCurrentFrame) {
  struct Case {
    size_t quitPass;  // 0-based pass on which the quit message is taken
    Log tail;
    size_t presents;
  } cases[] = {
      {0, {"A start 0 0", "A render 0 0"}, 1},
      {3, {"B start 1 19", "B render 257 38"}, 4},
      // Quit on the pass where B ends: C starts and its output is presented.
      {6, {"B finish", "C start 1025 95"}, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quitPass);
    log.clear();
    scenes.clear();
    display.presented.clear();
    music.playing = false;
    music.passesPlayed = 0;
    addScene("A", 2);
    addScene("B", 3);
    addScene("C", 5);
    fill(3);
    display.messages.assign(c.quitPass, WindowMessage::kNone);
    display.messages.push_back(WindowMessage::kQuit);
    ASSERT_TRUE(run());
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(Log(log.end() - 2, log.end()), c.tail);
    // A host that calls a pass once per frame may call again after the end:
    // nothing is rendered or presented any more.
    const size_t logged = log.size();
    EXPECT_FALSE(shell.pass());
    EXPECT_EQ(log.size(), logged);
    EXPECT_EQ(display.presented.size(), c.presents);
  }
}

TEST_F(MainLoop, QuitDuringTheLoaderNeverStartsTheMusic) {
  addScene("A", 10);
  addScene("B", 1);
  fill(2);
  display.messages = {WindowMessage::kNone, WindowMessage::kQuit};
  ASSERT_TRUE(run());
  shell.shutdown();
  const Log expected = {"open 320x240", "A start 0 0", "A render 0 0", "A render 0 0",
                        "stopMusic", "close"};
  EXPECT_EQ(log, expected);
}

TEST_F(MainLoop, NothingRunsWhenTheDisplayDoesNotOpen) {
  addScene("A", 1);
  fill(1);
  display.opens = false;
  EXPECT_FALSE(run());
  EXPECT_EQ(log, Log{"open 320x240"});
  EXPECT_TRUE(display.presented.empty());
}

// A list reserved larger than it was filled ends after its last scene.
TEST_F(MainLoop, PartlyFilledListEndsAfterItsLastScene) {
  addScene("A", 0);
  addScene("B", 1);
  fill(11);
  ASSERT_TRUE(run());
  EXPECT_EQ(log.back(), "B finish");
  EXPECT_EQ(display.presented.size(), 2u);
}

// Starting the music later: the scenes already over at the start order are
// started and finished in list order without a present; the loader runs.
TEST_F(MainLoop, StartOrderSkipsTheScenesAlreadyOver) {
  addScene("L", 1);
  addScene("B", 100, 0x0300);
  addScene("C", 100, 0x0500);
  addScene("D", 100, 0x0600);
  fill(4);
  music.startOrder = 5;
  shell.setStartOrder(5);
  ASSERT_TRUE(run());
  const Log head = {
      "open 320x240",  "L start 0 0",  "L render 0 0",  "L render 0 0 over",
      "L finish",      "startMusic 44000", "playModule song",
      "B start 1281 19", "B render 1281 19 over", "B finish",
      "C start 1281 19", "C render 1281 19 over", "C finish",
      "D start 1281 19", "D render 1281 19",  // D is the first shown
      "D render 1537 38 over", "D finish",
  };
  EXPECT_EQ(log, head);
  const std::vector<const uint32_t*> presents = {out(0), out(3)};
  EXPECT_EQ(display.presented, presents);
}

// The player's stream thread may move on by a block between any two reads
// of the song. Here it does so on every read, across the end of order 3:
// each start and render must still get the order, the row and the time of
// one block (block b: order b / 64, row b % 64, 19 * b ms), never order 3
// with row 0 or order 4 with row 63.
TEST(SongReads, EveryFrameTakesOrderRowAndTimeFromOneBlock) {
  Log log;
  struct StreamingMusic : FakeMusic {
    using FakeMusic::FakeMusic;
    int32_t block = 4 * 64 - 3;
    SongRecord songRecord() override {
      if (!playing) return {};
      const int32_t b = block++;
      return {b / 64, b % 64, 19 * b};
    }
  } music(log);
  FakeDisplay display(log);
  DemoShell shell(display, music);
  ScriptedScene loader(log, "L", 0);
  ScriptedScene scene(log, "S", 6);
  shell.scenes.reserve(2);
  shell.scenes.add(&loader);
  shell.scenes.add(&scene);
  ASSERT_TRUE(shell.run(320, 240, 44000, kImage));
  int32_t seen = 0;
  for (const std::string& line : log) {
    int32_t position = -1;
    int32_t ms = -1;
    if (std::sscanf(line.c_str(), "S %*s %d %d", &position, &ms) != 2) continue;
    SCOPED_TRACE(line);
    const int32_t b = ms / 19;
    EXPECT_EQ(ms % 19, 0);
    EXPECT_EQ(position, (b / 64) * 256 + b % 64);
    ++seen;
  }
  EXPECT_EQ(seen, 8) << "one start and seven renders";
  EXPECT_GE(music.block, 4 * 64 + 1) << "the frames reach past the order's end";
}

// The guide of the scripted list: scene k > 0 begins at order kOrders[k].
struct FakeGuide : SceneGuide {
  Log& log;
  explicit FakeGuide(Log& l) : log(l) {}
  const char* sceneName(int32_t index) const override {
    static const char* const kNames[] = {"l", "b", "c", "d"};
    return kNames[index];
  }
  int32_t firstOrder(int32_t index) const override {
    static const int32_t kOrders[] = {0, 0, 3, 5};
    return kOrders[index];
  }
  void keepStartState() override { log.push_back("keep"); }
  void restoreStartState() override { log.push_back("restore"); }
};

class Keys : public MainLoop {
 protected:
  FakeGuide guide{log};
  // A loader of one frame, then B, C and D ending at orders 3, 5 and 10.
  void fillList() {
    addScene("L", 1);
    addScene("B", 100, 0x0300);
    addScene("C", 100, 0x0500);
    addScene("D", 100, 0x0A00);
    fill(4);
    shell.setSceneGuide(&guide);
  }
  // Runs with one message per pass after the loader's two, then quits.
  void runWith(std::vector<WindowMessage> keys) {
    display.messages = {WindowMessage::kNone, WindowMessage::kNone};
    for (WindowMessage k : keys) display.messages.push_back(k);
    display.messages.push_back(WindowMessage::kQuit);
    ASSERT_TRUE(run());
  }
};

// What a run from `order` does once the loader is over, after `left` was
// finished: music restarted there, the scenes over by then started and
// finished, `target` started and drawn.
Log landing(const std::string& left, int32_t order, int target) {
  static const char* const kScenes[] = {"L", "B", "C", "D"};
  const std::string at = std::to_string(order * 256 + 1) + " 19";
  Log l = {left + " finish", "restore", "startOrder " + std::to_string(order), "playModule song"};
  for (int k = 1; k < target; ++k) {
    l.push_back(std::string(kScenes[k]) + " start " + at);
    l.push_back(std::string(kScenes[k]) + " render " + at + " over");
    l.push_back(std::string(kScenes[k]) + " finish");
  }
  l.push_back(std::string(kScenes[target]) + " start " + at);
  l.push_back(std::string(kScenes[target]) + " render " + at);
  return l;
}

TEST_F(Keys, GoingToAScenePlaysWhatARunFromItsOrderWould) {
  using M = WindowMessage;
  struct Case {
    const char* name;
    std::vector<M> keys;
    Log expected;  // from the last jump's finish to the landing frame
    int musicStarts;
  } cases[] = {
      {"right", {M::kNextScene}, landing("B", 3, 2), 2},
      {"right twice", {M::kNextScene, M::kNone, M::kNextScene}, landing("C", 5, 3), 3},
      {"right past the last", {M::kNextScene, M::kNextScene, M::kNextScene},
       [] {
         Log l = landing("C", 5, 3);
         l.push_back("D render 1537 38");  // the last Right only renders on
         return l;
       }(),
       3},
      {"right then left", {M::kNextScene, M::kPreviousScene}, landing("C", 0, 1), 3},
      {"left on the first", {M::kPreviousScene}, landing("B", 0, 1), 2},
      {"home", {M::kNextScene, M::kNextScene, M::kRestart}, landing("D", 0, 1), 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    scenes.clear();
    music.playing = false;
    music.startOrder = 0;
    fillList();
    runWith(c.keys);
    // The quit pass renders once more after the landing.
    const auto restore = std::find(log.rbegin(), log.rend(), "restore");
    ASSERT_NE(restore, log.rend());
    const Log tail(restore.base() - 2, log.end() - 1);
    EXPECT_EQ(tail, c.expected);
    EXPECT_EQ(std::count(log.begin(), log.end(), "playModule song"), c.musicStarts);
    EXPECT_EQ(std::count(log.begin(), log.end(), "keep"), 1);
  }
}

// Before the music plays there is no scene to go to; a pause holds the
// loader.
TEST_F(Keys, DuringTheLoaderOnlyPauseActs) {
  addScene("L", 3);
  addScene("B", 1);
  fill(2);
  shell.setSceneGuide(&guide);
  display.messages = {WindowMessage::kNextScene, WindowMessage::kRestart,
                      WindowMessage::kPause,     WindowMessage::kNone,
                      WindowMessage::kPause,     WindowMessage::kPreviousScene};
  ASSERT_TRUE(run());
  const Log expected = {"open 320x240", "L start 0 0", "L render 0 0", "L render 0 0",
                        "pause", "resume", "L render 0 0", "L render 0 0 over", "L finish",
                        "keep", "startMusic 44000", "playModule song", "B start 1 19",
                        "B render 257 38", "B render 513 57 over", "B finish"};
  EXPECT_EQ(log, expected);
}

// Paused: nothing is rendered, the last picture is presented again on every
// pass, the loop waits for keys, the title says where it stands; resumed,
// the scene goes on from the song position it stood at.
TEST_F(Keys, PauseHoldsPictureAndSongAndResumesWhereItStood) {
  fillList();
  runWith({WindowMessage::kPause, WindowMessage::kNone, WindowMessage::kNone,
           WindowMessage::kPause});
  Log renders;
  for (const auto& line : log) {
    if (line.rfind("B render", 0) == 0 || line == "pause" || line == "resume") {
      renders.push_back(line);
    }
  }
  const Log expected = {"pause", "resume", "B render 257 38", "B render 513 57"};
  EXPECT_EQ(renders, expected);
  EXPECT_EQ(display.presented.size(), 7u);  // every pass presents
  for (size_t i = 1; i < display.presented.size(); ++i) EXPECT_EQ(display.presented[i], out(1));
  EXPECT_EQ(display.waits, 3);
  const std::vector<std::string> statuses = {"paused in b at order 1 row 1, 38 ms", ""};
  EXPECT_EQ(display.statuses, statuses);
}

// Going to a scene while paused draws its first frame once and stays
// paused there.
TEST_F(Keys, GoingToASceneWhilePausedDrawsItOnce) {
  fillList();
  runWith({WindowMessage::kPause, WindowMessage::kNextScene, WindowMessage::kNone});
  const Log expected = landing("B", 3, 2);
  ASSERT_GE(log.size(), expected.size());
  EXPECT_EQ(Log(log.end() - static_cast<long>(expected.size()), log.end()), expected);
  EXPECT_EQ(display.statuses.back(), "paused in c at order 3 row 1, 19 ms");
  EXPECT_EQ(display.presented.back(), out(2));
}

struct StampOverlay : FrameOverlay {
  uint32_t picture[1] = {};
  std::vector<OverlayFacts> drawn;
  const uint32_t* draw(const uint32_t*, const OverlayFacts& facts) override {
    drawn.push_back(facts);
    return picture;
  }
};

// Tab shows the overlay's picture instead of the scene's, with the song,
// the scene of that pass and the display's vertical sync, and hides it
// again; without an overlay it does nothing.
TEST_F(Keys, TabShowsAndHidesTheOverlay) {
  StampOverlay overlay;
  fillList();
  display.vsync = true;
  shell.setOverlay(&overlay);
  runWith({WindowMessage::kToggleOverlay, WindowMessage::kPause, WindowMessage::kToggleOverlay});
  const std::vector<const uint32_t*> tail(display.presented.end() - 4, display.presented.end());
  const std::vector<const uint32_t*> expected = {overlay.picture, overlay.picture, out(1),
                                                 out(1)};
  EXPECT_EQ(tail, expected);
  ASSERT_EQ(overlay.drawn.size(), 2u);
  EXPECT_STREQ(overlay.drawn[0].sceneName, "b");
  EXPECT_EQ(overlay.drawn[0].order, 1);
  EXPECT_EQ(overlay.drawn[0].row, 1);
  EXPECT_EQ(overlay.drawn[0].milliseconds, 38);
  EXPECT_FALSE(overlay.drawn[0].paused);
  EXPECT_TRUE(overlay.drawn[0].vsync);
  EXPECT_TRUE(overlay.drawn[1].paused);

}

TEST_F(Keys, TabWithoutAnOverlayDoesNothing) {
  fillList();
  runWith({WindowMessage::kToggleOverlay});
  EXPECT_EQ(display.presented.back(), out(1));
}

// Wall time of the frame-rate test: a pass takes 20 ms while playing,
// 100 ms while paused (waiting for a key).
int64_t gNowNs = 0;
int64_t nowNs() { return gNowNs; }

// The display's frame rate is that of the frames played: passes spent
// paused neither count as frames nor as one long frame after the resume.
TEST_F(Keys, FrameRateCountsOnlyPlayedFrames) {
  struct Wall : PassHook {
    Clock& music;
    const DemoShell& shell;
    Wall(Clock& m, const DemoShell& s) : music(m), shell(s) {}
    void beforePass() override {
      gNowNs += shell.paused() ? 100'000'000 : 20'000'000;
      music.beforePass();
    }
  } wall(clock, shell);
  StampOverlay overlay;
  addScene("L", 1);
  addScene("B", 1000);
  fill(2);
  shell.setPassHook(&wall);
  shell.setClock(&nowNs);
  shell.setOverlay(&overlay);
  display.messages = {WindowMessage::kToggleOverlay};
  display.messages.insert(display.messages.end(), 100, WindowMessage::kNone);
  display.messages.push_back(WindowMessage::kPause);
  display.messages.insert(display.messages.end(), 30, WindowMessage::kNone);
  display.messages.push_back(WindowMessage::kPause);
  display.messages.insert(display.messages.end(), 80, WindowMessage::kNone);
  display.messages.push_back(WindowMessage::kQuit);
  ASSERT_TRUE(run());
  ASSERT_EQ(overlay.drawn.size(), 214u);
  for (size_t i = 60; i < overlay.drawn.size(); ++i) {
    EXPECT_NEAR(overlay.drawn[i].framesPerSecond, 50.0f, 0.01f) << "pass " << i;
  }
}

TEST(FrameRateMeter, CountsWholeSecondsOfFrames) {
  struct Case {
    int64_t stepNs;
    int frames;
    float expected;
  } cases[] = {
      {16'666'667, 61, 60.0f},  // one second of 60 Hz
      {20'000'000, 30, 0.0f},   // under a second: nothing yet
      {40'000'000, 60, 25.0f},
  };
  for (const auto& c : cases) {
    FrameRateMeter meter;
    for (int i = 0; i < c.frames; ++i) meter.count(1'000'000'000 + i * c.stepNs);
    EXPECT_NEAR(meter.rate(), c.expected, 0.01f) << c.stepNs;
  }
  FrameRateMeter meter;
  meter.count(0);
  meter.restart();
  // A long wait before the restart does not count as a slow frame.
  meter.count(10'000'000'000);
  for (int i = 1; i <= 50; ++i) meter.count(10'000'000'000 + i * 20'000'000);
  EXPECT_NEAR(meter.rate(), 50.0f, 0.01f);
}

}  // namespace
