// The contract between the shell and every scene.
#pragma once

#include <cstdint>

// order * 256 + row of the audio now heard; scenes compare its low 16 bits.
using SongPosition = int32_t;

class Scene {
 public:
  // The scene becomes current: attach what it shows, set `output`, and
  // record milliseconds * 0.001 as its time base.
  virtual void start(int32_t position, int32_t milliseconds) = 0;
  // The scene is over: detach what it attached to the shared tracers.
  virtual void finish() = 0;
  // Draw one frame into `output`; false (drawing nothing) once the scene is over.
  virtual bool render(int32_t position, int32_t milliseconds) = 0;
  virtual ~Scene() = default;

  uint32_t* output = nullptr;  // 320x240 pixels 0x00RRGGBB the shell presents
};

// True once `position` (as an unsigned 16-bit value) has reached `end`.
inline bool positionReached(int32_t position, uint32_t end) {
  return static_cast<uint16_t>(position) >= end;
}
