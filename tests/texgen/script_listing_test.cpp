// Each embedded script, read back by the generator's own parser, must say
// exactly what its decoded listing says: slots, patterns, keys, operations,
// parameters, channels, targets and sources.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "texgen/texture_generator.h"

namespace {

// Names by index, as the operation tables list them.
const char* const kPlaneOpNames[] = {
    "edgeShade", "blur", "rotateLeft", "rotateRight", "mirrorHorizontal", "mirrorVertical",
    "scrollUp", "scrollDown", "scrollLeft", "scrollRight", "pixelate", "jitter", "lighten",
    "darken", "contrastUp", "contrastDown", "sharpen", "invert", "quantize",
    "boxBlurHorizontal", "boxBlurVertical", "warp", "emboss", "edgeLight", "edgeDetect",
    "twirl", "clearPlane"};
// The position in the table is the operation code. Entry 5 keeps "stamp" at 6, although
// combineLine writes code 5 in a form of its own and does not look its name up.
const char* const kCombineOpNames[] = {"add", "subtract", "multiply", "overlay",
                                       "copy", "directionalBlur", "stamp"};

// Takes up to four ints; those the format string does not use are ignored, so short formats can
// leave the defaults. The result is cut at 63 characters, which is why longer lines are joined
// from several calls.
std::string format(const char* fmt, int a, int b = 0, int c = 0, int d = 0) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, a, b, c, d);
  return buf;
}

// A code past the end of the table gives a text such as "op27" instead of reading beyond it, so an
// unknown operation shows up as a readable mismatch. The count must match the length of the table
// passed in.
std::string opName(const char* const* names, int count, int code) {
  return code < count ? names[code] : format("op%d", code);
}

// Turns an entry's mask into a suffix. 0x8C, 0x8A and 0x89 share bits 7 and 3 and differ in bit 2,
// 1 or 0, for R, G and B. 0x8F has all of these set and adds nothing, so an unmarked operation in
// a listing means exactly that mask. Any other value is printed in hex, for example " [mask 8E]".
std::string channels(uint8_t mask) {
  switch (mask) {
    case 0x8F: return "";
    case 0x8C: return " [R]";
    case 0x8A: return " [G]";
    case 0x89: return " [B]";
    default: return format(" [mask %02X]", mask);
  }
}

// Prints only the parameters listed for each pattern type, so a difference in one of the others
// does not show in the line. It can still matter in describe, which compares all seven when it
// decides whether a slot is left out.
std::string pattern(const TextureLayer& l) {
  const uint8_t* p = l.patternParams;
  switch (l.patternType) {
    case 0: {
      std::string s = "sine(";
      // Only the first number goes without a comma, giving "sine(1,180,117,120,205,165,72)" for
      // seven parameters.
      for (int i = 0; i < 7; ++i) s += format(i ? ",%d" : "%d", p[i]);
      return s + ")";
    }
    // The fractal, noise and radial patterns print from index 1 on, while the checker prints index
    // 0.
    case 1: return format("fractal(%d, %d)", p[1], p[2]);
    case 2: return format("noise(%d)", p[1]);
    case 3: return format("radialSquare(%d)", p[1]);
    case 4: return format("radialDistance(%d)", p[1]);
    case 5: return format("checker(%d)", p[0]);
    default: return format("pattern%d", l.patternType);
  }
}

// "name param" entries of an op list, entries with bit 7 clear left out.
std::string opList(const uint8_t* codes, const uint8_t* masks, const uint8_t* params, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    // Skipped entries leave no trace in the text, so a listing does not show that the script held
    // them.
    if (!(masks[i] & 0x80)) continue;
    // The test is on the text so far and not on i, because the first entries may have been skipped
    // and a separator would then lead the list.
    if (!s.empty()) s += ", ";
    // The parameter is printed for every operation, which is why the listings say "invert 1". The
    // 27 is the length of kPlaneOpNames and has to change with it.
    s += opName(kPlaneOpNames, 27, codes[i]) + format(" %d", params[i]) + channels(masks[i]);
  }
  return s;
}

// Builds one slot's line in a fixed order: pattern, gradient keys, then operations. The spacing
// and punctuation are part of the expected strings, so a change here means changing kListings too.
std::string layerLine(int slot, const TextureLayer& l) {
  std::string s = format("slot %d: ", slot) + pattern(l) + "; gradient";
  for (int k = 0; k < l.gradient.keyCount; ++k) {
    const GradientKey& key = l.gradient.keys[k];
    // The position is decimal and the colour is six hex digits. A key at 63 with red 0x83, green
    // 0xC9 and blue 0xF6 becomes " 63:83C9F6".
    s += format(" %d:%02X", key.position, key.red) + format("%02X%02X", key.green, key.blue);
    // Alpha appears only when it is not zero. No listing below mentions it, so a nonzero alpha in
    // a printed key makes that texture's test fail.
    if (key.alpha) s += format("(alpha %d)", key.alpha);
  }
  const std::string ops = opList(l.opCodes, l.opMasks, l.opParams, l.opCount);
  // The list is also empty when the layer has operations but bit 7 is clear in all their masks;
  // the "; ops: " part is then left out.
  if (!ops.empty()) s += "; ops: " + ops;
  return s;
}

// Writes the combine steps in script order as "target <- operation source parameter", separated by
// semicolons. The order is part of the check, since a step may read a slot that an earlier one
// wrote.
std::string combineLine(const TextureGenerator& g) {
  std::string s;
  for (int i = 0; i < g.combineCount; ++i) {
    if (!(g.combineMasks[i] & 0x80)) continue;
    if (!s.empty()) s += "; ";
    const int target = g.combineTargets[i], source = g.combineSources[i];
    const int param = g.combineParams[i];
    // For code 5 the source field is printed as a direction and not as a slot. Target 3, source 1
    // and parameter 50 give "3 <- directionalBlur(dir 1, 50)".
    if (g.combineCodes[i] == 5) {
      s += format("%d <- directionalBlur(dir %d, %d)", target, source, param);
    } else {
      // Target 1, source 0 and parameter 1 with code 0 give "1 <- add 0 1".
      s += format("%d <- ", target) + opName(kCombineOpNames, 7, g.combineCodes[i]) +
           format(" %d %d", source, param);
    }
    // The channel suffix follows both forms, as in "0 <- stamp 2 20 [R]".
    s += channels(g.combineMasks[i]);
  }
  // "none" is also the answer when there are steps but every one was skipped for its clear bit 7.
  return "combine: " + (s.empty() ? "none" : s);
}

// The loaded script in the listing's notation; a slot counts as described
// when it differs from a default layer.
std::vector<std::string> describe(const TextureGenerator& g) {
  // The lines come out in a fixed order: one for each slot that is not default, by rising slot
  // number, then combine, post and the layer counts. The caller compares the whole vector, so an
  // extra, missing or moved line fails.
  std::vector<std::string> lines;
  const auto blank = std::make_unique<TextureLayer>();
  int described = 0;
  for (int slot = 0; slot < kLayerSlots; ++slot) {
    const TextureLayer& l = g.layers[slot];
    // A slot is default when its pattern type and seven parameters match a new layer, its gradient
    // has two keys both at position 0, and it has no operations. Key colours are not looked at. A
    // layer with the default pattern still gets its line if, say, its second key is at 255.
    const bool isDefault = l.patternType == blank->patternType &&
                           std::equal(l.patternParams, l.patternParams + 7, blank->patternParams) &&
                           l.gradient.keyCount == 2 && l.gradient.keys[0].position == 0 &&
                           l.gradient.keys[1].position == 0 && l.opCount == 0;
    // The slot number stays in the text, so a gap is visible: texture 4 starts at slot 1 and
    // texture 5 goes from slot 2 to slot 4.
    if (isDefault) continue;
    ++described;
    lines.push_back(layerLine(slot, l));
  }
  lines.push_back(combineLine(g));
  const std::string post = opList(g.postCodes, g.postMasks, g.postParams, g.postCount);
  lines.push_back("post: " + (post.empty() ? "none" : post));
  // Sets the generator's own layerCount beside the number of slots found above. The two are equal
  // in every listing, so a counted layer that looks default, or a changed slot that was not
  // counted, fails the test.
  lines.push_back(format("layers described: %d", g.layerCount) + format(" found: %d", described));
  return lines;
}

// The number selects the script and names the test; the lines are what describe must return for
// it, in the same order.
struct Listing {
  int number;
  std::vector<std::string> lines;
};

// Each entry becomes a test of its own. A new texture needs an entry here, or the count in
// CoversEveryTextureAndNoOther no longer matches. The strings must follow the notation of
// layerLine, combineLine and opList to the character, including the "none" lines.
const Listing kListings[] = {
    {1,
     {"slot 0: sine(1,180,117,120,205,165,72); gradient 0:FFFFFF 255:666633; ops: jitter 5, blur 30, edgeLight 2",
      "combine: none", "post: none", "layers described: 1 found: 1"}},
    {2,
     {"slot 0: sine(1,48,179,174,93,90,18); gradient 0:000000 127:666666 255:000000",
      "slot 1: sine(1,87,136,62,162,68,94); gradient 0:000000 127:666666 255:000000",
      "slot 2: radialSquare(20); gradient 0:333333 255:000000",
      "slot 3: fractal(4, 1); gradient 0:666600 63:33CC99 95:CCCC99 162:CC6633 199:CCCC33 255:99CC00; ops: blur 50, invert 1, warp 20, jitter 10, blur 10, edgeShade 5",
      "slot 4: checker(9); gradient 0:FFFFFF 255:000000; ops: blur 50",
      "combine: 1 <- add 0 1; 3 <- directionalBlur(dir 1, 50); 3 <- directionalBlur(dir 4, 5); 0 <- copy 3 1; 0 <- stamp 2 20 [R]; 0 <- directionalBlur(dir 1, 59); 0 <- stamp 2 20 [G]; 0 <- directionalBlur(dir 1, 50); 0 <- stamp 2 20 [B]; 0 <- directionalBlur(dir 1, 50)",
      "post: none", "layers described: 5 found: 5"}},
    {3,
     {"slot 0: fractal(15, 162); gradient 0:FFFCFF 63:83C9F6 127:4096C4 255:000080; ops: blur 10, edgeShade 5",
      "slot 1: radialSquare(20); gradient 0:FFFFFF 255:000000; ops: scrollRight 90, twirl 50, blur 150",
      "combine: 2 <- stamp 1 20; 2 <- directionalBlur(dir 2, 10); 0 <- copy 2 1",
      "post: edgeShade 5, blur 5, invert 1", "layers described: 2 found: 2"}},
    {4,
     {"slot 1: fractal(5, 83); gradient 0:000000 255:FFFFFF; ops: warp 5, scrollRight 100, warp 5, scrollUp 100, warp 5, blur 50",
      "slot 2: fractal(1, 1); gradient 0:FFCC00 63:FFCC00 127:FF6600 191:000000 255:000000; ops: blur 20",
      "slot 3: radialSquare(5); gradient 0:333232 255:000000; ops: warp 20",
      "combine: 4 <- stamp 3 100; 0 <- stamp 3 10; 0 <- add 2 1; 0 <- directionalBlur(dir 1, 70); 4 <- directionalBlur(dir 1, 70); 0 <- add 4 1; 0 <- overlay 4 1; 0 <- directionalBlur(dir 1, 20)",
      "post: none", "layers described: 3 found: 3"}},
    {5,
     {"slot 0: fractal(5, 1); gradient 0:336699 255:000000; ops: pixelate 4, twirl 5, scrollRight 100, twirl 5, scrollUp 100, twirl 5",
      "slot 1: fractal(23, 169); gradient 0:333333 255:FFFFFF; ops: blur 10",
      "slot 2: radialSquare(50); gradient 0:202236 255:000000",
      "slot 4: fractal(23, 169); gradient 0:000000 173:000000 255:999999; ops: blur 20",
      "combine: 3 <- stamp 2 20; 1 <- directionalBlur(dir 1, 10); 3 <- directionalBlur(dir 1, 20); 4 <- directionalBlur(dir 1, 20); 0 <- add 3 1; 0 <- add 4 1",
      "post: none", "layers described: 4 found: 4"}},
    {6,
     {"slot 1: radialSquare(50); gradient 0:333333 69:000000 255:000000; ops: scrollRight 60, scrollDown 60, twirl 50",
      "combine: 0 <- stamp 1 50; 0 <- directionalBlur(dir 0, 40)", "post: blur 4, emboss 1",
      "layers described: 1 found: 1"}},
    {7,
     {"slot 1: radialSquare(10); gradient 0:4D2200 255:000000; ops: warp 10, blur 10",
      "slot 2: fractal(112, 87); gradient 0:FFFFFF 255:000000; ops: blur 50, twirl 10, scrollRight 120, twirl 10, scrollLeft 60, scrollUp 120, twirl 10",
      "slot 3: radialSquare(2); gradient 0:333333 131:333334 255:000000; ops: warp 20, edgeShade 4",
      "slot 4: checker(2); gradient 0:FFFFFF 255:808080",
      "combine: 0 <- stamp 1 80; 0 <- stamp 3 50; 0 <- directionalBlur(dir 2, 10); 0 <- multiply 4 1",
      "post: none", "layers described: 4 found: 4"}},
    {8,
     {"slot 0: checker(3); gradient 0:FFFFFF 255:000000; ops: warp 5, twirl 5, scrollRight 20, warp 10, twirl 5, scrollRight 20, warp 15, twirl 5, blur 50",
      "slot 1: fractal(34, 110); gradient 0:33CC66 255:006666; ops: jitter 10, blur 10, edgeShade 5",
      "slot 2: checker(1); gradient 0:000000 255:121414; ops: twirl 10, blur 50",
      "slot 4: radialSquare(10); gradient 0:FFFFFF 255:000000",
      "combine: 5 <- stamp 4 20; 3 <- stamp 2 50; 3 <- multiply 5 1; 3 <- directionalBlur(dir 0, 50); 1 <- directionalBlur(dir 0, 50); 1 <- add 3 1; 0 <- copy 1 1",
      "post: edgeShade 1", "layers described: 4 found: 4"}},
    {9,
     {"slot 0: fractal(61, 133); gradient 0:000000 127:FFFFFF 255:000000; ops: blur 5, edgeShade 2",
      "slot 1: checker(2); gradient 0:FF0000 255:000000; ops: boxBlurHorizontal 50, edgeShade 5",
      "slot 2: checker(2); gradient 0:000000 255:FF0000; ops: boxBlurVertical 50, edgeShade 5",
      "slot 4: sine(2,50,50,50,50,0,0); gradient 0:000000 127:CC3300 255:000000",
      "slot 5: fractal(5, 125); gradient 0:FFFFFF 63:CC6600 127:FF6600 255:000000; ops: jitter 5, warp 10, scrollRight 20, warp 10, blur 3, edgeShade 2",
      "combine: 3 <- copy 0 1; 0 <- copy 1 1; 0 <- multiply 2 1; 4 <- directionalBlur(dir 4, 10); 5 <- directionalBlur(dir 5, 10); 4 <- copy 5 1; 0 <- add 4 1; 0 <- directionalBlur(dir 3, 10)",
      "post: edgeShade 1", "layers described: 5 found: 5"}},
    {10,
     {"slot 1: radialSquare(50); gradient 0:333333 69:000000 255:000000; ops: scrollRight 60, scrollDown 60, twirl 50",
      "slot 2: fractal(1, 1); gradient 0:332000 255:CC8300",
      "combine: 0 <- stamp 1 50; 0 <- directionalBlur(dir 0, 40); 0 <- add 2 1",
      "post: blur 4, emboss 1", "layers described: 2 found: 2"}},
    {11,
     {"slot 0: radialSquare(60); gradient 0:FFFFFF 32:999999 126:666666 136:666666 255:000000",
      "combine: none", "post: none", "layers described: 1 found: 1"}},
    {12,
     {"slot 0: radialSquare(20); gradient 0:FFEA11 199:FD8411 255:000000",
      "slot 1: radialSquare(20); gradient 0:FFFFFF 26:FFFFFF 255:000000; ops: invert 1",
      "combine: 0 <- multiply 1 1", "post: none", "layers described: 2 found: 2"}},
    {13,
     {"slot 0: radialSquare(10); gradient 0:006699 166:006699 255:000000",
      "slot 1: radialSquare(10); gradient 0:000000 33:000000 255:FFFFFF",
      "combine: 0 <- multiply 1 1", "post: none", "layers described: 2 found: 2"}},
    {14,
     {"slot 0: radialSquare(20); gradient 0:FFEA11 199:FD8411 255:000000",
      "slot 1: radialSquare(20); gradient 0:666666 127:666666 255:000000",
      "combine: 0 <- multiply 1 1", "post: none", "layers described: 2 found: 2"}},
    {15,
     {"slot 0: radialSquare(100); gradient 0:EEB711 199:EEB711 255:000000",
      "slot 1: radialSquare(100); gradient 0:FFFFFF 77:FFFFFF 255:000000; ops: invert 1",
      "combine: 0 <- multiply 1 1", "post: none", "layers described: 2 found: 2"}},
    {16,
     {"slot 0: radialSquare(1); gradient 0:666666 254:000000 255:000000", "combine: none",
      "post: none", "layers described: 1 found: 1"}},
    {17,
     {"slot 0: radialSquare(100); gradient 0:FFFFFF 197:FFFFFF 255:000000",
      "slot 1: radialSquare(100); gradient 0:000000 127:000000 255:FFFFFF",
      "slot 2: radialSquare(40); gradient 0:1A1A1A 255:000000",
      "slot 3: radialSquare(200); gradient 0:46FF83 255:46FF83",
      "slot 4: radialSquare(160); gradient 0:000000 123:000000 127:808080 132:000000 255:000000",
      "slot 5: sine(1,1,1,1,1,0,0); gradient 0:000000 255:000000",
      "combine: 0 <- multiply 1 1; 0 <- add 2 3; 0 <- multiply 3 1; 0 <- add 4 1", "post: none",
      "layers described: 6 found: 6"}},
    {18,
     {"slot 0: radialSquare(100); gradient 0:FFFFFF 197:FFFFFF 255:000000",
      "slot 1: radialSquare(100); gradient 0:000000 127:000000 255:FFFFFF",
      "slot 2: radialSquare(40); gradient 0:1A1A1A 255:000000",
      "slot 3: radialSquare(200); gradient 0:64C3FF 255:64BEFF",
      "slot 4: radialSquare(160); gradient 0:000000 123:000000 127:808080 132:000000 255:000000",
      "slot 5: sine(1,1,1,1,1,0,0); gradient 0:000000 255:000000",
      "combine: 0 <- multiply 1 1; 0 <- add 2 3; 0 <- multiply 3 1; 0 <- add 4 1", "post: none",
      "layers described: 6 found: 6"}},
    {19,
     {"slot 0: radialSquare(100); gradient 0:FFFFFF 197:FFFFFF 255:000000",
      "slot 1: radialSquare(100); gradient 0:000000 127:000000 255:FFFFFF",
      "slot 2: radialSquare(40); gradient 0:1A1A1A 255:000000",
      "slot 3: radialSquare(200); gradient 0:FFD246 255:FFD246",
      "slot 4: radialSquare(160); gradient 0:000000 123:000000 127:808080 132:000000 255:000000",
      "slot 5: sine(1,1,1,1,1,0,0); gradient 0:000000 255:000000",
      "combine: 0 <- multiply 1 1; 0 <- add 2 3; 0 <- multiply 3 1; 0 <- add 4 1", "post: none",
      "layers described: 6 found: 6"}},
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Listing. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const Listing& listing, std::ostream* os) { *os << "texture " << listing.number; }

class ScriptListing : public ::testing::TestWithParam<Listing> {};

TEST_P(ScriptListing, ParsesBackIntoItsDecodedListing) {
  const Listing& listing = GetParam();
  // Each test gets a new generator, so no slot or step from another script can end up in the
  // description.
  auto g = std::make_unique<TextureGenerator>();
  const std::span<const uint8_t> script = textureScript(listing.number);
  // Both assertions end the test on failure, because a description of a script that is absent or
  // did not load would only add confusing differences.
  ASSERT_FALSE(script.empty());
  ASSERT_TRUE(g->loadScript(script));
  EXPECT_EQ(describe(*g), listing.lines);
}

// The suffix gives names such as "texture07", with two digits so that they sort in number order.
// googletest accepts only letters, digits and underscores here and wants each name to be unique,
// so two listings with the same number are rejected.
INSTANTIATE_TEST_SUITE_P(AllNineteen, ScriptListing, ::testing::ValuesIn(kListings),
                         [](const auto& info) { return format("texture%02d", info.param.number); });

TEST(ScriptListing, CoversEveryTextureAndNoOther) {
  // The count alone would allow a wrong number in the table. Together with the unique test names
  // and the check that each listed script is not empty, it ties the table to the full set.
  EXPECT_EQ(std::size(kListings), size_t(kTextureCount));
  // Numbers start at 1, so 0 and the number just past the last one must both give an empty span.
  EXPECT_TRUE(textureScript(0).empty());
  EXPECT_TRUE(textureScript(kTextureCount + 1).empty());
}

}  // namespace
