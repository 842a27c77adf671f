#include "tracer/tracer.h"

#include <cstring>
#include <mutex>

#include "tracer/worker_pool.h"

Tracer* gMainTracer = nullptr;
Tracer* gOverlayTracer = nullptr;
Tracer* gStillTracer = nullptr;

namespace {

// Offset of an eye ray, in this tracer's pixels, from the corner of its
// pixel: at scale k the k x k rays of one picture pixel are centred on the
// point where the ray of the picture's own tracer lies.
float rayCentring(int32_t k) { return float(k - 1) * 0.5f; }

using RayTable = std::vector<Vec3>;

// Everything an eye-ray table is computed from.
struct RayGeometry {
  int32_t width, rows, pictureHeight, stripTop, pixelScale;
  float focalLength;
  bool operator==(const RayGeometry& o) const {
    // The focal length by its bits: the table of 0.0f is not that of -0.0f.
    return width == o.width && rows == o.rows && pictureHeight == o.pictureHeight &&
           stripTop == o.stripTop && pixelScale == o.pixelScale &&
           std::memcmp(&focalLength, &o.focalLength, sizeof(float)) == 0;
  }
};

std::shared_ptr<const RayTable> computeRayTable(const RayGeometry& g) {
  auto made = std::make_shared<RayTable>(size_t(g.width) * size_t(g.rows));
  RayTable& table = *made;
  // Every entry is filled, also the last row and column of an odd size.
  const int halfW = g.width / 2;
  const int halfH = g.pictureHeight / 2;
  const float centre = rayCentring(g.pixelScale);
  for (int r = 0; r < g.rows; ++r) {
    float y = (float(halfH - (g.stripTop + r)) + centre) * 200.0f / float(g.pictureHeight);
    for (int c = 0; c < g.width; ++c) {
      float x = (float(c - halfW) - centre) * 320.0f / float(g.width);
      table[r * g.width + c] = normalize(Vec3{x, y, g.focalLength});
    }
  }
  return made;
}

// The tables of the live tracers: the frame tracers of one presentation
// have the same geometry, and one table of a 1280x960 frame is 14.7 MB.
// Entries of tables no tracer holds any more are dropped on the next look-up.
class RayTables {
 public:
  // `held` is the caller's current table, released before a new one is
  // computed so that no two tables of its size are live at once on its
  // account.
  std::shared_ptr<const RayTable> get(const RayGeometry& g, std::shared_ptr<const RayTable>& held) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Entry& e : entries_) {
      if (e.geometry == g) {
        if (auto table = e.table.lock()) return table;
      }
    }
    held.reset();
    std::erase_if(entries_, [](const Entry& e) { return e.table.expired(); });
    auto table = computeRayTable(g);
    entries_.push_back({g, table});
    return table;
  }

 private:
  struct Entry {
    RayGeometry geometry;
    std::weak_ptr<const RayTable> table;
  };
  std::mutex mutex_;
  std::vector<Entry> entries_;
};

RayTables& rayTables() {
  static RayTables tables;
  return tables;
}

}  // namespace

Tracer::Tracer(int32_t w, int32_t h)
    : width(w < 0 ? 0 : w),
      height(h < 0 ? 0 : h),
      pictureHeight(height),
      windowRight(width),
      windowBottom(height) {
  const size_t pixels = size_t(width) * size_t(height);
  pixelRecords = new PixelRecord[pixels]();
  spritePool_ = std::make_unique<Sprite[]>(kMaxSprites);
  spritePlacements_ = std::make_unique<SpritePlacement[]>(kMaxSprites);
  // The process's pool starts with the first tracer, so that frames
  // allocate nothing; a pool set later gets its tallies and bands at its first
  // frame.
  workers_ = &WorkerPool::shared();
  reserveFor(*workers_);
  ownCamera_ = std::make_unique<Camera>();
  camera = ownCamera_.get();
  setFocalLength(256.0f);
}

Tracer::~Tracer() {
  delete[] pixelRecords;
}

void Tracer::setFocalLength(float f) {
  focalLength = f;
  rays_ = rayTables().get({width, height, pictureHeight, stripTop, pixelScale, f}, rays_);
  rayTable = rays_->data();
}

void Tracer::setPixelScale(int32_t k) {
  pixelScale = k < 1 ? 1 : k;
  setFocalLength(focalLength);
}

void Tracer::setStrip(int32_t rows, int32_t top) {
  pictureHeight = rows;
  stripTop = top;
  setFocalLength(focalLength);
}

size_t Tracer::pixelBufferBytes() const {
  return size_t(width) * size_t(height) * (sizeof(Vec3) + sizeof(PixelRecord));
}

void Tracer::setColorThreshold(uint32_t v) { colorThreshold = v * 0x10001u; }
void Tracer::setLightThreshold(uint32_t v) { lightThreshold = v * 0x10001u; }
void Tracer::setHighlightThreshold(uint32_t v) { highlightThreshold = v * 0x10001u; }

void Tracer::addShape(Shape* shape) {
  shapes.append(shape);
  ++shapeCount;
}

bool Tracer::removeShape(const Shape* shape) {
  if (!shapes.remove(shape)) return false;
  --shapeCount;
  return true;
}

bool Tracer::addLight(Light* light) {
  if (lightCount >= kMaxLights) return false;
  lights.append(light);
  ++lightCount;
  return true;
}

bool Tracer::removeLight(const Light* light) {
  if (!lights.remove(light)) return false;
  --lightCount;
  return true;
}

bool Tracer::addSprite(float life, Vec3 position, Vec3 velocity, Vec3 acceleration,
                       const uint32_t* texture, int regionWidth, int regionHeight) {
  // A sprite's size is its life fraction: a life of 0 has no fraction.
  if (!(life > 0.0f)) return false;
  for (int i = 0; i < kMaxSprites; ++i) {
    if (sprites[i]) continue;
    Sprite* slot = sprites[i] = &spritePool_[i];
    *slot = Sprite{};
    slot->lifeSpan = life;
    slot->life = life;
    slot->position = position;
    slot->velocity = velocity;
    slot->acceleration = acceleration;
    slot->texture = texture;
    slot->setSize(regionWidth, regionHeight);
    return true;
  }
  return false;
}

void Tracer::clearSprites() {
  for (Sprite*& slot : sprites) slot = nullptr;
}

namespace {

// Rows per band of the decorations: enough work per band to outweigh taking
// it, enough bands to keep every thread busy.
constexpr int kBandRows = 16;
// Sprite slots moved or placed per task.
constexpr int kSlotsPerTask = 64;

}  // namespace

// Each sprite's move reads the world and writes that sprite alone, so the
// slots share out over the pool.
void Tracer::updateSprites(float dt) {
  WorkerPool& workers = pool ? *pool : WorkerPool::shared();
  workers.run(kMaxSprites / kSlotsPerTask, [&](int task, int) {
    for (int i = task * kSlotsPerTask; i < (task + 1) * kSlotsPerTask; ++i) {
      if (sprites[i]) moveSprite(*sprites[i], dt);
    }
  });
}

void Tracer::moveSprite(Sprite& s, float dt) const {
  float speed = length(s.velocity);
  if (speed > 0.0f) {
    Vec3 u = s.velocity / speed;
    SurfaceHit hit = nearestHit(s.position, u, kGeneralRay);
    if (hit.shape && hit.t < kSpanFar && hit.t < speed * dt) {
      Vec3 p = s.position + hit.t * u;
      s.bounce(dt, hit.shape->normalAt(p), hit.t / speed);
      return;
    }
  }
  s.advance(dt);
}

namespace {

struct ScreenPoint {
  int x, y;
};

// Camera-space point c to a pixel; the image plane spans 320 x 200 units.
// The pixel is the one whose eye ray passes closest (see rayCentring).
ScreenPoint project(Vec3 c, float focalLength, int width, int height, int32_t scale) {
  const float centre = rayCentring(scale);
  float x = c.x * focalLength / c.z * float(width) / 320.0f + float(width / 2) + centre;
  float y = float(height / 2) + centre - c.y * focalLength / c.z * float(height) / 200.0f;
  return {truncToInt(x), truncToInt(y)};
}

// True when nothing hides point from the eye: the nearest hit along the
// ray of the given kind lies strictly beyond it. dir is that ray's unit
// direction.
bool seenFromEye(const Tracer& t, Vec3 point, RayKind kind, Vec3* dir) {
  const Vec3 eye = t.camera->eye;
  const Vec3 v = point - eye;
  const float dist = length(v);
  if (!(dist > 0.0f)) return false;
  *dir = v / dist;
  return t.nearestHit(eye, *dir, kind).t > dist;
}

// Decorations are drawn only where they project inside the sampled window.
bool insideWindow(const Tracer& t, ScreenPoint p) {
  return p.x >= t.windowLeft && p.x < t.windowRight && p.y >= t.windowTop && p.y < t.windowBottom;
}

// Where a decoration at point is drawn: seen from the eye along a ray of
// kind, deeper than minDepth in camera space, projected inside the window.
// False when it is not drawn. dir is the unit direction from the eye, depth
// the camera-space depth.
bool placeOnScreen(const Tracer& t, Vec3 point, RayKind kind, float minDepth, ScreenPoint* at,
                   Vec3* dir, float* depth) {
  if (!seenFromEye(t, point, kind, dir)) return false;
  const Vec3 c = t.camera->worldToCamera.transformPoint(point);
  if (!(c.z > minDepth)) return false;
  *at = project(c, t.focalLength, t.width, t.pictureHeight, t.pixelScale);
  *depth = c.z;
  return insideWindow(t, *at);
}

}  // namespace

bool Tracer::placeSprites(uint32_t* out) {
  bool any = false;
  for (Sprite*& s : sprites) {
    if (s && s->life < 0.0f) s = nullptr;
    if (!s) continue;
    s->canvas = out;
    s->canvasWidth = width;
    s->canvasHeight = pictureHeight;
    s->canvasTop = stripTop;
    any = true;
  }
  if (!any) return false;
  // Each slot's visibility ray and projection, into the slot's own record.
  workers_->run(kMaxSprites / kSlotsPerTask, [&](int task, int) {
    for (int i = task * kSlotsPerTask; i < (task + 1) * kSlotsPerTask; ++i) {
      SpritePlacement& p = spritePlacements_[i];
      p.drawn = false;
      const Sprite* s = sprites[i];
      if (!s) continue;
      ScreenPoint sp;
      Vec3 dir;
      float depth;
      if (!placeOnScreen(*this, s->position, kGeneralRay, 1.0f, &sp, &dir, &depth)) continue;
      p = {true, s->footprint(sp.x, sp.y, focalLength / (4.0f * depth), pixelScale)};
    }
  });
  return true;
}

int Tracer::placeFlares(uint32_t* out) {
  int placed = 0;
  const auto* node = lights.head;
  for (int32_t i = 0; i < lightCount && node; ++i, node = node->next) {
    const Light* light = node->item;
    ScreenPoint sp;
    Vec3 e;
    float depth;
    if (!placeOnScreen(*this, light->position, kEyeRay, 0.0f, &sp, &e, &depth)) continue;
    if (light->isSpot && !(dot(light->spotDirection, e) > light->cosOuter)) continue;
    flarePlacements_[placed++] = {sp.x, sp.y};
  }
  if (placed > 0) {
    // The flare keeps the last light it was drawn for, as after drawing one
    // light after the other.
    flare.lightX = flarePlacements_[placed - 1].x;
    flare.lightY = flarePlacements_[placed - 1].y;
    flare.canvas = out;
    flare.canvasWidth = width;
    flare.canvasHeight = pictureHeight;
    flare.canvasTop = stripTop;
    flare.magnification = pixelScale;
  }
  return placed;
}

void Tracer::decorateRows(uint32_t* out, int rowBegin, int rowEnd, Decorations what,
                          int flares) const {
  if (what.brighten) brightenRows(out, rowBegin, rowEnd);
  // Sprites and flares are placed and clipped on the picture.
  rowBegin += stripTop;
  rowEnd += stripTop;
  if (what.sprites) {
    for (int i = 0; i < kMaxSprites; ++i) {
      const SpritePlacement& p = spritePlacements_[i];
      // Most sprites of a frame lie outside one band's rows.
      if (sprites[i] && p.drawn && p.at.top < rowEnd && p.at.top + p.at.h > rowBegin) {
        sprites[i]->drawRows(p.at, rowBegin, rowEnd);
      }
    }
  }
  const int elements = std::min<int>(flare.elementCount, kMaxFlareElements);
  for (int l = 0; l < flares; ++l) {
    for (int e = 0; e < elements; ++e) {
      flare.drawElementRows(e, flarePlacements_[l].x, flarePlacements_[l].y, rowBegin, rowEnd);
    }
  }
}

int Tracer::placeDecorations(uint32_t* out, Decorations& what) {
  uint32_t* canvas = decorationLayer ? decorationLayer : out;
  if (what.sprites) what.sprites = placeSprites(canvas);
  return what.flares ? placeFlares(canvas) : 0;
}

void Tracer::decorate(uint32_t* out, Decorations what) {
  workers_ = pool ? pool : &WorkerPool::shared();
  const int flares = placeDecorations(out, what);
  if (!what.brighten && !what.sprites && flares == 0) return;
  // One thread draws the whole frame as one band, one pass after the other.
  const int bandRows = workers_->size() == 1 ? std::max(1, height) : kBandRows;
  workers_->run((height + bandRows - 1) / bandRows, [&](int band, int) {
    const int top = band * bandRows;
    decorateRows(out, top, std::min(height, top + bandRows), what, flares);
  });
}

void Tracer::drawSprites(uint32_t* out) { decorate(out, {false, true, false}); }

void Tracer::drawFlares(uint32_t* out) { decorate(out, {false, false, true}); }
