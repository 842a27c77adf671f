// lumvora-xm: the project's XM player on its own.
//   lumvora-xm info FILE.xm
//   lumvora-xm render FILE.xm OUT.wav [--rate 44000] [--seconds S]
//   lumvora-xm play FILE.xm
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "music/memory_file.h"
#include "music/module_player.h"
#include "platform/sdl_audio_device.h"
#include "tools/lumvora-xm/xm_session.h"

namespace {

constexpr int32_t kDefaultRate = 44000;

int usage() {
  std::fprintf(stderr,
               "usage: lumvora-xm info FILE.xm\n"
               "       lumvora-xm render FILE.xm OUT.wav [--rate 44000] [--seconds S]\n"
               "       lumvora-xm play FILE.xm\n");
  return 2;
}

int failure(const std::string& message) {
  std::fprintf(stderr, "lumvora-xm: %s\n", message.c_str());
  return 1;
}

// Reads and loads FILE.xm; on failure prints why and returns null.
std::unique_ptr<Module> openModule(const std::string& path, std::vector<uint8_t>& image) {
  std::vector<uint8_t> xm;
  std::string error;
  if (!readFileBytes(path, xm, error)) {
    failure(error);
    return nullptr;
  }
  image = makeModuleImage(xm);
  std::unique_ptr<Module> module = loadModuleImage(image.data());
  if (!module) failure(path + ": not a module this player can load");
  return module;
}

int info(const std::string& path) {
  std::vector<uint8_t> image;
  std::unique_ptr<Module> module = openModule(path, image);
  if (!module) return 1;
  std::fputs(describeModule(*module).c_str(), stdout);
  return 0;
}

bool parseNumber(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0';
}

void drawProgress(int64_t frames, int32_t rate, double total) {
  double seconds = static_cast<double>(frames) / rate;
  if (total > 0) {
    int filled = static_cast<int>(30.0 * std::min(1.0, seconds / total));
    std::fprintf(stderr, "\r[%-30.*s] %7.2f s", filled, "==============================", seconds);
  } else {
    std::fprintf(stderr, "\r%7.2f s", seconds);
  }
}

int render(int argc, char** argv) {
  if (argc < 4) return usage();
  std::string in = argv[2], out = argv[3];
  int32_t rate = kDefaultRate;
  double seconds = 0.0;
  for (int i = 4; i < argc; ++i) {
    double v = 0.0;
    bool known = (std::strcmp(argv[i], "--rate") == 0 || std::strcmp(argv[i], "--seconds") == 0);
    if (!known || i + 1 >= argc || !parseNumber(argv[i + 1], v)) return usage();
    if (std::strcmp(argv[i], "--rate") == 0) {
      if (v < 8000 || v > 192000 || v != static_cast<int32_t>(v)) {
        return failure("--rate must be a whole number between 8000 and 192000");
      }
      rate = static_cast<int32_t>(v);
    } else {
      if (v <= 0 || v > 3600) return failure("--seconds must lie between 0 and 3600");
      seconds = v;
    }
    ++i;
  }
  std::vector<uint8_t> image;
  std::unique_ptr<Module> module = openModule(in, image);
  if (!module) return 1;

  WavWriter wav;
  std::string error;
  if (!wav.open(out, rate, error)) return failure(error);
  const bool terminal = isatty(fileno(stderr));
  int64_t lastDrawn = -rate;
  int64_t frames = renderModule(
      *module, rate, seconds, [&](const int16_t* f, int32_t n) { wav.write(f, n); },
      [&](int64_t done) {
        if (terminal && done - lastDrawn >= rate / 4) {
          drawProgress(done, rate, seconds);
          lastDrawn = done;
        }
      });
  if (terminal) {
    drawProgress(frames, rate, seconds);
    std::fputc('\n', stderr);
  }
  if (!wav.close(error)) return failure(error);
  std::printf("%s: %.3f s, %lld frames at %d Hz\n", out.c_str(), static_cast<double>(frames) / rate,
              static_cast<long long>(frames), rate);
  return 0;
}

std::atomic<bool> gInterrupted{false};
void onInterrupt(int) { gInterrupted = true; }

// Keys without Enter while playing, restored on the way out.
class RawKeys {
 public:
  RawKeys() {
    active_ = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_) == 0;
    if (!active_) return;
    termios raw = saved_;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  ~RawKeys() {
    if (active_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }
  bool quitPressed() const {
    if (!active_) return false;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    char c = 0;
    return poll(&p, 1, 0) > 0 && read(STDIN_FILENO, &c, 1) == 1 && (c == 'q' || c == 'Q');
  }

 private:
  termios saved_{};
  bool active_ = false;
};

int play(const std::string& path) {
  std::vector<uint8_t> image;
  if (!openModule(path, image)) return 1;  // checked before a device opens

  SdlAudioDevice device;
  ModulePlayer player;
  player.setAudioDevice(&device);
  player.setFileCallbacks(memoryFileOpen, memoryFileClose, memoryFileRead, memoryFileSeek, memoryFileTell);
  if (!player.init(kDefaultRate)) return failure("cannot open the audio device");
  Module* module = player.loadModule(image.data(), nullptr);
  if (!module || !player.play(module)) {
    player.closeOutput();
    return failure(path + ": cannot play");
  }
  std::signal(SIGINT, onInterrupt);
  {
    RawKeys keys;
    std::printf("playing %s; q or Ctrl-C stops\n", path.c_str());
    while (!gInterrupted && !keys.quitPressed()) {
      std::printf("\rorder %3d  row %2d  time %8.2f s ", player.getOrder(module), player.getRow(module),
                  player.getTime(module) * 0.001);
      std::fflush(stdout);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  std::printf("\n");
  player.freeModule(module);
  player.closeOutput();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  std::string command = argv[1];
  if (command == "info" && argc == 3) return info(argv[2]);
  if (command == "render") return render(argc, argv);
  if (command == "play" && argc == 3) return play(argv[2]);
  return usage();
}
