/*
 * Runs complete texture scripts through a generator and checks the published texture and height
 * map. The generate helpers encode a script description to bytes, load it into a fresh generator,
 * run the requested stages and hand back the generator together with its random state. Loading has
 * to come before generating, and a generator that has finished does nothing more until another
 * script is loaded. Most expectations compare two runs that must agree or differ; the rest
 * recompute pixels by hand or probe the embedded scripts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "texgen/script_builder.h"
#include "texgen/texture_generator.h"

namespace {

const std::vector<ScriptKey> kBlackToWhite = {{0, 0x000000}, {255, 0xFFFFFF}};

// random has to stay declared before generator: members are initialised in declaration order, and
// the generator's initialiser uses random. The struct is handed around by unique_ptr, so random
// keeps its address while the generator exists.
struct Generated {
  RandomState random;
  std::unique_ptr<TextureGenerator> generator = std::make_unique<TextureGenerator>(random);

  // Copies the pixels out, because callers write generate(...)->texture() on a temporary whose
  // generator is destroyed at the end of that statement.
  std::vector<uint32_t> texture() const {
    return std::vector<uint32_t>(generator->texture(), generator->texture() + kPlanePixels);
  }
  std::vector<uint8_t> height() const {
    return std::vector<uint8_t>(generator->heightMap(), generator->heightMap() + kPlanePixels);
  }
};

// Uses EXPECT rather than ASSERT because gtest's fatal assertions need a function returning void.
// After a failed load the caller still gets a generator, so later checks in that test can fail as
// well.
std::unique_ptr<Generated> generate(std::span<const uint8_t> script, uint8_t stages = kStageAll) {
  auto g = std::make_unique<Generated>();
  EXPECT_TRUE(g->generator->loadScript(script));
  EXPECT_TRUE(g->generator->generate(stages));
  return g;
}

std::unique_ptr<Generated> generate(const ScriptSource& source) {
  return generate(encodeScript(source));
}

bool allZero(const std::vector<uint32_t>& v) {
  return std::all_of(v.begin(), v.end(), [](uint32_t c) { return c == 0; });
}

TEST(Generator, EmptyScriptGivesBlackTextureAndHeightMap) {
  // The three bytes are the layer, combine and post counts, which makes this the shortest complete
  // script.
  const uint8_t empty[] = {0, 0, 0};
  auto g = generate(empty);
  EXPECT_TRUE(allZero(g->texture()));
  EXPECT_EQ(g->height(), std::vector<uint8_t>(kPlanePixels, 0));
  EXPECT_TRUE(g->generator->finished());
}

TEST(Generator, EntriesWithoutBit7AreSkippedWhateverTheirChannels) {
  const ScriptLayer base = {0, checker(4), kBlackToWhite, {}};
  ScriptLayer grey = base;
  grey.gradient = {{0, 0x404040}, {255, 0x404040}};
  const auto plain = generate({.layers = {base}})->texture();
  // 0x0F sets the low channel bits but not bit 7, so the inversion must not run. invertedPost
  // below omits the mask and must differ, which shows that the entry itself has an effect.
  const auto skippedPost = generate({.layers = {base}, .post = {{kInvert, 1, 0x0F}}})->texture();
  const auto skippedCombine =
      generate({.layers = {base, {1, noise(3), kBlackToWhite, {}}},
                .combine = {{0, kAdd, 1, 1, 0x0F}}})->texture();
  const auto invertedPost = generate({.layers = {base}, .post = {{kInvert, 1}}})->texture();
  EXPECT_EQ(skippedPost, plain);
  EXPECT_EQ(skippedCombine, plain);
  EXPECT_NE(invertedPost, plain);
  EXPECT_FALSE(allZero(plain));
}

TEST(Generator, ChannelMasksOfTheCombineList) {
  // Both keys of each layer hold one colour, so the checkerboard vanishes and every pixel is
  // 0x000000 or 0x808080. The add then reaches green alone, giving 0x008000.
  const ScriptLayer black = {0, checker(1), {{0, 0x000000}, {255, 0x000000}}, {}};
  const ScriptLayer grey = {1, checker(1), {{0, 0x808080}, {255, 0x808080}}, {}};
  const auto g = generate({.layers = {black, grey}, .combine = {{0, kAdd, 1, 1, kGreenOnly}}});
  // A flat plane stays flat under the final blur.
  EXPECT_EQ(g->texture()[1234], 0x008000u);
  // Alpha, red and blue are 0 here, so the height is 0x80 / 4 = 0x20.
  EXPECT_EQ(g->height()[1234], 0x80 >> 2);
}

TEST(Generator, DirectionalBlurAlongItsOwnSlotReadsTheDirectionsUnchanged) {
  // Slot 1 is a copy of slot 0: blurring slot 0 along slot 1's red plane is
  // what blurring it along its own red plane must give.
  const ScriptLayer noisy = {0, noise(9), kBlackToWhite, {}};
  ScriptLayer copy = noisy;
  copy.slot = 1;
  // Slot 0 is both the blurred plane and the source of directions. If directions were read after
  // being overwritten, this run would drift from the one that reads them from the untouched copy.
  const auto own = generate({.layers = {noisy}, .combine = {{0, kDirectionalBlur, 0, 12}}});
  const auto other =
      generate({.layers = {noisy, copy}, .combine = {{0, kDirectionalBlur, 1, 12}}});
  // Guards against a blur that does nothing, which would let the equality above pass for the wrong
  // reason.
  const auto unblurred = generate({.layers = {noisy}});
  EXPECT_EQ(own->texture(), other->texture());
  EXPECT_NE(own->texture(), unblurred->texture());
}

TEST(Generator, StagesRunSeparatelyGiveTheSameResult) {
  const std::span<const uint8_t> script = textureScript(13);
  const auto whole = generate(script);
  auto steps = std::make_unique<Generated>();
  ASSERT_TRUE(steps->generator->loadScript(script));
  for (uint8_t stage : {kStageLayers, kStageCombine}) {
    EXPECT_TRUE(steps->generator->generate(stage));
    EXPECT_TRUE(allZero(steps->texture()));  // nothing published before stage 4
  }
  // The layer planes must survive between calls, since the combine and finish stages work on them.
  // The finish stage releases them, as the loop at the end checks.
  EXPECT_NE(steps->generator->layers[0].planes, nullptr);
  EXPECT_TRUE(steps->generator->generate(kStageFinish));
  EXPECT_EQ(steps->texture(), whole->texture());
  EXPECT_EQ(steps->height(), whole->height());
  for (const TextureLayer& layer : steps->generator->layers) EXPECT_EQ(layer.planes, nullptr);
}

TEST(Generator, FinishedGeneratorChangesNothingUntilTheNextScript) {
  auto g = generate(textureScript(11));
  const auto texture = g->texture();
  // Once finished, a single stage and a full run are both refused with false, and the published
  // texture stays as it was.
  EXPECT_FALSE(g->generator->generate(kStageCombine));
  EXPECT_FALSE(g->generator->generate(kStageAll));
  EXPECT_EQ(g->texture(), texture);
  ASSERT_TRUE(g->generator->loadScript(textureScript(11)));
  EXPECT_TRUE(g->generator->generate(kStageAll));
  EXPECT_EQ(g->texture(), texture);
}

TEST(Generator, ResultDoesNotDependOnTheRandomStateBefore) {
  auto a = std::make_unique<Generated>();
  auto b = std::make_unique<Generated>();
  // The two states differ before the script is loaded, so the textures can only agree if anything
  // random in the script seeds the state itself.
  a->random.state = 1;
  b->random.state = 0xDEADBEEF;
  for (Generated* g : {a.get(), b.get()}) {
    ASSERT_TRUE(g->generator->loadScript(textureScript(6)));
    ASSERT_TRUE(g->generator->generate(kStageAll));
  }
  EXPECT_EQ(a->texture(), b->texture());
}

TEST(Generator, HeightMapIsTheMeanOfAlphaAndTheColourChannels) {
  const ScriptLayer tinted = {0, radialSquare(60), {{0, 0x00FF8010}, {255, 0xFF2040F0}}, {}};
  const auto g = generate({.layers = {tinted}});
  const auto texture = g->texture();
  const auto height = g->height();
  // Alpha is not blurred: recompute it from the same gradient.
  Gradient gradient;
  // Repeats the layer's two colours split into position, alpha, red, green and blue; 0xFF2040F0
  // has alpha 0xFF, so alpha rises from the centre outwards while the published texture never
  // shows it.
  gradient.keyCount = 2;
  gradient.keys[0] = {0, 0x00, 0xFF, 0x80, 0x10};
  gradient.keys[1] = {255, 0xFF, 0x20, 0x40, 0xF0};
  int checked = 0;
  // An odd step visits every column over the run while checking only 676 of the 65536 pixels.
  for (int i = 0; i < kPlanePixels; i += 97) {
    const uint32_t c = texture[i];
    EXPECT_EQ(c >> 24, 0u);
    const int dx = (i & 0xFF) - 128, dy = (i >> 8) - 128;
    // The same radial formula as the pattern: v reaches 1 where the squared distance is 128 * 60 =
    // 7680, about 88 pixels from the centre.
    float v = float(128.0 / 60 * ((dx * dx + dy * dy) / 16384.0));
    // The limit stays just below 1 because lookups repeat every whole unit, so 1.0 would wrap
    // round to the first key.
    if (v >= 0.99999f) v = 0.99999f;
    const uint32_t alpha = gradient.lookup(v) >> 24;
    ASSERT_EQ(height[i], (alpha + (c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) >> 2) << i;
    ++checked;
  }
  EXPECT_GT(checked, 600);
}

TEST(Generator, Texture16IsAGreySpotOfRadiusAboutEleven) {
  const auto g = generate(textureScript(16));
  const auto t = g->texture();
  const uint32_t centre = t[planeIndex(128, 128)];
  EXPECT_EQ(centre & 0xFF, centre >> 16);  // grey
  EXPECT_EQ(centre & 0xFF, centre >> 8 & 0xFF);
  EXPECT_GT(centre & 0xFF, 0x40u);
  EXPECT_LE(centre & 0xFF, 0x66u);
  // Lit out to radius 11, spread by the final blur (one pixel per pass), dark beyond.
  EXPECT_GT(t[planeIndex(128 + 11, 128)] & 0xFF, 0u);
  EXPECT_GT(t[planeIndex(128 + 5, 128)] & 0xFF, t[planeIndex(128 + 10, 128)] & 0xFF);
  EXPECT_EQ(t[planeIndex(128 + 22, 128)], 0u);
  EXPECT_EQ(t[planeIndex(128, 128 - 22)], 0u);
  EXPECT_EQ(t[0], 0u);
}

TEST(Generator, MalformedScriptsAreRefusedAndLeaveItEmpty) {
  const std::vector<uint8_t> good = encodeScript(
      {.layers = {{0, checker(4), kBlackToWhite, {{kBlur, 2}}}},
       .combine = {{0, kAdd, 0, 1}},
       .post = {{kInvert, 1}}});
  auto g = std::make_unique<Generated>();
  // Tries every proper prefix, the empty one included. A refused load must leave no counts and no
  // layer description behind from the part it had already read.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    EXPECT_FALSE(g->generator->loadScript(std::span(good.data(), cut))) << cut;
    EXPECT_EQ(g->generator->layerCount, 0);
    EXPECT_EQ(g->generator->combineCount, 0);
    EXPECT_EQ(g->generator->postCount, 0);
    EXPECT_EQ(g->generator->layers[0].patternType, kSinePlasma);
  }
  std::vector<uint8_t> badSlot = good;
  // Byte 0 is the layer count and byte 1 the first layer's slot; kLayerSlots is one past the last
  // valid index.
  badSlot[1] = kLayerSlots;
  EXPECT_FALSE(g->generator->loadScript(badSlot));
  EXPECT_TRUE(g->generator->loadScript(good));
  EXPECT_EQ(g->generator->postCount, 1);
}

TEST(Generator, CombineEntriesNamingMissingSlotsAreSkipped) {
  const ScriptLayer base = {0, checker(4), kBlackToWhite, {}};
  const auto plain = generate({.layers = {base}})->texture();
  // Covers a missing target (7) and missing sources (9 and 15). Compare the next test, where slot
  // 3 exists but no layer describes it: that copy does run, and blackens slot 0.
  const auto g = generate({.layers = {base},
                           .combine = {{7, kCopy, 0, 1}, {0, kCopy, 9, 1}, {0, kDirectionalBlur, 15, 3}}});
  EXPECT_EQ(g->texture(), plain);
}

TEST(Generator, UndescribedSlotsAreBlackInTheCombineStage) {
  const ScriptLayer base = {0, checker(4), kBlackToWhite, {}};
  const auto g = generate({.layers = {base}, .combine = {{0, kCopy, 3, 1}}});
  EXPECT_TRUE(allZero(g->texture()));
}

TEST(Generator, ProcessWideGeneratorsInLoadOrder) {
  // Numbers start at 1 and end at 19; the values just outside give null instead of a generator.
  EXPECT_EQ(textureGenerator(0), nullptr);
  EXPECT_EQ(textureGenerator(20), nullptr);
  EXPECT_EQ(textureGenerator(1), &gTexture01);
  EXPECT_EQ(textureGenerator(5), &gTexture05);
  EXPECT_EQ(textureGenerator(19), &gTexture19);
  loadTextureScripts();
  EXPECT_EQ(gTexture16.layerCount, 1);
  EXPECT_EQ(gTexture17.layerCount, 6);
  EXPECT_EQ(gTexture02.combineCount, 10);
  // Loading only reads the scripts, so the counts are filled in while nothing has been generated
  // yet.
  EXPECT_FALSE(gTexture02.finished());
}

TEST(Generator, EveryEmbeddedTextureGeneratesAPicture) {
  for (int k = 1; k <= kTextureCount; ++k) {
    const auto g = generate(textureScript(k));
    const auto t = g->texture();
    // Comparing packed colours is enough here: the smallest and largest are equal only when every
    // pixel is the same.
    const auto [lo, hi] = std::minmax_element(t.begin(), t.end());
    EXPECT_NE(*lo, *hi) << "texture " << k << " is flat";
    EXPECT_TRUE(std::all_of(t.begin(), t.end(), [](uint32_t c) { return c >> 24 == 0; })) << k;
  }
}

}  // namespace
