#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "music/memory_file.h"
#include "music/module_player.h"
#include "platform/stepped_position.h"
#include "tests/music/fake_audio_device.h"
#include "tests/music/song_harness.h"

namespace {

// A page polls the stream once per frame. With frames of 60 ms (three
// blocks), frames whose poll finds a finished block not yet rendered again:
// none when the position moves up in 5 ms steps, some when it jumps a whole
// frame at once (the fill cursor stalls where the play cursor wraps).
TEST(SteppedCatchUp, EveryFinishedBlockIsRenderedAgainBeforeTheNextFrame) {
  XmSong song = basicSong(2, {4, 4}, {0, 1});
  const std::vector<uint8_t> image = withLengthPrefix(writeXm(song));
  struct Case {
    uint64_t stepBytes;
    bool stale;
  } cases[] = {{220 * 4, false}, {UINT64_MAX, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stepBytes);
    FakeAudioDevice device;
    ModulePlayer player;
    player.setAudioDevice(&device);
    player.setFileCallbacks(memoryFileOpen, memoryFileClose, memoryFileRead, memoryFileSeek,
                            memoryFileTell);
    ASSERT_TRUE(player.init(44000));
    Module* module = player.loadModule(image.data(), nullptr);
    ASSERT_TRUE(player.play(module, false));
    const OutputSettings& s = player.stream().settings();
    SteppedPosition position(c.stepBytes);
    int32_t staleFrames = 0;
    uint64_t heard = 0;
    for (int frame = 0; frame < 200; ++frame) {  // 12 s: six times round the ring
      heard += 2640 * 4;
      position.catchUp(heard, [&] {
        device.bytes.store(position.bytes());
        player.pollStream();
      });
      const auto playBlock = static_cast<int32_t>((heard / 4) % s.ringLength / s.blockLength);
      staleFrames += player.stream().fillIndex() != playBlock;
    }
    if (c.stale) {
      EXPECT_GT(staleFrames, 0);
    } else {
      EXPECT_EQ(staleFrames, 0);
    }
    player.freeModule(module);
  }
}

}  // namespace
