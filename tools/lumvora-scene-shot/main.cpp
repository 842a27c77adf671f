// lumvora-scene-shot: runs the loader's 60 steps, then plays one scene from
// its start at 25 frames per second of play time and writes the frames at
// the chosen times as PNG files. Earlier scenes are started and finished
// first (without rendering) so that the tracer settings they leave behind
// are in place.
//
//   lumvora-scene-shot [--2x2] SCENE OUTDIR START_MS START_POS MS:POS...
//
// SCENE is title, phrases, cube, tunnel or balls; positions are hexadecimal
// order*256+row; between two given points the position advances row by row
// in proportion to the time (64 rows per order). "stills" as SCENE writes
// the loader's five still pictures and needs no times.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/png_writer.h"
#include "scenes/bouncing_balls_scene.h"
#include "scenes/cube_scene.h"
#include "scenes/loader_scene.h"
#include "scenes/phrases_scene.h"
#include "scenes/title_scene.h"
#include "scenes/tunnel_scene.h"
#include "shell/frame_buffers.h"

namespace {

constexpr int32_t kFrameMs = 40;

struct Shot {
  int32_t ms;
  int32_t position;
};

int usage() {
  std::fprintf(stderr,
               "usage: lumvora-scene-shot [--2x2] SCENE OUTDIR START_MS START_POS MS:POS...\n"
               "       lumvora-scene-shot [--2x2] stills OUTDIR\n"
               "SCENE: title phrases cube tunnel balls; positions in hex (order*256+row)\n");
  return 2;
}

int32_t rowsOf(int32_t position) { return (position >> 8) * 64 + (position & 0xFF); }
int32_t positionOfRows(int32_t rows) { return (rows / 64) << 8 | rows % 64; }

int32_t positionBetween(const Shot& from, const Shot& to, int32_t ms) {
  if (to.ms <= from.ms) return to.position;
  const int64_t a = rowsOf(from.position);
  const int64_t b = rowsOf(to.position);
  return positionOfRows(static_cast<int32_t>(a + (b - a) * (ms - from.ms) / (to.ms - from.ms)));
}

bool writeFrame(const std::string& path) {
  if (!writePngRgb(path.c_str(), gFrame, kFrameWidth, kFrameHeight, kFrameWidth, 2)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("%s\n", path.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int arg = 1;
  if (arg < argc && std::strcmp(argv[arg], "--2x2") == 0) {
    gRender2x2 = true;
    ++arg;
  }
  if (argc - arg < 2) return usage();
  const std::string name = argv[arg++];
  const std::string outDir = argv[arg++];
  if (!allocateFrameBuffers()) return 1;

  LoaderScene loader;
  loader.start(0, 0);
  while (loader.render(0, 0)) {
  }
  loader.finish();

  if (name == "stills") {
    for (int i = 0; i < kStillCount; ++i) {
      std::memcpy(gFrame, gStills[i], sizeof(uint32_t) * kFrameWidth * kFrameHeight);
      if (!writeFrame(outDir + "/still" + std::to_string(i) + ".png")) return 1;
    }
    return 0;
  }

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
  if (!chosen || argc - arg < 3) return usage();

  Shot from{std::atoi(argv[arg]), static_cast<int32_t>(std::strtol(argv[arg + 1], nullptr, 16))};
  arg += 2;
  std::vector<Shot> shots;
  for (; arg < argc; ++arg) {
    Shot s{};
    char* colon = std::strchr(argv[arg], ':');
    if (!colon) return usage();
    s.ms = std::atoi(argv[arg]);
    s.position = static_cast<int32_t>(std::strtol(colon + 1, nullptr, 16));
    shots.push_back(s);
  }

  chosen->start(from.position, from.ms);
  int32_t ms = from.ms;
  for (const Shot& shot : shots) {
    for (; ms < shot.ms; ms += kFrameMs) {
      if (!chosen->render(positionBetween(from, shot, ms), ms)) {
        std::fprintf(stderr, "%s is over before %d ms\n", name.c_str(), shot.ms);
        return 1;
      }
    }
    ms = shot.ms;
    if (!chosen->render(shot.position, shot.ms)) {
      std::fprintf(stderr, "%s is over at %d ms\n", name.c_str(), shot.ms);
      return 1;
    }
    if (!writeFrame(outDir + "/" + name + "_" + std::to_string(shot.ms) + ".png")) return 1;
    from = shot;
    ms += kFrameMs;
  }
  chosen->finish();
  return 0;
}
