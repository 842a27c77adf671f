#include "tracer/tracer.h"

#include "tracer/shading.h"

Tracer* gMainTracer = nullptr;
Tracer* gOverlayTracer = nullptr;
Tracer* gStillTracer = nullptr;

Tracer::Tracer(int32_t w, int32_t h)
    : width(w < 0 ? 0 : w), height(h < 0 ? 0 : h), windowRight(width), windowBottom(height) {
  const size_t pixels = size_t(width) * size_t(height);
  rayTable = new Vec3[pixels];
  hitBuffer = new const Shape*[pixels];
  texCoordBuffer = new TexCoord[pixels];
  fogBuffer = new uint32_t[pixels];
  lightBuffer = new uint32_t[pixels];
  highlightBuffer = new uint32_t[pixels];
  sampleStamp_ = std::make_unique<uint32_t[]>(pixels);
  spritePool_ = std::make_unique<Sprite[]>(kMaxSprites);
  ownCamera_ = std::make_unique<Camera>();
  camera = ownCamera_.get();
  setFocalLength(256.0f);
}

Tracer::~Tracer() {
  delete[] rayTable;
  delete[] hitBuffer;
  delete[] texCoordBuffer;
  delete[] fogBuffer;
  delete[] lightBuffer;
  delete[] highlightBuffer;
}

void Tracer::setFocalLength(float f) {
  focalLength = f;
  // Every entry is filled, also the last row and column of an odd size.
  const int halfW = width / 2;
  const int halfH = height / 2;
  for (int r = 0; r < height; ++r) {
    float y = float(halfH - r) * 200.0f / float(height);
    for (int c = 0; c < width; ++c) {
      float x = float(c - halfW) * 320.0f / float(width);
      rayTable[r * width + c] = normalize(Vec3{x, y, f});
    }
  }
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

void Tracer::updateSprites(float dt) {
  for (Sprite* s : sprites) {
    if (!s) continue;
    float speed = length(s->velocity);
    if (speed > 0.0f) {
      Vec3 u = s->velocity / speed;
      SurfaceHit hit = nearestHit(s->position, u, kGeneralRay);
      if (hit.shape && hit.t < kSpanFar && hit.t < speed * dt) {
        Vec3 p = s->position + hit.t * u;
        s->bounce(dt, hit.shape->normalAt(p), hit.t / speed);
        continue;
      }
    }
    s->advance(dt);
  }
}

namespace {

struct ScreenPoint {
  int x, y;
};

// Camera-space point c to a pixel; the image plane spans 320 x 200 units.
ScreenPoint project(Vec3 c, float focalLength, int width, int height) {
  float x = c.x * focalLength / c.z * float(width) / 320.0f + float(width / 2);
  float y = float(height / 2) - c.y * focalLength / c.z * float(height) / 200.0f;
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

}  // namespace

void Tracer::drawSprites(uint32_t* out) {
  for (Sprite*& s : sprites) {
    if (!s) continue;
    if (s->life < 0.0f) {
      s = nullptr;
      continue;
    }
    Vec3 dir;
    if (!seenFromEye(*this, s->position, kGeneralRay, &dir)) continue;
    Vec3 c = camera->worldToCamera.transformPoint(s->position);
    if (!(c.z > 1.0f)) continue;
    ScreenPoint sp = project(c, focalLength, width, height);
    if (!insideWindow(*this, sp)) continue;
    s->canvas = out;
    s->canvasWidth = width;
    s->canvasHeight = height;
    s->draw(sp.x, sp.y, focalLength / (4.0f * c.z));
  }
}

void Tracer::drawFlares(uint32_t* out) {
  const auto* node = lights.head;
  for (int32_t i = 0; i < lightCount && node; ++i, node = node->next) {
    const Light* light = node->item;
    Vec3 e;
    if (!seenFromEye(*this, light->position, kEyeRay, &e)) continue;
    Vec3 c = camera->worldToCamera.transformPoint(light->position);
    if (!(c.z > 0.0f)) continue;
    ScreenPoint sp = project(c, focalLength, width, height);
    if (!insideWindow(*this, sp)) continue;
    if (light->isSpot && !(dot(light->spotDirection, e) > light->cosOuter)) continue;
    flare.lightX = sp.x;
    flare.lightY = sp.y;
    flare.canvas = out;
    flare.canvasWidth = width;
    flare.canvasHeight = height;
    flare.draw();
  }
}
