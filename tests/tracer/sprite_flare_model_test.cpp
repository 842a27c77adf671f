// Sprite motion, the sprite and flare passes, and sprite and flare drawing
// against plain models of them. For motion: the collision ray, one bounce
// per step at half the mirrored speed, the Euler steps. For the passes:
// expiry, occlusion, projection, window, depth scale and spot cones. For
// sprites: size from life and scale, placement, clipping with its texel
// offsets, the 16.16 steps and the half-horizontal plus half-vertical
// blend; for flare elements: the place on the light-centre line, clipping
// and the unscaled copy; for both saturated addition. Random textures,
// canvases, sizes, scales and places.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "tests/tracer/render_model_world.h"
#include "tracer/lens_flare.h"
#include "tracer/sprite.h"
#include "tracer/tracer.h"

namespace {

// Pixels are stored row by row without padding, so pixel (x, y) is at y·width + x and the vector
// must hold width·height words.
struct Canvas {
  int width, height;
  std::vector<uint32_t> pixels;
};

// A canvas of random size and colours.
Canvas randomCanvas(std::mt19937& rng) {
  std::uniform_int_distribution<int> side(8, 90);
  // Braced initialisers are evaluated left to right, so the width takes the first random number
  // and the height the second.
  Canvas canvas{side(rng), side(rng), {}};
  canvas.pixels.resize(size_t(canvas.width * canvas.height));
  for (uint32_t& p : canvas.pixels) p = rng() & 0xffffff;
  return canvas;
}

// Sprites and flares in these tests keep only a pointer to the words, so the returned vector has
// to outlive them. The top byte of each texel is zero.
std::vector<uint32_t> randomTexture(std::mt19937& rng) {
  std::vector<uint32_t> texture(256 * 256);
  for (uint32_t& t : texture) t = rng() & 0xffffff;
  return texture;
}

// Draws like Sprite::draw; false when a texel outside the 256x256 texture
// would be read (which the model leaves undecided).
bool modelDraw(const std::vector<uint32_t>& texture, int regionW, int regionH, float life,
               float lifeSpan, int x, int y, float scale, Canvas& canvas, int magnify = 1) {
  // The size factor is the remaining share of life times the scale: life 1 of 2 at scale 1.5 gives
  // 0.75, so a region 40 texels wide covers 30 pixels. The floor of 0.05 also catches negative
  // life. Magnification comes after the floor, so at 4 the smallest factor is 0.2.
  float f = life / lifeSpan * scale;
  if (f < 0.05f) f = 0.05f;
  f *= float(magnify);
  int w = int(float(regionW) * f), h = int(float(regionH) * f);
  if (w == 0 || h == 0) return true;
  int left = x - (w >> 1), top = y - (h >> 1);
  // The region is centred on texel 128 of the texture: a width of 28 starts at texel 114.
  int tx = 128 - (regionW >> 1), ty = 128 - (regionH >> 1);
  if (left >= canvas.width || top >= canvas.height || left + w <= 0 || top + h <= 0) return true;
  if (top < 0) {
    // Rows cut off above the canvas are skipped in the texture too, converted from pixels to
    // texels: 10 hidden rows at factor 0.5 skip 20 texels. The offset and the height both need the
    // negative top, so top is set to 0 last. The truncation drops the fraction of a texel, and
    // stepping starts on a whole one.
    ty = int(float(ty) - float(top) / f);
    h += top;
    top = 0;
  }
  if (top + h > canvas.height) h = canvas.height - top;
  if (left < 0) {
    tx = int(float(tx) - float(left) / f);
    w += left;
    left = 0;
  }
  if (left + w > canvas.width) w = canvas.width - left;
  // Texels per pixel with 16 fraction bits. A factor of 2 gives 32768, half a texel per pixel; a
  // factor of 0.5 gives 131072, two texels per pixel, which is why the carry below is a loop and
  // not a single test.
  const uint32_t sigma = uint32_t(65536.0f / f);
  uint32_t fy = 0;
  int row = ty;
  for (int j = 0; j < h; ++j) {
    uint32_t fx = 0;
    int col = tx;
    for (int i = 0; i < w; ++i) {
      // The blend also reads the texel to the right and the one below, so the last column and row
      // cannot be a base texel. Earlier pixels may already be written when this returns false, so
      // the caller has to discard the canvas.
      if (col < 0 || row < 0 || col + 1 > 255 || row + 1 > 255) return false;
      const uint32_t t00 = texture[size_t(row * 256 + col)];
      const uint32_t t01 = texture[size_t(row * 256 + col + 1)];
      const uint32_t t10 = texture[size_t((row + 1) * 256 + col)];
      // fx and fy are below 65536 here, so a and b stay within 0x7fff and the subtractions below
      // cannot wrap.
      const uint32_t a = fx >> 1, b = fy >> 1;
      uint32_t& pixel = canvas.pixels[size_t((top + j) * canvas.width + left + i)];
      uint32_t sum = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        auto ch = [shift](uint32_t c) { return uint64_t((c >> shift) & 255); };
        // The horizontal pair and the vertical pair each carry half the weight, and each product
        // is truncated on its own, which has to be copied for an exact match. With a = b = 0 a
        // channel of 255 gives 127 + 127 = 254, so even a full texel loses one step.
        const uint64_t v = ((ch(t00) * (0x7fff - a)) >> 16) + ((ch(t00) * (0x7fff - b)) >> 16) +
                           ((ch(t01) * a) >> 16) + ((ch(t10) * b) >> 16);
        sum |= uint32_t(std::min<uint64_t>(255, ch(pixel) + v)) << shift;
      }
      pixel = sum;
      fx += sigma;
      while (fx >= 65536) {
        ++col;
        fx -= 65536;
      }
    }
    fy += sigma;
    while (fy >= 65536) {
      ++row;
      fy -= 65536;
    }
  }
  return true;
}

TEST(SpriteModel, RandomDrawsMatchThePerChannelModel) {
  std::mt19937 rng(77);
  const std::vector<uint32_t> texture = randomTexture(rng);
  std::uniform_int_distribution<int> region(1, 255), place(-60, 150);
  std::uniform_real_distribution<float> scale(0.02f, 3.0f), lifeShare(-0.2f, 1.0f);
  int compared = 0, clipped = 0;
  for (int n = 0; n < 2000; ++n) {
    Canvas canvas = randomCanvas(rng);
    // Copied before anything is drawn, so that both drawings add to the same background.
    Canvas expected = canvas;
    Sprite s;
    s.lifeSpan = 2.0f;
    s.life = 2.0f * lifeShare(rng);
    s.texture = texture.data();
    s.setSize(region(rng), region(rng));
    s.canvas = canvas.pixels.data();
    s.canvasWidth = canvas.width;
    s.canvasHeight = canvas.height;
    const int x = place(rng), y = place(rng);
    const float sc = scale(rng);
    // The model goes first: a draw that would read outside the texture is dropped before
    // Sprite::draw gets to run it.
    if (!modelDraw(texture, s.regionWidth, s.regionHeight, s.life, s.lifeSpan, x, y, sc,
                   expected)) {
      continue;
    }
    s.draw(x, y, sc);
    ASSERT_EQ(canvas.pixels, expected.pixels)
        << "draw " << n << ": region " << s.regionWidth << "x" << s.regionHeight << " at " << x
        << "," << y << " scale " << sc << " life " << s.life;
    ++compared;
    // Counts draws whose centre lies off the canvas; sprites cut at a border with their centre
    // inside are not included.
    clipped += x < 0 || y < 0 || x >= canvas.width || y >= canvas.height;
  }
  // Guards against a test that passes because the model skipped nearly all draws or because hardly
  // any reached over a border.
  EXPECT_GT(compared, 1000);
  EXPECT_GT(clipped, 200);
}

// Picture rows 0 .. height - 1 in bands of random heights, each drawn by
// draw(canvasTop, rowBegin, rowEnd) as the tracer's bands do: the canvas
// pointer at the band's first row, rows rowBegin .. rowEnd - 1.
template <typename Draw>
int drawInBands(std::mt19937& rng, int height, Draw draw) {
  // A band has at least one row, so the loop ends, and the last band is cut to the height: for 50
  // rows, sizes of 30 and 40 give rows 0 to 29 and 30 to 49. A height of 0 draws nothing.
  std::uniform_int_distribution<int> bandRows(1, 40);
  int bands = 0;
  for (int top = 0; top < height; ++bands) {
    const int end = std::min(height, top + bandRows(rng));
    draw(top, end);
    top = end;
  }
  return bands;
}

// Words with all 32 bits random: the top bytes of canvas and texture must
// not reach a drawn pixel, whose top byte ends zero.
std::vector<uint32_t> randomWords(std::mt19937& rng, size_t n) {
  std::vector<uint32_t> words(n);
  for (uint32_t& w : words) w = rng();
  return words;
}

TEST(SpriteModel, MagnifiedDrawsInRowBandsMatchThePerChannelModel) {
  std::mt19937 rng(81);
  const std::vector<uint32_t> texture = randomWords(rng, 256 * 256);
  // Regions of at most 60 texels around texel 128 keep the reads far from the texture's border.
  std::uniform_int_distribution<int> region(1, 60), side(8, 200);
  std::uniform_real_distribution<float> scale(0.05f, 1.5f), unit(0.0f, 1.0f);
  int compared = 0;
  for (int magnify : {1, 2, 3, 4, 6}) {
    for (int n = 0; n < 150; ++n) {
      Canvas canvas{side(rng), side(rng), {}};
      canvas.pixels = randomWords(rng, size_t(canvas.width * canvas.height));
      Canvas expected = canvas;
      Sprite s;
      s.lifeSpan = 1.0f;
      s.life = unit(rng);
      s.texture = texture.data();
      s.setSize(region(rng), region(rng));
      s.canvasWidth = canvas.width;
      s.canvasHeight = canvas.height;
      // Centres up to half a magnified region beyond each border.
      const int reachX = s.regionWidth * magnify, reachY = s.regionHeight * magnify;
      const int x = int(unit(rng) * float(canvas.width + reachX)) - reachX / 2;
      const int y = int(unit(rng) * float(canvas.height + reachY)) - reachY / 2;
      const float sc = scale(rng);
      if (!modelDraw(texture, s.regionWidth, s.regionHeight, s.life, s.lifeSpan, x, y, sc, expected,
                     magnify)) {
        continue;
      }
      // The footprint is worked out once, with canvas at the first picture row and the full
      // picture height, and is then shared by the bands. A band that restarted the texel steps at
      // its own first row would fail the comparison.
      const SpriteFootprint at = [&] {
        s.canvas = canvas.pixels.data();
        return s.footprint(x, y, sc, magnify);
      }();
      drawInBands(rng, canvas.height, [&](int top, int end) {
        // The pointer and canvasTop have to move together: the pointer is at the band's first row,
        // and canvasTop says which picture row that is.
        s.canvas = canvas.pixels.data() + size_t(top * canvas.width);
        s.canvasTop = top;
        s.drawRows(at, top, end);
      });
      ASSERT_EQ(canvas.pixels, expected.pixels)
          << "x" << magnify << " draw " << n << ": region " << s.regionWidth << "x"
          << s.regionHeight << " at " << x << "," << y << " scale " << sc << " life " << s.life;
      ++compared;
    }
  }
  EXPECT_GT(compared, 600);
}

// Adds element i of the flare like LensFlare::drawElement; false when a
// texel outside the texture would be read.
bool modelElement(const LensFlare& flare, int i, Canvas& canvas) {
  int w = flare.elementWidths[i], h = flare.elementHeights[i];
  const float k = flare.elementOffsets[i];
  // An offset of 0 puts the element on the light, 1 on the canvas centre and 2 as far beyond the
  // centre. With a width of 320, a light at 40 and an offset of 2 the centre is (160 - 40)·2 + 40
  // = 280.
  const int cx = int(float((canvas.width >> 1) - flare.lightX) * k + float(flare.lightX));
  const int cy = int(float((canvas.height >> 1) - flare.lightY) * k + float(flare.lightY));
  int left = cx - (w >> 1), top = cy - (h >> 1), tx = 128 - (w >> 1), ty = 128 - (h >> 1);
  if (left >= canvas.width || top >= canvas.height || left + w <= 0 || top + h <= 0) return true;
  // One texel is drawn per pixel, so hidden rows are skipped one for one. The order matters: ty
  // and h both use the negative top before it becomes 0.
  if (top < 0) ty -= top, h += top, top = 0;
  if (top + h > canvas.height) h = canvas.height - top;
  if (left < 0) tx -= left, w += left, left = 0;
  if (left + w > canvas.width) w = canvas.width - left;
  // Tested after clipping, so only the visible part has to fit: a width of 256 starts at texel 0
  // and just does. No pixel has been written yet, so a false result leaves the canvas unchanged.
  if (tx < 0 || ty < 0 || tx + w > 256 || ty + h > 256) return false;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t& pixel = canvas.pixels[size_t((top + y) * canvas.width + left + x)];
      const uint32_t texel = flare.elementTextures[i][size_t((ty + y) * 256 + tx + x)];
      uint32_t sum = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        sum |= std::min(255u, ((pixel >> shift) & 255) + ((texel >> shift) & 255)) << shift;
      }
      pixel = sum;
    }
  }
  return true;
}

TEST(FlareModel, RandomElementsMatchThePerChannelModel) {
  std::mt19937 rng(78);
  const std::vector<uint32_t> texture = randomTexture(rng);
  std::uniform_int_distribution<int> size(1, 256), place(-60, 150);
  std::uniform_real_distribution<float> offset(-0.5f, 2.5f);
  int compared = 0;
  for (int n = 0; n < 2000; ++n) {
    Canvas canvas = randomCanvas(rng);
    Canvas expected = canvas;
    LensFlare flare;
    flare.lightX = place(rng);
    flare.lightY = place(rng);
    flare.elementTextures[3] = texture.data();
    flare.elementOffsets[3] = offset(rng);
    flare.setElementSize(3, size(rng), size(rng));
    flare.canvas = canvas.pixels.data();
    flare.canvasWidth = canvas.width;
    flare.canvasHeight = canvas.height;
    if (!modelElement(flare, 3, expected)) continue;
    flare.drawElement(3);
    ASSERT_EQ(canvas.pixels, expected.pixels)
        << "element " << n << ": " << flare.elementWidths[3] << "x" << flare.elementHeights[3]
        << " light " << flare.lightX << "," << flare.lightY << " offset " << flare.elementOffsets[3];
    ++compared;
  }
  EXPECT_GT(compared, 1000);
}

// Adds element i of the flare at its magnification m like
// LensFlare::drawElement: canvas pixel p samples the texture at (p + 1/2) / m
// texels (rounded towards zero in 1/256 texel units), blended from the four
// texels whose centres surround it, texel addresses wrapping.
void modelMagnified(const LensFlare& flare, int i, Canvas& canvas) {
  const int m = flare.magnification;
  const int regionW = flare.elementWidths[i], regionH = flare.elementHeights[i];
  int w = regionW * m, h = regionH * m;
  const float k = flare.elementOffsets[i];
  const int cx = int(float((canvas.width >> 1) - flare.lightX) * k + float(flare.lightX));
  const int cy = int(float((canvas.height >> 1) - flare.lightY) * k + float(flare.lightY));
  int left = cx - (w >> 1), top = cy - (h >> 1);
  // The start is counted in magnified texels, not in texels: a region 28 wide at magnification 4
  // starts at 114·4 = 456. Clipping can then go on in whole canvas pixels.
  int tx = (128 - (regionW >> 1)) * m, ty = (128 - (regionH >> 1)) * m;
  if (left >= canvas.width || top >= canvas.height || left + w <= 0 || top + h <= 0) return;
  if (top < 0) ty -= top, h += top, top = 0;
  if (top + h > canvas.height) h = canvas.height - top;
  if (left < 0) tx -= left, w += left, left = 0;
  if (left + w > canvas.width) w = canvas.width - left;
  // Gives the position relative to texel centres, in 1/256 texel. At m = 4, p = 456 gives
  // 913·128/4 - 128 = 29088, which is texel 113 and 160/256 of the way to the next. At m = 1 the
  // result is 256·p with no fraction, so the blend becomes a plain copy.
  auto at = [m](int p) { return (2 * p + 1) * 128 / m - 128; };
  auto texel = [&](int x, int y) {
    return flare.elementTextures[i][size_t((y & 255) * 256 + (x & 255))];
  };
  for (int y = 0; y < h; ++y) {
    const int v = at(ty + y);
    // Also right for negative positions: at m = 4, p = 0 gives -96, which splits into row -1 and
    // fraction 160, and texel() wraps row -1 to 255.
    const int fv = v & 255, row = v >> 8;
    for (int x = 0; x < w; ++x) {
      const int u = at(tx + x);
      const int fu = u & 255, col = u >> 8;
      const uint32_t t[4] = {texel(col, row), texel(col + 1, row), texel(col, row + 1),
                             texel(col + 1, row + 1)};
      // The four weights add up to 65536, so the shift by 16 below brings the sum back to 0..255,
      // and 255·65536 still fits an int.
      const int weight[4] = {(256 - fu) * (256 - fv), fu * (256 - fv), (256 - fu) * fv, fu * fv};
      uint32_t& pixel = canvas.pixels[size_t((top + y) * canvas.width + left + x)];
      uint32_t sum = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        int channel = 0;
        for (int n = 0; n < 4; ++n) channel += int(t[n] >> shift & 255) * weight[n];
        sum |= std::min(255u, (pixel >> shift & 255) + uint32_t(channel >> 16)) << shift;
      }
      pixel = sum;
    }
  }
}

TEST(FlareModel, MagnifiedElementsInRowBandsMatchTheBilinearModel) {
  std::mt19937 rng(82);
  const std::vector<uint32_t> texture = randomWords(rng, 256 * 256);
  std::uniform_int_distribution<int> size(1, 300), side(8, 200);
  std::uniform_real_distribution<float> offset(-0.5f, 2.5f), unit(0.0f, 1.0f);
  struct Case {
    int magnification, draws, width, height;  // a side of 0: random
  };
  // Besides the random canvases, rows wider than the columns the drawing
  // takes in one pass.
  const Case cases[] = {{1, 200, 0, 0}, {2, 200, 0, 0},   {3, 200, 0, 0},  {4, 200, 0, 0},
                        {6, 200, 0, 0}, {4, 4, 1100, 12}, {6, 4, 1540, 10}};
  int compared = 0, wrapped = 0;
  for (const Case& c : cases) {
    for (int n = 0; n < c.draws; ++n) {
      Canvas canvas{c.width ? c.width : side(rng), c.height ? c.height : side(rng), {}};
      canvas.pixels = randomWords(rng, size_t(canvas.width * canvas.height));
      Canvas expected = canvas;
      LensFlare flare;
      flare.magnification = c.magnification;
      flare.elementTextures[5] = texture.data();
      flare.elementOffsets[5] = offset(rng);
      flare.setElementSize(5, size(rng), size(rng));
      // Replaces the random size with widths of 256 to 286 texels, which magnified by 4 or 6 cover
      // 1024 pixels or more.
      if (c.width) flare.setElementSize(5, 256 + n * 10, 200);
      // Lights up to half an element beyond each border.
      const int reachX = flare.elementWidths[5] * c.magnification;
      const int reachY = flare.elementHeights[5] * c.magnification;
      flare.lightX = int(unit(rng) * float(canvas.width + reachX)) - reachX / 2;
      flare.lightY = int(unit(rng) * float(canvas.height + reachY)) - reachY / 2;
      flare.canvasWidth = canvas.width;
      flare.canvasHeight = canvas.height;
      modelMagnified(flare, 5, expected);
      drawInBands(rng, canvas.height, [&](int top, int end) {
        flare.canvas = canvas.pixels.data() + size_t(top * canvas.width);
        flare.canvasTop = top;
        // The light's place is passed as arguments; the model reads the same numbers from the
        // flare's fields, so both have to be set.
        flare.drawElementRows(5, flare.lightX, flare.lightY, top, end);
      });
      ASSERT_EQ(canvas.pixels, expected.pixels)
          << "x" << c.magnification << " element " << n << ": " << flare.elementWidths[5] << "x"
          << flare.elementHeights[5] << " light " << flare.lightX << "," << flare.lightY
          << " offset " << flare.elementOffsets[5] << " canvas " << canvas.width << "x"
          << canvas.height;
      ++compared;
      // Elements larger than the texture run over its edge and read wrapped texels, unless
      // clipping hides that part.
      wrapped += flare.elementWidths[5] > 256 || flare.elementHeights[5] > 256;
    }
  }
  EXPECT_GT(compared, 1000);
  EXPECT_GT(wrapped, 100);
}

// One update of a particle like Tracer::updateSprites.
void modelUpdate(const Tracer& t, Sprite& s, float dt) {
  auto step = [&s](float h) {
    // The position moves with the velocity from before the step, so it must be updated first;
    // swapping the two lines would change the path.
    s.position = s.position + h * s.velocity;
    s.velocity = s.velocity + h * s.acceleration;
    s.life = s.life - h;
  };
  const float speed = length(s.velocity);
  // A particle at rest has no direction to search along, and dividing by its speed would give NaN,
  // so it only takes the plain step at the end.
  if (speed > 0.0f) {
    const Vec3 u = s.velocity / speed;
    SurfaceHit best{1e9f, nullptr};
    for (auto* n = t.shapes.head; n; n = n->next) {
      SurfaceHit h = n->item->intersect(s.position, u, 2).nearestHit();
      // With the strict comparison the first shape in the list wins a tie, which can decide the
      // normal used for the bounce.
      if (h.t < best.t) best = h;
    }
    // The first test makes sure that best.shape is set. The second limits the search to the way
    // covered in this update.
    if (best.t < 1e9f && best.t < speed * dt) {
      const Vec3 normal = best.shape->normalAt(s.position + best.t * u);
      const float tHit = best.t / speed;
      step(tHit);
      // The speed along the normal is reversed, then the whole velocity is halved: (4, -6, 0) on a
      // floor with normal (0, 1, 0) becomes (4, 6, 0) and then (2, 3, 0). The step before has
      // already added the acceleration up to the hit.
      s.velocity = (s.velocity - (2.0f * dot(s.velocity, normal)) * normal) * 0.5f;
      // Uses up the rest of the time without another search, so one update bounces at most once
      // and still covers dt in total.
      step(dt - tHit);
      return;
    }
  }
  step(dt);
}

TEST(SpriteMotionModel, ParticlesBounceThroughTheModelWorldLikeTheModel) {
  ModelScene scene;
  Tracer tracer(8, 8);
  scene.install(tracer);
  tracer.prepareFrame();
  std::mt19937 rng(79);
  std::uniform_real_distribution<float> across(-12.0f, 12.0f), up(0.5f, 12.0f), ahead(15.0f, 40.0f),
      speed(-8.0f, 8.0f);
  std::vector<Sprite> expected;
  for (int n = 0; n < 300; ++n) {
    const Vec3 p{across(rng), up(rng), ahead(rng)};
    // One particle in ten starts at rest, which covers the branch for zero speed.
    const Vec3 v = n % 10 == 0 ? Vec3{} : Vec3{speed(rng), speed(rng) - 4.0f, speed(rng)};
    ASSERT_TRUE(tracer.addSprite(10.0f, p, v, {0.0f, -9.8f, 0.0f}, nullptr, 28, 28));
    // A copy, so the model advances its own state and never sees what the tracer does to the
    // sprite.
    expected.push_back(*tracer.sprites[n]);
  }
  int bounces = 0;
  for (int frame = 0; frame < 40; ++frame) {
    // The 40 frames add up to about 1.03 seconds, far below the life of 10, so no particle expires
    // and the pointers read below stay valid.
    const float dt = 0.02f + 0.002f * float(frame % 7);
    for (Sprite& s : expected) {
      const float before = s.velocity.y;
      modelUpdate(tracer, s, dt);
      // The acceleration only pulls downwards, so a vertical speed that turns from negative to
      // positive in one update must come from a bounce.
      bounces += (before < 0.0f) != (s.velocity.y < 0.0f) && s.velocity.y > 0.0f;
    }
    tracer.updateSprites(dt);
    for (size_t n = 0; n < expected.size(); ++n) {
      const Sprite& a = *tracer.sprites[n];
      const Sprite& e = expected[n];
      // Compared exactly, without a tolerance, so the model has to do its float operations in the
      // same order as the tracer.
      ASSERT_TRUE(a.position == e.position && a.velocity == e.velocity && a.life == e.life)
          << "sprite " << n << " frame " << frame;
    }
  }
  EXPECT_GT(bounces, 100);
}

SurfaceHit nearestOf(const Tracer& t, Vec3 origin, Vec3 dir, RayKind kind) {
  // A ray that meets nothing keeps 1e9, so the callers' test for a hit farther away than the
  // sprite or light passes without a special case.
  SurfaceHit best{1e9f, nullptr};
  for (auto* n = t.shapes.head; n; n = n->next) {
    SurfaceHit h = n->item->intersect(origin, dir, kind).nearestHit();
    if (h.t < best.t) best = h;
  }
  return best;
}

// Screen position of camera-space point c, false outside the window.
bool modelProject(const Tracer& t, Vec3 c, int& sx, int& sy) {
  // Offsets are scaled from a 320x200 picture to the real size, and y is turned because rows count
  // downwards. With focal length 192 and 320x240 pixels, (5, 2, 10) gives 96 + 160 = 256 and 120 -
  // 38.4·1.2 = 73.9, so row 73. The caller must have checked that z is positive.
  sx = int(c.x * t.focalLength / c.z * float(t.width) / 320.0f + float(t.width / 2));
  sy = int(float(t.height / 2) - c.y * t.focalLength / c.z * float(t.height) / 200.0f);
  return t.windowLeft <= sx && sx < t.windowRight && t.windowTop <= sy && sy < t.windowBottom;
}

TEST(PassModel, SpritesAndFlaresOfTheModelWorldLikeTheModel) {
  ModelScene scene;
  Tracer tracer(320, 240);
  scene.install(tracer);
  tracer.setFocalLength(192.0f);
  // The window is smaller than the canvas to show that it limits the projected centre only: an
  // accepted sprite may still draw over rows outside it.
  tracer.windowTop = 30;
  tracer.windowBottom = 210;
  std::mt19937 rng(80);
  const std::vector<uint32_t> texture = randomTexture(rng);
  tracer.flare.elementCount = 5;
  const float offsets[5] = {0.0f, 0.6f, 0.9f, 1.2f, 2.0f};
  for (int i = 0; i < 5; ++i) {
    tracer.flare.elementTextures[i] = texture.data();
    tracer.flare.elementOffsets[i] = offsets[i];
    tracer.flare.setElementSize(i, 20 + 6 * i, 24 - 2 * i);
  }
  std::uniform_real_distribution<float> across(-30.0f, 30.0f), up(-5.0f, 25.0f),
      ahead(-10.0f, 60.0f), life(-0.3f, 1.0f);
  int sprites = 0, flares = 0, hidden = 0;
  for (int round = 0; round < 80; ++round) {
    tracer.clearSprites();
    for (int n = 0; n < 40; ++n) {
      ASSERT_TRUE(tracer.addSprite(1.0f, {across(rng), up(rng), ahead(rng)}, {}, {},
                                   texture.data(), 8 + n, 30 - n / 2));
      // Set after adding, so that sizes vary with the share of life left and some sprites are
      // already expired when the pass begins.
      tracer.sprites[n]->life = life(rng);
    }
    scene.lamp.position = {across(rng), up(rng) + 10.0f, ahead(rng)};
    scene.spot.position = {across(rng), up(rng) + 10.0f, ahead(rng) + 20.0f};
    // Must follow the moves of the lights, because the aim of the spot is derived from its
    // position and is read below.
    tracer.prepareFrame();
    const Camera& cam = *tracer.camera;

    std::vector<uint32_t> expected(320 * 240, 0), actual(320 * 240, 0);
    std::vector<bool> kept(40, true);
    for (int n = 0; n < 40; ++n) {
      Sprite copy = *tracer.sprites[n];
      // Only a negative life removes the sprite; one at exactly 0 is kept and drawn at the
      // smallest size. The tracer must have cleared the same slots after drawSprites.
      if (copy.life < 0.0f) {
        kept[size_t(n)] = false;
        continue;
      }
      const Vec3 v = copy.position - cam.eye;
      const float dist = length(v);
      const Vec3 c = cam.worldToCamera.transformPoint(copy.position);
      int sx, sy;
      // Occlusion comes before projection, so hidden also counts sprites that would have fallen
      // outside the window.
      if (!(nearestOf(tracer, cam.eye, v / dist, 2).t > dist)) {
        ++hidden;
        continue;
      }
      // The depth is tested first, because projecting divides by it. Sprites need a depth above 1,
      // flares only one above 0.
      if (!(c.z > 1.0f) || !modelProject(tracer, c, sx, sy)) continue;
      copy.canvas = expected.data();
      copy.canvasWidth = 320;
      copy.canvasHeight = 240;
      // The scale falls with depth: at focal length 192 a sprite at depth 48 is drawn at scale 1,
      // and one at depth 96 at half of that.
      copy.draw(sx, sy, tracer.focalLength / (4.0f * c.z));
      ++sprites;
    }
    for (const Light* l : {&scene.lamp, &scene.spot}) {
      const Vec3 v = l->position - cam.eye;
      const float dist = length(v);
      const Vec3 c = cam.worldToCamera.transformPoint(l->position);
      int sx, sy;
      if (!(nearestOf(tracer, cam.eye, v / dist, 1).t > dist) || !(c.z > 0.0f) ||
          !modelProject(tracer, c, sx, sy)) {
        continue;
      }
      // spotDirection points from the target to the light and v from the eye to the light, so a
      // dot product above cosOuter means that the eye is inside the outer cone.
      if (l->isSpot && !(dot(l->spotDirection, normalize(v)) > l->cosOuter)) continue;
      LensFlare copy = tracer.flare;
      copy.lightX = sx;
      copy.lightY = sy;
      copy.canvas = expected.data();
      copy.canvasWidth = 320;
      copy.canvasHeight = 240;
      copy.draw();
      ++flares;
    }

    // Drawing adds to the pixels and stops at 255, so the result does not depend on the order in
    // which sprites and flares are drawn.
    tracer.drawSprites(actual.data());
    tracer.drawFlares(actual.data());
    ASSERT_EQ(actual, expected) << "round " << round;
    for (int n = 0; n < 40; ++n) ASSERT_EQ(tracer.sprites[n] != nullptr, kept[size_t(n)]) << n;
  }
  // These lower bounds make sure that the random scenes really drew and hid enough; two empty
  // pictures would match as well.
  EXPECT_GT(sprites, 450);
  EXPECT_GT(hidden, 40);
  EXPECT_GT(flares, 20);
}

}  // namespace
