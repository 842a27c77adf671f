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

// For a 96 x 72 overlay at grid step 8 with misses left undrawn, seen from
// the origin along +z: a ball over grid points and two dots that no grid
// point sees, each where a cell next to the ball finds it, on the left edge
// of the cell left of the ball halfway down and on the top edge of the
// cell above it. The cells beyond those, whose own grid corners and those
// of their neighbours right and below all missed, find the dots only
// through the samples those neighbours trace on their shared edges.
struct EdgeDots {
  static constexpr int kW = 96, kH = 72;
  Sphere ball, leftDot, topDot;

  void install(Tracer& t) {
    ball.setColor(0x80c0ff);
    leftDot.setColor(0xffa040);
    topDot.setColor(0x40ff40);
    for (Sphere* s : {&ball, &leftDot, &topDot}) t.addShape(s);
    t.camera->eye = {0.0f, 0.0f, 0.0f};
    t.camera->target = {0.0f, 0.0f, 1.0f};
    t.drawMisses = false;
    t.gridStep = 8;
    t.windowTop = 0;
    t.windowBottom = kH;
  }

  // The frames before, which leave records and grid misses behind: the
  // ball seen everywhere, then over the cell above the top dot (not down to
  // the grid row below it), then nothing.
  void renderEarlierFrames(Tracer& t, uint32_t* out) {
    nowhere();
    ball.position = {0.0f, 0.0f, 20.0f};
    ball.radius = 19.0f;
    t.render(out);
    t.prepareFrame();
    place(t, ball, 80, 12, 9);
    t.render(out);
    nowhere();
    t.render(out);
  }
  void nowhere() {
    for (Sphere* s : {&ball, &leftDot, &topDot}) {
      s->position = {0.0f, 0.0f, -20.0f};
      s->radius = 1.0f;
    }
  }

  // The grid points nearest the dots are 4 pixels away, those of the
  // ball's edge within 18.
  void dots(Tracer& t) {
    t.prepareFrame();
    place(t, ball, 80, 40, 18);
    place(t, leftDot, 56, 36, 3);
    place(t, topDot, 76, 16, 3);
  }

  // s seen at pixel (x, y) with a radius of `radius` pixels, at distance 20.
  static void place(const Tracer& t, Sphere& s, int x, int y, int radius) {
    auto dir = [&](int px, int py) {
      const Vec3 d = t.camera->cameraToWorld.transformDirection(t.rayTable[py * kW + px]);
      return d / length(d);
    };
    s.position = 20.0f * dir(x, y);
    s.radius = 20.0f * std::sin(std::acos(dot(dir(x, y), dir(x - radius, y))));
  }
};
