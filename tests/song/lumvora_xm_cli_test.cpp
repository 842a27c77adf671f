// The lumvora-xm command line: info, render and their errors.
#include <gtest/gtest.h>

#include <unistd.h>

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
      {"info '" + path("rows.xm") + "' --rate 8000", "option --rate applies to render only", 2},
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
  };
  for (const Case& c : cases) {
    std::string out;
    ASSERT_EQ(run("render '" + path(c.module) + "' '" + path("out.wav") + "' " + c.options, out), 0) << out;
    EXPECT_EQ(fileSize("out.wav"), 44 + 4 * c.frames) << c.module << " " << c.options;
  }
}

}  // namespace
