#include "tracer/sampling.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "tracer/pixel_color.h"
#include "tracer/tracer.h"
#include "tracer/worker_pool.h"

namespace {

// Difference of one channel as the packed comparison sees it: p - q, or
// q - p - 1 when q is larger.
uint32_t channelDistance(uint32_t p, uint32_t q) { return p >= q ? p - q : q - p - 1; }

TexCoord meanCoord(TexCoord p, TexCoord q) {
  return {int32_t((int64_t(p.u) + q.u) >> 1), int32_t((int64_t(p.v) + q.v) >> 1)};
}

TexCoord meanCoord(TexCoord p, TexCoord q, TexCoord r, TexCoord t) {
  return {int32_t((int64_t(p.u) + q.u + r.u + t.u) >> 2),
          int32_t((int64_t(p.v) + q.v + r.v + t.v) >> 2)};
}

}  // namespace

// What the cells of one level read of the tracer, fixed while they run.
struct Tracer::CellLevel {
  int w, s, h;
  // What a later stage reads of the new samples: the next level all of
  // their records, the 2*2 fill only what was hit and that they were
  // sampled. The samples of the last level before no fill are never read,
  // and most pixels of a frame are such samples. When misses are drawn, the
  // fill reads only that samples along the window's right and lower edges
  // were sampled, which inner cells do not reach: theirs go unmarked.
  bool nextLevel, marked, innerMarked;
  bool drawMisses;
  uint32_t frame;
  uint32_t colorThreshold, lightThreshold, highlightThreshold;
  PixelRecord* records;
};

Tracer::CellLevel Tracer::cellLevel(int s) const {
  const bool nextLevel = s / 2 > lastLevel();
  return {.w = width,
          .s = s,
          .h = s / 2,
          .nextLevel = nextLevel,
          .marked = nextLevel || render2x2,
          .innerMarked = nextLevel || (render2x2 && !drawMisses),
          .drawMisses = drawMisses,
          .frame = frameStamp_,
          .colorThreshold = colorThreshold,
          .lightThreshold = lightThreshold,
          .highlightThreshold = highlightThreshold,
          .records = pixelRecords};
}

bool colorsPassThreshold(uint32_t p, uint32_t q, uint32_t threshold) {
  uint32_t dg = channelDistance((p >> 8) & 0xff, (q >> 8) & 0xff);
  uint32_t db = channelDistance(p & 0xff, q & 0xff);
  return dg * 65536u + db < threshold;
}

void Tracer::prepareFrame() {
  const Vec3 eye = camera->eye;
  const auto* node = shapes.head;
  for (int32_t k = 0; k < shapeCount && node; ++k, node = node->next) {
    node->item->prepareFrame(eye);
    const auto* ln = lights.head;
    for (int32_t i = 0; i < lightCount && ln; ++i, ln = ln->next) {
      node->item->prepareLight(i, ln->item->position);
    }
  }
  const auto* ln = lights.head;
  for (int32_t i = 0; i < lightCount && ln; ++i, ln = ln->next) ln->item->prepareFrame(eye);
  camera->update();
}

bool Tracer::isSampled(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return false;
  return pixelRecords[y * width + x].sampleFrame == frameStamp_;
}

void Tracer::sampleEyeRay(uint32_t* out, int i, const Shape* onlyShape, bool testAll,
                          RayTally& tally) {
  Vec3 dir = camera->cameraToWorld.transformDirection(rayTable[i]);
  uint32_t c = traceRay(camera->eye, dir, 1, onlyShape, i, testAll);
  if (drawMisses || pixelRecords[i].hit) out[i] = c;
  markSampled(i);
  if (testAll || onlyShape) ++tally.rays;
}

namespace {

// Number of values first, first + step, ... below end.
int countSteps(int first, int end, int step) {
  return end > first ? (end - first + step - 1) / step : 0;
}

// cell(x, y, worker) for the cells of size s with x = left, left + s, ...
// up to lastX and y = top, top + s, ... below bottom. The rows are cut into
// pieces when there are too few of them to give every thread several tasks
// (the coarse levels of a small frame), so no thread waits long at the
// barrier after a level.
template <class Cell>
void forEachCell(WorkerPool& pool, int left, int lastX, int top, int bottom, int s, Cell&& cell) {
  const int rows = countSteps(top, bottom, s);
  const int cells = countSteps(left, lastX + 1, s);
  if (rows == 0 || cells == 0) return;
  const int wanted = 4 * pool.size();
  const int pieces = rows >= wanted ? 1 : std::min(cells, (wanted + rows - 1) / rows);
  pool.run(rows * pieces, [&](int task, int worker) {
    const int piece = task % pieces;
    const int y = top + task / pieces * s;
    const int end = (piece + 1) * cells / pieces;
    for (int k = piece * cells / pieces; k < end; ++k) cell(left + k * s, y, worker);
  });
}

}  // namespace

void Tracer::render(uint32_t* out) {
  prepareFrame();
  for (Sprite* s : sprites) {
    if (!s) continue;
    s->canvas = out;
    s->canvasWidth = width;
    s->canvasHeight = pictureHeight;
    s->canvasTop = stripTop;
  }

  // The window, in the buffers' rows, clamped to them keeps every sample
  // inside.
  area_.left = std::clamp(windowLeft, 0, width);
  area_.right = std::clamp(windowRight, area_.left, width);
  area_.top = std::clamp(windowTop - stripTop, 0, height);
  area_.bottom = std::clamp(windowBottom - stripTop, area_.top, height);
  area_.step = gridStep < 1 ? 1 : gridStep;
  area_.halving = (area_.step & (area_.step - 1)) == 0;
  lookForQuietCells();
  if (++frameStamp_ == 0) {
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i) pixelRecords[i].sampleFrame = 0;
    frameStamp_ = 1;
  }
  workers_ = pool ? pool : &WorkerPool::shared();
  reserveFor(*workers_);
  for (RayTally& t : tallies_) t.rays = 0;

  const Decorations decorations{brighten, true, flaresEnabled};
  if (workers_->size() == 1) {
    Sweep sweep = startSweep(area_.top, true);
    advanceSweep(out, sweep, area_.bottom, true, tallies_[0]);
    decorate(out, decorations);
  } else if (area_.halving) {
    // Where the decorations go depends on the frame's world alone, not on
    // what the sampling writes.
    Decorations what = decorations;
    const int flares = placeDecorations(out, what);
    sampleInBands(out, what, flares);
  } else {
    traceGrid(out);
    int s = area_.step;
    while (s > lastLevel()) {
      refine(out, s);
      s /= 2;
    }
    if (render2x2) fill2x2(out);
    decorate(out, decorations);
  }

  eyeRaysTraced = 0;
  for (const RayTally& t : tallies_) eyeRaysTraced += t.rays;
}

void Tracer::reserveFor(const WorkerPool& workers) {
  if (tallies_.size() < size_t(workers.size())) tallies_.resize(size_t(workers.size()));
  const int bands = kBandsPerThread * workers.size();
  const int pieces = decorationPieces(workers.size()).count;
  if (queueCapacity_ < workers.size()) {
    queueCapacity_ = workers.size();
    queues_ = std::make_unique<StepQueue[]>(size_t(queueCapacity_));
  }
  if (bandCapacity_ < bands || pieceCapacity_ < pieces) {
    bandCapacity_ = std::max(bandCapacity_, bands);
    pieceCapacity_ = std::max(pieceCapacity_, pieces);
    bands_ = std::make_unique<Band[]>(size_t(bandCapacity_));
    pieceWaits_ = std::make_unique<std::atomic<int>[]>(size_t(pieceCapacity_));
    readySteps_ = std::make_unique<std::atomic<int>[]>(
        size_t(kStepsPerBand * bandCapacity_ + pieceCapacity_));
  }
}

Tracer::PieceLayout Tracer::decorationPieces(int threads) const {
  const int rows = std::max(1, height / (kSpritePiecesPerThread * threads));
  return {(height + rows - 1) / rows, rows};
}

Tracer::Sweep Tracer::startSweep(int top, bool withGrid) const {
  Sweep sweep{};
  // A grid traced beforehand is a stage that has passed every row.
  sweep.stages[sweep.count++] = {StageKind::kGrid, area_.step, withGrid ? top : INT_MAX};
  for (int s = area_.step; s > lastLevel(); s /= 2) {
    sweep.stages[sweep.count++] = {StageKind::kLevel, s, top};
  }
  if (render2x2) sweep.stages[sweep.count++] = {StageKind::kFill, 2, top};
  return sweep;
}

// A row of a stage starts once the stage before it has finished every row
// down to the row's lower corners: the row then reads exactly what it
// would read after the whole stage before it. A stage never reads what a
// later one writes, which is always further up. Run from the frame's top
// to its bottom on one thread, the rows a level reads are still in the
// cache from the coarser level that wrote them.
void Tracer::advanceSweep(uint32_t* out, Sweep& sweep, int end, bool endFinal, RayTally& tally) {
  SweepStage* stages = sweep.stages;
  const int count = sweep.count;
  // The first level's rows also tell the quiet cells, which looks two grid
  // rows further down.
  const int firstReach = skipsQuietCells_ ? 2 : 1;
  auto ready = [&](int k) {
    const SweepStage& before = stages[k - 1];
    const int reach = k == 1 ? firstReach * stages[k].size : stages[k].size;
    return (endFinal && before.next >= end) || before.next > stages[k].next + reach;
  };
  for (bool moved = true; moved;) {
    moved = false;
    for (int k = 0; k < count; ++k) {
      SweepStage& st = stages[k];
      // The grid one row per round, the others as far as they may go.
      const int most = k == 0 ? 1 : end;
      for (int rows = 0; rows < most && st.next < end && (k == 0 || ready(k)); ++rows) {
        if (st.kind == StageKind::kGrid) traceGridRow(out, st.next, tally);
        if (st.kind == StageKind::kLevel) refineRow(out, st.next, st.size, tally);
        if (st.kind == StageKind::kFill) fill2x2Row(out, st.next);
        st.next += st.size;
        moved = true;
      }
    }
  }
}

// Bands of whole grid rows, each taken through four steps: its grid rows;
// a first phase that takes every stage of the band as far as the band's own
// rows allow (once the grid of the band below is traced too, since a level
// reads no further down than one grid row); a second phase for the rows
// along the band's lower edge, which read the first row of the band below:
// every stage there is final once that band's first phase is done (which
// took each of them past that row), and is never written again by it. Last
// the brightening of the band's rows, once the band above no longer reads
// its first row either. Nothing else of another band is read, and with a
// step that halves evenly, what a band below writes in the row shared with a
// band above (the later stages' samples) lies where no stage of the band
// above reads. A step is ready once the last step it waits for has ended.
// Each thread owns a run of neighbouring bands, the same every frame, and
// takes their ready steps first, so that a band's rows pass from step to
// step within one core's caches rather than from core to core (which, on a
// machine whose cores sit on several dies, cost a good part of every
// step); a thread with none of its own ready takes another's, so the
// frame's last steps still go to every thread.
//
// Sprites and flares follow in pieces of a few rows, each ready once the
// bands under its rows are brightened: a fountain's sprites crowd into a
// few rows, which would leave their band of grid rows working long after
// the others are done, and the first pieces are drawn while the last
// bands are still sampled.
void Tracer::sampleInBands(uint32_t* out, Decorations what, int flares) {
  brightenBands_ = what.brighten;
  const BandLayout bands = bandLayout();
  decorations_ = {false, what.sprites, what.flares};
  flareCount_ = flares;
  pieces_ = what.sprites || flares > 0 ? decorationPieces(workers_->size()) : PieceLayout{0, 1};
  const int steps = kStepsPerBand * bands.count + pieces_.count;
  for (int i = 0; i < steps; ++i) readySteps_[i].store(-1, std::memory_order_relaxed);
  for (int p = 0; p < pieces_.count; ++p) {
    const int top = p * pieces_.rows;
    const int end = std::min(height, top + pieces_.rows);
    pieceWaits_[p].store(brighteningOf(bands, end - 1) - brighteningOf(bands, top) + 1,
                         std::memory_order_relaxed);
  }
  layOutQueues(bands);
  // A band's first phase reads the grid of the band below; telling the
  // quiet cells, also the next band's and the band above's.
  gridsAbove_ = skipsQuietCells_ ? 1 : 0;
  gridsBelow_ = skipsQuietCells_ ? 2 : 1;
  for (int b = 0; b < bands.count; ++b) {
    const bool first = b == 0;
    const bool last = b == bands.count - 1;
    const int grids = std::min(bands.count - 1, b + gridsBelow_) - std::max(0, b - gridsAbove_) + 1;
    bands_[b].waitsOfFirstPhase.store(grids, std::memory_order_relaxed);
    bands_[b].waitsOfSecondPhase.store(last ? 1 : 2, std::memory_order_relaxed);
    bands_[b].waitsOfBrightening.store(first ? 1 : 2, std::memory_order_relaxed);
  }
  // The grid rows wait for nothing: ready from the start, top to bottom,
  // but for the last band's first. Its first phase also samples the rows
  // along the window's lower edge, which find no samples below them and
  // trace every pixel: it is a band's work many times over, and begun
  // last it would be the frame's last.
  auto pushGrid = [&](int b) {
    StepQueue& q = queues_[ownerOfBand(b)];
    const int slot = q.pushed.load(std::memory_order_relaxed);
    readySteps_[q.first + slot].store(kStepsPerBand * b + kGridStep, std::memory_order_relaxed);
    q.pushed.store(slot + 1, std::memory_order_relaxed);
  };
  pushGrid(bands.count - 1);
  for (int b = 0; b < bands.count - 1; ++b) pushGrid(b);
  readyTotal_.steps.store(bands.count, std::memory_order_relaxed);
  stepCount_ = steps;
  // One task per worker, each taking steps until none is left; a worker
  // that comes late finds its queue emptied by the others.
  workers_->run(workers_->size(), [&](int, int worker) {
    for (int step; (step = takeReadyStep(worker)) >= 0;) {
      runBandStep(out, bands, step, tallies_[size_t(worker)]);
    }
  });
}

int Tracer::ownerOfPiece(int p) const {
  return ownerOfBand(nearestBandOf(frameBands_, p * pieces_.rows));
}

void Tracer::layOutQueues(const BandLayout& bands) {
  frameBands_ = bands;
  owners_ = workers_->size();
  for (int w = 0; w < owners_; ++w) {
    queues_[w].pushed.store(0, std::memory_order_relaxed);
    queues_[w].taken.store(0, std::memory_order_relaxed);
    queues_[w].first = 0;
  }
  // Each queue's slots follow those of the queues before it.
  for (int b = 0; b < bands.count; ++b) {
    const int w = ownerOfBand(b);
    if (w + 1 < owners_) queues_[w + 1].first += kStepsPerBand;
  }
  for (int p = 0; p < pieces_.count; ++p) {
    const int w = ownerOfPiece(p);
    if (w + 1 < owners_) queues_[w + 1].first += 1;
  }
  for (int w = 1; w < owners_; ++w) queues_[w].first += queues_[w - 1].first;
}

// The band whose rows hold row y, or the nearest one.
int Tracer::nearestBandOf(const BandLayout& bands, int y) const {
  return std::clamp((y - area_.top) / bands.height, 0, bands.count - 1);
}

int Tracer::brighteningOf(const BandLayout& bands, int y) const {
  if (y < area_.top) return 0;
  // With no row sampled, the one band brightens no rows: the margins are
  // then all that brightens a piece across them.
  if (y >= samplesEnd()) return samplesEnd() > area_.top ? bands.count + 1 : 1;
  return 1 + nearestBandOf(bands, y);
}

// The cells of the last grid row reach a step down, past the window's
// bottom when its rows are not a multiple of the step.
int Tracer::samplesEnd() const {
  return std::min(height,
                  area_.top + countSteps(area_.top, area_.bottom, area_.step) * area_.step);
}

Tracer::BandLayout Tracer::bandLayout() const {
  const int gridRows = countSteps(area_.top, area_.bottom, area_.step);
  // A frame without rows to sample still has one band to brighten.
  const int wanted = std::clamp(gridRows, 1, kBandsPerThread * workers_->size());
  const int rowsPerBand = std::max(1, (gridRows + wanted - 1) / wanted);
  return {std::max(1, (gridRows + rowsPerBand - 1) / rowsPerBand), rowsPerBand * area_.step};
}

int Tracer::bandEnd(const BandLayout& bands, int b) const {
  return b == bands.count - 1 ? area_.bottom : bandTop(bands, b + 1);
}

namespace {

// Rounds of polling for a step that is not ready yet before sleeping.
constexpr int kReadySpins = 4000;

void pauseBriefly() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Counts one of the steps that step waits for as ended; true for the last.
bool endsLastWait(std::atomic<int>& waits) {
  return waits.fetch_sub(1, std::memory_order_acq_rel) == 1;
}

}  // namespace

void Tracer::markReady(int step) {
  const int bandSteps = kStepsPerBand * frameBands_.count;
  StepQueue& q = queues_[step < bandSteps ? ownerOfBand(step / kStepsPerBand)
                                          : ownerOfPiece(step - bandSteps)];
  const int slot = q.pushed.fetch_add(1, std::memory_order_relaxed);
  readySteps_[q.first + slot].store(step, std::memory_order_release);
  readyTotal_.steps.fetch_add(1, std::memory_order_release);
  readyTotal_.steps.notify_all();
}

int Tracer::takeFrom(StepQueue& q) {
  int t = q.taken.load(std::memory_order_relaxed);
  while (t < q.pushed.load(std::memory_order_acquire)) {
    if (!q.taken.compare_exchange_weak(t, t + 1, std::memory_order_relaxed)) continue;
    // Claimed; the step that made it ready stores it right after counting it.
    std::atomic<int>& slot = readySteps_[q.first + t];
    for (int step;; pauseBriefly()) {
      if ((step = slot.load(std::memory_order_acquire)) >= 0) return step;
    }
  }
  return -1;
}

// A task waits only while no step is ready: one is running then, and it
// makes more ready or was the frame's last.
int Tracer::takeReadyStep(int home) {
  for (int spins = 0;;) {
    const int ready = readyTotal_.steps.load(std::memory_order_acquire);
    for (int k = 0; k < owners_; ++k) {
      const int step = takeFrom(queues_[(home + k) % owners_]);
      if (step >= 0) return step;
    }
    // Every step made ready and none left untaken: the frame is shared out.
    if (ready == stepCount_) return -1;
    while (readyTotal_.steps.load(std::memory_order_acquire) == ready) {
      if (++spins > kReadySpins) {
        readyTotal_.steps.wait(ready, std::memory_order_acquire);
        break;
      }
      pauseBriefly();
    }
  }
}

void Tracer::runBandStep(uint32_t* out, const BandLayout& bands, int step, RayTally& tally) {
  if (step >= kStepsPerBand * bands.count) {
    const int top = (step - kStepsPerBand * bands.count) * pieces_.rows;
    decorateRows(out, top, std::min(height, top + pieces_.rows), decorations_, flareCount_);
    return;
  }
  const int b = step / kStepsPerBand;
  switch (step % kStepsPerBand) {
    case kGridStep:
      if (b == 0) brightenMargin(out, bands, {0, area_.top});
      if (b == bands.count - 1) brightenMargin(out, bands, {samplesEnd(), height});
      traceBandGrid(out, bands, b, tally);
      for (int a = std::max(0, b - gridsBelow_); a <= std::min(bands.count - 1, b + gridsAbove_);
           ++a) {
        if (endsLastWait(bands_[a].waitsOfFirstPhase)) markReady(kStepsPerBand * a + kFirstPhaseStep);
      }
      break;
    case kFirstPhaseStep:
      bands_[b].sweep = startSweep(bandTop(bands, b), false);
      // The last band's lower edge is the frame's: nothing is left to follow.
      advanceSweep(out, bands_[b].sweep, bandEnd(bands, b), b == bands.count - 1, tally);
      if (b > 0 && endsLastWait(bands_[b - 1].waitsOfSecondPhase)) {
        markReady(kStepsPerBand * (b - 1) + kSecondPhaseStep);
      }
      if (endsLastWait(bands_[b].waitsOfSecondPhase)) {
        markReady(kStepsPerBand * b + kSecondPhaseStep);
      }
      break;
    case kSecondPhaseStep:
      advanceSweep(out, bands_[b].sweep, bandEnd(bands, b), true, tally);
      if (endsLastWait(bands_[b].waitsOfBrightening)) markReady(kStepsPerBand * b + kBrightenStep);
      if (b < bands.count - 1 && endsLastWait(bands_[b + 1].waitsOfBrightening)) {
        markReady(kStepsPerBand * (b + 1) + kBrightenStep);
      }
      break;
    case kBrightenStep:
      brightenBand(out, bands, b);
      readyPiecesOver(bands, brightenedRows(bands, b));
      break;
  }
}

// The pieces of sprites and flares over rows just brightened, one fewer
// brightening to wait for each.
void Tracer::readyPiecesOver(const BandLayout& bands, RowRange rows) {
  if (pieces_.count == 0 || rows.top >= rows.end) return;
  for (int p = rows.top / pieces_.rows; p <= (rows.end - 1) / pieces_.rows && p < pieces_.count;
       ++p) {
    if (endsLastWait(pieceWaits_[p])) markReady(kStepsPerBand * bands.count + p);
  }
}

void Tracer::traceBandGrid(uint32_t* out, const BandLayout& bands, int b, RayTally& tally) {
  for (int y = bandTop(bands, b); y < bandEnd(bands, b); y += area_.step) {
    traceGridRow(out, y, tally);
  }
}

Tracer::RowRange Tracer::brightenedRows(const BandLayout& bands, int b) const {
  return {bandTop(bands, b), b == bands.count - 1 ? samplesEnd() : bandEnd(bands, b)};
}

void Tracer::brightenMargin(uint32_t* out, const BandLayout& bands, RowRange rows) {
  if (brightenBands_) brightenRows(out, rows.top, rows.end);
  readyPiecesOver(bands, rows);
}

void Tracer::brightenBand(uint32_t* out, const BandLayout& bands, int b) {
  if (!brightenBands_) return;
  const RowRange rows = brightenedRows(bands, b);
  brightenRows(out, rows.top, rows.end);
}

void Tracer::traceGridRow(uint32_t* out, int y, RayTally& tally) {
  uint64_t* misses = nullptr;
  if (skipsQuietCells_) {
    misses = gridMissesOf(gridRowOf(y));
    std::fill(misses, misses + missWords_, uint64_t(0));
  }
  for (int x = area_.left, gx = 0; x <= area_.right - area_.step; x += area_.step, ++gx) {
    const int i = y * width + x;
    sampleEyeRay(out, i, nullptr, true, tally);
    if (misses && !pixelRecords[i].hit) misses[gx >> 6] |= uint64_t(1) << (gx & 63);
  }
}

// Quiet cells pay off only where levels mark samples (grid steps from 4
// on) and every level halves the cells, so that a cell's samples lie
// within it.
void Tracer::lookForQuietCells() {
  gridColumns_ = countSteps(area_.left, area_.right - area_.step + 1, area_.step);
  gridRows_ = countSteps(area_.top, area_.bottom, area_.step);
  skipsQuietCells_ = !drawMisses && area_.halving && area_.step >= 4 && gridColumns_ >= 3 &&
                     gridRows_ >= 3;
  if (!skipsQuietCells_) return;
  missWords_ = (gridColumns_ + 63) / 64;
  const size_t words = size_t(gridRows_) * size_t(missWords_);
  if (gridMisses_.size() < words) gridMisses_.resize(words);
}

uint64_t Tracer::QuietRow::word(int k) const {
  auto allMissed = [&](int j) {
    return j < words ? misses[0][j] & misses[1][j] & misses[2][j] : uint64_t(0);
  };
  // Columns gx, gx + 1 and gx + 2 missed in all three rows.
  const uint64_t m = allMissed(k);
  const uint64_t n = allMissed(k + 1);
  return m & (m >> 1 | n << 63) & (m >> 2 | n << 62);
}

int Tracer::QuietRow::next(int gx, bool quiet) const {
  if (words == 0) return quiet ? columns : gx;
  for (int k = gx >> 6; k < words; ++k) {
    uint64_t bits = quiet ? word(k) : ~word(k);
    if (k == gx >> 6) bits &= ~uint64_t(0) << (gx & 63);
    if (bits) return std::min(columns, k * 64 + std::countr_zero(bits));
  }
  return columns;
}

// Grid row gy's cells: none is quiet in the last two grid rows, whose
// neighbours below are not all sampled by the grid.
Tracer::QuietRow Tracer::quietRow(int gy) const {
  if (!skipsQuietCells_ || gy < 0 || gy + 2 >= gridRows_) return {{}, 0, gridColumns_};
  const uint64_t* row = gridMissesOf(gy);
  return {{row, row + missWords_, row + 2 * missWords_}, missWords_, gridColumns_};
}

// A quiet cell's samples that a busy cell left of it or above it reads:
// those of the shared edge, every second pixel (the samples of the levels
// that mark theirs), as a miss cell would have marked them.
void Tracer::markQuietEdges(int y, const QuietRow& row) {
  const QuietRow above = quietRow(gridRowOf(y) - 1);
  const int step = area_.step;
  for (int gx = row.next(0, true); gx < row.columns; gx = row.next(gx + 1, true)) {
    PixelRecord* corner = pixelRecords + size_t(y) * size_t(width) + size_t(area_.left + gx * step);
    auto mark = [&](PixelRecord& r) {
      r.hit = nullptr;
      r.sampleFrame = frameStamp_;
    };
    if (!above.has(gx)) {
      for (int k = 2; k < step; k += 2) mark(corner[k]);
    }
    if (gx > 0 && !row.has(gx - 1)) {
      for (int k = 2; k < step; k += 2) mark(corner[size_t(k) * size_t(width)]);
    }
  }
}

// Cells whose right and lower neighbours are cells of the same level have
// all four corners sampled already: with a grid step that is a power of
// two, each level samples the corners of the next, and the last one those
// of the 2*2 fill. Only the cells along the right and lower edges (and all
// cells of any other grid step) ask per corner.
bool Tracer::cornersKnown(int x, int y, int s) const {
  return area_.halving && x <= area_.right - area_.step - s && y < area_.bottom - s;
}

void Tracer::refineRow(uint32_t* out, int y, int s, RayTally& tally) {
  const CellLevel level = cellLevel(s);
  const int last = area_.right - area_.step;
  if (!skipsQuietCells_) {
    refineCells(out, level, y, area_.left, last, tally);
    return;
  }
  const QuietRow row = quietRow(gridRowOf(y));
  if (s == area_.step) markQuietEdges(y, row);
  const int step = area_.step;
  row.forEachBusyRun([&](int first, int end) {
    refineCells(out, level, y, area_.left + first * step,
                std::min(last, area_.left + end * step - s), tally);
  });
}

void Tracer::refineCells(uint32_t* out, const CellLevel& level, int y, int x, int lastX,
                         RayTally& tally) {
  const int s = level.s;
  // Those before the row's last cell are inner when the first is.
  if (cornersKnown(x, y, s)) {
    const int innerEnd = std::min(lastX, area_.right - area_.step - s);
    for (; x <= innerEnd; x += s) refineCellOf<true>(out, level, x, y, tally);
  }
  for (; x <= lastX; x += s) refineCell(out, level, x, y, cornersKnown(x, y, s), tally);
}

void Tracer::traceGrid(uint32_t* out) {
  const int step = area_.step;
  forEachCell(*workers_, area_.left, area_.right - step, area_.top, area_.bottom, step,
              [&](int x, int y, int worker) {
                sampleEyeRay(out, y * width + x, nullptr, true, tallies_[size_t(worker)]);
              });
}

// Cells of one level write only their own three new samples and read only
// corners of earlier levels, so they share out freely.
void Tracer::refine(uint32_t* out, int s) {
  const CellLevel level = cellLevel(s);
  forEachCell(*workers_, area_.left, area_.right - area_.step, area_.top, area_.bottom, s,
              [&](int x, int y, int worker) {
                refineCell(out, level, x, y, cornersKnown(x, y, s), tallies_[size_t(worker)]);
              });
}

#if defined(__SSE2__)
// The four edges side by side, one 32-bit lane each: lanes a, b, d, c
// against b, d, c, a. A negative difference p - q becomes q - p - 1 by
// flipping its bits; the unsigned comparison is a signed one of values
// moved down by 2^31.
bool cellEdgesPass(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t threshold) {
  const __m128i p = _mm_set_epi32(int(c), int(d), int(b), int(a));
  const __m128i q = _mm_shuffle_epi32(p, _MM_SHUFFLE(0, 3, 2, 1));
  const __m128i byte = _mm_set1_epi32(0xff);
  auto distance = [](__m128i pc, __m128i qc) {
    const __m128i diff = _mm_sub_epi32(pc, qc);
    return _mm_xor_si128(diff, _mm_srai_epi32(diff, 31));
  };
  const __m128i dg = distance(_mm_and_si128(_mm_srli_epi32(p, 8), byte),
                              _mm_and_si128(_mm_srli_epi32(q, 8), byte));
  const __m128i db = distance(_mm_and_si128(p, byte), _mm_and_si128(q, byte));
  const __m128i key = _mm_add_epi32(_mm_slli_epi32(dg, 16), db);
  const __m128i bias = _mm_set1_epi32(INT32_MIN);
  const __m128i below = _mm_cmplt_epi32(_mm_xor_si128(key, bias),
                                        _mm_xor_si128(_mm_set1_epi32(int(threshold)), bias));
  return _mm_movemask_epi8(below) == 0xffff;
}
#else
bool cellEdgesPass(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t threshold) {
  return colorsPassThreshold(a, b, threshold) && colorsPassThreshold(b, d, threshold) &&
         colorsPassThreshold(d, c, threshold) && colorsPassThreshold(c, a, threshold);
}
#endif

#if defined(__SSE2__)
// The eight coordinate differences side by side (u and v of a, b, d, c
// against those of b, d, c, a). A difference that overflows 32 bits is 2^31
// or more apart, so not near; any other is exact.
bool cellTexCoordsNear(const TexCoord& a, const TexCoord& b, const TexCoord& c,
                       const TexCoord& d) {
  auto coords = [](const TexCoord& p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&p));
  };
  const __m128i ab = _mm_unpacklo_epi64(coords(a), coords(b));
  const __m128i dc = _mm_unpacklo_epi64(coords(d), coords(c));
  const __m128i bd = _mm_unpacklo_epi64(_mm_unpackhi_epi64(ab, ab), dc);
  const __m128i ca = _mm_unpacklo_epi64(_mm_unpackhi_epi64(dc, dc), ab);
  auto nearLanes = [](__m128i p, __m128i q) {
    const __m128i diff = _mm_sub_epi32(p, q);
    const __m128i overflow = _mm_and_si128(_mm_xor_si128(p, q), _mm_xor_si128(p, diff));
    const __m128i within = _mm_and_si128(_mm_cmpgt_epi32(diff, _mm_set1_epi32(-0x8000)),
                                         _mm_cmplt_epi32(diff, _mm_set1_epi32(0x8000)));
    return _mm_andnot_si128(_mm_srai_epi32(overflow, 31), within);
  };
  const __m128i all = _mm_and_si128(nearLanes(ab, bd), nearLanes(dc, ca));
  return _mm_movemask_epi8(all) == 0xffff;
}
#else
namespace {

bool near(const TexCoord& p, const TexCoord& q) {
  return (std::llabs(int64_t(p.u) - q.u) < 0x8000) & (std::llabs(int64_t(p.v) - q.v) < 0x8000);
}

}  // namespace

bool cellTexCoordsNear(const TexCoord& a, const TexCoord& b, const TexCoord& c,
                       const TexCoord& d) {
  return near(a, b) && near(b, d) && near(d, c) && near(c, a);
}
#endif

namespace {

bool edgesPass(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t threshold) {
  return cellEdgesPass(a, b, c, d, threshold);
}

// A textured cell shares its corners' lighting when light, highlight and
// texture coordinates are close along all four edges.
[[gnu::always_inline]] inline bool lightingPasses(const PixelRecord& a, const PixelRecord& b,
                                                  const PixelRecord& c, const PixelRecord& d,
                                                  uint32_t lightThreshold,
                                                  uint32_t highlightThreshold) {
  return edgesPass(a.light, b.light, c.light, d.light, lightThreshold) &&
         edgesPass(a.highlight, b.highlight, c.highlight, d.highlight, highlightThreshold) &&
         cellTexCoordsNear(a.tex, b.tex, c.tex, d.tex);
}

#if defined(__SSE2__)
// Fog, light and highlight lie side by side (with the frame number after
// them): their means are taken in one register, per byte as the single
// means take them, and the top byte of each cleared as they clear it.
static_assert(offsetof(PixelRecord, light) == offsetof(PixelRecord, fog) + 4 &&
                  offsetof(PixelRecord, highlight) == offsetof(PixelRecord, fog) + 8 &&
                  offsetof(PixelRecord, sampleFrame) == offsetof(PixelRecord, fog) + 12,
              "the colour records of a pixel are loaded as one 16-byte row");

__m128i colorRecords(const PixelRecord& p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(&p.fog));
}

// colorMean2 and colorMean4 of four colours side by side.
__m128i colorMean2Lanes(__m128i p, __m128i q) {
  // floor((p + q) / 2) per byte: the common bits plus half the others.
  const __m128i half = _mm_and_si128(_mm_srli_epi16(_mm_xor_si128(p, q), 1), _mm_set1_epi8(0x7f));
  return _mm_and_si128(_mm_add_epi8(_mm_and_si128(p, q), half), _mm_set1_epi32(0xffffff));
}

__m128i colorMean4Lanes(__m128i p, __m128i q, __m128i r, __m128i t) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo =
      _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(p, zero), _mm_unpacklo_epi8(q, zero)),
                    _mm_add_epi16(_mm_unpacklo_epi8(r, zero), _mm_unpacklo_epi8(t, zero)));
  const __m128i hi =
      _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(p, zero), _mm_unpackhi_epi8(q, zero)),
                    _mm_add_epi16(_mm_unpackhi_epi8(r, zero), _mm_unpackhi_epi8(t, zero)));
  const __m128i bytes = _mm_packus_epi16(_mm_srli_epi16(lo, 2), _mm_srli_epi16(hi, 2));
  return _mm_and_si128(bytes, _mm_set1_epi32(0xffffff));
}

// The records of an interpolated sample on a textured surface while its
// cell is worked on, kept in registers: most are never stored, because no
// later level reads them.
struct SampleMeans {
  TexCoord tex;
  __m128i colors;  // fog, light, highlight, as the record's row holds them
};

SampleMeans recordsOf(const PixelRecord& p) { return {p.tex, colorRecords(p)}; }

[[gnu::always_inline]] inline SampleMeans meansOf(const PixelRecord& p, const PixelRecord& q) {
  return {meanCoord(p.tex, q.tex), colorMean2Lanes(colorRecords(p), colorRecords(q))};
}

[[gnu::always_inline]] inline SampleMeans meansOf(const PixelRecord& a, const PixelRecord& b,
                                                  const PixelRecord& c, const PixelRecord& d) {
  return {meanCoord(a.tex, b.tex, c.tex, d.tex),
          colorMean4Lanes(colorRecords(a), colorRecords(b), colorRecords(c), colorRecords(d))};
}

// The means and the frame number in one store.
void storeMeans(PixelRecord& m, const SampleMeans& v, uint32_t frame) {
  m.tex = v.tex;
  const __m128i means = _mm_and_si128(v.colors, _mm_set_epi32(0, -1, -1, -1));
  const __m128i row = _mm_or_si128(means, _mm_slli_si128(_mm_cvtsi32_si128(int(frame)), 12));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&m.fog), row);
}

uint32_t litMeans(uint32_t texel, const SampleMeans& v) { return litTexelRow(texel, v.colors); }

uint32_t litMeansFogged(uint32_t texel, const SampleMeans& v, uint32_t fogColor) {
  return litTexelFoggedRow(texel, v.colors, fogColor);
}
#else
struct SampleMeans {
  TexCoord tex;
  uint32_t fog, light, highlight;
};

SampleMeans recordsOf(const PixelRecord& p) { return {p.tex, p.fog, p.light, p.highlight}; }

SampleMeans meansOf(const PixelRecord& p, const PixelRecord& q) {
  return {meanCoord(p.tex, q.tex), colorMean2(p.fog, q.fog), colorMean2(p.light, q.light),
          colorMean2(p.highlight, q.highlight)};
}

SampleMeans meansOf(const PixelRecord& a, const PixelRecord& b, const PixelRecord& c,
                    const PixelRecord& d) {
  return {meanCoord(a.tex, b.tex, c.tex, d.tex), colorMean4(a.fog, b.fog, c.fog, d.fog),
          colorMean4(a.light, b.light, c.light, d.light),
          colorMean4(a.highlight, b.highlight, c.highlight, d.highlight)};
}

void storeMeans(PixelRecord& m, const SampleMeans& v, uint32_t frame) {
  m.tex = v.tex;
  m.fog = v.fog;
  m.light = v.light;
  m.highlight = v.highlight;
  m.sampleFrame = frame;
}

uint32_t litMeans(uint32_t texel, const SampleMeans& v) {
  return litTexel(texel, v.light, v.highlight);
}

uint32_t litMeansFogged(uint32_t texel, const SampleMeans& v, uint32_t fogColor) {
  return litTexelFogged(texel, v.light, v.highlight, fogColor, v.fog);
}
#endif

// The colours of n interpolated samples on one textured surface: every
// texel looked up first, so that the loads overlap, then lit.
[[gnu::always_inline]] inline void relight(const Tracer& tracer, const Shape* primitive,
                                           const SampleMeans* p, int n, uint32_t* colors) {
  const uint32_t* texture = primitive->texture;
  uint32_t texel[3];
  if (tracer.bilinearTexels) {
    for (int k = 0; k < n; ++k) texel[k] = bilinearTexel(texture, p[k].tex.u, p[k].tex.v);
  } else {
    for (int k = 0; k < n; ++k) texel[k] = texture[texelIndex(p[k].tex.u, p[k].tex.v)];
  }
  if (tracer.fogEnabled) {
    const uint32_t fogColor = tracer.backgroundColor;
    for (int k = 0; k < n; ++k) colors[k] = litMeansFogged(texel[k], p[k], fogColor);
  } else {
    for (int k = 0; k < n; ++k) colors[k] = litMeans(texel[k], p[k]);
  }
}

}  // namespace

void Tracer::refineCell(uint32_t* out, const CellLevel& level, int x, int y, bool inner,
                        RayTally& tally) {
  if (inner) {
    refineCellOf<true>(out, level, x, y, tally);
  } else {
    refineCellOf<false>(out, level, x, y, tally);
  }
}

template <bool kInner>
void Tracer::refineCellOf(uint32_t* out, const CellLevel& level, int x, int y, RayTally& tally) {
  const int w = level.w;
  const int s = level.s;
  const int h = level.h;
  const bool marked = kInner ? level.innerMarked : level.marked;
  const int a = y * w + x;
  const int b = a + s;
  const int c = a + s * w;
  const int d = c + s;
  // Top middle, centre, left middle; the lower two of the last row may
  // fall below the buffer.
  const int m[3] = {a + h, a + h + h * w, a + h * w};
  const int count = kInner || y + h < height ? 3 : 1;
  auto traceNew = [&](const Shape* onlyShape, bool testAll) {
    for (int k = 0; k < count; ++k) sampleEyeRay(out, m[k], onlyShape, testAll, tally);
  };

  // Corners not sampled this frame (beyond the grid or the buffer) count as
  // not matching.
  if (!kInner && !(isSampled(x, y) && isSampled(x + s, y) && isSampled(x, y + s) &&
                  isSampled(x + s, y + s))) {
    traceNew(nullptr, true);
    return;
  }
  PixelRecord* r = level.records;
  const Shape* t = r[a].hit;
  if (r[b].hit != t || r[c].hit != t || r[d].hit != t) {
    traceNew(nullptr, true);
    return;
  }

  auto mark = [&](int k) {
    r[m[k]].hit = t;
    r[m[k]].sampleFrame = level.frame;
  };

  if (!t && !level.drawMisses) {
    // Nothing here but what the buffer already shows: the new samples are
    // misses too, and the output stays untouched.
    if (marked) {
      for (int k = 0; k < count; ++k) mark(k);
    }
    return;
  }

  if (t && t->textured && t->texture) {
    if (!lightingPasses(r[a], r[b], r[c], r[d], level.lightThreshold,
                        level.highlightThreshold)) {
      traceNew(nullptr, true);
      return;
    }
    // The lighting is shared, the texture is looked up afresh. The means
    // are stored only for the next level.
    SampleMeans means[3];
    means[0] = meansOf(r[a], r[b]);
    if (count == 3) {
      means[1] = meansOf(r[a], r[b], r[c], r[d]);
      means[2] = meansOf(r[a], r[c]);
    }
    if (level.nextLevel) {
      for (int k = 0; k < count; ++k) storeMeans(r[m[k]], means[k], level.frame);
    }
    uint32_t colors[3];
    relight(*this, t, means, count, colors);
    for (int k = 0; k < count; ++k) out[m[k]] = colors[k];
    for (int k = 0; k < count && marked; ++k) {
      r[m[k]].hit = t;
      if (!level.nextLevel) r[m[k]].sampleFrame = level.frame;
    }
    return;
  }

  if (!edgesPass(out[a], out[b], out[c], out[d], level.colorThreshold)) {
    // An inside-out primitive alone answers with its near side, which is not
    // the wall of the cavity it carves: those cells see everything.
    const bool alone = t && !t->inverted;
    traceNew(alone ? t : nullptr, !alone && t);
    return;
  }
  const uint32_t mean[3] = {colorMean2(out[a], out[b]), colorMean4(out[a], out[b], out[c], out[d]),
                            colorMean2(out[a], out[c])};
  for (int k = 0; k < count; ++k) {
    out[m[k]] = mean[k];
    if (marked) mark(k);
  }
}

uint32_t Tracer::relightSample(const Shape* primitive, int pixel) const {
  uint32_t color;
  const SampleMeans p = recordsOf(pixelRecords[pixel]);
  relight(*this, primitive, &p, 1, &color);
  return color;
}

// Writes only the pixels between samples and reads only samples.
void Tracer::fill2x2(uint32_t* out) {
  // The fill reaches the window's last row, so a picture that runs to it
  // (the overlay's, down to the bottom of the screen) has no gaps there.
  workers_->run(countSteps(area_.top, area_.bottom, 2),
                [&](int row, int) { fill2x2Row(out, area_.top + row * 2); });
}

namespace {

#if defined(__SSE2__)
// The samples at x, x + 2, x + 4, x + 6 of a row.
__m128i everyOther(const uint32_t* row) {
  return _mm_set_epi32(int(row[6]), int(row[4]), int(row[2]), int(row[0]));
}

// All ones in lane k where the sample at x + 2k of the records' row hit.
__m128i hitsEveryOther(const PixelRecord* row) {
  auto hit = [&](int k) { return row[k].hit ? -1 : 0; };
  return _mm_set_epi32(hit(6), hit(4), hit(2), hit(0));
}

// Four blocks of the 2*2 fill at row: the means between the samples p, q
// (the row's, at x and x + 2) and r, t (the row two below). With misses
// left undrawn, a pixel between misses only keeps what the frame held
// there; otherwise every pixel between is written.
template <bool kDrawMisses>
[[gnu::always_inline]] inline void fillFourBlocks(uint32_t* row, const PixelRecord* records,
                                                  int w) {
  const __m128i p = everyOther(row);
  const __m128i q = everyOther(row + 2);
  const __m128i r = everyOther(row + 2 * w);
  const __m128i t = everyOther(row + 2 * w + 2);
  const __m128i left = colorMean2Lanes(p, r);
  const __m128i centre = colorMean4Lanes(p, q, r, t);
  alignas(16) uint32_t top[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(top), colorMean2Lanes(p, q));
  // The row between is this block's alone; on the samples' row only the
  // pixels between them are, so those are stored one by one.
  uint32_t* between = row + w;
  int topDrawn = 0xf;
  int leftDrawn = 0xf;
  int centreDrawn = 0xf;
  if (!kDrawMisses) {
    const __m128i hp = hitsEveryOther(records);
    const __m128i hq = hitsEveryOther(records + 2);
    const __m128i hr = hitsEveryOther(records + 2 * w);
    const __m128i ht = hitsEveryOther(records + 2 * w + 2);
    auto bits = [](__m128i m) { return _mm_movemask_ps(_mm_castsi128_ps(m)); };
    const __m128i topHits = _mm_or_si128(hp, hq);
    topDrawn = bits(topHits);
    leftDrawn = bits(_mm_or_si128(hp, hr));
    centreDrawn = bits(_mm_or_si128(topHits, _mm_or_si128(hr, ht)));
  }
  if ((leftDrawn & centreDrawn) == 0xf) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(between), _mm_unpacklo_epi32(left, centre));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(between + 4), _mm_unpackhi_epi32(left, centre));
  } else if (leftDrawn | centreDrawn) {
    alignas(16) uint32_t l[4], c[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(l), left);
    _mm_store_si128(reinterpret_cast<__m128i*>(c), centre);
    for (int k = 0; k < 4; ++k) {
      if (leftDrawn >> k & 1) between[2 * k] = l[k];
      if (centreDrawn >> k & 1) between[2 * k + 1] = c[k];
    }
  }
  for (int k = 0; k < 4; ++k) {
    if (kDrawMisses || (topDrawn >> k & 1)) row[2 * k + 1] = top[k];
  }
}
#endif

}  // namespace

// Fills the blocks at x, x + 2, ... while four of them lie before end,
// every one with its three neighbour samples known; the first x not filled.
int Tracer::fillKnownBlocks(uint32_t* out, int y, int x, int end) const {
#if defined(__SSE2__)
  const int w = width;
  const size_t first = size_t(y) * size_t(w);
  if (drawMisses) {
    for (; x + 6 < end; x += 8) fillFourBlocks<true>(out + first + size_t(x), nullptr, w);
  } else {
    for (; x + 6 < end; x += 8) {
      fillFourBlocks<false>(out + first + size_t(x), pixelRecords + first + size_t(x), w);
    }
  }
#else
  (void)out;
  (void)y;
  (void)end;
#endif
  return x;
}

void Tracer::fill2x2Row(uint32_t* out, int y) {
  if (!skipsQuietCells_) {
    fillBlocks(out, y, area_.left, area_.right);
    return;
  }
  // The last two grid columns are never quiet: the last run takes the row
  // to its end.
  const QuietRow row = quietRow(gridRowOf(y));
  const int step = area_.step;
  row.forEachBusyRun([&](int first, int end) {
    fillBlocks(out, y, area_.left + first * step,
               end < row.columns ? area_.left + end * step : area_.right);
  });
}

void Tracer::fillBlocks(uint32_t* out, int y, int x, int end) {
  const int w = width;
  const bool rowBelow = y + 1 < area_.bottom;
  // The blocks whose neighbours cornersKnown vouches for, four at a time.
  if (area_.halving && y < area_.bottom - 2) {
    x = fillKnownBlocks(out, y, x, std::min(end, area_.right - area_.step - 1));
  }
  for (; x < end; x += 2) {
    const int i = y * w + x;
    // Only around samples of this frame; a neighbour sample that does not
    // exist (the column past the grid, the row past the window) repeats
    // the nearest one that does.
    const bool known = cornersKnown(x, y, 2);
    if (!known && !isSampled(x, y)) continue;
    const bool right = known || isSampled(x + 2, y);
    const bool below = known || isSampled(x, y + 2);
    const int iq = right ? i + 2 : i;
    const int ir = below ? i + 2 * w : i;
    const bool all = known || (right && below && isSampled(x + 2, y + 2));
    const int it = all ? i + 2 * w + 2 : right ? iq : ir;
    const uint32_t p = out[i], q = out[iq], r = out[ir], t = out[it];
    // With misses left undrawn, a pixel between misses only is a miss as
    // well: what the frame held there stays (the bars under an overlay).
    auto drawn = [&](int a, int b) {
      return drawMisses || pixelRecords[a].hit || pixelRecords[b].hit;
    };
    if (x + 1 < w && drawn(i, iq)) out[i + 1] = colorMean2(p, q);
    if (!rowBelow) continue;
    if (x + 1 < w && (drawn(i, iq) || drawn(ir, it))) out[i + w + 1] = colorMean4(p, q, r, t);
    if (drawn(i, ir)) out[i + w] = colorMean2(p, r);
  }
}

void Tracer::brightenFrame(uint32_t* out) const { brightenRows(out, 0, height); }

void Tracer::brightenRows(uint32_t* out, int rowBegin, int rowEnd) const {
  const size_t end = size_t(rowEnd) * size_t(width);
  size_t i = size_t(rowBegin) * size_t(width);
#if defined(__SSE2__)
  // Four pixels at a time: the halving per channel is a shift and a mask as
  // below, the saturating add colorAddSat's.
  const __m128i half = _mm_set1_epi32(0x7f7f7f);
  for (; i + 4 <= end; i += 4) {
    auto* p = reinterpret_cast<__m128i*>(out + i);
    const __m128i c = _mm_loadu_si128(p);
    _mm_storeu_si128(p, colorAddSat4(c, _mm_and_si128(_mm_srli_epi32(c, 1), half)));
  }
#endif
  for (; i < end; ++i) {
    const uint32_t c = out[i];
    out[i] = colorAddSat(c, (c >> 1) & 0x7f7f7f);
  }
}
