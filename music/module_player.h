// The music player's interface: file callbacks, output, load, play, stop,
// free, and the position queries of the block now audible.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "music/memory_file.h"
#include "music/mixer.h"
#include "music/module.h"
#include "platform/audio_device.h"

class ModulePlayer {
 public:
  ModulePlayer() = default;
  ~ModulePlayer();
  ModulePlayer(const ModulePlayer&) = delete;
  ModulePlayer& operator=(const ModulePlayer&) = delete;

  // The output the player opens in init; set before init.
  void setAudioDevice(AudioDevice* device);
  // Installs the five callbacks when none is null, else uninstalls all.
  // The callbacks stay installed across closeOutput.
  void setFileCallbacks(void* (*open)(const void*), void (*close)(void*),
                        void (*read)(void*, int32_t, void*),
                        void (*seek)(void*, int32_t, int32_t), int32_t (*tell)(void*));
  // Opens the device at `rate` frames per second. False without callbacks,
  // without a device, for a rate of 0 or less, or when the device fails.
  bool init(int32_t rate);
  // Stops any stream, resets and closes the device.
  void closeOutput();
  // Opens `name` through the callbacks and loads it; null on failure.
  Module* loadModule(const void* name, SampleLoader sampleLoader);
  // Stops the stream and releases the module. False for null.
  bool freeModule(Module* module);
  // Resets the song, fills the whole ring, starts the device looping it
  // and, with `startThread`, the stream thread. Without the thread the
  // caller advances the stream with pollStream. Without an open output the
  // ring is filled but nothing plays and the position stays at block 0.
  // The song starts at `startOrder` (order 0 when it is not below the song
  // length). False for null.
  bool play(Module* module, bool startThread = true, int32_t startOrder = 0);
  // Ends the stream thread, stops the device, releases the buffers and
  // silences the module's voices. False for null.
  bool stop(Module* module);
  // Position of the block now audible; 0 for null, before play, after stop.
  // getPosition reads the record once; the three single queries each read
  // it on their own, so the stream may advance between them.
  PositionRecord getPosition(const Module* module) const;
  int32_t getOrder(const Module* module) const;
  int32_t getRow(const Module* module) const;
  int32_t getTime(const Module* module) const;

  // One poll of the stream: reads the device position and re-renders every
  // block the device has finished. The stream thread calls it every 5 ms;
  // without the thread the caller does. Not to be called while the thread
  // runs.
  void pollStream();

  bool isPlaying() const { return stream_.currentModule() != nullptr; }
  const OutputStream& stream() const { return stream_; }

 private:
  void streamThread();
  bool queryable(const Module* module) const;

  AudioDevice* device_ = nullptr;
  bool deviceOpen_ = false;
  FileCallbacks callbacks_;
  OutputStream stream_;
  std::thread thread_;
  std::atomic<bool> busy_{false};
  std::atomic<bool> stopRequest_{false};
  std::atomic<bool> threadDone_{true};
};
