/*
 * Renders a module block by block without a device: start readies the song and the ring, and
 * renderBlock then renders the next ring block and keeps its index for the position queries.
 */
#include "music/offline_render.h"

#include "music/replay.h"

void OfflineRenderer::start(Module* module, int32_t rate, int32_t order, float gain) {
  module_ = module;
  stream_.configure(rate);
  resetSong(*module, stream_.voices(), rate);
  // Must follow resetSong, which clears the pending order and the row marks set here.
  startAtOrder(*module, order);
  stream_.setGain(gain);
  stream_.start(module);
  lastBlock_ = 0;
}

void OfflineRenderer::beginNextPass() {
  if (module_) ::beginNextPass(*module_);
}

const int16_t* OfflineRenderer::renderBlock() {
  // Taken before mixBlock advances fillIndex.
  lastBlock_ = stream_.fillIndex();
  stream_.mixBlock();
  return stream_.ring() + size_t(lastBlock_) * size_t(blockFrames()) * 2;
}

int32_t OfflineRenderer::passFramesInBlock() const {
  int32_t end = stream_.passEndFrame();
  return end >= 0 ? end : blockFrames();
}

bool OfflineRenderer::passComplete() const { return module_ && module_->passComplete; }

int32_t OfflineRenderer::order() const { return stream_.record(lastBlock_).order; }
int32_t OfflineRenderer::row() const { return stream_.record(lastBlock_).row; }
int32_t OfflineRenderer::timeMs() const { return stream_.record(lastBlock_).timeMs; }
