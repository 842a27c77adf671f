/*
 * Plays one module at a time on an audio device by keeping a looping ring of blocks filled ahead
 * of the play position. init configures the stream and opens the device, play fills the whole ring
 * before the device starts, and pollStream, called by the stream thread or the caller, then
 * renders over the blocks already played. stop takes this down in a fixed order: thread, device,
 * buffers. busy_ marks a block being rendered, so that stop and freeModule wait for it.
 */
#include "music/module_player.h"

#include <chrono>

#include "music/replay.h"
#include "music/xm_loader.h"

ModulePlayer::~ModulePlayer() {
  Module* module = stream_.currentModule();
  // stop also joins the stream thread; a std::thread destroyed while still joinable would end the
  // program.
  if (module) stop(module);
  if (deviceOpen_) closeOutput();
}

void ModulePlayer::setAudioDevice(AudioDevice* device) { device_ = device; }

void ModulePlayer::setFileCallbacks(void* (*open)(const void*), void (*close)(void*),
                                    void (*read)(void*, int32_t, void*),
                                    void (*seek)(void*, int32_t, int32_t),
                                    int32_t (*tell)(void*)) {
  callbacks_ = FileCallbacks();
  if (!open || !close || !read || !seek || !tell) return;
  callbacks_.open = open;
  callbacks_.close = close;
  callbacks_.read = read;
  callbacks_.seek = seek;
  callbacks_.tell = tell;
}

bool ModulePlayer::init(int32_t rate) {
  if (!callbacks_.complete() || !device_ || rate <= 0) return false;
  // The old stream must end before configure changes the settings and voices it renders with.
  if (deviceOpen_) closeOutput();
  // Configured even when the device fails, so that play still renders.
  stream_.configure(rate);
  if (!device_->open(rate)) return false;
  deviceOpen_ = true;
  return true;
}

void ModulePlayer::closeOutput() {
  // The device must not outlive the ring it plays.
  Module* module = stream_.currentModule();
  if (module) stop(module);
  if (!device_) return;
  device_->reset();
  device_->close();
  deviceOpen_ = false;
}

Module* ModulePlayer::loadModule(const void* name, SampleLoader sampleLoader) {
  Module* module = new Module;
  ModuleFile file(callbacks_, name);
  if (!file.isOpen()) {
    delete module;
    return nullptr;
  }
  module->sampleLoader = sampleLoader;
  bool loaded = loadXm(*module, file);
  file.close();
  if (loaded) return module;
  freeModule(module);
  return nullptr;
}

bool ModulePlayer::freeModule(Module* module) {
  if (!module) return false;
  while (busy_.load(std::memory_order_acquire)) std::this_thread::yield();
  stop(module);
  delete module;
  return true;
}

bool ModulePlayer::play(Module* module, bool startThread, int32_t startOrder) {
  if (!module) return false;
  // Joins the thread of the stream before, so that the voices reset below have no other user and
  // thread_ can be assigned again.
  stop(module);
  if (stream_.settings().rate <= 0) return true;  // never opened: nothing to play at
  // Voices a wider module left playing would go on reading its samples.
  for (int32_t i = 0; i < kMixedVoices; ++i) resetVoice(stream_.voices()[i]);
  resetSong(*module, stream_.voices(), stream_.settings().rate);
  // Set directly in order: resetSong left nextOrder at -1, so the first processTick keeps this
  // order and begins at its row 0.
  if (startOrder > 0 && startOrder < module->songLength) module->order = startOrder;
  stream_.start(module);
  do {
    stream_.mixBlock();
  } while (stream_.fillIndex() != 0);
  if (deviceOpen_) device_->play(stream_.ring(), uint32_t(stream_.settings().ringLength));
  if (deviceOpen_ && startThread) {
    stopRequest_.store(false, std::memory_order_release);
    threadDone_.store(false, std::memory_order_release);
    thread_ = std::thread(&ModulePlayer::streamThread, this);
  }
  return true;
}

bool ModulePlayer::stop(Module* module) {
  if (!module) return false;
  stopRequest_.store(true, std::memory_order_release);
  while (busy_.load(std::memory_order_acquire)) std::this_thread::yield();
  // The thread must be gone before the device is reset and the ring released, as pollStream uses
  // both.
  if (thread_.joinable()) thread_.join();
  bool wasPlaying = stream_.currentModule() != nullptr;
  // Stop the device before its ring goes away.
  if (wasPlaying && deviceOpen_) device_->reset();
  stream_.release();
  Voice* voices = stream_.voices();
  for (int32_t i = 0; i < module->channelCount && i < kVoiceCount; ++i) resetVoice(voices[i]);
  return true;
}

bool ModulePlayer::queryable(const Module* module) const {
  return module && stream_.currentModule() == module;
}

PositionRecord ModulePlayer::getPosition(const Module* module) const {
  return queryable(module) ? stream_.queryRecord() : PositionRecord{};
}

int32_t ModulePlayer::getOrder(const Module* module) const { return getPosition(module).order; }
int32_t ModulePlayer::getRow(const Module* module) const { return getPosition(module).row; }
int32_t ModulePlayer::getTime(const Module* module) const { return getPosition(module).timeMs; }

void ModulePlayer::pollStream() {
  if (!stream_.currentModule() || !deviceOpen_) return;
  const OutputSettings& s = stream_.settings();
  uint64_t bytes = device_->positionBytes();
  // A stereo 16-bit frame has 4 bytes. With, say, a ring of 44000 frames in blocks of 880, byte
  // 180000 is frame 45000, ring frame 1000, block 1.
  int32_t playBlock = int32_t((bytes / 4) % uint64_t(s.ringLength)) / s.blockLength;
  // When the device wraps, fillIndex lies above playBlock; the blocks up to the ring's end are
  // then rendered while playBlock is 0 or 1. With 50 blocks, fillIndex 48 and playBlock 1, blocks
  // 48, 49 and 0 are rendered.
  while (stream_.fillIndex() != playBlock &&
         (stream_.fillIndex() < playBlock || playBlock <= 1)) {
    busy_.store(true, std::memory_order_release);
    // The queries move on to the block now audible before the block just
    // finished is overwritten with sound two seconds ahead.
    stream_.advanceQueryIndex();
    stream_.mixBlock();
    busy_.store(false, std::memory_order_release);
  }
}

void ModulePlayer::streamThread() {
  threadDone_.store(false, std::memory_order_release);
  while (!stopRequest_.load(std::memory_order_acquire)) {
    pollStream();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  threadDone_.store(true, std::memory_order_release);
}
