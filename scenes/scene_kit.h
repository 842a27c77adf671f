// Conventions every scene after the loader shares: local time, text fades,
// picture fades, the letterbox and the right edge strip, the swaying dark
// bands, camera placement and the shared random numbers.
#pragma once

#include <cstdint>
#include <type_traits>

#include "gfx2d/pixel_ops.h"
#include "tracer/vec3.h"

struct Camera;

// A third and two thirds of a turn: the phases that space three things
// evenly round a circle.
inline constexpr float kThirdTurn = 2.094395066666667f;
inline constexpr float kTwoThirdsTurn = 4.188790133333334f;

// Scene coordinates are those of the 320x240 picture; at frame scale K
// every one of them, and every size and stroke, is K times larger on the
// frame (px converts).
//
// Rows 0..29 and 208..239 of the picture are the black letterbox bars.
inline constexpr int kLetterboxTopRows = 30;
inline constexpr int kLetterboxBottomRow = 208;
// Fades darken rows 30..209.
inline constexpr int kPictureTopRow = 30;
inline constexpr int kPictureRows = 180;
// The first column the coarse sampling of the picture never reaches.
inline constexpr int kEdgeStripColumn = 312;

// A picture coordinate or size in frame pixels (times the frame scale).
float px(float picture);
int32_t px(int32_t picture);

// Texts in picture coordinates: drawText and drawTextCentred on the frame,
// their strokes as wide as the frame scale.
void drawPictureText(const char* text, float x, float y, float size, uint32_t colour,
                     uint32_t alpha, RowSpan rows = {});
void drawPictureTextCentred(const char* text, float y, float size, uint32_t colour,
                            uint32_t alpha, RowSpan rows = {});

// The play time in seconds at which a scene starts: milliseconds * 0.001.
float sceneStartTime(int32_t milliseconds);

// The scene's local time: milliseconds * 0.001 - startTime, or 0.001 when
// that is not above 0.
float sceneLocalTime(int32_t milliseconds, float startTime);

// True when open < tau < close (a window open at both ends).
inline bool insideWindow(float tau, float open, float close) {
  return tau > open && tau < close;
}

// 0xFFFF - trunc(u * ratePerSecond): opaque when a text's window opens,
// fading to nothing as it closes; kept within 0..0xFFFF.
uint32_t fadingAlpha(float u, float ratePerSecond);

// A grey level kept within 0..255, so that level * 0x010101 never carries
// from one channel into the next.
int clampLevel(int level);

// Text windows whose size and alpha follow the time since they opened.
struct TextWindow {
  const char* text;
  float open;       // seconds of local time; the window is open at both ends
  float close;
  float x;          // left of the first glyph; ignored when centred
  float y;          // baseline
  float sizeBase;   // size = sizeBase + sizeRate * u
  float sizeRate;
  float alphaRate;  // alpha = fadingAlpha(u, alphaRate)
  bool centred;
};

// Size and alpha of a window's text at local time tau; false when the
// window does not contain tau.
struct TextLook {
  float size;
  uint32_t alpha;
};
bool textLookAt(const TextWindow& window, float tau, TextLook* look);

// Draws in the colour (white unless given) every window of the table that
// contains tau.
void drawTextWindows(const TextWindow* windows, int count, float tau, uint32_t color = 0xFFFFFF);

// The frame rows a text at baseline y of the given size (picture
// coordinates) may reach: from three sizes above the baseline (ascenders,
// the curves' swing, the stroke) to two below.
struct TextReach {
  float top, bottom;
};
TextReach textReach(float y, float size);

// work(rows) for pieces of rows that together cover every row of the
// frame, on the frame's pool at the larger frame scales: one piece per
// thread over the rows of reach, the first and the last also every row
// above and below. work draws every text of the frame on its rows alone
// (drawPictureText with rows): each pixel then gets the blends of the
// whole texts, whatever reach says; reach only shares the work out.
using TextRowsWork = void (*)(void* context, RowSpan rows);
void forTextRows(TextReach reach, void* context, TextRowsWork work);
template <class Work>
void forTextRows(TextReach reach, Work&& work) {
  using W = std::remove_reference_t<Work>;
  forTextRows(reach, &work, [](void* context, RowSpan rows) { (*static_cast<W*>(context))(rows); });
}

// work(top, count) for pieces of rows 0 .. rows - 1 that together cover
// each row once, shared out over the frame's pool: for passes in which
// each row of the frame is worked on alone. Nothing is allocated.
using RowPieceWork = void (*)(void* context, int32_t top, int32_t count);
void forRowPieces(int32_t rows, void* context, RowPieceWork work);
template <class Work>
void forRowPieces(int32_t rows, Work&& work) {
  using W = std::remove_reference_t<Work>;
  forRowPieces(rows, &work, [](void* context, int32_t top, int32_t count) {
    (*static_cast<W*>(context))(top, count);
  });
}

// Letterbox: rows 0..29 and 208..239 of gFrame set to 0.
void blackenLetterbox();

// Blends black with the given alpha over the whole height of the frame,
// from frame column x0 up to frame column x1 (two triangles of the 2D
// rasteriser).
void darkenColumns(int32_t x0, int32_t x1, uint32_t alpha);

// Darkens columns 312..319, which the coarse sampling never reaches, with
// two translucent black triangles.
void darkenEdgeStrip();

// Multiplies the picture rows 30..209 of gFrame by level * 0x010101, the
// level first kept within 0..255.
void fadePicture(int level);

// Writes eye, target and roll into the camera; the tracer derives its
// matrices when it renders.
void placeCamera(Camera& camera, Vec3 eye, Vec3 target, float roll);

class Scene;
class VectorTrack;
// eye = eyeTrack(t) and target = targetTrack(t), copied with roll into the
// camera.
void followTracks(const VectorTrack& eyeTrack, const VectorTrack& targetTrack, float t,
                  float roll, Vec3& eye, Vec3& target, Camera& camera);

// What every start ends with: the scene draws into gFrame, its time base
// is the play time now, and the sprite clock restarts.
void startSceneClock(Scene& scene, int32_t milliseconds, float& startTime);

// rand() / 32767: a value from 0 to 1 of the shared random sequence.
float randomUnit();

// The four dark bands of the phrases scene, which the credits scene sways
// as well.
inline constexpr int kBandCount = 4;
// Frame columns x0..x1 of dark band k at play time m (milliseconds).
struct BandSpan {
  int32_t x0;
  int32_t x1;
};
BandSpan phraseBand(int k, float m);
// Each band at play time m blended over the frame, a quarter darker.
void darkenSwayingBands(float m);
