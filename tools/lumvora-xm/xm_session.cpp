#include "tools/lumvora-xm/xm_session.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sstream>

#include "music/memory_file.h"
#include "music/offline_render.h"
#include "music/xm_loader.h"

namespace {

// Bounds a render whose song never repeats a row (it always does, but a
// limit keeps a tool from running away).
constexpr double kMaxPassSeconds = 3600.0;

void putLe(std::FILE* f, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
}

}  // namespace

bool readFileBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  bytes.clear();
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  bool ok = !std::ferror(f);
  if (!ok) error = path + ": " + std::strerror(errno);
  std::fclose(f);
  return ok;
}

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
                     const std::function<void(int64_t)>& progress) {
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
    if (progress) progress(done);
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

WavWriter::~WavWriter() {
  if (file_) std::fclose(file_);
}

bool WavWriter::open(const std::string& path, int32_t rate, std::string& error) {
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  path_ = path;
  frames_ = 0;
  failed_ = false;
  std::fputs("RIFF", file_);
  putLe(file_, 0, 4);
  std::fputs("WAVEfmt ", file_);
  putLe(file_, 16, 4);
  putLe(file_, 1, 2);  // PCM
  putLe(file_, 2, 2);
  putLe(file_, static_cast<uint32_t>(rate), 4);
  putLe(file_, static_cast<uint32_t>(rate) * 4, 4);
  putLe(file_, 4, 2);
  putLe(file_, 16, 2);
  std::fputs("data", file_);
  putLe(file_, 0, 4);
  return true;
}

void WavWriter::write(const int16_t* frames, int32_t count) {
  if (!file_ || count <= 0) return;
  for (int32_t i = 0; i < count * 2; ++i) putLe(file_, static_cast<uint16_t>(frames[i]), 2);
  frames_ += static_cast<uint64_t>(count);
}

bool WavWriter::close(std::string& error) {
  if (!file_) return false;
  uint64_t dataBytes = frames_ * 4;
  bool ok = dataBytes <= 0xFFFFFFFFull - 36;
  if (ok) {
    ok = std::fseek(file_, 4, SEEK_SET) == 0;
    putLe(file_, static_cast<uint32_t>(36 + dataBytes), 4);
    ok = ok && std::fseek(file_, 40, SEEK_SET) == 0;
    putLe(file_, static_cast<uint32_t>(dataBytes), 4);
  }
  ok = !std::ferror(file_) && ok;
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  if (!ok) error = path_ + ": write failed";
  return ok;
}
