// lumvora-xm: the project's XM player on its own.
//   lumvora-xm [options] info FILE.xm...
//   lumvora-xm [options] render FILE.xm OUT.wav   (OUT "-": standard output)
//   lumvora-xm [options] play FILE.xm...
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/progress_line.h"
#include "platform/safe_files.h"
#include "platform/stop_signals.h"
#include "platform/wav_writer.h"
#include "tools/lumvora-xm/xm_play.h"
#include "tools/lumvora-xm/xm_session.h"

namespace {

constexpr int32_t kDefaultRate = 44000;

// What each command takes after its name (0: one or more), and the options
// only it uses.
struct Command {
  const char* name;
  size_t operands;
  std::vector<const char*> options;
};
const Command kCommands[] = {
    {"info", 0, {}},
    {"render", 2, {"--seconds", "--force"}},
    {"play", 0, {"--loop"}},
};
// Options of both render and play.
const char* const kSongOptions[] = {"--rate", "--start-order", "--seek", "--end", "--repeat", "--gain"};

int failure(const std::string& message) {
  std::fprintf(stderr, "lumvora-xm: %s\n", message.c_str());
  return 1;
}

int info(const std::vector<std::string>& paths) {
  int status = 0;
  for (size_t i = 0; i < paths.size(); ++i) {
    std::vector<uint8_t> image;
    std::string error;
    std::unique_ptr<Module> module = loadModuleFile(paths[i], image, error);
    // One bad file sets the status but does not end the loop, so the others are still described.
    if (!module) {
      status = failure(error);
      continue;
    }
    // A single file needs no name above its facts; with several, a blank line parts each from the
    // one before.
    if (paths.size() > 1) std::printf("%s%s:\n", i > 0 ? "\n" : "", paths[i].c_str());
    std::fputs(describeModule(*module).c_str(), stdout);
  }
  return status;
}

void drawProgress(ProgressLine& line, double seconds, double total) {
  char text[32];
  std::snprintf(text, sizeof text, "%7.2f s", seconds);
  // Without a known length total is 0 and only the time is shown; 15 s of 60 passes 0.25 to the
  // bar.
  line.show(total > 0 ? progressBar(seconds / total, 30) + " " + text : text);
}

// Renders into `wav`; false with the reason in `error`, or at once on a
// stop signal.
bool renderInto(WavWriter& wav, Module& module, const RenderPlan& plan, double& seconds, std::string& error) {
  SongCursor cursor;
  cursor.start(module, plan);
  // An expected length for the bar only; the cursor decides where the sound ends. --seek 10 with
  // --end 40 gives 30 s, and a plan of whole passes gives 0 for unknown.
  double total = plan.seconds > 0 ? plan.seconds : plan.endSeconds > 0 ? plan.endSeconds - plan.seekSeconds : 0;
  ProgressLine line;
  const int16_t* frames = nullptr;
  int64_t done = 0;
  while (int32_t n = cursor.next(&frames)) {
    if (stopRequested() || !wav.write(frames, uint32_t(n))) break;
    done += n;
    if (line.due()) drawProgress(line, double(done) / plan.rate, total);
  }
  line.finish();
  seconds = double(done) / plan.rate;
  // finish is called before the signal is looked at, so it runs after a stop as well. A failed
  // write has only broken off the loop, and this is where it gets reported.
  if (!wav.finish(&error) || stopRequested()) return false;
  // Capped means the cursor ran into the limit it set itself, not an end the user asked for, so
  // the sound is a cut-off song and counts as a failure.
  if (cursor.capped()) {
    error = "the song did not end within " + std::to_string(int(kMaxPassSeconds)) + " s a pass; nothing written";
    return false;
  }
  return true;
}

// A render that failed or was stopped: the exit status, after saying why.
int renderFailure(const std::string& out, const std::string& error) {
  // renderInto returns false on a stop signal without giving a reason, so the signal is checked
  // before error is used.
  if (!stopRequested()) return failure(error);
  std::fprintf(stderr, "lumvora-xm: interrupted (%s); '%s' was not written\n", signalName(stopSignal()).c_str(),
               out.c_str());
  // The shell's convention for death by signal: SIGINT is 2, which gives 130.
  return 128 + stopSignal();
}

// The WAV is written in a private directory beside OUT and renamed onto
// it once complete: a failure or a stop signal leaves OUT as it was.
int render(const std::string& in, const std::string& out, const RenderPlan& plan, bool force) {
  // Signals are caught before any output is created, so that a stop comes back from renderInto as
  // false and the destructors still run on the way out.
  catchStopSignals();
  std::vector<uint8_t> image;
  std::string error;
  std::unique_ptr<Module> module = loadModuleFile(in, image, error);
  if (!module) return failure(error);
  WavWriter wav;
  double seconds = 0;
  if (out == "-") {
    if (isatty(STDOUT_FILENO)) return failure("standard output is a terminal; name a file or redirect it");
    if (!wav.openDescriptor(STDOUT_FILENO, "standard output", plan.rate, &error)) return failure(error);
    if (!renderInto(wav, *module, plan, seconds, error)) return renderFailure("standard output", error);
    // Reported on stderr because stdout carries the WAV data.
    std::fprintf(stderr, "standard output: %.3f s at %d Hz\n", seconds, plan.rate);
    return 0;
  }
  // Tested ahead of the --force check, which would otherwise let the render replace its own input.
  if (sameFile(in, out)) return failure("'" + out + "' is the module itself; give another name for the WAV file");
  struct stat st;
  if (::stat(out.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    return failure("'" + out + "' is a directory; give a file name such as 'out.wav'");
  }
  // lstat rather than stat, so that a dangling symbolic link also counts as existing.
  if (!force && lstat(out.c_str(), &st) == 0) return failure("'" + out + "' exists; --force replaces it");
  StagedOutput staged;
  if (!staged.create(out, &error)) return failure(error);
  if (!wav.open(staged.path(), plan.rate, &error, out)) return failure(error);
  if (!renderInto(wav, *module, plan, seconds, error)) return renderFailure(out, error);
  // The choice is passed on to commit as well, since OUT may have appeared during the render,
  // after the lstat check above.
  if (!staged.commit(force ? StagedOutput::kReplace : StagedOutput::kKeepExisting, &error)) return failure(error);
  // seconds is frames / rate, so rounding seconds * rate gives the whole frame count back in spite
  // of floating-point error.
  std::printf("%s: %.3f s, %lld frames at %d Hz\n", out.c_str(), seconds,
              static_cast<long long>(std::llround(seconds * plan.rate)), plan.rate);
  return 0;
}

int play(const std::vector<std::string>& paths, const RenderPlan& plan) {
  // Every file is checked before a device opens.
  std::vector<std::vector<uint8_t>> images(paths.size());
  // Declared after images, so the modules are destroyed before the buffers they were loaded from.
  std::vector<std::unique_ptr<Module>> modules;
  for (size_t i = 0; i < paths.size(); ++i) {
    std::string error;
    modules.push_back(loadModuleFile(paths[i], images[i], error));
    if (!modules.back()) return failure(error);
  }
  std::string error;
  if (!openSoundDevice(plan.rate, error)) return failure(error);
  catchStopSignals();
  if (isatty(STDERR_FILENO) && isatty(STDIN_FILENO))
    std::fprintf(stderr, "space pauses, left/right seek 10 s, up/down change order, q quits\n");
  int status = 0;
  for (size_t i = 0; i < modules.size(); ++i) {
    PlayEnd end = playModule(*modules[i], paths[i], plan);
    if (end == PlayEnd::kDeviceFailed) status = failure("the audio device failed");
    // Only a song that ran out leads on to the next file. A quit or a stop signal ends the whole
    // list with status 0, a device failure with 1.
    if (end != PlayEnd::kSongEnded) break;
  }
  closeSoundDevice();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine cli("lumvora-xm", "[options] info FILE.xm...",
                  "The project's XM player on its own: info prints each module's header facts, names and "
                  "duration, render writes one to a WAV file (OUT '-' is standard output), play plays modules "
                  "one after the other on the sound device (space pauses, left/right seek 10 s, up/down change "
                  "order, q or Ctrl-C stops). One pass of the song unless --repeat, --loop, --end or --seconds.");
  cli.usageLine("lumvora-xm [options] render FILE.xm OUT.wav");
  cli.usageLine("lumvora-xm [options] play FILE.xm...");
  cli.acceptDash = true;
  RenderPlan plan;
  plan.rate = kDefaultRate;
  int32_t repeats = 0;
  bool loop = false, force = false;
  cli.integer("--rate", "HZ", "render, play: the sample rate", 8000, 192000, &plan.rate);
  cli.number("--seconds", "S", "render: exactly S seconds of sound instead of passes of the song", 0.001, 3600,
             &plan.seconds);
  cli.integer("--start-order", "N", "render, play: start at order N (the song ends on coming back before it)", 0,
              255, &plan.startOrder);
  cli.number("--seek", "S", "render, play: skip the first S seconds", 0, 36000, &plan.seekSeconds);
  cli.number("--end", "S", "render, play: stop at S seconds of song time", 0.001, 36000, &plan.endSeconds);
  cli.integer("--repeat", "N", "render, play: play the song N more times", 0, 1000, &repeats);
  cli.flag("--loop", "play: play the song for ever", &loop);
  cli.number("--gain", "DB", "render, play: scale the sound by DB decibels", -60, 24, &plan.gainDb);
  cli.flag("--force", "render: replace an existing OUT", &force);
  if (!cli.parse(argc, argv)) return cli.exitStatus();
  const std::vector<std::string>& args = cli.operands();
  if (args.empty()) return cli.usageError();
  const Command* command = nullptr;
  for (const Command& c : kCommands) {
    if (args[0] == c.name) command = &c;
  }
  if (!command) return cli.fail("unknown command '" + args[0] + "' (info, render or play)");
  // render wants exactly three arguments counting its own name, info and play at least two.
  if (command->operands ? args.size() != command->operands + 1 : args.size() < 2) return cli.usageError();
  for (const Command& other : kCommands) {
    for (const char* option : other.options) {
      // An option listed under another command is refused: render with --loop fails, naming play
      // as its only user.
      if (&other != command && cli.given(option)) {
        return cli.fail(std::string("option ") + option + " applies to " + other.name + " only");
      }
    }
  }
  if (args[0] == "info") {
    for (const char* option : kSongOptions) {
      if (cli.given(option)) return cli.fail(std::string("option ") + option + " applies to render and play only");
    }
  }
  for (size_t i = 1; i < args.size(); ++i) {
    // Only render's second operand, at index 2 after the command name, may be '-'.
    bool isOut = args[0] == "render" && i == 2;
    if (args[i] == "-" && !isOut) return cli.fail("'-' is not a name (write ./- for a file)");
  }
  // An end of 0 stands for not given, which works because the option's own minimum is 0.001.
  if (plan.endSeconds > 0 && plan.endSeconds <= plan.seekSeconds) return cli.fail("--end must lie after --seek");
  // 0 passes means no end, so --loop overrides --repeat; --repeat 2 gives the song plus two more,
  // 3 passes.
  plan.passes = loop ? 0 : repeats + 1;
  if (args[0] == "info") return info({args.begin() + 1, args.end()});
  if (args[0] == "render") return render(args[1], args[2], plan, force);
  return play({args.begin() + 1, args.end()}, plan);
}
