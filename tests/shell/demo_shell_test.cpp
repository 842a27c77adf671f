#include "shell/demo_shell.h"

#include <gtest/gtest.h>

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
    if (music.playing) ++music.passesPlayed;
  }
};

struct FakeDisplay : Display {
  Log& log;
  bool opens = true;
  std::deque<WindowMessage> messages;  // one per pass, then none
  std::vector<const uint32_t*> presented;
  explicit FakeDisplay(Log& l) : log(l) {}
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

}  // namespace
