// lumvora-xm: the project's XM player on its own.
//   lumvora-xm info FILE.xm
//   lumvora-xm render FILE.xm OUT.wav [--rate 44000] [--seconds S]
//   lumvora-xm play FILE.xm
#include <poll.h>
#include <sys/stat.h>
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
#include "platform/command_line.h"
#include "platform/progress_line.h"
#include "platform/safe_files.h"
#include "platform/sdl_audio_device.h"
#include "platform/stop_signals.h"
#include "platform/wav_writer.h"
#include "tools/lumvora-xm/xm_session.h"

namespace {

constexpr int32_t kDefaultRate = 44000;
// Far above any real module (the project's song is 50 KiB), far below what
// would strain the memory.
constexpr uint64_t kMaxModuleBytes = uint64_t{64} << 20;

// What each command takes after its name, and the options only it uses.
struct Command {
  const char* name;
  size_t operands;
  std::vector<const char*> options;
};
const Command kCommands[] = {
    {"info", 1, {}},
    {"render", 2, {"--rate", "--seconds"}},
    {"play", 1, {}},
};

int failure(const std::string& message) {
  std::fprintf(stderr, "lumvora-xm: %s\n", message.c_str());
  return 1;
}

// Reads and loads FILE.xm; on failure prints why and returns null.
std::unique_ptr<Module> openModule(const std::string& path, std::vector<uint8_t>& image) {
  std::vector<uint8_t> xm;
  std::string error;
  if (!readRegularFile(path, kMaxModuleBytes, &xm, &error)) {
    failure(error);
    return nullptr;
  }
  image = makeModuleImage(xm);
  std::string reason;
  std::unique_ptr<Module> module = loadModuleImage(image.data(), &reason);
  if (!module) failure(path + ": " + reason);
  return module;
}

int info(const std::string& path) {
  std::vector<uint8_t> image;
  std::unique_ptr<Module> module = openModule(path, image);
  if (!module) return 1;
  std::fputs(describeModule(*module).c_str(), stdout);
  return 0;
}

void drawProgress(ProgressLine& line, int64_t frames, int32_t rate, double total) {
  const double seconds = static_cast<double>(frames) / rate;
  char text[32];
  std::snprintf(text, sizeof text, "%7.2f s", seconds);
  line.show(total > 0 ? progressBar(seconds / total, 30) + " " + text : text);
}

// The WAV is written in a private directory beside OUT and renamed onto
// it once complete: a failure or a stop signal leaves OUT as it was.
int render(const std::string& in, const std::string& out, int32_t rate, double seconds) {
  catchStopSignals();
  std::vector<uint8_t> image;
  std::unique_ptr<Module> module = openModule(in, image);
  if (!module) return 1;
  if (sameFile(in, out)) return failure("'" + out + "' is the module itself; give another name for the WAV file");
  struct stat st;
  if (::stat(out.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    return failure("'" + out + "' is a directory; give a file name such as 'out.wav'");
  }

  StagedOutput staged;
  std::string error;
  if (!staged.create(out, &error)) return failure(error);
  WavWriter wav;
  bool written = wav.open(staged.path(), rate);
  ProgressLine line;
  int64_t frames = 0;
  if (written) {
    frames = renderModule(
        *module, rate, seconds, [&](const int16_t* f, int32_t n) { written = wav.write(f, static_cast<uint32_t>(n)); },
        [&](int64_t done) {
          if (line.due()) drawProgress(line, done, rate, seconds);
          return written && !stopRequested();
        });
    if (line.active()) drawProgress(line, frames, rate, seconds);
    line.finish();
    written = wav.finish() && written;
  }
  if (stopRequested()) {
    std::fprintf(stderr, "lumvora-xm: interrupted (%s); '%s' was not written\n",
                 signalName(stopSignal()).c_str(), out.c_str());
    return 128 + stopSignal();
  }
  if (!written) {
    return failure("cannot write '" + out + "'" +
                   (wav.failure() ? std::string(": ") + std::strerror(wav.failure()) : std::string()));
  }
  if (!staged.commit(StagedOutput::kReplace, &error)) return failure(error);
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
    ProgressLine line(stdout);
    std::printf("playing %s; q or Ctrl-C stops\n", path.c_str());
    while (!gInterrupted && !keys.quitPressed()) {
      char text[64];
      std::snprintf(text, sizeof text, "order %3d  row %2d  time %8.2f s", player.getOrder(module),
                    player.getRow(module), player.getTime(module) * 0.001);
      line.show(text);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  player.freeModule(module);
  player.closeOutput();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine cli("lumvora-xm", "[options] info FILE.xm",
                  "The project's XM player on its own: info prints the module's header facts, "
                  "render writes it to a WAV file (one pass of the song unless --seconds), play "
                  "plays it on the sound device (q or Ctrl-C stops).");
  cli.usageLine("lumvora-xm [options] render FILE.xm OUT.wav");
  cli.usageLine("lumvora-xm [options] play FILE.xm");
  int32_t rate = kDefaultRate;
  double seconds = 0.0;
  cli.integer("--rate", "HZ", "render: the sample rate", 8000, 192000, &rate);
  cli.number("--seconds", "S", "render: the length in seconds instead of one pass", 0.001, 3600,
             &seconds);
  if (!cli.parse(argc, argv)) return cli.exitStatus();
  const std::vector<std::string>& args = cli.operands();
  if (args.empty()) return cli.usageError();
  const Command* command = nullptr;
  for (const Command& c : kCommands) {
    if (args[0] == c.name) command = &c;
  }
  if (!command) return cli.fail("unknown command '" + args[0] + "' (info, render or play)");
  if (args.size() != command->operands + 1) return cli.usageError();
  for (const Command& other : kCommands) {
    for (const char* option : other.options) {
      if (&other != command && cli.given(option)) {
        return cli.fail(std::string("option ") + option + " applies to " + other.name + " only");
      }
    }
  }
  if (args[0] == "info") return info(args[1]);
  if (args[0] == "render") return render(args[1], args[2], rate, seconds);
  return play(args[1]);
}
