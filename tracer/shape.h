#pragma once

#include <array>
#include <cstdint>

#include "tracer/hit_span.h"
#include "tracer/vec3.h"

inline constexpr int kColorRampSize = 257;
inline constexpr int kSpecularTableSize = 1025;
inline constexpr int kTextureSize = 256;

// Texture coordinates of a surface point in 1/256 texel units (texel column
// (u >> 8) & 255, row (v >> 8) & 255), together with the bump tangents at
// that point. Returning the tangents instead of storing them keeps tracing
// free of writes to shared shapes.
struct TextureCoords {
  int32_t u;
  int32_t v;
  Vec3 tangentU;
  Vec3 tangentV;
};

// The primitives whose nearest hit the tracer asks without a virtual call
// (nearestHitOf); every other shape is kOther.
enum class PrimitiveKind : uint8_t {
  kOther,
  kSphere,
  kPlane,
  kCylinderX,
  kCylinderY,
  kCylinderZ,
};

// Base of everything the tracer holds: primitives, CSG nodes and lights.
// The seven virtual operations keep this slot order in every class. After
// prepareFrame and prepareLight the remaining queries only read the shape.
class Shape {
 public:
  Vec3 position{0.0f, 0.0f, 0.0f};
  // Euler angles (sphere, box), unit normal (plane) or texture angle
  // offsets (cylinders).
  Vec3 direction{0.0f, 1.0f, 0.0f};
  uint32_t color = 0;
  // Entry i is color scaled by i/256 per channel; entry 256 is color.
  std::array<uint32_t, kColorRampSize> colorRamp{};
  // Grey highlight level by lambert cosine (index cos·1024).
  std::array<uint32_t, kSpecularTableSize> specularTable{};
  bool textured = false;
  const uint32_t* texture = nullptr;  // 256x256 texels, not owned
  bool reflective = false;
  uint32_t reflectionLevel = 0;  // grey 0x00LLLLLL
  bool transparent = false;
  float transparency = 0.0f;      // light transmission for shadows
  uint32_t transparencyLevel = 0;  // grey 0x00LLLLLL for colour
  float refractionIndex = 1.0f;
  bool bumped = false;
  const uint8_t* bumpMap = nullptr;  // 256x256 heights, not owned
  bool inverted = false;  // inside out: the subtrahend of a CSG difference
  bool castsShadow = true;
  // Set by the constructors of Sphere, Plane and the axis cylinders alone,
  // whose intersect no class overrides.
  PrimitiveKind primitiveKind = PrimitiveKind::kOther;
  float texScaleU = 1.0f;
  float texScaleV = 1.0f;
  Vec3 tangentU{0.0f, 0.0f, 0.0f};  // fixed tangents where a shape has them
  Vec3 tangentV{0.0f, 0.0f, 0.0f};

  Shape() = default;
  virtual ~Shape() = default;
  Shape(const Shape&) = delete;
  Shape& operator=(const Shape&) = delete;

  // 0: cache the eye-relative terms for the coming frame.
  virtual void prepareFrame(Vec3 eye);
  // 1: cache the terms of light lightIndex (0..15) at lightPosition.
  virtual void prepareLight(int lightIndex, Vec3 lightPosition);
  // 2: the intervals of the unit-direction ray inside the solid; the base
  // answers an empty span.
  virtual HitSpan intersect(Vec3 origin, Vec3 dir, RayKind kind) const;
  // 3: the outward unit normal at a surface point; the base returns p.
  virtual Vec3 normalAt(Vec3 p) const;
  // 4: texture coordinates and tangents; the base gives (0, 0) and the
  // shape's tangent fields.
  virtual TextureCoords mapTexture(Vec3 p) const;
  // 5, 6: placement.
  virtual void setPosition(Vec3 p);
  virtual void setDirection(Vec3 d);

  // Flat colour with its ramp; clears the texture flag and the highlight.
  void setColor(uint32_t c);
  // Textured surface without highlight.
  void setTexture(const uint32_t* tex);
  // Textured surface with a highlight of the given power.
  void setTextureSpecular(const uint32_t* tex, int power);
  void setReflection(float k);
  void setTransparency(float k, float index);
  void setTextureScale(float su, float sv);
  // No highlight.
  void resetRamps();
  // Entry j = trunc((j/1024)^n · 255) as grey, entry 1024 white.
  void buildSpecularTable(int n);
};

// Float to integer by truncation toward zero, saturated at the int32 range
// (NaN gives 0) so that far-away points cannot overflow the conversion.
inline int32_t truncToInt(float x) {
  if (x >= 2147483648.0f) return INT32_MAX;
  if (x > -2147483648.0f) return static_cast<int32_t>(x);
  if (x <= -2147483648.0f) return INT32_MIN;
  return 0;  // NaN
}
