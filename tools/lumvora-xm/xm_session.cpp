#include "tools/lumvora-xm/xm_session.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "music/memory_file.h"
#include "music/offline_render.h"
#include "music/xm_loader.h"

namespace {

// Bounds a render whose song never repeats a row (it always does, but a
// limit keeps a tool from running away).
constexpr double kMaxPassSeconds = 3600.0;

}  // namespace

std::vector<uint8_t> makeModuleImage(const std::vector<uint8_t>& xm) {
  std::vector<uint8_t> image(xm.size() + 4);
  uint32_t n = static_cast<uint32_t>(xm.size());
  for (int i = 0; i < 4; ++i) image[i] = static_cast<uint8_t>(n >> (8 * i));
  std::copy(xm.begin(), xm.end(), image.begin() + 4);
  return image;
}

std::unique_ptr<Module> loadModuleImage(const uint8_t* image, std::string* reason) {
  auto module = std::make_unique<Module>();
  ModuleFile file(memoryFileCallbacks(), image);
  if (!file.isOpen() || !loadXm(*module, file, reason)) return nullptr;
  return module;
}

std::string describeModule(const Module& m) {
  std::ostringstream out;
  out << "channels:    " << m.channelCount << "\n"
      << "patterns:    " << m.patternCount << "\n"
      << "instruments: " << m.instrumentCount << "\n"
      << "song length: " << m.songLength << "\n"
      << "restart:     " << m.restartPosition << "\n"
      << "flags:       " << m.flags << (m.flags & 1 ? " (linear frequencies)" : " (Amiga frequencies)") << "\n"
      << "speed:       " << m.defaultSpeed << "\n"
      << "bpm:         " << m.defaultBpm << "\n"
      << "orders:     ";
  for (int i = 0; i < m.songLength && i < kOrderTableSize; ++i) out << ' ' << int(m.orderTable[i]);
  out << "\n";
  return out.str();
}

int64_t renderModule(Module& module, int32_t rate, double seconds, const FrameSink& sink,
                     const std::function<bool(int64_t)>& progress) {
  OfflineRenderer renderer;
  renderer.start(&module, rate);
  const bool onePass = seconds <= 0.0;
  const int64_t limit = static_cast<int64_t>(std::llround((onePass ? kMaxPassSeconds : seconds) * rate));
  int64_t done = 0;
  while (done < limit) {
    const int16_t* block = renderer.renderBlock();
    int64_t frames = onePass ? renderer.passFramesInBlock() : renderer.blockFrames();
    frames = std::min<int64_t>(frames, limit - done);
    sink(block, static_cast<int32_t>(frames));
    done += frames;
    if (progress && !progress(done)) break;
    if (onePass && renderer.passComplete()) break;
  }
  return done;
}

std::vector<BlockPosition> songBlockPositions(Module& module, int32_t rate) {
  OfflineRenderer renderer;
  renderer.start(&module, rate);
  std::vector<BlockPosition> positions;
  int64_t done = 0;
  const int64_t limit = static_cast<int64_t>(kMaxPassSeconds * rate);
  while (done < limit) {
    renderer.renderBlock();
    done += renderer.blockFrames();
    positions.push_back({renderer.order(), renderer.row(), renderer.timeMs(), done});
    if (renderer.passComplete()) break;
  }
  return positions;
}
