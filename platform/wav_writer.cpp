#include "platform/wav_writer.h"

#include <bit>
#include <cerrno>

namespace {

void put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  put16(p, v);
  put16(p + 2, v >> 16);
}

}  // namespace

bool WavWriter::open(const std::string& path, int32_t sampleRate) {
  finish();
  rate_ = sampleRate;
  frames_ = 0;
  failure_ = 0;
  errno = 0;
  file_ = std::fopen(path.c_str(), "wb");
  ok_ = check(file_ != nullptr && sampleRate > 0);
  if (ok_) ok_ = check(writeHeader());
  return ok_;
}

bool WavWriter::check(bool ok) {
  if (!ok && !failure_) failure_ = errno;
  return ok;
}

bool WavWriter::writeHeader() {
  const uint64_t dataBytes = frames_ * 4;
  const auto data = static_cast<uint32_t>(dataBytes > 0xFFFFFFDBu ? 0xFFFFFFDBu : dataBytes);
  uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                   0,   0,   0,   0,   0, 0, 0, 0, 0,   0,   0,   0,   0,   0,   0,   0,
                   0,   0,   0,   0,   'd', 'a', 't', 'a', 0, 0, 0, 0};
  put32(h + 4, 36 + data);
  put32(h + 16, 16);                                  // fmt chunk size
  put16(h + 20, 1);                                   // PCM
  put16(h + 22, 2);                                   // channels
  put32(h + 24, static_cast<uint32_t>(rate_));        // frames per second
  put32(h + 28, static_cast<uint32_t>(rate_) * 4);    // bytes per second
  put16(h + 32, 4);                                   // bytes per frame
  put16(h + 34, 16);                                  // bits per sample
  put32(h + 40, data);
  return std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(h, 1, 44, file_) == 44;
}

bool WavWriter::write(const int16_t* samples, uint32_t frames) {
  static_assert(std::endian::native == std::endian::little, "samples are written as stored");
  if (!ok_) return false;
  errno = 0;
  ok_ = check(std::fwrite(samples, 4, frames, file_) == frames);
  frames_ += frames;
  return ok_;
}

bool WavWriter::finish() {
  if (!file_) return false;
  errno = 0;
  bool ok = ok_ && check(std::fflush(file_) == 0) && check(writeHeader());
  if (!check(std::fclose(file_) == 0)) ok = false;
  file_ = nullptr;
  ok_ = false;
  return ok;
}
