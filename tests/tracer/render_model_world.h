// The world the model tests render: a bumped, textured, reflective floor, a
// textured mirror ball whose texture seam faces the eye, a glass ball, a
// textured ball with a cylinder carved out of it, a point light and a spot.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "tracer/csg_node.h"
#include "tracer/cylinder.h"
#include "tracer/light.h"
#include "tracer/plane.h"
#include "tracer/sphere.h"
#include "tracer/tracer.h"

struct ModelScene {
  // A checker of two near colours with a green line every 64 texels and a
  // little noise, so that a wrong texel shows.
  std::vector<uint32_t> texture = std::vector<uint32_t>(256 * 256);
  std::vector<uint8_t> heights = std::vector<uint8_t>(256 * 256);
  Plane floor;
  Sphere mirror, glass, ball;
  CylinderY bore;
  CsgNode carved{&ball, '-', &bore};
  Light lamp, spot;

  ModelScene() {
    std::mt19937 rng(9);
    for (int i = 0; i < 256 * 256; ++i) {
      const int x = i & 255, y = i >> 8;
      uint32_t c = ((x / 16 + y / 16) & 1) ? 0x906848 : 0x8c6a44;
      if (x % 64 == 0) c = 0x20e020;
      texture[size_t(i)] = c ^ (rng() & 0x070707);
      heights[size_t(i)] = uint8_t(128 + 100 * std::sin(float(x) * 0.3f) * std::cos(float(y) * 0.2f));
    }
    floor.setDirection({0.0f, 1.0f, 0.0f});
    floor.setTextureAxisU({1.0f, 0.0f, 0.0f});
    floor.setTextureAxisV({0.0f, 0.0f, 1.0f});
    floor.setTextureSpecular(texture.data(), 16);
    floor.setTextureScale(2.0f, 2.0f);
    floor.bumped = true;
    floor.bumpMap = heights.data();
    floor.setReflection(0.4f);
    floor.castsShadow = false;
    place(mirror, {-7.0f, 6.0f, 30.0f}, 6.0f);
    mirror.setTextureSpecular(texture.data(), 32);
    mirror.setTextureScale(1.0f, 12.0f);  // v runs through many repeats
    mirror.setReflection(0.7f);
    mirror.setDirection({0.0f, 0.0f, 0.0f});
    place(glass, {2.0f, 3.0f, 22.0f}, 3.0f);
    glass.setColor(0x202020);
    glass.setTransparency(0.6f, 1.5f);
    place(ball, {8.0f, 5.0f, 34.0f}, 5.0f);
    ball.setColor(0x80c0ff);
    place(bore, {6.0f, 0.0f, 31.0f}, 2.0f);
    bore.setColor(0xffa040);
    lamp.position = {-20.0f, 40.0f, 0.0f};
    lamp.setColor(0xd0d0d0);
    spot.position = {10.0f, 30.0f, 20.0f};
    spot.target = {0.0f, 0.0f, 30.0f};
    spot.setColor(0xffe0a0);
    spot.setSpotCone(0.3f, 0.6f);
  }

  template <class Round>
  static void place(Round& shape, Vec3 centre, float radius) {
    shape.position = centre;
    shape.radius = radius;
  }

  // Lists the shapes and lights and places the camera.
  void install(Tracer& t) {
    t.addShape(&floor);
    t.addShape(&mirror);
    t.addShape(&glass);
    t.addShape(&carved);
    t.addLight(&lamp);
    t.addLight(&spot);
    t.ambientColor = 0x202020;
    t.backgroundColor = 0x404040;
    t.camera->eye = {0.0f, 9.0f, 0.0f};
    t.camera->target = {0.0f, 3.0f, 30.0f};
  }
};
