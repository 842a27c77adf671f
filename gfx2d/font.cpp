/*
 * Turns text into antialiased line pieces. A centred string is first given its starting x, then
 * each string is walked character by character, each letter is looked up in the glyph table, and
 * its control points become two tracks, x and y over the point index. Sampling both tracks at the
 * same parameter gives points on the stroke, which are scaled, converted to 16.16 and joined by
 * drawLineAA. The row span is handed down unchanged and applied only there, so every piece is
 * computed even when its rows are excluded.
 */
#include "gfx2d/font.h"

#include "gfx2d/pixel_ops.h"
#include "gfx2d/tracks.h"
#include "shell/frame_buffers.h"

// Entries must stay in alphabetical order, since drawGlyph indexes by character - 'a'. The leading
// count must match the number of points listed: drawStroke reads no further, and a count above 6
// would overrun its key arrays.
const Glyph kGlyphs[kGlyphCount] = {
    {5, {{1, 0}, {1, 1}, {0, 0.5f}, {0.6f, 0}, {1, 1}}},                              // a
    {5, {{0.5f, 2}, {0, 0}, {1, 1}, {1, 0}, {0, 0}}},                                // b
    {4, {{1, 1}, {0, 1}, {0.2f, 0.2f}, {1, 0}}},                                     // c
    {4, {{1, 2}, {0.5f, 0}, {0, 0.5f}, {0.75f, 1}}},                                 // d
    {5, {{0.2f, 0.2f}, {1, 1}, {0, 1}, {0.2f, 0.2f}, {1, 0}}},                       // e
    {5, {{1, 2}, {0.8f, 2}, {0.4f, -1}, {0, 0.5f}, {1, 0.5f}}},                      // f
    {5, {{1, 1.5f}, {0, 0.5f}, {0.5f, 0}, {1, 0.5f}, {0.5f, 0.5f}}},                 // g
    {4, {{0.5f, 2}, {0, 0}, {1, 1}, {1, 0}}},                                        // h
    {6, {{0.25f, 1}, {0.75f, 1}, {0.6f, 0.95f}, {0.4f, 0.05f}, {0.25f, 0}, {0.75f, 0}}},  // i
    {5, {{0, 1}, {1, 1}, {0.5f, 0.95f}, {0.9f, 0}, {0, 0}}},                         // j
    {5, {{1, 2}, {0, 0}, {1, 1}, {0.6f, 0.5f}, {1, 0}}},                             // k
    {3, {{1, 2}, {0, 0}, {1, 0.2f}}},                                                // l
    {6, {{0, 1}, {0, 0}, {0.5f, 1}, {0.5f, 0}, {1, 1}, {1, 0}}},                     // m
    {4, {{0, 1}, {0, 0}, {0.7f, 1}, {1, 0}}},                                        // n
    {4, {{0, 0}, {0.5f, 1}, {1, 0}, {0, 0}}},                                        // o
    {4, {{0, -1}, {0.4f, 1}, {1, 0.5f}, {0.2f, 0}}},                                 // p
    {4, {{0.75f, 0}, {0, 0.5f}, {1, 1}, {0.5f, -1}}},                                // q
    {4, {{0, 1}, {0, 0}, {0.25f, 0.75f}, {1, 1}}},                                   // r
    {4, {{1, 1}, {0, 0.5f}, {1, 0.5f}, {0, 0}}},                                     // s
    {5, {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {1, 0}}},                                // t
    {4, {{0.25f, 1}, {0, 0}, {0.75f, 0}, {1, 1}}},                                   // u
    {3, {{0, 1}, {0, 0}, {1, 1}}},                                                   // v
    {5, {{0, 1}, {0, 0}, {0.5f, 1}, {0.5f, 0}, {1, 1}}},                             // w
    {4, {{0, 1}, {1, 0}, {1, 1}, {0, 0}}},                                           // x
    {5, {{0, 1}, {0.3f, 0}, {1, 1}, {0.5f, -1}, {0, -1}}},                           // y
    {4, {{0, 1}, {1, 1}, {0, 0}, {1, 0}}},                                           // z
};

namespace {

// An 'a' with 5 points has 4 segments and so becomes 24 lines; an 'l' with 3 points becomes 12.
constexpr int kPiecesPerSegment = 6;
constexpr float kPieceStep = 0.16666667f;  // 1/6 as the font's float

// Each piece ends where the next one starts, bit for bit (the last piece of a
// segment ends at s + 6 * (1/6), which rounds to s + 1), so one evaluation
// per point serves both pieces.
static_assert(kPieceStep * 6.0f == 1.0f);

// Screen pixels to 16.16, truncating towards zero; values beyond the 32-bit
// range saturate, NaN goes far off-screen.
int32_t toFixed(float pixels) {
  const float v = pixels * 65536.0f;
  // The range is tested before the cast because converting an out-of-range float to int is
  // undefined. The limit is 2^31, which a float holds exactly, unlike INT32_MAX; 32768 pixels is
  // the first value to saturate.
  if (v >= 2147483648.0f) return INT32_MAX;
  // Written as a negated comparison so that NaN, for which every ordering test is false, also
  // returns here instead of reaching the cast.
  if (!(v > -2147483648.0f)) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

void drawGlyph(char character, float x, float y, float size, uint32_t colour, uint32_t alpha,
               int32_t stroke, RowSpan rows) {
  // Going through unsigned char keeps bytes above 127 positive whatever the sign of char. 'A'
  // gives -32 and '{' gives 26, so both fall to the range test below.
  const int index = static_cast<unsigned char>(character) - 'a';
  if (index < 0 || index >= kGlyphCount) return;
  drawStroke(kGlyphs[index], x, y, size, colour, alpha, stroke, rows);
}

void drawStroke(const Glyph& glyph, float x, float y, float size, uint32_t colour,
                uint32_t alpha, int32_t stroke, RowSpan rows) {
  const int32_t n = glyph.pointCount;

  // The stroke is parameterised by the point index.
  ScalarKey xKeys[6];
  ScalarKey yKeys[6];
  for (int32_t k = 0; k < n; ++k) {
    // Each key is a value followed by its parameter, so point k sits at parameter k and segment s
    // spans s to s + 1.
    xKeys[k] = {glyph.points[k].x, static_cast<float>(k)};
    yKeys[k] = {glyph.points[k].y, static_cast<float>(k)};
  }
  ScalarTrack xTrack(n);
  ScalarTrack yTrack(n);
  xTrack.setKeys(xKeys);
  yTrack.setKeys(yKeys);

  int32_t fromX = toFixed(x + xTrack.evaluate(0.0f) * size);
  // y is subtracted because glyph space points up and the screen down: with y = 100 and size 20, a
  // height of 2 lands on row 60.
  int32_t fromY = toFixed(y - yTrack.evaluate(0.0f) * size);
  for (int32_t s = 0; s < n - 1; ++s) {
    for (int j = 0; j < kPiecesPerSegment; ++j) {
      // Computed afresh from s and j rather than accumulated, so rounding errors do not build up
      // along the stroke. For s = 2 and j = 2 it is 2.5, the middle of the third segment.
      const float t1 = static_cast<float>(s) + static_cast<float>(j + 1) * kPieceStep;
      const int32_t toX = toFixed(x + xTrack.evaluate(t1) * size);
      const int32_t toY = toFixed(y - yTrack.evaluate(t1) * size);
      drawLineAA(fromX, fromY, toX, toY, colour, alpha, stroke, rows);
      // The next line starts from the very same 16.16 integers this one ended on, so the pieces
      // join without a gap.
      fromX = toX;
      fromY = toY;
    }
  }
}

void drawText(const char* text, float x, float y, float size, uint32_t colour, uint32_t alpha,
              int32_t stroke, RowSpan rows) {
  if (!text) return;
  const float advance = 1.5f * size;
  for (const char* c = text; *c; ++c) {
    // Skipping the space only saves a call, since drawGlyph would reject it anyway. The advance
    // below is applied regardless, so a newline also just takes up one cell.
    if (*c != ' ') drawGlyph(*c, x, y, size, colour, alpha, stroke, rows);
    x = x + advance;
  }
}

void drawTextCentred(const char* text, float y, float size, uint32_t colour, uint32_t alpha,
                     int32_t stroke, RowSpan rows) {
  if (!text) return;
  int32_t length = 0;
  while (text[length]) ++length;
  // With a clip width of 640, four letters at size 20 take 4 * 30 = 120 pixels and start at x =
  // 260. The last letter's advance includes its trailing gap of half a size, so glyph cells sit a
  // quarter of a size, here 5 pixels, left of true centre. Text wider than the clip gets a
  // negative x and runs over both edges.
  const float x = (static_cast<float>(gClipWidth) - static_cast<float>(length) * size * 1.5f) * 0.5f;
  drawText(text, x, y, size, colour, alpha, stroke, rows);
}
