/*
 * Gives shapes their default behaviour and turns material settings into lookup data ahead of
 * tracing. Whichever colour or texture setter runs last decides the textured flag and the
 * highlight table. Textures are kept by pointer, so the texels must outlive the shape's use of
 * them.
 */
#include "tracer/shape.h"

#include <cmath>
#include <cstdint>

void Shape::prepareFrame(Vec3) {}

void Shape::prepareLight(int, Vec3) {}

HitSpan Shape::intersect(Vec3, Vec3, RayKind) const { return HitSpan{}; }

Vec3 Shape::normalAt(Vec3 p) const { return p; }

TextureCoords Shape::mapTexture(Vec3) const { return {0, 0, tangentU, tangentV}; }

void Shape::setPosition(Vec3 p) { position = p; }

void Shape::setDirection(Vec3 d) { direction = d; }

void Shape::setColor(uint32_t c) {
  color = c;
  textured = false;
  resetRamps();
  // Red and blue scaled together, green alone: no channel spills into the next.
  for (uint32_t i = 0; i < 256; ++i) {
    colorRamp[i] = (((i * (c & 0xff00ffu)) >> 8) & 0xff00ffu) | (((i * (c & 0xff00u)) >> 8) & 0xff00u);
  }
  colorRamp[256] = c;
}

void Shape::setTexture(const uint32_t* tex) {
  textured = true;
  texture = tex;
  resetRamps();
}

void Shape::setTextureSpecular(const uint32_t* tex, int power) {
  texture = tex;
  textured = true;
  // No reset is needed first, since this overwrites all 1025 entries.
  buildSpecularTable(power);
}

void Shape::setReflection(float k) {
  reflective = true;
  // For k from 0 to 1 the multiplication copies one byte into three channels: 0.5 gives 127, hence
  // 0x7f7f7f.
  reflectionLevel = static_cast<uint32_t>(truncToInt(k * 255.0f)) * 0x010101u;
}

void Shape::setTransparency(float k, float index) {
  transparent = true;
  transparency = k;
  transparencyLevel = static_cast<uint32_t>(truncToInt(k * 255.0f)) * 0x010101u;
  refractionIndex = index;
}

void Shape::setTextureScale(float su, float sv) {
  texScaleU = su;
  texScaleV = sv;
}

void Shape::resetRamps() { specularTable.fill(0); }

void Shape::buildSpecularTable(int n) {
  for (int j = 0; j < 1024; ++j) {
    // A negative power would overflow the level; it is held at full white.
    const double level = std::fmin(std::pow(j / 1024.0, n) * 255.0, 255.0);
    // With n = 2, entry 512 is 0.25 · 255 = 63.75, cut to 63.
    const uint32_t g = static_cast<uint32_t>(level);
    specularTable[j] = g * 0x010101u;
  }
  specularTable[1024] = 0xffffffu;
}
