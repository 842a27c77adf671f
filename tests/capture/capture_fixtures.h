// What the capture tests share: an in-memory capture output that keeps a
// few pixels of every frame and all audio, and scenes that write the song
// position and time they are given into the frame.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/capture_output.h"
#include "shell/frame_buffers.h"
#include "shell/scene.h"

struct MemoryOutput : CaptureOutput {
  std::vector<std::array<uint32_t, 3>> frames;  // pixels 0..2 of each frame
  std::vector<int16_t> audio;
  bool begin(std::string*) override { return true; }
  bool writeFrame(const uint32_t* frame) override {
    frames.push_back({frame[0], frame[1], frame[2]});
    return true;
  }
  void writeFrames(const int16_t* samples, uint32_t count) override {
    audio.insert(audio.end(), samples, samples + count * 2);
  }
  bool commit(std::string*) override { return true; }
  void discard() override {}
  bool failed() const override { return false; }
  uint64_t outputBytes() const override { return 0; }
};

// Pixel 0: the position, pixel 1: the milliseconds, pixel 2: the scene's
// number; written on start and on every render, so every presented frame
// tells what its scene was last given.
struct ProbeScene : Scene {
  uint32_t id;
  uint32_t end;      // 0: counts frames instead (the loader)
  int32_t frames = 0;
  ProbeScene(uint32_t sceneId, uint32_t endPosition) : id(sceneId), end(endPosition) {}
  void mark(int32_t position, int32_t ms) {
    gFrame[0] = static_cast<uint32_t>(position);
    gFrame[1] = static_cast<uint32_t>(ms);
    gFrame[2] = id;
  }
  void start(int32_t position, int32_t ms) override {
    output = gFrame;
    frames = 0;
    mark(position, ms);
  }
  void finish() override {}
  bool render(int32_t position, int32_t ms) override {
    if (end == 0 ? frames == 60 : positionReached(position, end)) return false;
    ++frames;
    mark(position, ms);
    return true;
  }
};
