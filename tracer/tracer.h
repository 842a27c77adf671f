#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "tracer/camera.h"
#include "tracer/hit_span.h"
#include "tracer/lens_flare.h"
#include "tracer/light.h"
#include "tracer/object_list.h"
#include "tracer/shape.h"
#include "tracer/sprite.h"
#include "tracer/texel.h"
#include "tracer/vec3.h"

class WorkerPool;

// Texture coordinates of a pixel's hit, in 1/256 texel units.
struct TexCoord {
  int32_t u;
  int32_t v;
};

// What an eye ray leaves at its pixel for the sampler's later levels, all
// in one record so that a cell's corner is one cache line, not seven.
struct alignas(32) PixelRecord {
  const Shape* hit;      // the primitive seen, null for a miss
  TexCoord tex;          // where it was hit on a mapped surface
  uint32_t fog;          // grey fog weight
  uint32_t light;        // summed diffuse light
  uint32_t highlight;    // specular light plus secondary rays
  uint32_t sampleFrame;  // the frame number that last sampled the pixel
};

// The world a scene renders into: output size, camera, shapes and lights,
// sprites, the lens flare, the sampling and fog settings, and the per-pixel
// buffers the frame sampler keeps between its levels.
//
// After the preparation step of render, tracing a pixel writes nothing but
// that pixel's own buffer entries. render shares the sampling out over a
// worker pool, in bands of rows or one level after the other, so that every
// level reads exactly what the levels before it wrote: the frame is the same
// at any thread count.
class Tracer {
 public:
  int32_t width;
  int32_t height;  // rows of the buffers
  // The buffers may hold a strip of a taller picture: rows stripTop ..
  // stripTop + height - 1 of a picture pictureHeight rows high (by default
  // the whole, 0 and height); written only through setStrip. The window,
  // the projection and the decorations are the picture's.
  int32_t pictureHeight;
  int32_t stripTop = 0;
  int32_t windowLeft = 0;
  int32_t windowTop = 0;
  int32_t windowRight;   // cells start at most gridStep before this column
  int32_t windowBottom;  // rows from here on are not sampled
  bool render2x2 = false;
  float focalLength = 256.0f;  // written only through setFocalLength
  uint32_t colorThreshold = 0;
  uint32_t lightThreshold = 0;
  uint32_t highlightThreshold = 0;
  int32_t maxDepth = 5;  // rays of level <= maxDepth spawn secondary rays
  bool fogEnabled = false;
  float fogNear = 0.0f;
  float fogFar = kSpanFar;
  float fogScale = 0.0f;  // 1 / (fogFar - fogNear)
  int32_t gridStep = 4;   // a power of two; 1 traces every pixel
  // Pixels of this tracer per pixel of the picture it was composed at:
  // written only through setPixelScale.
  int32_t pixelScale = 1;
  bool bilinearTexels = false;  // texture and bump lookups blend four texels
  // When set, sprites and flares are drawn on this buffer of the frame's
  // size instead of on the frame, so that a test can look at them apart.
  uint32_t* decorationLayer = nullptr;
  bool drawMisses = true;
  bool brighten = false;
  bool flaresEnabled = true;
  uint32_t backgroundColor = 0;  // also the fog colour
  uint32_t ambientColor = 0;
  // Camera-space unit eye-ray direction per pixel. Tracers of the same
  // size, strip, focal length and pixel scale share one table (read only).
  const Vec3* rayTable = nullptr;
  PixelRecord* pixelRecords = nullptr;  // width·height, row-major
  Camera* camera = nullptr;  // may be replaced by the scene's own camera
  Sprite* sprites[kMaxSprites] = {};
  int32_t shapeCount = 0;
  ObjectList<Shape> shapes;
  int32_t lightCount = 0;
  ObjectList<Light> lights;  // list position = light index
  LensFlare flare;

  // Eye rays traced by the last render (instrumentation).
  int32_t eyeRaysTraced = 0;
  // Threads that trace; null: the process's pool.
  WorkerPool* pool = nullptr;

  Tracer(int32_t w, int32_t h);
  ~Tracer();
  Tracer(const Tracer&) = delete;
  Tracer& operator=(const Tracer&) = delete;

  // Stores f and replaces rayTable: the image plane spans 320 x 200 units at
  // distance f whatever the resolution. A table another live tracer built
  // for the same geometry is taken as it is, the others are computed.
  void setFocalLength(float f);
  // A tracer k times finer than its picture: each eye ray is centred among
  // the k x k it replaces and sprites and flares grow k times. Rebuilds
  // rayTable; k below 1 counts as 1.
  void setPixelScale(int32_t k);
  // Makes the buffers rows top .. top + height - 1 of a picture `rows`
  // high and rebuilds rayTable. At grid step 1 without the 2*2 fill every
  // pixel is traced alone, so the strips rendered one after the other give
  // the picture's pixels exactly, decorations included: a picture of any
  // height traced in buffers of a few rows.
  void setStrip(int32_t rows, int32_t top);
  // Bytes of the per-pixel buffers.
  size_t pixelBufferBytes() const;
  // v is a channel difference 0..255, stored as v·0x10001.
  void setColorThreshold(uint32_t v);
  void setLightThreshold(uint32_t v);
  void setHighlightThreshold(uint32_t v);

  void addShape(Shape* shape);
  // Removes the first occurrence; false (nothing changed) when not listed.
  bool removeShape(const Shape* shape);
  // False, and nothing listed, once kMaxLights lights are listed: the
  // shapes' per-light caches hold no more.
  bool addLight(Light* light);
  bool removeLight(const Light* light);

  // Lowest free slot; false when all kMaxSprites are taken or life is not
  // positive.
  bool addSprite(float life, Vec3 position, Vec3 velocity, Vec3 acceleration,
                 const uint32_t* texture, int regionWidth, int regionHeight);
  void clearSprites();
  // Moves every sprite by dt, bouncing at most once off the nearest solid.
  void updateSprites(float dt);

  // One frame into out (width·height colours): preparation, coarse grid,
  // refinement, optional 2*2 fill and brightening, sprites, flares.
  void render(uint32_t* out);

  // Render's first step: every shape prepared for the eye and each light,
  // the lights themselves, then the camera's matrices.
  void prepareFrame();

  // --- Shading ---
  // Colour of a ray; level 1 is an eye ray and records its pixel's buffers.
  // testAll: nearest of every shape; otherwise onlyShape alone (null: miss).
  uint32_t traceRay(Vec3 origin, Vec3 dir, int level, const Shape* onlyShape, int pixel,
                    bool testAll);
  // Lit colour of the primitive at hit point p seen along dir.
  uint32_t shade(const Shape* primitive, Vec3 dir, Vec3 p, int level, int pixel);
  // Nearest hit over all shapes in list order (the first wins on equal t).
  SurfaceHit nearestHit(Vec3 origin, Vec3 dir, RayKind kind) const;

  // --- Frame sampling ---
  // Colour of an interpolated sample on a textured surface.
  uint32_t relightSample(const Shape* primitive, int pixel) const;
  // Every channel c of the whole buffer becomes min(255, c + c/2).
  void brightenFrame(uint32_t* out) const;

  // --- Decorations ---
  // The sprite pass: sprites whose life ran out are deleted, the others
  // drawn where they are seen.
  void drawSprites(uint32_t* out);
  // The flare of every light seen from the eye.
  void drawFlares(uint32_t* out);

 private:
  // The window clamped to the buffer, fixed for one frame.
  struct SampleArea {
    int32_t left, top, right, bottom, step;
    bool halving;  // step is a power of two: every level halves the cells
  };
  // One thread's count of eye rays, on a cache line of its own.
  struct alignas(64) RayTally {
    int32_t rays = 0;
  };
  // Where the sprite of a slot is drawn this frame.
  struct SpritePlacement {
    bool drawn;
    SpriteFootprint at;
  };
  struct FlarePlacement {
    int32_t x, y;
  };

  // What follows the sampling, in bands of rows: each band applies the
  // brightening, every sprite and every flare element, in the frame's
  // order, to its own rows only, so each pixel gets the same sequence of
  // operations as from one pass after the other.
  struct Decorations {
    bool brighten, sprites, flares;
  };

  // Cell size of the last refinement level: 2 when the 2*2 fill follows.
  int lastLevel() const { return render2x2 ? 2 : 1; }

  // The sampling stages (grid, refinement levels, 2*2 fill) of a band of
  // rows, each stage a few rows behind the one before it, and how far each
  // has come.
  enum class StageKind : uint8_t { kGrid, kLevel, kFill };
  struct SweepStage {
    StageKind kind;
    int size;  // rows from one row of the stage to the next
    int next;  // the stage's next row
  };
  static constexpr int kMaxStages = 34;  // grid, a level per halving of an int, fill
  struct Sweep {
    SweepStage stages[kMaxStages];
    int count;
  };
  // A band of the frame sampled and brightened on the pool: its sweep, and
  // for each of its steps after the grid how many of the steps it waits
  // for have still to end.
  struct alignas(64) Band {
    Sweep sweep;
    std::atomic<int> waitsOfFirstPhase{0};
    std::atomic<int> waitsOfSecondPhase{0};
    std::atomic<int> waitsOfBrightening{0};
  };
  // A worker's ready steps: those of a run of neighbouring bands, the same
  // every frame, and of the pieces over their rows, so that the rows a band
  // writes step after step stay with one core's caches; a worker whose
  // queue is empty takes from the others'. Slots first .. first + pushed - 1
  // of readySteps_ are claimed or filling, of which the first `taken` are
  // taken.
  struct alignas(64) StepQueue {
    std::atomic<int> pushed{0};
    std::atomic<int> taken{0};
    int first = 0;
  };
  // One frame's bands: rows of grid rows each, the last one possibly fewer.
  struct BandLayout {
    int count;
    int height;  // rows of every band but the last
  };
  // The stages of a sweep from row top; the grid is left out (counted as
  // done) when it was traced beforehand.
  Sweep startSweep(int top, bool withGrid) const;
  // Takes every stage of sweep down as far as it may go above row end.
  // endFinal: the rows from end on are final for every stage (the frame
  // ends there, or the band below has finished its first phase); otherwise
  // a stage stops at the first row that reads a row from end on.
  void advanceSweep(uint32_t* out, Sweep& sweep, int end, bool endFinal, RayTally& tally);
  // Grid, levels, fill and brightening in bands of grid rows over the pool,
  // then sprites and flares in thinner bands (a step that halves evenly
  // only).
  void sampleInBands(uint32_t* out, Decorations what, int flares);
  BandLayout bandLayout() const;
  int bandTop(const BandLayout& bands, int b) const { return area_.top + b * bands.height; }
  int bandEnd(const BandLayout& bands, int b) const;
  // The steps of a band, numbered kStepsPerBand * band + kind. Each ends by
  // counting itself off the steps that wait for it and marking those it was
  // the last one for ready.
  enum { kGridStep, kFirstPhaseStep, kSecondPhaseStep, kBrightenStep, kStepsPerBand };
  void runBandStep(uint32_t* out, const BandLayout& bands, int step, RayTally& tally);
  void markReady(int step);
  // The next ready step for worker home: its own queue's oldest, else the
  // oldest of the next queue that has one; waits while none is ready.
  // -1 once every step of the frame has been taken.
  int takeReadyStep(int home);
  // A step of queue q if one is left there, else -1.
  int takeFrom(StepQueue& q);
  // The worker whose queue takes band b's steps, and piece p's: that of
  // the band brightening its first row.
  int ownerOfBand(int b) const { return int(int64_t(b) * owners_ / frameBands_.count); }
  int ownerOfPiece(int p) const;
  // This frame's bands, their owners, and where each queue's slots start.
  void layOutQueues(const BandLayout& bands);
  void traceBandGrid(uint32_t* out, const BandLayout& bands, int b, RayTally& tally);
  // The rows band b brightens: its own, for the last band down to the
  // first row below every sample. Those above and below the sampled ones,
  // which the sampling never writes, are brightened by the grid steps of
  // the first and the last band, so that the pieces over them need not
  // wait for the sampling.
  struct RowRange {
    int top, end;
  };
  RowRange brightenedRows(const BandLayout& bands, int b) const;
  void brightenMargin(uint32_t* out, const BandLayout& bands, RowRange rows);
  void brightenBand(uint32_t* out, const BandLayout& bands, int b);
  // Pieces of rows for sprites and flares, numbered after the band steps.
  struct PieceLayout {
    int count;
    int rows;  // of every piece but the last
  };
  PieceLayout decorationPieces(int threads) const;
  int nearestBandOf(const BandLayout& bands, int y) const;
  // What brightens row y: 0 the first band's grid step, 1 + b band b's
  // brightening, bands.count + 1 the last band's grid step (1 when no row
  // is sampled, and the one band's brightening has none).
  int brighteningOf(const BandLayout& bands, int y) const;
  int samplesEnd() const;
  void readyPiecesOver(const BandLayout& bands, RowRange rows);
  // Bands per thread: enough for threads that finish early to take more,
  // few enough that most rows a level reads are its band's own.
  static constexpr int kBandsPerThread = 16;
  // Bands of rows per thread for sprites and flares.
  static constexpr int kSpritePiecesPerThread = 8;
  // Tallies and bands for a frame on workers.
  void reserveFor(const WorkerPool& workers);
  // What the cells of one refinement level read of the tracer, fixed while
  // they run.
  struct CellLevel;
  void traceGridRow(uint32_t* out, int y, RayTally& tally);
  void refineRow(uint32_t* out, int y, int s, RayTally& tally);
  // The cells of size s of row y from x to lastX.
  void refineCells(uint32_t* out, const CellLevel& level, int y, int x, int lastX,
                   RayTally& tally);
  void fill2x2Row(uint32_t* out, int y);
  // The 2*2 blocks of row y from x to end.
  void fillBlocks(uint32_t* out, int y, int x, int end);

  // With misses left undrawn, a grid cell is quiet when its corners and
  // those of its neighbours right, below and below right all missed. Then
  // every sample in it is a miss: a cell reads its own corners and, on the
  // shared edges, the samples of the cells right of and below it, and
  // those depend on nothing further than these neighbours' grid corners.
  // A quiet cell draws nothing, so its cells and its 2*2 blocks are
  // skipped; of its samples, only those of its left and top edges that a
  // cell left of it or above it reads are marked.
  struct QuietRow {
    const uint64_t* misses[3];  // of the grid row and the two below it
    int words;                  // per row; 0: no cell of the row is quiet
    int columns;
    uint64_t word(int k) const;
    bool has(int gx) const { return words > 0 && (word(gx >> 6) >> (gx & 63) & 1); }
    // The first grid column from gx on that is quiet (or, !quiet, is not);
    // columns when there is none.
    int next(int gx, bool quiet) const;
    // run(first, end) for each run of grid columns first .. end - 1 that
    // are not quiet.
    template <class Run>
    void forEachBusyRun(Run&& run) const {
      for (int gx = next(0, false); gx < columns;) {
        const int end = next(gx, true);
        run(gx, end);
        gx = next(end, false);
      }
    }
  };
  QuietRow quietRow(int gy) const;
  int gridRowOf(int y) const { return (y - area_.top) / area_.step; }
  // Bits of the grid samples of grid row gy that missed, one per column.
  uint64_t* gridMissesOf(int gy) { return gridMisses_.data() + size_t(gy) * size_t(missWords_); }
  const uint64_t* gridMissesOf(int gy) const {
    return gridMisses_.data() + size_t(gy) * size_t(missWords_);
  }
  void markQuietEdges(int y, const QuietRow& row);
  // Whether this frame skips quiet cells, and room for its grid's misses.
  void lookForQuietCells();
  int fillKnownBlocks(uint32_t* out, int y, int x, int end) const;
  // Stages of render one after the other, each spread over the pool: the
  // walk for a step that does not halve evenly.
  void traceGrid(uint32_t* out);
  // One refinement level of cell size s.
  void refine(uint32_t* out, int s);
  void fill2x2(uint32_t* out);
  void decorate(uint32_t* out, Decorations what);
  // Places what decorations draws this frame; their flares' number.
  int placeDecorations(uint32_t* out, Decorations& what);
  void brightenRows(uint32_t* out, int rowBegin, int rowEnd) const;
  void moveSprite(Sprite& s, float dt) const;
  // Deletes the sprites whose life ran out and finds where the others are
  // drawn; false when none is.
  bool placeSprites(uint32_t* out);
  // Screen positions of the lights whose flare is drawn; their number.
  int placeFlares(uint32_t* out);
  void decorateRows(uint32_t* out, int rowBegin, int rowEnd, Decorations what, int flares) const;

  // Traces pixel i as an eye ray and stores its colour unless it is a miss
  // and misses are not drawn.
  void sampleEyeRay(uint32_t* out, int i, const Shape* onlyShape, bool testAll, RayTally& tally);
  // True when the cell of size s at (x, y) has all four corners sampled
  // by the levels before, without asking them.
  bool cornersKnown(int x, int y, int s) const;
  CellLevel cellLevel(int s) const;
  // The three new samples of the level's cell at (x, y); inner: the level
  // knows all four corners are sampled.
  void refineCell(uint32_t* out, const CellLevel& level, int x, int y, bool inner,
                  RayTally& tally);
  // Inlined into the loops over a row's cells, which hold the level's
  // settings in registers.
  template <bool kInner>
  [[gnu::always_inline]] inline void refineCellOf(uint32_t* out, const CellLevel& level, int x,
                                                  int y, RayTally& tally);
  // True when pixel (x, y) lies in the buffer and was sampled this frame.
  bool isSampled(int x, int y) const;
  void markSampled(int i) { pixelRecords[i].sampleFrame = frameStamp_; }
  bool lightsPixel(const Shape* surface, const Light* light, int index, Vec3 p, Vec3 n,
                   float* level) const;

  std::unique_ptr<Camera> ownCamera_;
  std::shared_ptr<const std::vector<Vec3>> rays_;  // what rayTable points into
  // Storage of the sprite slots, so that adding particles every frame
  // allocates nothing; an empty slot's pointer is null.
  std::unique_ptr<Sprite[]> spritePool_;
  uint32_t frameStamp_ = 0;  // this frame's number in the records' sampleFrame
  SampleArea area_{};
  // This frame's, fixed before the sampling starts: whether quiet cells
  // are skipped, the grid's size and its samples' misses, missWords_ words
  // per grid row (grown, never shrunk).
  bool skipsQuietCells_ = false;
  int gridColumns_ = 0;
  int gridRows_ = 0;
  int missWords_ = 0;
  std::vector<uint64_t> gridMisses_;
  WorkerPool* workers_ = nullptr;  // the pool of the frame being rendered
  std::vector<RayTally> tallies_;  // one per worker of the pool
  std::unique_ptr<Band[]> bands_;  // grown, never shrunk, so frames allocate nothing
  int bandCapacity_ = 0;
  // The ready steps of this frame, queue after queue, each in the order
  // they became ready (-1: a slot not filled yet).
  std::unique_ptr<std::atomic<int>[]> readySteps_;
  std::unique_ptr<StepQueue[]> queues_;  // one per worker
  int queueCapacity_ = 0;
  int owners_ = 1;  // queues that own bands this frame
  BandLayout frameBands_{1, 1};
  int stepCount_ = 0;  // of this frame's bands and pieces
  struct alignas(64) ReadyCount {
    std::atomic<int> steps{0};  // made ready so far this frame
  };
  ReadyCount readyTotal_;
  bool brightenBands_ = false;  // this frame's, fixed before the bands start
  // The grid steps a band's first phase waits for: of the bands from
  // gridsAbove_ above it to gridsBelow_ below it.
  int gridsAbove_ = 0;
  int gridsBelow_ = 1;
  // This frame's pieces of sprites and flares and what they draw, fixed
  // before the bands start, and for each piece the bands it still waits
  // for.
  PieceLayout pieces_{0, 1};
  Decorations decorations_{};
  int flareCount_ = 0;
  std::unique_ptr<std::atomic<int>[]> pieceWaits_;
  int pieceCapacity_ = 0;
  std::unique_ptr<SpritePlacement[]> spritePlacements_;
  FlarePlacement flarePlacements_[kMaxLights] = {};
};

// The three shared tracers, created by the loader scene.
extern Tracer* gMainTracer;
extern Tracer* gOverlayTracer;
extern Tracer* gStillTracer;
