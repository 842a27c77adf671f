// The song through outside programs: loudness by ffmpeg's EBU R128 meter,
// and the two reference players, which must load it, render it and agree
// with the project's player on its length.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>

#include "platform/wav_writer.h"
#include "tests/song/song_helpers.h"

namespace {

// The openmpt123 and xmp commands and the arithmetic on xmp's file size spell out 44000 again, so
// a new rate has to be entered there too.
constexpr int32_t kRate = 44000;

// A scratch directory removed with its files at the end of the suite.
class SongReference : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // mkdtemp overwrites the X's in place, so the template has to be a writable array, not a
    // pointer to a literal.
    char pattern[] = "/tmp/lumvora-song-XXXXXX";
    dir_ = mkdtemp(pattern) ? pattern : "";
    ASSERT_FALSE(dir_.empty());
    std::vector<uint8_t> xm = songXmBytes();
    std::ofstream(xmPath(), std::ios::binary).write(reinterpret_cast<const char*>(xm.data()), xm.size());
    std::unique_ptr<Module> song = loadSong();
    ASSERT_NE(song, nullptr);
    WavWriter wav;
    std::string error;
    ASSERT_TRUE(wav.open(wavPath(), kRate, &error)) << error;
    // The returned frame count is what ourSeconds() divides by the rate, so the length compared
    // with the other players comes from this one rendering.
    frames_ = renderModule(*song, kRate, 0.0, [&](const int16_t* f, int32_t n) { wav.write(f, uint32_t(n)); });
    ASSERT_TRUE(wav.finish(&error)) << error;
  }
  static void TearDownTestSuite() {
    std::string out;
    if (!dir_.empty()) runCommand("rm -rf '" + dir_ + "'", out);
  }
  static std::string xmPath() { return dir_ + "/song.xm"; }
  static std::string wavPath() { return dir_ + "/song.wav"; }
  static double ourSeconds() { return double(frames_) / kRate; }

  static std::string dir_;
  static int64_t frames_;
};
std::string SongReference::dir_;
int64_t SongReference::frames_ = 0;

TEST_F(SongReference, IntegratedLoudnessLiesBetweenMinus16AndMinus10Lufs) {
  if (!haveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
  std::string out;
  ASSERT_EQ(runCommand("ffmpeg -hide_banner -nostats -i '" + wavPath() + "' -af ebur128=peak=sample -f null -", out), 0)
      << out;
  std::smatch m;
  // The filter also logs running "I: ... LUFS" values while it works; anchoring on the summary's
  // heading picks the final one. ffmpeg logs to stderr, so runCommand has to deliver that stream
  // in out as well.
  ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(Integrated loudness:\s*\n\s*I:\s*(-?[0-9.]+) LUFS)"))) << out;
  double lufs = std::stod(m[1]);
  std::printf("integrated loudness %.1f LUFS\n", lufs);
  EXPECT_GE(lufs, -16.0);
  EXPECT_LE(lufs, -10.0);
}

TEST_F(SongReference, OpenMptLoadsRendersAndAgreesOnLength) {
  if (!haveProgram("openmpt123")) GTEST_SKIP() << "openmpt123 is not installed";
  std::string out;
  ASSERT_EQ(runCommand("openmpt123 --info '" + xmPath() + "'", out), 0) << out;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(Duration\.*:\s*([0-9]+):([0-9.]+))"))) << out;
  double seconds = std::stoi(m[1]) * 60 + std::stod(m[2]);
  // A tick at 148 BPM is 44000 * 2.5 / 148 = 743.24 frames, and the project's player uses 743.
  // Over 1592 rows of 6 ticks the difference adds up to about 0.05 s, which the tolerance has to
  // cover.
  EXPECT_NEAR(seconds, ourSeconds(), 0.25);
  ASSERT_EQ(runCommand("openmpt123 --quiet --render --samplerate 44000 --force '" + xmPath() + "'", out), 0) << out;
  EXPECT_EQ(access((xmPath() + ".wav").c_str(), R_OK), 0) << out;
  std::printf("openmpt123: %.3f s, lumvora-xm: %.3f s\n", seconds, ourSeconds());
}

TEST_F(SongReference, XmpLoadsRendersAndAgreesOnLength) {
  if (!haveProgram("xmp")) GTEST_SKIP() << "xmp is not installed";
  std::string out;
  ASSERT_EQ(runCommand("xmp --load-only '" + xmPath() + "'", out), 0) << out;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(Duration\s*:\s*([0-9]+)min([0-9]+)s)"))) << out;
  double seconds = std::stoi(m[1]) * 60 + std::stoi(m[2]);
  EXPECT_NEAR(seconds, ourSeconds(), 1.0);  // xmp reports whole seconds
  std::string wav = dir_ + "/xmp.wav";
  ASSERT_EQ(runCommand("xmp --quiet -o '" + wav + "' -f 44000 '" + xmPath() + "'", out), 0) << out;
  // The rendering lasts as long as the song: 4 bytes per frame after the header.
  std::ifstream f(wav, std::ios::binary | std::ios::ate);
  // Opening at the end makes tellg() the file size. If the file can't be opened, tellg() gives -1,
  // the length comes out just below zero and the comparison fails.
  double rendered = (double(f.tellg()) - 44) / (4.0 * 44000);
  EXPECT_NEAR(rendered, ourSeconds(), 0.25);
  std::printf("xmp: %.0f s reported, %.3f s rendered; lumvora-xm: %.3f s\n", seconds, rendered, ourSeconds());
}

}  // namespace
