/*
 * Drives the module player and the music wrapper above it against a fake audio device whose play
 * cursor the tests move by hand. The player renders a ring of 100 blocks ahead of the sound and
 * keeps a position record for each block. A test moves the cursor, polls the stream, and then
 * checks which blocks were rendered again and what the position queries report. The queries follow
 * the block being heard, while the module itself is up to two seconds further on. Songs are built
 * in memory and read through the file callbacks.
 */
#include "music/module_player.h"

#include <gtest/gtest.h>

#include "music/memory_file.h"
#include "shell/player_music.h"
#include "tests/music/fake_audio_device.h"
#include "tests/music/song_harness.h"

namespace {

// Two patterns of four rows played in order, with a single note on row 0. The image begins with a
// four-byte length, so offsets into the song data are 4 higher in the image.
std::vector<uint8_t> songImage(int32_t bpm = 125) {
  XmSong song = basicSong(2, {4, 4}, {0, 1});
  song.bpm = bpm;
  at(song.patterns[0], 2, 0, 0) = cell(49, 1);
  return withLengthPrefix(writeXm(song));
}

struct PlayerFixture : ::testing::Test {
  // Also called from a test body to put back the callbacks that the test has replaced.
  void SetUp() override {
    player.setAudioDevice(&device);
    player.setFileCallbacks(memoryFileOpen, memoryFileClose, memoryFileRead, memoryFileSeek,
                            memoryFileTell);
  }
  // Declared before the player, so it is destroyed after it; the player keeps a pointer to the
  // device.
  FakeAudioDevice device;
  ModulePlayer player;
  std::vector<uint8_t> image = songImage();
};

using ModulePlayerTest = PlayerFixture;

TEST_F(ModulePlayerTest, NullModuleOperationsReturnFalseAndZero) {
  ASSERT_TRUE(player.init(44000));
  EXPECT_FALSE(player.play(nullptr));
  EXPECT_FALSE(player.stop(nullptr));
  EXPECT_FALSE(player.freeModule(nullptr));
  EXPECT_EQ(player.getOrder(nullptr), 0);
  EXPECT_EQ(player.getRow(nullptr), 0);
  EXPECT_EQ(player.getTime(nullptr), 0);
  EXPECT_EQ(device.plays, 0);
}

TEST_F(ModulePlayerTest, InitNeedsAllCallbacksAndAWorkingDevice) {
  player.setFileCallbacks(memoryFileOpen, memoryFileClose, nullptr, memoryFileSeek, memoryFileTell);
  EXPECT_FALSE(player.init(44000));
  // A missing callback is found before the device is touched, so nothing was opened.
  EXPECT_EQ(device.opens, 0);
  SetUp();
  device.failOpen = true;
  EXPECT_FALSE(player.init(44000));
  device.failOpen = false;
  EXPECT_FALSE(player.init(0));
  EXPECT_TRUE(player.init(44000));
  EXPECT_EQ(device.rate, 44000);
}

TEST_F(ModulePlayerTest, LoadModuleRejectsAnImageWithoutTheMagic) {
  ASSERT_TRUE(player.init(44000));
  std::vector<uint8_t> bad = image;
  // Byte 9 of the XM signature "Extended Module: " is the capital M, after the four length bytes.
  // Changing only its case must be enough to refuse the file.
  bad[4 + 9] = 'm';
  EXPECT_EQ(player.loadModule(bad.data(), nullptr), nullptr);
  Module* m = player.loadModule(image.data(), nullptr);
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(player.freeModule(m));
}

TEST_F(ModulePlayerTest, PlayFillsTheRingAndReportsTheFirstBlock) {
  ASSERT_TRUE(player.init(44000));
  Module* m = player.loadModule(image.data(), nullptr);
  ASSERT_TRUE(player.play(m, false));
  EXPECT_EQ(device.plays, 1);
  // 100 blocks of 880 frames, two seconds at 44000 Hz.
  EXPECT_EQ(device.ringFrames, 88000u);
  EXPECT_EQ(device.playedRing, player.stream().ring());
  EXPECT_EQ(player.getOrder(m), 0);
  EXPECT_EQ(player.getRow(m), 0);
  // An 880-frame tick lasts 20 ms, but the player's clock counts 19 for it. The other times in
  // these tests are multiples of 19 for that reason.
  EXPECT_EQ(player.getTime(m), 19);
  // Two seconds ahead: 100 blocks of 19 ms, at 5280 frames a row.
  EXPECT_EQ(m->timeMs, 1900);
  bool sound = false;
  // The ring is interleaved stereo, so the first block is 2 x 880 samples.
  for (int i = 0; i < 2 * 880; ++i) sound |= player.stream().ring()[i] != 0;
  EXPECT_TRUE(sound) << "the first block carries the note of row 0";
  EXPECT_TRUE(player.freeModule(m));
  EXPECT_GE(device.resets, 1) << "the device stops before the ring goes";
}

TEST_F(ModulePlayerTest, PollRendersFinishedBlocksAndMovesTheQueries) {
  ASSERT_TRUE(player.init(44000));
  Module* m = player.loadModule(image.data(), nullptr);
  ASSERT_TRUE(player.play(m, false));
  player.pollStream();
  EXPECT_EQ(player.stream().fillIndex(), 0) << "block 0 is still playing";
  // The cursor enters block 1, so block 0 has been heard and is rendered anew as the 101st block.
  // The query now reads block 1's record, 2 x 19 = 38.
  device.playBlock(1, 880);
  player.pollStream();
  EXPECT_EQ(player.stream().fillIndex(), 1);
  EXPECT_EQ(player.getTime(m), 38);
  EXPECT_EQ(player.stream().record(0).timeMs, 19 * 101);
  // Blocks 1 to 98 are finished and refilled in a single poll; block 99 is playing and keeps its
  // first record, 19 x 100.
  device.playBlock(99, 880);
  player.pollStream();
  EXPECT_EQ(player.stream().fillIndex(), 99);
  EXPECT_EQ(player.getTime(m), 1900);
  // 5280 frames a row: block 99 ends at frame 88000, in row 16 = order 1.
  EXPECT_EQ(player.getOrder(m), 0) << "wraps after 8 rows: order 0 again at row 16";
  device.playBlock(100, 880);  // the device has looped to block 0
  player.pollStream();
  EXPECT_EQ(player.stream().fillIndex(), 0);
  EXPECT_EQ(player.getTime(m), 19 * 101);
  device.playBlock(100 + 50, 880);
  player.pollStream();
  EXPECT_EQ(player.stream().fillIndex(), 50);
  EXPECT_TRUE(player.stop(m));
  EXPECT_EQ(player.getTime(m), 0) << "nothing to report after stop";
  EXPECT_TRUE(player.freeModule(m));
}

TEST_F(ModulePlayerTest, WrappedFillCursorWaitsForThePlayCursor) {
  ASSERT_TRUE(player.init(44000));
  Module* m = player.loadModule(image.data(), nullptr);
  ASSERT_TRUE(player.play(m, false));
  device.playBlock(98, 880);
  player.pollStream();
  ASSERT_EQ(player.stream().fillIndex(), 98);
  // playBlock counts blocks from the start of playback, so the place in the ring is the number
  // modulo 100: 105 is block 5 and 201 is block 1.
  device.playBlock(100 + 5, 880);  // looped to block 5: block 98 waits
  player.pollStream();
  EXPECT_EQ(player.stream().fillIndex(), 98);
  device.playBlock(200 + 1, 880);
  player.pollStream();
  EXPECT_EQ(player.stream().fillIndex(), 1);
  player.freeModule(m);
}

TEST_F(ModulePlayerTest, StartOrderBeginsTheSongThere) {
  ASSERT_TRUE(player.init(44000));
  Module* m = player.loadModule(image.data(), nullptr);
  ASSERT_TRUE(player.play(m, false, 1));
  EXPECT_EQ(player.getOrder(m), 1);
  EXPECT_EQ(player.getTime(m), 19);
  // The song has only orders 0 and 1, so 7 falls back to order 0 instead of failing.
  ASSERT_TRUE(player.play(m, false, 7));  // beyond the song
  EXPECT_EQ(player.getOrder(m), 0);
  player.freeModule(m);
}

TEST_F(ModulePlayerTest, PlayWithoutAnOpenOutputRendersButStaysAtTheFirstBlock) {
  device.failOpen = true;
  EXPECT_FALSE(player.init(44000));
  Module* m = player.loadModule(image.data(), nullptr);
  // A failed init does not prevent loading or playing. The first block is rendered and its record
  // can be read, but without a device there is no cursor, so polling does not move on.
  ASSERT_TRUE(player.play(m));
  EXPECT_EQ(device.plays, 0);
  EXPECT_EQ(player.getTime(m), 19);
  player.pollStream();
  EXPECT_EQ(player.getTime(m), 19);
  player.freeModule(m);
}

TEST_F(ModulePlayerTest, TwoPlayersPlayIndependently) {
  // As in the fixture, the device has to outlive the player that points at it.
  FakeAudioDevice otherDevice;
  ModulePlayer other;
  other.setAudioDevice(&otherDevice);
  other.setFileCallbacks(memoryFileOpen, memoryFileClose, memoryFileRead, memoryFileSeek, memoryFileTell);
  ASSERT_TRUE(player.init(44000));
  ASSERT_TRUE(other.init(22050));
  Module* a = player.loadModule(image.data(), nullptr);
  Module* b = other.loadModule(image.data(), nullptr);
  ASSERT_TRUE(player.play(a, false));
  ASSERT_TRUE(other.play(b, false));
  device.playBlock(10, 880);
  player.pollStream();
  // Block 10 is the eleventh block, hence 11 x 19. The other player's device has not moved, so its
  // position must stay where it was.
  EXPECT_EQ(player.getTime(a), 19 * 11);
  EXPECT_EQ(other.getTime(b), 19) << "a tick of 441 frames at 22050 Hz adds 19, the 3 after it 0";
  player.freeModule(a);
  other.freeModule(b);
}

TEST_F(ModulePlayerTest, ANarrowerModuleDoesNotPlayTheVoicesOfAWiderOne) {
  ASSERT_TRUE(player.init(44000));
  XmSong wide = basicSong(8, {4}, {0});
  // One note on each of the eight channels, so that voices 2 to 7 hold samples which the
  // two-channel song never sets itself.
  for (int ch = 0; ch < 8; ++ch) at(wide.patterns[0], 8, 0, ch) = cell(49, 1);
  std::vector<uint8_t> wideImage = withLengthPrefix(writeXm(wide));
  Module* a = player.loadModule(wideImage.data(), nullptr);
  Module* b = player.loadModule(image.data(), nullptr);
  ASSERT_TRUE(player.play(a, false));
  EXPECT_NE(player.stream().voices()[7].sample, nullptr);
  ASSERT_TRUE(player.play(b, false));
  EXPECT_TRUE(player.freeModule(a));
  // Starting the second song has to clear the voices it does not use; otherwise they would go on
  // sounding from module a, which has just been freed.
  for (int i = 2; i < kMixedVoices; ++i) EXPECT_EQ(player.stream().voices()[i].sample, nullptr) << i;
  device.playBlock(5, 880);
  player.pollStream();
  EXPECT_EQ(player.getTime(b), 0) << "freeing another module stopped the stream";
  player.freeModule(b);
}

using PlayerMusicTest = ::testing::Test;

TEST(PlayerMusicTest, StopBeforeStartOnlyClosesTheOutput) {
  FakeAudioDevice device;
  PlayerMusic music(device);
  music.stopMusic();
  EXPECT_EQ(device.opens, 0);
  EXPECT_EQ(device.closes, 1);
  EXPECT_EQ(music.songRecord(), (SongRecord{}));
}

TEST(PlayerMusicTest, PlaysTheEmbeddedImageFromOrderZero) {
  FakeAudioDevice device;
  PlayerMusic music(device);
  // The test renders by calling streamStep itself, so what has been rendered depends only on the
  // cursor it sets.
  ASSERT_TRUE(music.setManualStream(true));
  std::vector<uint8_t> image = songImage(148);
  music.startMusic(44000);
  EXPECT_EQ(device.rate, 44000);
  EXPECT_EQ(music.songRecord(), (SongRecord{})) << "nothing loaded yet";
  music.playModule(image.data());
  // The record holds order, row and milliseconds, here those of the first block.
  EXPECT_EQ(music.songRecord(), (SongRecord{0, 0, 19}));
  device.playBlock(30, 880);
  music.streamStep();
  // At 148 BPM a row is 6 * 743 frames; block 30 ends at frame 27280, in
  // the song's seventh row: order 1, row 2. Time is that block's own.
  const SongRecord at30 = music.songRecord();
  EXPECT_EQ(at30.order, 1);
  EXPECT_EQ(at30.row, 2);
  EXPECT_EQ(at30.milliseconds, music.player().getTime(music.module()));
  music.stopMusic();
  EXPECT_EQ(music.songRecord(), (SongRecord{}));
  EXPECT_EQ(device.closes, 1);
}

TEST(PlayerMusicTest, AFailedLoadReportsZeros) {
  FakeAudioDevice device;
  PlayerMusic music(device);
  std::vector<uint8_t> image = songImage();
  // Overwrites the first letter of the signature, just after the length bytes, so the load is
  // refused. The queries then have to cope with having no module.
  image[4] = 'x';
  music.startMusic(44000);
  music.playModule(image.data());
  EXPECT_EQ(music.module(), nullptr);
  EXPECT_EQ(music.songRecord(), (SongRecord{}));
  EXPECT_EQ(device.plays, 0);
  // No module is loaded, so a start order can only be checked for its sign here, not against the
  // length of a song.
  EXPECT_TRUE(music.setStartOrder(3));
  EXPECT_FALSE(music.setStartOrder(-1));
}

}  // namespace
