// The stream thread against a device whose position runs in real time:
// starting, querying, stopping and freeing must be free of data races.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "music/memory_file.h"
#include "music/module_player.h"
#include "shell/player_music.h"
#include "tests/music/fake_audio_device.h"
#include "tests/music/song_harness.h"

namespace {

// Sixteen rows at speed 2 make one pass of 32 ticks, and each cell on all four channels carries a
// note and an effect, so no tick is idle.
std::vector<uint8_t> busySong() {
  XmSong song = basicSong(4, {16}, {0});
  song.speed = 2;
  for (int r = 0; r < 16; ++r)
    for (int ch = 0; ch < 4; ++ch) at(song.patterns[0], 4, r, ch) = cell(uint8_t(40 + r + ch), 1, 0, 0x04, 0x44);
  return withLengthPrefix(writeXm(song));
}

TEST(StreamThreadTest, PlaysStopsAndFreesManyTimes) {
  std::vector<uint8_t> image = busySong();
  // Declared before the player, so it is destroyed after it and the player never outlives its
  // device.
  FakeAudioDevice device;
  device.realTime = true;
  device.speedUp = 20;  // run through the ring quickly
  ModulePlayer player;
  player.setAudioDevice(&device);
  player.setFileCallbacks(memoryFileOpen, memoryFileClose, memoryFileRead, memoryFileSeek, memoryFileTell);
  ASSERT_TRUE(player.init(44000));
  int32_t latestTime = 0;
  for (int round = 0; round < 12; ++round) {
    Module* m = player.loadModule(image.data(), nullptr);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(player.play(m));
    int32_t previous = player.getTime(m);
    // A block lasts 20 ms at this rate, so 19 leaves one millisecond of slack below the first
    // block.
    EXPECT_GE(previous, 19) << "the first block, or a later one on a slow machine";
    for (int i = 0; i < 10; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      int32_t t = player.getTime(m);
      EXPECT_GE(t, previous) << "time never runs backwards while one module plays";
      EXPECT_LT(player.getOrder(m), 1);
      EXPECT_LT(player.getRow(m), 16);
      previous = t;
    }
    latestTime = previous;
    // Odd rounds stop before freeing; even rounds free the module while it is still playing, so
    // both routes must succeed.
    if (round % 2) {
      EXPECT_TRUE(player.stop(m));
    }
    EXPECT_TRUE(player.freeModule(m));
  }
  // The loop accepts equal times, so a frozen clock would pass there; only this strict check on
  // the last round proves that time moved.
  EXPECT_GT(latestTime, 19) << "the stream thread advanced the queries";
  player.closeOutput();
}

TEST(StreamThreadTest, ShellOperationsRestartTheMusic) {
  std::vector<uint8_t> image = busySong();
  FakeAudioDevice device;
  device.realTime = true;
  device.speedUp = 20;
  PlayerMusic music(device);
  for (int round = 0; round < 6; ++round) {
    music.startMusic(44000);
    music.playModule(image.data());
    music.playModule(image.data());  // replaces the module while it plays
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(music.songRecord().milliseconds, 19);
    music.stopMusic();
    // Stopping must also clear the reported time, and the next round starts the same object again.
    EXPECT_EQ(music.songRecord().milliseconds, 0);
  }
}

}  // namespace
