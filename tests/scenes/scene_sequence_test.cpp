// The loader and the five scenes after it played in sequence as the main
// loop plays them, at 10 frames per second of the embedded song's clock:
// each switch happens at its end position, every scene's middle frame
// shows a picture, and every frame keeps the letterbox and edge strip
// black.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "scenes/bouncing_balls_scene.h"
#include "scenes/cube_scene.h"
#include "scenes/loader_scene.h"
#include "scenes/phrases_scene.h"
#include "scenes/scene_kit.h"
#include "scenes/title_scene.h"
#include "scenes/tunnel_scene.h"
#include "shell/frame_buffers.h"
#include "tests/scenes/frame_checks.h"
#include "tools/lumvora-scene-shot/song_timeline.h"

namespace {

constexpr int32_t kFrameMs = 100;
constexpr int kPixels = kBaseFrameWidth * kBaseFrameHeight;

struct Played {
  Played(uint32_t endPosition, int barColumns) : end(endPosition), bottomBarColumns(barColumns) {}
  uint32_t end;
  int bottomBarColumns;  // the tunnel's ball covers the right of the lower bar
  int32_t middleMs = 0;  // half way between the song moments of its start and end
  int frames = 0;
  int framesWithBars = 0;
  std::unique_ptr<uint32_t[]> middle;
  int32_t lastPosition = -1;
  int32_t endedAt = -1;
};

TEST(SceneSequence, SwitchesAtTheEndPositionsAndEveryFrameKeepsItsBars) {
  const std::vector<SongMoment> timeline = songTimeline();
  ASSERT_FALSE(timeline.empty());
  ASSERT_TRUE(allocateFrameBuffers());

  LoaderScene loader;
  TitleScene title;
  PhrasesScene phrases;
  CubeScene cube;
  TunnelScene tunnel;
  BouncingBallsScene balls;
  Scene* scenes[] = {&title, &phrases, &cube, &tunnel, &balls};
  Played played[] = {{kTitleEnd, 320}, {kPhrasesEnd, 320}, {kCubeEnd, 320}, {kTunnelEnd, 200},
                     {kBouncingBallsEnd, 320}};
  int32_t startMs = 0;
  for (Played& p : played) {
    const int32_t endMs = firstReaching(timeline, p.end).ms;
    p.middleMs = (startMs + endMs) / 2;
    startMs = endMs;
  }

  loader.start(0, 0);
  int loaderFrames = 1;
  while (loader.render(0, 0)) ++loaderFrames;
  loader.finish();
  EXPECT_EQ(loaderFrames, kLoaderSteps);

  // The music starts after the loader; the next scene starts at once.
  int current = 0;
  scenes[0]->start(timeline.front().position, timeline.front().ms);
  for (int32_t ms = 0; current < 5 && ms < timeline.back().ms; ms += kFrameMs) {
    const SongMoment now = momentAt(timeline, ms);
    Played& p = played[current];
    if (scenes[current]->render(now.position, now.ms)) {
      p.lastPosition = now.position;
      ++p.frames;
      if (blackBars(gFrame, p.bottomBarColumns)) ++p.framesWithBars;
      if (!p.middle && now.ms >= p.middleMs) {
        p.middle.reset(new uint32_t[kPixels]);
        std::copy(gFrame, gFrame + kPixels, p.middle.get());
      }
      continue;
    }
    p.endedAt = now.position;
    scenes[current]->finish();
    if (++current < 5) scenes[current]->start(now.position, now.ms);
  }
  ASSERT_EQ(current, 5) << "the song ended before the bouncing balls did";

  for (int i = 0; i < 5; ++i) {
    const Played& p = played[i];
    SCOPED_TRACE(i + 2);  // list position of the scene
    ASSERT_GT(p.frames, 10);
    EXPECT_LT(static_cast<uint32_t>(p.lastPosition), p.end);
    EXPECT_GE(static_cast<uint32_t>(p.endedAt), p.end);
    // Within one frame of the end: at most a few rows past it.
    EXPECT_LT(static_cast<uint32_t>(p.endedAt), p.end + 4);
    ASSERT_NE(p.middle, nullptr);
    EXPECT_TRUE(showsAPicture(p.middle.get()));
    EXPECT_EQ(p.framesWithBars, p.frames);
  }
}

}  // namespace
