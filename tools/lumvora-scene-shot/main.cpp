// lumvora-scene-shot: runs the loader's 60 steps, then plays one scene from
// the moment the song reaches it, at 25 frames per second of the song's
// clock, and writes the frames at the chosen local times as PNG files.
// Earlier scenes are started and finished first (without rendering) so
// that the tracer settings they leave behind are in place.
//
//   lumvora-scene-shot [--2x2] SCENE OUTDIR SECONDS...
//   lumvora-scene-shot [--2x2] stills OUTDIR
//
// SCENE is title, phrases, cube, tunnel or balls; SECONDS are local times
// of the scene. "stills" writes the loader's five still pictures.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/png_writer.h"
#include "platform/safe_files.h"
#include "scenes/bouncing_balls_scene.h"
#include "scenes/cube_scene.h"
#include "scenes/loader_scene.h"
#include "scenes/phrases_scene.h"
#include "scenes/stills_export.h"
#include "scenes/title_scene.h"
#include "scenes/tunnel_scene.h"
#include "shell/frame_buffers.h"
#include "tools/lumvora-scene-shot/song_timeline.h"
#include "tracer/worker_pool.h"

namespace {

constexpr int32_t kFrameMs = 40;

constexpr double kLongestShot = 600;  // seconds of a scene's local time
const char* const kSceneNames[] = {"title", "phrases", "cube", "tunnel", "balls", "stills"};
bool writeFrame(const std::string& path) {
  std::string error;
  if (!writeFileStaged(
          path,
          [](const char* staged) {
            return writePngRgb(staged, gFrame, gFrameWidth, gFrameHeight, gFrameWidth, 2);
          },
          &error)) {
    std::fprintf(stderr, "lumvora-scene-shot: %s\n", error.c_str());
    return false;
  }
  std::printf("%s\n", path.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine cli("lumvora-scene-shot", "[options] SCENE OUTDIR SECONDS...",
                  "Runs the loader's work, then plays SCENE (title, phrases, cube, tunnel or "
                  "balls) from the moment the song reaches it and writes the frames at the given "
                  "SECONDS of its local time into OUTDIR as SCENE_SECONDS.png. The scene "
                  "\"stills\" writes the loader's five still pictures instead.");
  cli.usageLine("lumvora-scene-shot [options] stills OUTDIR");
  cli.flag("--2x2", "trace on a 2*2 basis", &gRender2x2);
  int32_t threads = 0;
  cli.integer("--threads", "N", kThreadsHelp, 1, kMaxThreads, &threads);
  if (!cli.parse(argc, argv)) return cli.exitStatus();
  WorkerPool::setSharedThreads(threads);
  const std::vector<std::string>& args = cli.operands();
  if (args.size() < 2) return cli.usageError();
  const std::string& name = args[0];
  const std::string& outDir = args[1];
  const std::vector<std::string> times(args.begin() + 2, args.end());
  if (std::find(std::begin(kSceneNames), std::end(kSceneNames), name) == std::end(kSceneNames)) {
    return cli.fail("no scene named '" + name + "'");
  }
  if (name == "stills" ? !times.empty() : times.empty()) return cli.usageError();
  std::vector<double> seconds;
  for (const std::string& t : times) {
    if (!cli.numberOperand(t, "SECONDS", 0, kLongestShot, &seconds.emplace_back())) {
      return cli.exitStatus();
    }
  }
  if (!allocateFrameBuffers()) return 1;

  if (name == "stills") return exportStills(outDir.c_str()) ? 0 : 1;

  LoaderScene loader;
  loader.start(0, 0);
  while (loader.render(0, 0)) {
  }
  loader.finish();

  TitleScene title;
  PhrasesScene phrases;
  CubeScene cube;
  TunnelScene tunnel;
  BouncingBallsScene balls;
  const std::pair<const char*, Scene*> order[] = {
      {"title", &title}, {"phrases", &phrases}, {"cube", &cube}, {"tunnel", &tunnel},
      {"balls", &balls}};
  Scene* chosen = nullptr;
  for (const auto& [sceneName, scene] : order) {
    if (name == sceneName) {
      chosen = scene;
      break;
    }
    scene->start(0, 0);
    scene->finish();
  }

  const std::vector<SongMoment> timeline = songTimeline();
  if (timeline.empty()) {
    std::fprintf(stderr, "the embedded song does not load\n");
    return 1;
  }
  const uint32_t previousEnd[] = {0, kTitleEnd, kPhrasesEnd, kCubeEnd, kTunnelEnd};
  int index = 0;
  while (order[index].second != chosen) ++index;
  const SongMoment begin = index == 0 ? timeline.front() : firstReaching(timeline, previousEnd[index]);

  chosen->start(begin.position, begin.ms);
  int32_t ms = begin.ms;
  for (size_t shot = 0; shot < seconds.size(); ++shot) {
    const int32_t shotMs = begin.ms + static_cast<int32_t>(seconds[shot] * 1000.0);
    for (; ms <= shotMs; ms += kFrameMs) {
      const SongMoment now = momentAt(timeline, ms);
      if (!chosen->render(now.position, now.ms)) {
        std::fprintf(stderr, "%s is over at %d ms (position %04x)\n", name.c_str(), now.ms,
                     now.position);
        return 1;
      }
    }
    const SongMoment now = momentAt(timeline, ms - kFrameMs);
    std::printf("%s at %.2f s: position %04x, %d ms\n", name.c_str(),
                (now.ms - begin.ms) * 0.001, now.position, now.ms);
    if (!writeFrame(outDir + "/" + name + "_" + times[shot] + ".png")) return 1;
  }
  chosen->finish();
  return 0;
}
