// Fixed test worlds for the tracer: the pictures of the preview tool and
// the scenes the render benchmarks trace.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tracer/light.h"
#include "tracer/shape.h"
#include "tracer/tracer.h"

// The two sampling set-ups of the presentation: 320x240 with the adaptive
// sampler (grid 8, thresholds 16/32/16, depth 2, fog to 500, rows 30 to
// 209) and 640x480 traced in full (depth 5, fog to 2000, rows 15 to 464).
enum class PreviewSetup { kAdaptive320, kFull640 };

std::unique_ptr<Tracer> makePreviewTracer(PreviewSetup setup);

// Textures made once per process.
struct PreviewTextures {
  std::vector<uint32_t> checker;      // blue and grey squares of 32 texels
  std::vector<uint32_t> marble;       // warm stripes
  std::vector<uint8_t> bumps;         // height map of round bumps
  std::vector<uint32_t> particle;     // soft dot inside the centre 28x28
  std::vector<uint32_t> glow;         // soft disc over the whole texture
  std::vector<uint32_t> flare[5];     // glow, rings and spots of the flare
};
const PreviewTextures& previewTextures();

// A world owns its shapes and lights and installs them into a tracer.
struct PreviewWorld {
  std::string name;
  Vec3 eye{0.0f, 0.0f, 0.0f};
  Vec3 target{0.0f, 0.0f, 1.0f};
  std::vector<std::unique_ptr<Shape>> owned;
  std::vector<Shape*> shapes;  // top-level, in list order
  std::vector<Light*> lights;
  bool flared = false;     // install the five-element flare
  bool fountain = false;   // emit particles in step()
  uint32_t random = 1;     // the fountain's generator state

  // Adds the shapes and lights, places the camera, sets the flare.
  void install(Tracer& tracer) const;
  // One frame of animation: the fountain emits and moves its particles.
  void step(Tracer& tracer);
};

// "csg", "spots", "glass", "fog", "box", "blob", "fountain", "flare".
const std::vector<std::string>& previewWorldNames();
std::unique_ptr<PreviewWorld> makePreviewWorld(const std::string& name);
