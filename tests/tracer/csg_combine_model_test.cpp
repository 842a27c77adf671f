// CsgNode::combine against a plain model of the event merge: one event per
// round, read one at a time, for every kind of span pair.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "tests/tracer/geometry_span_check.h"
#include "tracer/csg_node.h"
#include "tracer/hit_span.h"

namespace {

// One end of an interval: its time and the shape recorded there. Whether it is an entry or an exit
// follows from its index, not from the event.
struct ModelEvent {
  float t;
  const Shape* shape;
};

// Past the last event a side stays at (kSpanFar, nullptr).
ModelEvent modelEvent(const HitSpan& span, int e) {
  // Here e counts ends, two for each interval, so with two intervals the indices 0 to 3 are real
  // and 4 is already past the end.
  if (e >= 2 * span.count) return {kSpanFar, nullptr};
  const SpanInterval& iv = span.intervals[e / 2];
  // Even indices are entries and odd ones exits: e = 3 is the exit of interval 1.
  return (e % 2 == 0) ? ModelEvent{iv.tIn, iv.inShape} : ModelEvent{iv.tOut, iv.outShape};
}

// Intersects two spans by taking the earlier event each round and flipping that side's inside
// flag. The result is open while both flags are set, and each end keeps the shape of the event
// that caused it.
HitSpan modelCombine(const HitSpan& a, const HitSpan& b) {
  HitSpan result;
  int i = 0;
  int j = 0;
  bool insideA = false;
  bool insideB = false;
  bool open = false;
  ModelEvent start{0.0f, nullptr};
  // The number of rounds is fixed beforehand, not tied to both sides being used up. With times at
  // or beyond far, a side's used-up answer can be taken as an event and flip its flag again. In
  // the "far tie" case below, the sixth round opens an interval that way and nothing closes it, so
  // it is dropped.
  const int events = 2 * (a.count + b.count);
  for (int n = 0; n < events; ++n) {
    const ModelEvent ea = modelEvent(a, i);
    const ModelEvent eb = modelEvent(b, j);
    ModelEvent taken;
    // The strict comparison gives ties to b. It is also false for NaN, so b is taken then too: in
    // the "NaN ends" case all four rounds go to b, a is never entered and the result is a miss.
    if (ea.t < eb.t) {
      taken = ea;
      insideA = !insideA;
      ++i;
    } else {
      taken = eb;
      insideB = !insideB;
      ++j;
    }
    const bool both = insideA && insideB;
    if (!open && both) {
      open = true;
      start = taken;
    } else if (open && !both) {
      open = false;
      // Only the exit is tested. An interval that ends at or before the epsilon is dropped, while
      // one that starts before it and ends later keeps its start unclipped.
      if (taken.t > kHitEpsilon) result.append({start.t, start.shape, taken.t, taken.shape});
    }
  }
  // An empty result becomes one interval at far without shapes, so even two empty spans give a
  // count of 1.
  if (result.count == 0) result.append({kSpanFar, nullptr, kSpanFar, nullptr});
  return result;
}

// Comparing bits lets a NaN match itself, which a float comparison would not, and tells -0 from 0.
uint32_t bitsOf(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// Equal down to the bits of every time, NaN included.
void expectIdentical(const HitSpan& got, const HitSpan& want) {
  // A different count returns from this helper only, not from the calling test, and keeps the loop
  // from comparing intervals that one side lacks.
  ASSERT_EQ(got.count, want.count) << describeSpan(got) << " vs " << describeSpan(want);
  for (int k = 0; k < want.count; ++k) {
    const SpanInterval& g = got.intervals[k];
    const SpanInterval& w = want.intervals[k];
    EXPECT_EQ(bitsOf(g.tIn), bitsOf(w.tIn)) << "interval " << k;
    EXPECT_EQ(g.inShape, w.inShape) << "interval " << k;
    EXPECT_EQ(bitsOf(g.tOut), bitsOf(w.tOut)) << "interval " << k;
    EXPECT_EQ(g.outShape, w.outShape) << "interval " << k;
  }
}

// Only the addresses of these three are used here, as labels that show which end a result took.
Shape gP;
Shape gQ;
Shape gR;

struct PairCase {
  const char* name;
  HitSpan a;
  HitSpan b;
};

TEST(CsgCombineModel, EdgePairsMatchTheModel) {
  constexpr float kF = kSpanFar;
  const float inf = std::numeric_limits<float>::infinity();
  const HitSpan full = spanOf({{1, &gP, 2, &gP}, {3, &gP, 4, &gP}, {5, &gP, 6, &gP}, {7, &gP, 8, &gP}});
  const HitSpan everywhere = spanOf({{-kF, &gQ, kF, &gQ}});
  // In "ties at every end" b wins each tie, so the model gives 1 to 3, then 3 to 3, then 5 to 7.
  // The interval of no length is kept, since its exit lies past the epsilon.
  const PairCase cases[] = {
      {"both empty", HitSpan{}, HitSpan{}},
      {"empty b", spanOf({{1, &gP, 5, &gP}}), HitSpan{}},
      {"empty a", HitSpan{}, spanOf({{1, &gQ, 5, &gQ}})},
      {"miss and inverted miss", spanOf({{kF, &gP, kF, &gP}}), everywhere},
      {"inverted misses on both sides", spanOf({{-kF, &gP, kF, &gP}}), everywhere},
      {"far tie takes b's used-up answer",
       spanOf({{-kF, &gP, kF, &gP}}), spanOf({{-3, &gQ, kF, &gQ}, {kF, &gR, kF, &gR}})},
      {"b beyond far takes a's used-up answer", spanOf({{1, &gP, 2, &gP}}),
       spanOf({{-kF, &gQ, 2e9f, &gQ}, {3e9f, &gR, inf, &gR}})},
      {"a beyond far", spanOf({{-kF, &gP, 2e9f, &gP}}), spanOf({{1, &gQ, kF, &gQ}})},
      {"full against everywhere", full, everywhere},
      {"everywhere against full", everywhere, full},
      {"full against its holes", full,
       spanOf({{-kF, &gQ, 1.5f, &gQ}, {2.5f, &gQ, 3.5f, &gR}, {4.5f, &gR, 5.5f, &gR}, {6.5f, &gR, kF, &gQ}})},
      {"ties at every end", spanOf({{1, &gP, 3, &gP}, {5, &gP, 7, &gP}}),
       spanOf({{1, &gQ, 3, &gQ}, {3, &gR, 5, &gR}, {5, &gQ, 7, &gQ}})},
      {"ends at and around the epsilon", spanOf({{-2, &gP, kHitEpsilon, &gP}, {0.02f, &gP, 4, &gP}}),
       spanOf({{-5, &gQ, 0.005f, &gQ}, {0.005f, &gR, kF, &gR}})},
      {"NaN ends", spanOf({{std::nanf(""), &gP, 3, &gP}}), spanOf({{1, &gQ, std::nanf(""), &gQ}})},
      {"everywhere keeps what ends ahead", spanOf({{-kF, &gP, -1, &gR}, {-1, &gQ, kHitEpsilon, &gP}, {0.02f, &gR, 5, &gQ}}),
       everywhere},
      {"everywhere with an unsorted span", spanOf({{5, &gP, 2, &gQ}, {-3, &gR, 1, &gP}}), everywhere},
      {"everywhere with an empty span", HitSpan{}, everywhere},
      {"everywhere with an end at far", spanOf({{1, &gP, 2, &gP}, {3, &gQ, kF, &gQ}}), everywhere},
      {"everywhere with a far miss", spanOf({{kF, &gP, kF, &gP}}), everywhere},
      {"everywhere with an end before -far", spanOf({{-inf, &gP, 2, &gP}}), everywhere},
      {"everywhere with a NaN end", spanOf({{1, &gP, std::nanf(""), &gP}}), everywhere},
      {"everywhere with an end beyond far", spanOf({{1, &gP, 3e9f, &gP}}), everywhere},
      {"everywhere but beyond 3", spanOf({{1, &gP, 5, &gP}}), spanOf({{-kF, &gQ, 3, &gQ}})},
      {"a miss with b beyond far", spanOf({{kF, &gP, kF, &gP}}), spanOf({{1, &gQ, 2e9f, &gQ}})},
      {"a NaN entry", spanOf({{std::nanf(""), &gP, 2, &gP}, {3, &gP, 4, &gP}}), spanOf({{1, &gQ, 5, &gQ}})},
      {"intervals on both sides of a hole", spanOf({{-1, &gP, 2, &gP}, {6, &gR, 8, &gP}}),
       spanOf({{-kF, &gQ, 3, &gQ}, {5, &gQ, kF, &gQ}})},
      {"an interval across a hole", spanOf({{1, &gP, 8, &gP}}), spanOf({{-kF, &gQ, 3, &gQ}, {5, &gQ, kF, &gQ}})},
      {"an interval to a hole's start", spanOf({{1, &gP, 3, &gP}}), spanOf({{-kF, &gQ, 3, &gQ}, {5, &gQ, kF, &gQ}})},
      {"a hole past far", spanOf({{1, &gP, 3, &gP}}), spanOf({{-kF, &gQ, 2e9f, &gQ}, {3e9f, &gQ, kF, &gQ}})},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.name);
    expectIdentical(CsgNode::combine(c.a, c.b), modelCombine(c.a, c.b));
  }
}

// Random spans over a small set of times, so that ties, far ends, ends
// beyond far, NaN and around the epsilon are common; intervals are drawn in any
// order and with any labels, nullptr among them.
TEST(CsgCombineModel, RandomPairsMatchTheModel) {
  const float inf = std::numeric_limits<float>::infinity();
  // 2 and far are listed twice so that they are drawn more often. The first six entries lie below
  // the epsilon and serve as starts for sorted spans, so the order matters.
  const std::vector<float> times = {-inf, -kSpanFar, -4.0f, -1.0f, 0.0f, 0.005f, kHitEpsilon, 0.02f, 1.0f,
                                    2.0f, 2.0f, 3.0f, 5.0f, 8.0f, kSpanFar, kSpanFar, 2e9f, inf, std::nanf("")};
  const Shape* labels[] = {&gP, &gQ, &gR, nullptr};
  // The fixed seed gives the same pairs on every run, so a reported pair number can be reproduced.
  std::mt19937 rng(20261222);
  auto randomSpan = [&](bool sorted) {
    HitSpan s;
    s.count = static_cast<int32_t>(rng() % (kMaxSpanIntervals + 1));
    float t = times[rng() % 6];
    for (int k = 0; k < s.count; ++k) {
      SpanInterval& iv = s.intervals[k];
      iv.tIn = sorted ? t : times[rng() % times.size()];
      // Lengths of 0 to 3 and gaps of 0 to 2 make empty and touching intervals common: from -1, a
      // length of 3 and a gap of 0 give -1 to 2 and a next start at 2.
      iv.tOut = sorted ? (t += float(rng() % 4)) : times[rng() % times.size()];
      if (sorted) t += float(rng() % 3);
      iv.inShape = labels[rng() % 4];
      iv.outShape = labels[rng() % 4];
    }
    return s;
  };
  int fullResults = 0;
  for (int n = 0; n < 200000; ++n) {
    // Sorting alternates by 2 and the form of b by 3, so each form of b meets both sorted and
    // unsorted spans.
    const bool sorted = n % 2 == 0;
    const HitSpan a = randomSpan(sorted);
    // B is often everywhere along the ray, or all of it but a hole, as the
    // subtrahends are.
    HitSpan b = randomSpan(sorted);
    if (n % 3 == 0) b = spanOf({{-kSpanFar, labels[rng() % 4], kSpanFar, labels[rng() % 4]}});
    if (n % 3 == 1) {
      // The ends of the hole are drawn independently, so it may be reversed, empty or have a NaN
      // end.
      b = spanOf({{-kSpanFar, labels[rng() % 4], times[rng() % times.size()], labels[rng() % 4]},
                  {times[rng() % times.size()], labels[rng() % 4], kSpanFar, labels[rng() % 4]}});
    }
    const HitSpan want = modelCombine(a, b);
    fullResults += want.count == kMaxSpanIntervals;
    const HitSpan got = CsgNode::combine(a, b);
    expectIdentical(got, want);
    // Stops at the first pair that differs and prints both inputs, instead of repeating failures
    // for the remaining pairs.
    if (testing::Test::HasFailure()) {
      ADD_FAILURE() << "pair " << n << ": " << describeSpan(a) << " with " << describeSpan(b);
      return;
    }
  }
  // Guards the generator itself: results that fill every interval must keep turning up, or that
  // limit would go untested.
  EXPECT_GT(fullResults, 100);
}

}  // namespace
