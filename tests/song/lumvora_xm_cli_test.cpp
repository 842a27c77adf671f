// The lumvora-xm command line: info, render and their errors.
#include <gtest/gtest.h>

#include <sys/stat.h>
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
// hour a pass is allowed: a failure that leaves nothing.
TEST_F(LumvoraXmCli, AnInterruptedOrRunawayRenderLeavesNothing) {
  std::string out;
  std::string command = std::string("{ '") + LUMVORA_XM_PATH + "' render '" + path("rows.xm") + "' '" +
                        path("i.wav") + "' --seconds 3600 & sleep 0.5; kill -INT $!; wait $!; }";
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

}  // namespace
