// What the capture tests share: an in-memory capture output that keeps a
// few pixels of every frame and all audio, and scenes that write the song
// position and time they are given into the frame.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/capture_audio_device.h"
#include "platform/capture_output.h"
#include "shell/capture_loop.h"
#include "shell/demo_shell.h"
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

// A whole capture into memory: a 60-frame loader, then scenes ending at
// 0x0200 and at `lastEnd`, with `Music` (built over the capture device)
// streamed by the virtual clock at `fps`.
template <typename Music>
struct CaptureRig {
  MemoryOutput output;
  CaptureAudioDevice device{output};
  Music music{device};
  volatile std::sig_atomic_t stop = 0;
  CaptureDisplay display{output, stop};
  DemoShell shell{display, music};
  ProbeScene loader{1, 0}, first{2, 0x0200}, last;
  std::unique_ptr<CaptureClock> clock;

  CaptureRig(int32_t fps, int32_t rate, uint32_t lastEnd, const uint8_t* image) : last(3, lastEnd) {
    EXPECT_TRUE(allocateFrameBuffers());
    EXPECT_TRUE(music.setManualStream(true));
    shell.scenes.reserve(3);
    shell.scenes.add(&loader);
    shell.scenes.add(&first);
    shell.scenes.add(&last);
    clock = std::make_unique<CaptureClock>(device, output, music, fps, rate);
    shell.setPassHook(clock.get());
    EXPECT_TRUE(shell.run(320, 240, rate, image));
    clock->finish(display.frames());
    shell.shutdown();
  }
  // Output frames from the capture's start to the music's start: the pass
  // on which the loader ended stands for 60 / fps.
  uint64_t silence() const { return clock->audioFramesFor(60); }
};
