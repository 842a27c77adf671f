// lumvora-xm against openmpt123 and xmp through the comparison script:
// one pass lasts as long, the loudness envelope follows the same course and
// the note onsets (row changes) fall at the same times.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <ostream>
#include <regex>

#include "tests/song/song_helpers.h"
#include "tools/compare-xm/fixtures.h"

namespace {

struct Case {
  const char* module;
  const char* reference;
  double maxLengthDifference;  // seconds; negative: lengths not compared
  double minCorrelation;
  double minOnsetsMatched;  // share of our onsets; negative: not required
  // Steps of `segment` seconds (0: none): the largest level difference of a
  // step (dB, against the loudest) and of its pitch (cents); negative: not
  // compared.
  double segment = 0;
  double maxStepDb = -1;
  double maxStepCents = -1;
  bool silentEnd = false;   // the last half second is digital silence in all
  bool fewerClicks = false;  // our steps above 8000 no more than theirs
};

// Test logs name a case by its module and player instead of its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.module << " vs " << c.reference; }

// Matched onsets may differ by a fraction of a 5 ms analysis window.
constexpr double kMaxOnsetOffsetMs = 3.0;

// openmpt123 stops the "jumps" module later: it does not count the second
// entry of a row reached by a position jump as the end of the song, while
// the playing itself agrees (the envelope correlation covers it). In the
// dense song the onset detector finds different onsets in different mixes,
// so only the timing of those that match is required there.
const Case kCases[] = {
    {"rows", "openmpt123", 0.02, 0.97, 0.98},   {"rows", "xmp", 0.02, 0.97, 0.98},
    {"tempo", "openmpt123", 0.02, 0.97, 0.98},  {"tempo", "xmp", 0.02, 0.97, 0.98},
    {"slides", "openmpt123", 0.02, 0.97, -1},   {"slides", "xmp", 0.02, 0.97, -1},
    {"loops", "openmpt123", 0.02, 0.97, -1},    {"loops", "xmp", 0.02, 0.97, -1},
    {"jumps", "openmpt123", -1, 0.97, 0.98},    {"jumps", "xmp", 0.02, 0.97, 0.98},
    {"retrig", "openmpt123", 0.02, 0.95, 0.95}, {"retrig", "xmp", 0.02, 0.95, 0.95},
    {"song", "openmpt123", 0.15, 0.95, -1},     {"song", "xmp", 0.05, 0.95, -1},
    // Volumes 1..64: every step within 0.5 dB of the references' level.
    {"ladder", "openmpt123", 0.02, 0.99, -1, 0.24, 0.5},
    {"ladder", "xmp", 0.02, 0.99, -1, 0.24, 0.5},
    // Fades in and slides to zero, then silence.
    {"fades", "openmpt123", 0.02, 0.99, -1, 0, -1, -1, true},
    {"fades", "xmp", 0.02, 0.99, -1, 0, -1, -1, true},
    {"notes", "openmpt123", 0.02, 0.99, 0.95, 0, -1, -1, false, true},
    {"notes", "xmp", 0.02, 0.99, 0.75, 0, -1, -1, false, true},
    // E5x in the note's cell: the pitch of every note within 10 cents.
    {"finetune", "openmpt123", 0.02, 0.97, -1, 0.96, 0.5, 10},
    {"finetune", "xmp", 0.02, 0.97, -1, 0.96, 0.5, 10},
    // Kxx on its tick: openmpt123's release matches step by step; xmp's
    // fadeout after a release runs its own course (the envelope still follows).
    {"keyoff", "openmpt123", 0.02, 0.99, -1, 0.24, 1.0},
    {"keyoff", "xmp", 0.02, 0.9, -1},
    // EDx on an instrument with an envelope: no burst before the delay tick.
    {"delay", "openmpt123", 0.02, 0.99, 0.95, 0.48, 0.5},
    {"delay", "xmp", 0.02, 0.99, 0.95, 0.48, 0.5},
};

double field(const std::string& json, const std::string& name) {
  std::smatch m;
  if (!std::regex_search(json, m, std::regex("\"" + name + "\": (-?[0-9.eE+-]+|NaN|-?Infinity)"))) return NAN;
  if (m[1] == "NaN") return NAN;
  if (m[1] == "Infinity") return INFINITY;
  return m[1] == "-Infinity" ? -INFINITY : std::stod(m[1]);
}

class ReferenceCompare : public ::testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/lumvora-compare-XXXXXX";
    dir_ = mkdtemp(pattern) ? pattern : "";
    ASSERT_FALSE(dir_.empty());
    auto write = [](const std::string& name, const std::vector<uint8_t>& bytes) {
      std::ofstream(dir_ + "/" + name + ".xm", std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    for (const auto& [name, module] : comparisonFixtures()) write(name, writeXm(module));
    write("song", songXmBytes());
  }
  static void TearDownTestSuite() {
    std::string out;
    if (!dir_.empty()) runCommand("rm -rf '" + dir_ + "'", out);
  }
  static std::string dir_;
};
std::string ReferenceCompare::dir_;

TEST_P(ReferenceCompare, AgreesWithTheReference) {
  const Case& c = GetParam();
  if (!haveProgram("python3") || !haveProgram(c.reference)) GTEST_SKIP() << "python3 or " << c.reference << " missing";
  std::string out;
  std::string command = std::string("python3 '") + COMPARE_XM_SCRIPT + "' --json --lumvora '" + LUMVORA_XM_PATH +
                        "' --reference " + c.reference + " --segment " + std::to_string(c.segment) + " '" + dir_ +
                        "/" + c.module + ".xm'";
  ASSERT_EQ(runCommand(command, out), 0) << out;
  double lengthDifference = field(out, "length_difference");
  double correlation = field(out, "envelope_correlation");
  double onsets = field(out, "onsets_matched");
  double onsetOffset = field(out, "onset_mean_difference_ms");
  std::printf("%s vs %s: length %+.3f s, envelope r %.3f, onsets matched %.2f, onset offset %.1f ms\n", c.module,
              c.reference, lengthDifference, correlation, onsets, onsetOffset);
  if (c.maxLengthDifference >= 0) {
    EXPECT_LE(std::fabs(lengthDifference), c.maxLengthDifference);
  }
  EXPECT_GE(correlation, c.minCorrelation);
  if (c.minOnsetsMatched >= 0) {
    EXPECT_GE(onsets, c.minOnsetsMatched);
  }
  if (onsets > 0) {
    EXPECT_LE(std::fabs(onsetOffset), kMaxOnsetOffsetMs);
  }
  if (c.maxStepDb >= 0) {
    EXPECT_LE(field(out, "segment_db_max_difference"), c.maxStepDb);
  }
  if (c.maxStepCents >= 0) {
    EXPECT_LE(field(out, "segment_cents_max_difference"), c.maxStepCents);
  }
  if (c.silentEnd) {
    EXPECT_EQ(field(out, "tail_peak"), 0.0) << "ours";
    EXPECT_EQ(field(out.substr(out.find("\"references\"")), "tail_peak"), 0.0) << c.reference;
  }
  if (c.fewerClicks) {
    EXPECT_LE(field(out, "jumps"), field(out.substr(out.find("\"references\"")), "jumps"));
  }
}

INSTANTIATE_TEST_SUITE_P(Modules, ReferenceCompare, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.module) + "_" +
                                  (info.param.reference[0] == 'o' ? "openmpt" : "xmp");
                         });

}  // namespace
