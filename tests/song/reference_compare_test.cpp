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
};

double field(const std::string& json, const std::string& name) {
  std::smatch m;
  if (!std::regex_search(json, m, std::regex("\"" + name + "\": (-?[0-9.eE+-]+|NaN)"))) return NAN;
  return m[1] == "NaN" ? NAN : std::stod(m[1]);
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
                        "' --reference " + c.reference + " '" + dir_ + "/" + c.module + ".xm'";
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
}

INSTANTIATE_TEST_SUITE_P(Modules, ReferenceCompare, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.module) + "_" +
                                  (info.param.reference[0] == 'o' ? "openmpt" : "xmp");
                         });

}  // namespace
