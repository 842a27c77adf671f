// The whole presentation through the main loop: the eleven scenes of the
// presentation list, a display that records what it is shown, and music
// that follows the embedded song's own clock at five frames per second.
// Every scene must take over at the end position of the one before, the
// last must end the run by itself at 0x1F38, every scene's middle frame
// must show a picture, and every frame after the loader must keep the
// letterbox and the edge strip black.
#include <gtest/gtest.h>

#include <vector>

#include "scenes/loader_scene.h"
#include "scenes/presentation.h"
#include "scenes/scene_kit.h"
#include "shell/demo_shell.h"
#include "shell/frame_buffers.h"
#include "tests/scenes/frame_checks.h"
#include "tests/scenes/timeline_music.h"

namespace {

constexpr int32_t kFrameMs = 200;
constexpr int kSceneCount = 11;

// One presented frame: which scene was current, the position of its pass,
// and what the picture looked like.
struct Shown {
  int scene;
  int32_t position;
  int32_t ms;
  bool picture;
  bool bars;   // letterbox and edge strip black
  bool strip;  // edge strip black
};

// The tunnel's ball and the carved ball's resting flyer are drawn over
// the right of the lower bar; the flying flyer may cross either bar.
constexpr int kTunnelScene = 4;
constexpr int kCarvedBallScene = 8;
int bottomBarColumns(int scene) {
  return (scene == kTunnelScene || scene == kCarvedBallScene) ? 200 : kBaseFrameWidth;
}

struct RecordingDisplay : Display {
  const DemoShell* shell = nullptr;
  const TimelineMusic* music = nullptr;
  std::vector<Shown> shown;
  bool open(int32_t, int32_t) override { return true; }
  void close() override {}
  WindowMessage pollMessage() override { return WindowMessage::kNone; }
  void present(const uint32_t* frame) override {
    const int scene = shell->sceneIndex();
    const int columns = bottomBarColumns(scene);
    shown.push_back({scene, music->now.position, music->now.ms, showsAPicture(frame),
                     scene == 0 || blackBars(frame, columns, true),
                     scene == 0 || blackBars(frame, columns, false)});
  }
};

TEST(PresentationRun, ElevenScenesTakeOverAtTheirEndPositionsAndTheLastEndsTheRun) {
  const std::vector<SongMoment> timeline = songTimeline();
  ASSERT_FALSE(timeline.empty());
  ASSERT_TRUE(allocateFrameBuffers());

  TimelineMusic music(timeline, kFrameMs);
  RecordingDisplay display;
  DemoShell shell(display, music);
  display.shell = &shell;
  display.music = &music;
  shell.setPassHook(&music);
  const std::vector<std::unique_ptr<Scene>> scenes = makePresentationScenes();
  shell.scenes.reserve(kSceneCount);
  for (const std::unique_ptr<Scene>& scene : scenes) shell.scenes.add(scene.get());
  ASSERT_EQ(shell.scenes.count(), kSceneCount);

  ASSERT_TRUE(shell.run(kBaseFrameWidth, kBaseFrameHeight, 44000, nullptr));
  EXPECT_EQ(shell.sceneIndex(), kSceneCount) << "the run did not end after the last scene";
  ASSERT_LT(music.clockMs, timeline.back().ms) << "the song ended before the presentation";
  shell.shutdown();

  // Where each scene hands over, as the list's table says (the viewer goes
  // to a scene by it): orders 6, 10, 12, 16, 20, 22, 27, 29 and 31, then
  // row 56 of order 31.
  const uint32_t (&ends)[kSceneCount] = kPresentationSceneEnds;
  // Passes of each scene; a pass whose scene differs from the one before
  // presented the previous scene's last picture, so it counts for neither.
  std::vector<Shown> frames[kSceneCount];
  int32_t firstPosition[kSceneCount];
  for (int32_t& p : firstPosition) p = -1;
  for (size_t i = 0; i < display.shown.size(); ++i) {
    const Shown& s = display.shown[i];
    ASSERT_GE(s.scene, 0);
    ASSERT_LT(s.scene, kSceneCount);
    if (i > 0 && display.shown[i - 1].scene != s.scene) {
      const int ended = display.shown[i - 1].scene;
      EXPECT_EQ(s.scene, ended + 1) << "scenes must not be skipped";
      if (ended > 0) {
        EXPECT_GE(static_cast<uint32_t>(s.position), ends[ended]) << "scene " << ended;
        EXPECT_LT(static_cast<uint32_t>(s.position), ends[ended] + 4) << "scene " << ended;
      }
      continue;
    }
    if (firstPosition[s.scene] < 0) firstPosition[s.scene] = s.position;
    frames[s.scene].push_back(s);
  }

  EXPECT_EQ(frames[0].size(), static_cast<size_t>(kLoaderSteps - 1));
  for (int scene = 1; scene < kSceneCount; ++scene) {
    SCOPED_TRACE(testing::Message() << "scene " << scene + 1 << " of the list");
    const std::vector<Shown>& f = frames[scene];
    ASSERT_GT(f.size(), 10u);
    EXPECT_GE(static_cast<uint32_t>(firstPosition[scene]), ends[scene - 1]);
    EXPECT_LT(static_cast<uint32_t>(f.back().position), ends[scene]);
    EXPECT_TRUE(f[f.size() / 2].picture);
    for (size_t k = 0; k < f.size(); ++k) {
      const bool flying = scene == kCarvedBallScene && f[k].ms - f[0].ms >= 10500 - kFrameMs;
      ASSERT_TRUE(flying ? f[k].strip : f[k].bars)
          << "frame " << k << " at position " << std::hex << f[k].position;
    }
  }
  // The run's last pass is the end scene's refusal at 0x1F38.
  EXPECT_GE(static_cast<uint32_t>(music.now.position), 0x1F38u);
  EXPECT_LT(static_cast<uint32_t>(music.now.position), 0x1F38u + 4);
}

}  // namespace
