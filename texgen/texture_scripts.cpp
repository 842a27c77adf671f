// The nineteen embedded texture scripts, in load order.
#include <vector>

#include "texgen/script_builder.h"
#include "texgen/texture_generator.h"

namespace {

ScriptSource texture01() {
  // The one layer already draws into slot 0, so nothing has to be combined. Only the layers are
  // named here, which leaves combine and post at their defaults.
  return {.layers = {{0, sine(1, 180, 117, 120, 205, 165, 72), {{0, 0xFFFFFF}, {255, 0x666633}},
                      {{kJitter, 5},
                       {kBlur, 30},
                       {kEdgeLight, 2}}}}};
}

ScriptSource texture02() {
  // The combine order matters. Slot 0 first lends its sine to slot 1 and is only then overwritten
  // by the copy of slot 3. Slot 2 is then stamped into one colour channel at a time, with a blur
  // along slot 1 after each stamp, so the channels smear by different amounts: the red stamp goes
  // through blurs of 59, 50 and 50, the green one through 50 and 50, the blue one through the last
  // 50 alone.
  return {
      .layers = {{0, sine(1, 48, 179, 174, 93, 90, 18),
                  {{0, 0x000000}, {127, 0x666666}, {255, 0x000000}}, {}},
                 {1, sine(1, 87, 136, 62, 162, 68, 94),
                  {{0, 0x000000}, {127, 0x666666}, {255, 0x000000}}, {}},
                 {2, radialSquare(20), {{0, 0x333333}, {255, 0x000000}}, {}},
                 {3, fractal(4, 1),
                  {{0, 0x666600}, {63, 0x33CC99}, {95, 0xCCCC99}, {162, 0xCC6633},
                   {199, 0xCCCC33}, {255, 0x99CC00}},
                  {{kBlur, 50},
                   {kInvert, 1},
                   {kWarp, 20},
                   {kJitter, 10},
                   {kBlur, 10},
                   {kEdgeShade, 5}}},
                 {4, checker(9), {{0, 0xFFFFFF}, {255, 0x000000}},
                  {{kBlur, 50}}}},
      .combine = {{1, kAdd, 0, 1},
                  {3, kDirectionalBlur, 1, 50},
                  {3, kDirectionalBlur, 4, 5},
                  {0, kCopy, 3, 1},
                  {0, kStamp, 2, 20, kRedOnly},
                  {0, kDirectionalBlur, 1, 59},
                  {0, kStamp, 2, 20, kGreenOnly},
                  {0, kDirectionalBlur, 1, 50},
                  {0, kStamp, 2, 20, kBlueOnly},
                  {0, kDirectionalBlur, 1, 50}},
  };
}

ScriptSource texture03() {
  // Slot 2 has no layer of its own; the stamp of slot 1 is the first step to draw in it. The copy
  // to slot 0 comes last so that it takes the stamps after their blur.
  return {
      .layers = {{0, fractal(15, 162),
                  {{0, 0xFFFCFF}, {63, 0x83C9F6}, {127, 0x4096C4}, {255, 0x000080}},
                  {{kBlur, 10},
                   {kEdgeShade, 5}}},
                 {1, radialSquare(20), {{0, 0xFFFFFF}, {255, 0x000000}},
                  {{kScrollRight, 90},
                   {kTwirl, 50},
                   {kBlur, 150}}}},
      .combine = {{2, kStamp, 1, 20},
                  {2, kDirectionalBlur, 2, 10},
                  {0, kCopy, 2, 1}},
      .post = {{kEdgeShade, 5},
               {kBlur, 5},
               {kInvert, 1}},
  };
}

ScriptSource texture04() {
  // In slot 1 a scroll stands between the equal warps, so each warp meets an image that has moved
  // since the last one; grouping the equal steps would change the pattern. Slots 0 and 4 have no
  // layers and are both built from stamps of slot 3, at 10 and 100, then blurred along slot 1
  // before slot 4 is laid over slot 0.
  return {
      .layers = {{1, fractal(5, 83), {{0, 0x000000}, {255, 0xFFFFFF}},
                  {{kWarp, 5},
                   {kScrollRight, 100},
                   {kWarp, 5},
                   {kScrollUp, 100},
                   {kWarp, 5},
                   {kBlur, 50}}},
                 {2, fractal(1, 1),
                  {{0, 0xFFCC00}, {63, 0xFFCC00}, {127, 0xFF6600}, {191, 0x000000},
                   {255, 0x000000}},
                  {{kBlur, 20}}},
                 {3, radialSquare(5), {{0, 0x333232}, {255, 0x000000}},
                  {{kWarp, 20}}}},
      .combine = {{4, kStamp, 3, 100},
                  {0, kStamp, 3, 10},
                  {0, kAdd, 2, 1},
                  {0, kDirectionalBlur, 1, 70},
                  {4, kDirectionalBlur, 1, 70},
                  {0, kAdd, 4, 1},
                  {0, kOverlay, 4, 1},
                  {0, kDirectionalBlur, 1, 20}},
  };
}

ScriptSource texture05() {
  // Slots 1 and 4 use the same fractal arguments and differ in their colour stops and blur. Slot 1
  // is blurred along itself before it steers the blurs of slots 3 and 4, so moving that step down
  // would change both of them.
  return {
      .layers = {{0, fractal(5, 1), {{0, 0x336699}, {255, 0x000000}},
                  {{kPixelate, 4},
                   {kTwirl, 5},
                   {kScrollRight, 100},
                   {kTwirl, 5},
                   {kScrollUp, 100},
                   {kTwirl, 5}}},
                 {1, fractal(23, 169), {{0, 0x333333}, {255, 0xFFFFFF}},
                  {{kBlur, 10}}},
                 {2, radialSquare(50), {{0, 0x202236}, {255, 0x000000}}, {}},
                 {4, fractal(23, 169), {{0, 0x000000}, {173, 0x000000}, {255, 0x999999}},
                  {{kBlur, 20}}}},
      .combine = {{3, kStamp, 2, 20},
                  {1, kDirectionalBlur, 1, 10},
                  {3, kDirectionalBlur, 1, 20},
                  {4, kDirectionalBlur, 1, 20},
                  {0, kAdd, 3, 1},
                  {0, kAdd, 4, 1}},
  };
}

// Textures 06 and 10: dark spots stamped, blurred along slot 0 and embossed.
ScriptLayer darkSpots() {
  // The slot number 1 is tied to the stamp in embossedSpots, which reads that slot. The stops at
  // 69 and 255 are both black, so colour is left only below 69.
  return {1, radialSquare(50), {{0, 0x333333}, {69, 0x000000}, {255, 0x000000}},
          {{kScrollRight, 60},
           {kScrollDown, 60},
           {kTwirl, 50}}};
}

// Builds the shared script and appends the caller's steps to it. Both lists may be empty, as for
// texture06. An extra layer needs a slot other than 1, or it would draw over the spots before they
// are stamped.
ScriptSource embossedSpots(std::vector<ScriptLayer> extraLayers,
                           std::vector<ScriptCombine> extraCombine) {
  ScriptSource s;
  s.layers = {darkSpots()};
  s.layers.insert(s.layers.end(), extraLayers.begin(), extraLayers.end());
  s.combine = {{0, kStamp, 1, 50},
               {0, kDirectionalBlur, 0, 40}};
  // Appended after the stamp and the blur, so the caller's steps work on finished spots and are
  // not themselves blurred along slot 0.
  s.combine.insert(s.combine.end(), extraCombine.begin(), extraCombine.end());
  s.post = {{kBlur, 4},
            {kEmboss, 1}};
  return s;
}

ScriptSource texture06() { return embossedSpots({}, {}); }

ScriptSource texture07() {
  // Slot 0 has no layer and is built up from the stamps of slots 1 and 3. The checker is
  // multiplied in last, so its pattern stays sharp instead of being smeared by the blur along slot
  // 2.
  return {
      .layers = {{1, radialSquare(10), {{0, 0x4D2200}, {255, 0x000000}},
                  {{kWarp, 10},
                   {kBlur, 10}}},
                 {2, fractal(112, 87), {{0, 0xFFFFFF}, {255, 0x000000}},
                  {{kBlur, 50},
                   {kTwirl, 10},
                   {kScrollRight, 120},
                   {kTwirl, 10},
                   {kScrollLeft, 60},
                   {kScrollUp, 120},
                   {kTwirl, 10}}},
                 {3, radialSquare(2), {{0, 0x333333}, {131, 0x333334}, {255, 0x000000}},
                  {{kWarp, 20},
                   {kEdgeShade, 4}}},
                 {4, checker(2), {{0, 0xFFFFFF}, {255, 0x808080}}, {}}},
      .combine = {{0, kStamp, 1, 80},
                  {0, kStamp, 3, 50},
                  {0, kDirectionalBlur, 2, 10},
                  {0, kMultiply, 4, 1}},
  };
}

ScriptSource texture08() {
  // Slot 0 holds the warped checker that steers the blurs of slots 3 and 1, so it may be
  // overwritten only by the final copy, once both blurs are done. Slots 3 and 5 have no layers and
  // start with a stamp.
  return {
      .layers = {{0, checker(3), {{0, 0xFFFFFF}, {255, 0x000000}},
                  {{kWarp, 5},
                   {kTwirl, 5},
                   {kScrollRight, 20},
                   {kWarp, 10},
                   {kTwirl, 5},
                   {kScrollRight, 20},
                   {kWarp, 15},
                   {kTwirl, 5},
                   {kBlur, 50}}},
                 {1, fractal(34, 110), {{0, 0x33CC66}, {255, 0x006666}},
                  {{kJitter, 10},
                   {kBlur, 10},
                   {kEdgeShade, 5}}},
                 {2, checker(1), {{0, 0x000000}, {255, 0x121414}},
                  {{kTwirl, 10},
                   {kBlur, 50}}},
                 {4, radialSquare(10), {{0, 0xFFFFFF}, {255, 0x000000}}, {}}},
      .combine = {{5, kStamp, 4, 20},
                  {3, kStamp, 2, 50},
                  {3, kMultiply, 5, 1},
                  {3, kDirectionalBlur, 0, 50},
                  {1, kDirectionalBlur, 0, 50},
                  {1, kAdd, 3, 1},
                  {0, kCopy, 1, 1}},
      .post = {{kEdgeShade, 1}},
  };
}

ScriptSource texture09() {
  // The first combine step saves the slot 0 fractal in slot 3, because slot 0 is reused at once
  // for the two checkers; the last blur needs the saved copy. The checkers have swapped colour
  // stops and are blurred along different axes before they are multiplied.
  return {
      .layers = {{0, fractal(61, 133), {{0, 0x000000}, {127, 0xFFFFFF}, {255, 0x000000}},
                  {{kBlur, 5},
                   {kEdgeShade, 2}}},
                 {1, checker(2), {{0, 0xFF0000}, {255, 0x000000}},
                  {{kBoxBlurHorizontal, 50},
                   {kEdgeShade, 5}}},
                 {2, checker(2), {{0, 0x000000}, {255, 0xFF0000}},
                  {{kBoxBlurVertical, 50},
                   {kEdgeShade, 5}}},
                 {4, sine(2, 50, 50, 50, 50, 0, 0),
                  {{0, 0x000000}, {127, 0xCC3300}, {255, 0x000000}}, {}},
                 {5, fractal(5, 125),
                  {{0, 0xFFFFFF}, {63, 0xCC6600}, {127, 0xFF6600}, {255, 0x000000}},
                  {{kJitter, 5},
                   {kWarp, 10},
                   {kScrollRight, 20},
                   {kWarp, 10},
                   {kBlur, 3},
                   {kEdgeShade, 2}}}},
      .combine = {{3, kCopy, 0, 1},
                  {0, kCopy, 1, 1},
                  {0, kMultiply, 2, 1},
                  {4, kDirectionalBlur, 4, 10},
                  {5, kDirectionalBlur, 5, 10},
                  {4, kCopy, 5, 1},
                  {0, kAdd, 4, 1},
                  {0, kDirectionalBlur, 3, 10}},
      .post = {{kEdgeShade, 1}},
  };
}

ScriptSource texture10() {
  // The extra fractal goes to slot 2, clear of the spots in slot 1. The full combine order is
  // stamp, blur, add.
  return embossedSpots({{2, fractal(1, 1), {{0, 0x332000}, {255, 0xCC8300}}, {}}},
                       {{0, kAdd, 2, 1}});
}

ScriptSource texture11() {
  // The equal stops at 126 and 136 keep a flat grey band between the two falling parts of the
  // ramp.
  return {.layers = {{0, radialSquare(60),
                      {{0, 0xFFFFFF}, {32, 0x999999}, {126, 0x666666}, {136, 0x666666},
                       {255, 0x000000}},
                      {}}}};
}

// Slot 0 multiplied by slot 1: the flare discs and rings.
ScriptSource multipliedPair(ScriptLayer colour, ScriptLayer shape) {
  // The slot numbers come with the layers and are not checked here: colour must name slot 0 and
  // shape slot 1, or the multiply reads the wrong images.
  return {.layers = {colour, shape}, .combine = {{0, kMultiply, 1, 1}}};
}

ScriptLayer flareColour12() {
  return {0, radialSquare(20), {{0, 0xFFEA11}, {199, 0xFD8411}, {255, 0x000000}}, {}};
}

ScriptSource texture12() {
  // The shape is given bright end first and turned over by kInvert, while texture13 writes its
  // dark end straight into the stops.
  return multipliedPair(flareColour12(),
                        {1, radialSquare(20), {{0, 0xFFFFFF}, {26, 0xFFFFFF}, {255, 0x000000}},
                         {{kInvert, 1}}});
}

ScriptSource texture13() {
  return multipliedPair(
      {0, radialSquare(10), {{0, 0x006699}, {166, 0x006699}, {255, 0x000000}}, {}},
      {1, radialSquare(10), {{0, 0x000000}, {33, 0x000000}, {255, 0xFFFFFF}}, {}});
}

ScriptSource texture14() {
  // The colour layer is shared with texture12, so editing it changes both. The shape peaks at
  // 0x666666, which is 102 of 255 or 40 percent, instead of white.
  return multipliedPair(flareColour12(),
                        {1, radialSquare(20), {{0, 0x666666}, {127, 0x666666}, {255, 0x000000}},
                         {}});
}

ScriptSource texture15() {
  return multipliedPair(
      {0, radialSquare(100), {{0, 0xEEB711}, {199, 0xEEB711}, {255, 0x000000}}, {}},
      {1, radialSquare(100), {{0, 0xFFFFFF}, {77, 0xFFFFFF}, {255, 0x000000}},
       {{kInvert, 1}}});
}

ScriptSource texture16() {
  return {.layers = {{0, radialSquare(1), {{0, 0x666666}, {254, 0x000000}, {255, 0x000000}}, {}}}};
}

// Textures 17 to 19: a glowing ring in the colours `tintInner`..`tintOuter`.
ScriptSource glowingRing(uint32_t tintInner, uint32_t tintOuter) {
  // Slot 1 is black up to 127 and slot 0 is black at 255, so their product leaves a band in
  // between. The tint in slot 3 is multiplied in after slot 2 is added and before slot 4 is, so
  // the thin grey line around 127 in slot 4 keeps its own colour.
  return {
      .layers = {{0, radialSquare(100), {{0, 0xFFFFFF}, {197, 0xFFFFFF}, {255, 0x000000}}, {}},
                 {1, radialSquare(100), {{0, 0x000000}, {127, 0x000000}, {255, 0xFFFFFF}}, {}},
                 {2, radialSquare(40), {{0, 0x1A1A1A}, {255, 0x000000}}, {}},
                 {3, radialSquare(200), {{0, tintInner}, {255, tintOuter}}, {}},
                 {4, radialSquare(160),
                  {{0, 0x000000}, {123, 0x000000}, {127, 0x808080}, {132, 0x000000},
                   {255, 0x000000}},
                  {}},
                 {5, sine(1, 1, 1, 1, 1, 0, 0), {{0, 0x000000}, {255, 0x000000}}, {}}},
      .combine = {{0, kMultiply, 1, 1},
                  {0, kAdd, 2, 3},
                  {0, kMultiply, 3, 1},
                  {0, kAdd, 4, 1}},
  };
}

ScriptSource texture17() { return glowingRing(0x46FF83, 0x46FF83); }
// The only tint that varies: green goes from 0xC3 to 0xBE, 195 to 190, between the inner and outer
// colour.
ScriptSource texture18() { return glowingRing(0x64C3FF, 0x64BEFF); }
ScriptSource texture19() { return glowingRing(0xFFD246, 0xFFD246); }

// Wraps the array because a plain array cannot be returned by value from encodeAll.
struct EncodedScripts {
  std::vector<uint8_t> bytes[kTextureCount];
};

EncodedScripts encodeAll() {
  using Source = ScriptSource (*)();
  // The position fixes the number: entry k is texture k + 1. A new script needs a larger
  // kTextureCount as well; raising the count alone would leave null pointers that the loop below
  // calls.
  constexpr Source sources[kTextureCount] = {
      texture01, texture02, texture03, texture04, texture05, texture06, texture07,
      texture08, texture09, texture10, texture11, texture12, texture13, texture14,
      texture15, texture16, texture17, texture18, texture19};
  EncodedScripts e;
  for (int k = 0; k < kTextureCount; ++k) e.bytes[k] = encodeScript(sources[k]());
  return e;
}

}  // namespace

std::span<const uint8_t> textureScript(int number) {
  // Encoded once, on the first call, even if that call's number is out of range. The returned
  // spans point into this static object, so callers need not copy the bytes or free them.
  static const EncodedScripts scripts = encodeAll();
  // Numbers start at 1: 1 gives bytes[0] and 19 gives bytes[18], while 0 and 20 give an empty
  // span.
  if (number < 1 || number > kTextureCount) return {};
  return scripts.bytes[number - 1];
}
