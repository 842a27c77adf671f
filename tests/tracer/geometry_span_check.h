#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>

#include "tracer/hit_span.h"

// A span of the given intervals, appended in order.
inline HitSpan spanOf(std::initializer_list<SpanInterval> intervals) {
  HitSpan s;
  for (const SpanInterval& iv : intervals) s.append(iv);
  return s;
}

// Expected interval of a span (times only; labels are checked separately).
struct ExpectedInterval {
  float tIn;
  float tOut;
};

inline std::string describeSpan(const HitSpan& span) {
  std::ostringstream s;
  s << "{";
  for (int k = 0; k < span.count; ++k) s << "(" << span.intervals[k].tIn << ", " << span.intervals[k].tOut << ")";
  s << "}";
  return s.str();
}

// The span's intervals equal the expected ones within tol.
inline void expectSpan(const HitSpan& span, std::initializer_list<ExpectedInterval> expected,
                       float tol = 1e-4f) {
  ASSERT_EQ(span.count, static_cast<int>(expected.size())) << describeSpan(span);
  int k = 0;
  for (const ExpectedInterval& e : expected) {
    EXPECT_NEAR(span.intervals[k].tIn, e.tIn, tol) << "interval " << k << " " << describeSpan(span);
    EXPECT_NEAR(span.intervals[k].tOut, e.tOut, tol) << "interval " << k << " " << describeSpan(span);
    ++k;
  }
}

// Every interval end is labelled with shape.
inline void expectLabelled(const HitSpan& span, const void* shape) {
  for (int k = 0; k < span.count; ++k) {
    EXPECT_EQ(span.intervals[k].inShape, shape) << "interval " << k;
    EXPECT_EQ(span.intervals[k].outShape, shape) << "interval " << k;
  }
}

// Bit-identical spans (same counts, times and labels).
inline void expectSameSpan(const HitSpan& a, const HitSpan& b) {
  ASSERT_EQ(a.count, b.count) << describeSpan(a) << " vs " << describeSpan(b);
  for (int k = 0; k < a.count; ++k) {
    EXPECT_EQ(a.intervals[k].tIn, b.intervals[k].tIn) << "interval " << k;
    EXPECT_EQ(a.intervals[k].tOut, b.intervals[k].tOut) << "interval " << k;
    EXPECT_EQ(a.intervals[k].inShape, b.intervals[k].inShape) << "interval " << k;
    EXPECT_EQ(a.intervals[k].outShape, b.intervals[k].outShape) << "interval " << k;
  }
}
