// The lumvora-xm command line: info, render and their errors.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>

#include "tests/song/song_helpers.h"
#include "tools/compare-xm/fixtures.h"

namespace {

class LumvoraXmCli : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/lumvora-xm-cli-XXXXXX";
    dir_ = mkdtemp(pattern) ? pattern : "";
    ASSERT_FALSE(dir_.empty());
    writeBytes("song.xm", songXmBytes());
    for (const auto& [name, module] : comparisonFixtures()) writeBytes(name + ".xm", writeXm(module));
    writeBytes("garbage.xm", std::vector<uint8_t>(400, 0x41));
    writeBytes("endless.xm", writeXm(endlessModule()));
  }
  // 256 orders of 256 rows at speed 31 and 32 BPM: a pass of 44 hours.
  static XmModule endlessModule() {
    XmModule m;
    m.name = "endless";
    m.channels = 1;
    m.speed = 31;
    m.bpm = 32;
    m.patterns = {XmPattern(256, 1)};
    m.orders.assign(256, 0);
    return m;
  }
  static void TearDownTestSuite() {
    std::string out;
    if (!dir_.empty()) runCommand("rm -rf '" + dir_ + "'", out);
  }
  static void writeBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(path(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  static std::string path(const std::string& name) { return dir_ + "/" + name; }
  static int run(const std::string& args, std::string& out) {
    return runCommand(std::string("'") + LUMVORA_XM_PATH + "' " + args, out);
  }
  static long fileSize(const std::string& name) {
    std::ifstream f(path(name), std::ios::binary | std::ios::ate);
    return f ? long(f.tellg()) : -1;
  }
  static std::vector<uint8_t> readBytes(const std::string& name) {
    std::ifstream f(path(name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
  }
  static uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b.size() < at + 4 ? 0 : b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
  }
  // The names in the scratch directory other than the inputs: what a
  // render left behind.
  static std::string leftovers() {
    std::string out;
    runCommand("ls -A '" + dir_ + "' | grep -v '\\.xm$'", out);
    return out;
  }
  static std::string dir_;
};
std::string LumvoraXmCli::dir_;

TEST_F(LumvoraXmCli, InfoPrintsTheHeaderFacts) {
  std::string out;
  ASSERT_EQ(run("info '" + path("song.xm") + "'", out), 0) << out;
  for (const char* line : {"channels:    16\n", "patterns:    24\n", "instruments: 5\n", "song length: 32\n",
                           "restart:     0\n", "flags:       1 (linear frequencies)\n", "speed:       6\n",
                           "bpm:         148\n",
                           "orders:      0 1 2 3 3 10 4 4 5 5 6 7 11 15 11 20 13 17 13 16 8 8 9 19 9 12 23 4 4 5 5 22\n"}) {
    EXPECT_NE(out.find(line), std::string::npos) << line << "in:\n" << out;
  }
}

// Several files in a row, each with its title, one-pass duration and the
// names of its instruments and samples.
TEST_F(LumvoraXmCli, InfoNamesEachFileWithItsDurationAndSampleNames) {
  std::string out;
  ASSERT_EQ(run("info '" + path("rows.xm") + "' '" + path("tempo.xm") + "'", out), 0) << out;
  for (const std::string& line : std::vector<std::string>{path("rows.xm") + ":\n", "title:       rows\n", "duration:    0:11.520 (one pass)\n",
                           "instrument   1: click\n", "  sample  1:    click\n", "instrument   3: pingpong\n",
                           "\n" + path("tempo.xm") + ":\n", "title:       tempo\n"}) {
    EXPECT_NE(out.find(line), std::string::npos) << line << "in:\n" << out;
  }
}

// What is not a regular file is refused before anything is read: no
// blocking on a FIFO, no memory for /dev/zero.
TEST_F(LumvoraXmCli, InputsThatAreNoRegularFileAreRefusedAtOnce) {
  ASSERT_EQ(mkfifo(path("pipe.xm").c_str(), 0600), 0);
  for (std::string input : {std::string("/dev/zero"), path("pipe.xm"), dir_}) {
    std::string out;
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(run("info '" + input + "'", out), 1) << input;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << input;
    EXPECT_NE(out.find("'" + input + "' is a"), std::string::npos) << out;
    EXPECT_NE(out.find(", not a regular file"), std::string::npos) << out;
  }
  unlink(path("pipe.xm").c_str());
}

// An existing OUT is kept unless --force; the input is never the output,
// not even through a link; nothing is left beside the target.
TEST_F(LumvoraXmCli, RenderNeverClobbersWhatItWasNotAskedTo) {
  writeBytes("taken.wav", {1, 2, 3});
  ASSERT_EQ(symlink(path("rows.xm").c_str(), path("link.wav").c_str()), 0);
  const std::vector<uint8_t> rows = readBytes("rows.xm");
  struct Case {
    std::string out, options, mentions;
    int status;
    long size;  // of OUT afterwards
  } cases[] = {
      {"taken.wav", "", "taken.wav' exists; --force replaces it", 1, 3},
      {"taken.wav", "--force", "taken.wav: 1.000 s", 0, 44 + 4 * 44000},
      {"rows.xm", "--force", "rows.xm' is the module itself", 1, long(rows.size())},
      {"link.wav", "--force", "link.wav' is the module itself", 1, long(rows.size())},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(run("render '" + path("rows.xm") + "' '" + path(c.out) + "' --seconds 1 " + c.options, out), c.status)
        << c.out << " " << c.options;
    EXPECT_NE(out.find(c.mentions), std::string::npos) << out;
    EXPECT_EQ(fileSize(c.out), c.size) << c.out << " " << c.options;
  }
  EXPECT_EQ(readBytes("rows.xm"), rows);
  EXPECT_EQ(leftovers(), "link.wav\ntaken.wav\n");
  unlink(path("taken.wav").c_str());
  unlink(path("link.wav").c_str());
}

// "-" writes the WAV to standard output: with its true sizes when that is
// a file, with open-ended ones through a pipe.
TEST_F(LumvoraXmCli, RenderToStandardOutput) {
  const std::string render =
      std::string("{ '") + LUMVORA_XM_PATH + "' render '" + path("rows.xm") + "' - --seconds 1 2> /dev/null; }";
  struct Case {
    std::string redirect;
    uint32_t dataSize;
  } cases[] = {{"> '" + path("file.wav") + "'", 4 * 44000}, {"| cat > '" + path("file.wav") + "'", 0xFFFFFFFFu - 36}};
  for (const Case& c : cases) {
    std::string out;
    ASSERT_EQ(runCommand(render + " " + c.redirect, out), 0) << out;
    std::vector<uint8_t> wav = readBytes("file.wav");
    EXPECT_EQ(wav.size(), 44u + 4 * 44000) << c.redirect;
    EXPECT_EQ(le32(wav, 40), c.dataSize) << c.redirect;
    EXPECT_EQ(le32(wav, 4), c.dataSize + 36) << c.redirect;
  }
  unlink(path("file.wav").c_str());
}

// A stop signal during a render, and a song that does not end within the
// hour a pass is allowed: a failure that leaves nothing. The signal goes as
// soon as the render's private directory appears: an hour of this module
// renders in well under a second on a quiet machine, so a fixed wait could
// come after the end.
TEST_F(LumvoraXmCli, AnInterruptedOrRunawayRenderLeavesNothing) {
  std::string out;
  std::string command = std::string("{ '") + LUMVORA_XM_PATH + "' render '" + path("rows.xm") + "' '" +
                        path("i.wav") + "' --seconds 3600 & for n in $(seq 2000); do ls -A '" + dir_ +
                        "' | grep -q '^\\.i\\.wav\\.partial-' && break; sleep 0.005; done; "
                        "kill -INT $!; wait $!; }";
  EXPECT_EQ(runCommand(command, out), 128 + SIGINT) << out;
  EXPECT_NE(out.find("interrupted (SIGINT); '" + path("i.wav") + "' was not written"), std::string::npos) << out;
  EXPECT_EQ(run("render '" + path("endless.xm") + "' '" + path("e.wav") + "' --rate 8000", out), 1) << out;
  EXPECT_NE(out.find("the song did not end within 3600 s a pass; nothing written"), std::string::npos) << out;
  EXPECT_EQ(leftovers(), "");
}

// The gain scales the sound before it is rounded to 16 bits.
TEST_F(LumvoraXmCli, GainScalesTheSound) {
  auto peak = [&](const std::string& options) {
    std::string out;
    EXPECT_EQ(run("render '" + path("slides.xm") + "' '" + path("g.wav") + "' --force --seconds 2 " + options, out), 0)
        << out;
    std::vector<uint8_t> wav = readBytes("g.wav");
    int top = 0;
    for (size_t i = 44; i + 1 < wav.size(); i += 2) top = std::max(top, std::abs(int(int16_t(wav[i] | wav[i + 1] << 8))));
    return top;
  };
  int full = peak("");
  ASSERT_GT(full, 1000);
  EXPECT_NEAR(peak("--gain -6.0206") / double(full), 0.5, 0.002);
  unlink(path("g.wav").c_str());
}

// Playing on SDL's dummy device: the song ends the play (no status line off
// a terminal), several files play in turn, and a device that cannot open
// says why.
TEST_F(LumvoraXmCli, PlayStopsAtTheEndAndNamesADeviceFailure) {
  struct Case {
    std::string driver, files, options;
    int status;
    std::string output;  // all of stdout and stderr
  } cases[] = {
      {"dummy", "'" + path("rows.xm") + "'", "--end 0.4", 0, ""},
      {"dummy", "'" + path("rows.xm") + "' '" + path("tempo.xm") + "'", "--end 0.3", 0, ""},
      {"dummy", "'" + path("rows.xm") + "'", "--start-order 2 --seek 11", 0, ""},
      {"no-such-driver", "'" + path("rows.xm") + "'", "", 1, "lumvora-xm: cannot open the audio device: "},
  };
  for (const Case& c : cases) {
    std::string out;
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(runCommand("SDL_AUDIODRIVER=" + c.driver + " '" + LUMVORA_XM_PATH + "' play " + c.files + " " + c.options +
                             " < /dev/null",
                         out),
              c.status)
        << c.files << " " << c.options;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    if (c.output.empty()) {
      EXPECT_EQ(out, "") << c.files << " " << c.options;
    } else {
      EXPECT_EQ(out.rfind(c.output, 0), 0u) << out;
      EXPECT_GT(out.size(), c.output.size() + 2) << "the reason is missing: " << out;
    }
  }
}

TEST_F(LumvoraXmCli, RejectionsAreOneLineNamingTheFile) {
  struct Case {
    std::string args, mentions;
    int status;
  } cases[] = {
      {"info '" + path("missing.xm") + "'", "cannot read '" + path("missing.xm") + "': No such file or directory", 1},
      {"info '" + path("garbage.xm") + "'", path("garbage.xm") + ": not an XM module", 1},
      {"render '" + path("garbage.xm") + "' '" + path("g.wav") + "'", path("garbage.xm") + ": not an XM module", 1},
      {"render '" + path("rows.xm") + "' /nonexistent-dir/out.wav", "the directory '/nonexistent-dir' does not exist", 1},
      {"render '" + path("rows.xm") + "' '" + path("r.wav") + "' --seconds -3", "--seconds: '-3' is not a number in 0.001..3600", 2},
      {"render '" + path("rows.xm") + "' '" + path("r.wav") + "' --rate 44100.5", "--rate: '44100.5' is not a whole number in 8000..192000", 2},
      {"render '" + path("rows.xm") + "' '" + path("r.wav") + "' --speed 2", "unknown option '--speed'", 2},
      {"info '" + path("rows.xm") + "' --rate 8000", "option --rate applies to render and play only", 2},
      {"play '" + path("rows.xm") + "' --force", "option --force applies to render only", 2},
      {"render '" + path("rows.xm") + "' '" + path("r.wav") + "' --loop", "option --loop applies to play only", 2},
      {"render '" + path("rows.xm") + "' '" + path("r.wav") + "' --seek 3 --end 2", "--end must lie after --seek", 2},
      {"info -", "'-' is not a name", 2},
      {"render '" + path("rows.xm") + "'", "usage:", 2},
      {"frobnicate '" + path("rows.xm") + "'", "unknown command 'frobnicate'", 2},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(run(c.args, out), c.status) << c.args;
    EXPECT_NE(out.find(c.mentions), std::string::npos) << c.args << " printed:\n" << out;
    if (c.status == 1) {
      EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    }
  }
  EXPECT_EQ(access(path("g.wav").c_str(), F_OK), -1) << "a rejected module must not leave an output file";
}

TEST_F(LumvoraXmCli, RenderWritesTheRequestedSecondsOrOnePass) {
  struct Case {
    std::string module, options;
    long frames;
  } cases[] = {
      {"rows.xm", "--seconds 2", 88000},
      {"rows.xm", "--seconds 1 --rate 22050", 22050},
      {"rows.xm", "", 3 * 32 * 6 * 880},        // orders 0 1 0, then the wrap to order 0 ends the pass
      // Order 0: rows 0-3, 4-11 three times, 12-15; break to order 1 row 8;
      // rows 8-20 with row 12 four times as long; jump to order 3: 32 rows;
      // break to order 4 row 16: rows 16-20; the jump back to order 3 ends it.
      {"jumps.xm", "", (32 + 16 + 32 + 5) * 6 * 880},
      {"rows.xm", "--repeat 1", 2 * 3 * 32 * 6 * 880},
      {"rows.xm", "--start-order 1", 2 * 32 * 6 * 880},  // orders 1 and 2; back at order 0 it ends
      {"rows.xm", "--seek 2", 3 * 32 * 6 * 880 - 88000},
      {"rows.xm", "--end 3", 3 * 44000},
      {"rows.xm", "--seek 1 --end 3", 2 * 44000},
      {"rows.xm", "--start-order 1 --end 1", 44000},
  };
  for (const Case& c : cases) {
    std::string out;
    ASSERT_EQ(run("render '" + path(c.module) + "' '" + path("out.wav") + "' --force " + c.options, out), 0) << out;
    EXPECT_EQ(fileSize("out.wav"), 44 + 4 * c.frames) << c.module << " " << c.options;
  }
}

// lumvora-xm play on a terminal (a pseudo-terminal here), on SDL's dummy
// device, which takes the sound at the speed a card would.
class PlayOnATerminal {
 public:
  explicit PlayOnATerminal(const std::vector<std::string>& args) {
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      std::vector<char*> argv{const_cast<char*>(LUMVORA_XM_PATH), const_cast<char*>("play")};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(LUMVORA_XM_PATH, argv.data());
      _exit(127);
    }
  }
  ~PlayOnATerminal() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  PlayOnATerminal(const PlayOnATerminal&) = delete;
  PlayOnATerminal& operator=(const PlayOnATerminal&) = delete;

  bool started() const { return pid_ > 0 && master_ >= 0; }
  // Reads what the player shows until `text` appears after what earlier
  // waits matched; false after `seconds` or when the player has gone.
  bool waitFor(const std::string& text, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (shown_.find(text, matched_) == std::string::npos) {
      if (std::chrono::steady_clock::now() > until || !readSome(100)) return false;
    }
    matched_ = shown_.find(text, matched_) + text.size();
    return true;
  }
  // True when the player is still running after `seconds`.
  bool playsOnFor(double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      if (!readSome(50)) return false;
    }
    pid_t ended = waitpid(pid_, nullptr, WNOHANG);
    reaped_ = ended == pid_;
    return ended == 0;
  }
  void press(const std::string& keys) { EXPECT_EQ(write(master_, keys.data(), keys.size()), ssize_t(keys.size())); }
  // The exit status once the player ends by itself within `seconds`; -1
  // when it does not (it is then killed).
  int exitStatus(double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      readSome(50);
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
    }
    return -1;
  }
  const std::string& shown() const { return shown_; }

 private:
  bool readSome(int ms) {
    pollfd ready{master_, POLLIN, 0};
    if (poll(&ready, 1, ms) <= 0) return true;  // nothing yet
    char buffer[512];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;  // the player has closed the terminal
    shown_.append(buffer, size_t(n));
    return true;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  bool reaped_ = false;
  std::string shown_;
  size_t matched_ = 0;
};

// On a terminal the player names the keys, draws its status line and acts
// on each key at once: q quits, the arrows seek 10 s and change the order,
// space pauses and resumes, and --loop plays until q. Each case ends long
// before the module would without its keys.
TEST_F(LumvoraXmCli, PlayOnATerminalTakesKeys) {
  const std::string rows = path("rows.xm");  // 11.52 s: orders 0 1 0 of 3.84 s
  struct Step {
    std::string expect;  // shown on the terminal
    double hold;         // seconds the player must then go on playing
    std::string keys;    // then pressed ("": none)
  };
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<Step> steps;
    double maxSeconds;  // from the first status line to the end
  } cases[] = {
      {"q quits", {rows}, {{"order   0", 0, "q"}}, 2},
      {"right seeks 10 s on", {rows}, {{"order   0", 0, "\x1b[C"}, {"0:10", 0, ""}}, 4},
      {"left seeks 10 s back", {rows, "--seek", "10.5"}, {{"0:10", 0, "\x1b[D"}, {"0:00", 0, "q"}}, 2},
      {"up moves an order on", {rows}, {{"order   0", 0, "\x1b[A"}, {"order   1", 0, "\x1b[A"}, {"order   2", 0, ""}}, 6},
      {"down goes an order back", {rows, "--start-order", "2"}, {{"order   2", 0, "\x1b[B"}, {"order   1", 0, "q"}}, 2},
      {"space pauses and resumes", {rows, "--seek", "11"}, {{"order   2", 0, " "}, {"(paused)", 2, " "}}, 4},
      {"--loop plays on past the end", {path("delay.xm"), "--loop"}, {{"0:03", 0, "q"}}, 5},  // 2.4 s a pass
  };
  for (const Case& c : cases) {
    PlayOnATerminal player(c.args);
    ASSERT_TRUE(player.started()) << c.what;
    ASSERT_TRUE(player.waitFor("space pauses, left/right seek 10 s, up/down change order, q quits", 10))
        << c.what << "\n" << player.shown();
    auto started = std::chrono::steady_clock::now();
    for (const Step& step : c.steps) {
      ASSERT_TRUE(player.waitFor(step.expect, 15)) << c.what << ": no '" << step.expect << "' in\n" << player.shown();
      if (step.hold > 0) {
        ASSERT_TRUE(player.playsOnFor(step.hold)) << c.what << "\n" << player.shown();
      }
      if (!step.keys.empty()) player.press(step.keys);
    }
    EXPECT_EQ(player.exitStatus(c.maxSeconds + 3), 0) << c.what << "\n" << player.shown();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::duration<double>(c.maxSeconds + 3)) << c.what;
  }
}

}  // namespace
