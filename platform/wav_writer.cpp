/*
 * Gathers 16-bit stereo frames behind a 44-byte RIFF header in one memory buffer and hands that
 * buffer to a descriptor whenever it is full. Both ways of opening end in start, which resets the
 * state and puts a provisional header into the buffer. Finish flushes the rest and, where the
 * descriptor can be rewound, writes the header again with the true sizes. The first failure is
 * kept and blocks further writes until a new output is opened.
 */
#include "platform/wav_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>

#include "platform/stop_signals.h"

namespace {

constexpr size_t kHeaderBytes = 44;
// 256 KiB: about 1.5 s of 44 kHz stereo per write call.
constexpr size_t kBufferBytes = size_t(1) << 18;
// The largest data size whose RIFF size (36 more) still fits 32 bits.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFu - 36;

// Keeps only the low 16 bits of v. put32 relies on that: 0x12345678 is stored as 78 56 34 12.
void put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  put16(p, v);
  put16(p + 2, v >> 16);
}

void makeHeader(uint8_t* h, int32_t rate, uint64_t dataBytes) {
  // The clamp keeps 36 + data from wrapping: at the cap the RIFF size is exactly 0xFFFFFFFF.
  const auto data = static_cast<uint32_t>(dataBytes > kMaxDataBytes ? kMaxDataBytes : dataBytes);
  std::memcpy(h, "RIFF\0\0\0\0WAVEfmt ", 16);
  put32(h + 4, 36 + data);
  put32(h + 16, 16);                                // fmt chunk size
  put16(h + 20, 1);                                 // PCM
  put16(h + 22, 2);                                 // channels
  put32(h + 24, static_cast<uint32_t>(rate));      // frames per second
  put32(h + 28, static_cast<uint32_t>(rate) * 4);  // bytes per second
  put16(h + 32, 4);                                 // bytes per frame
  put16(h + 34, 16);                                // bits per sample
  std::memcpy(h + 36, "data", 4);
  put32(h + 40, data);
}

}  // namespace

// Closes the descriptor but writes nothing: buffered frames and the true sizes reach the file only
// through finish.
WavWriter::~WavWriter() {
  if (fd_ >= 0 && ownsFd_) ::close(fd_);
}

bool WavWriter::open(const std::string& path, int32_t sampleRate, std::string* error, const std::string& name) {
  finish();
  name_ = name.empty() ? path : name;
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  ownsFd_ = true;
  if (fd_ < 0) {
    ok_ = false;
    failure_ = errno;
    error_ = "cannot create '" + name_ + "': " + std::strerror(failure_);
    if (error) *error = error_;
    return false;
  }
  return start(sampleRate, error);
}

bool WavWriter::openDescriptor(int fd, const std::string& name, int32_t sampleRate, std::string* error) {
  finish();
  name_ = name;
  fd_ = fd;
  ownsFd_ = false;
  return start(sampleRate, error);
}

bool WavWriter::start(int32_t sampleRate, std::string* error) {
  rate_ = sampleRate;
  frames_ = 0;
  // Where the header goes back at the end: nowhere on a pipe, or when
  // every write lands at the end anyway.
  off_t at = ::lseek(fd_, 0, SEEK_CUR);
  int flags = ::fcntl(fd_, F_GETFL);
  // The header may start past byte 0, so its offset is remembered. On Linux pwrite appends to an
  // O_APPEND descriptor whatever offset it is given, which would put the header after the sound.
  headerOffset_ = at >= 0 && flags >= 0 && !(flags & O_APPEND) ? at : -1;
  error_.clear();
  failure_ = 0;
  ok_ = sampleRate > 0 || fail(EINVAL, "bad sample rate");
  buffer_.resize(kBufferBytes);
  // Largest sizes until finish knows better: right for a stream that
  // cannot be rewound.
  makeHeader(buffer_.data(), rate_, kMaxDataBytes);
  // The header leaves with the first flush. Its 44 bytes and the buffer size are multiples of 4,
  // so a full buffer ends on a whole frame; the first holds 65525 frames.
  used_ = kHeaderBytes;
  if (!ok_ && error) *error = error_;
  return ok_;
}

bool WavWriter::fail(int reason, const char* what) {
  if (ok_ || error_.empty()) {
    error_ = "cannot write '" + name_ + "': " + (what ? what : std::strerror(reason));
    failure_ = reason;
  }
  ok_ = false;
  return false;
}

bool WavWriter::writeAll(const uint8_t* bytes, size_t count) {
  while (count > 0) {
    ssize_t n = ::write(fd_, bytes, count);
    if (n < 0 && errno == EINTR && !stopRequested()) continue;
    if (n < 0) return fail(errno, errno == EINTR ? "interrupted" : nullptr);
    bytes += n;
    count -= size_t(n);
  }
  return true;
}

bool WavWriter::flush() {
  if (!ok_ || used_ == 0) return ok_;
  bool ok = writeAll(buffer_.data(), used_);
  // Emptied after a failure too; ok_ is false by then, so nothing is sent twice.
  used_ = 0;
  return ok;
}

bool WavWriter::write(const int16_t* samples, uint32_t frames) {
  static_assert(std::endian::native == std::endian::little, "samples are written as stored");
  if (!ok_ || fd_ < 0) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(samples);
  size_t count = size_t(frames) * 4;
  frames_ += frames;
  while (count > 0) {
    // Flushes only when more data is waiting, so an exactly filled buffer stays until the next
    // write or finish.
    if (used_ == buffer_.size() && !flush()) return false;
    size_t n = std::min(count, buffer_.size() - used_);
    std::memcpy(buffer_.data() + used_, bytes, n);
    used_ += n;
    bytes += n;
    count -= n;
  }
  return true;
}

bool WavWriter::finish(std::string* error) {
  if (fd_ < 0) {
    if (error && !error_.empty()) *error = error_;
    return false;
  }
  bool ok = flush();
  // The limit is 1073741814 frames. Beyond it the sound has been written, but the provisional
  // header stays and finish reports failure.
  if (ok && frames_ * 4 > kMaxDataBytes) ok = fail(EFBIG, "more than 4 GiB of sound");
  // A file gets its true sizes; a pipe keeps the open-ended ones.
  if (ok && headerOffset_ >= 0) {
    uint8_t h[kHeaderBytes];
    makeHeader(h, rate_, frames_ * 4);
    // pwrite leaves the file position alone, so a borrowed descriptor still stands after the
    // sound.
    if (::pwrite(fd_, h, kHeaderBytes, headerOffset_) != ssize_t(kHeaderBytes)) ok = fail(errno);
  }
  // close can report a delayed write error, so its result counts unless an earlier failure is
  // already held.
  if (ownsFd_ && ::close(fd_) != 0 && ok) ok = fail(errno);
  fd_ = -1;
  ok_ = false;
  buffer_.clear();
  buffer_.shrink_to_fit();
  if (!ok && error) *error = error_;
  return ok;
}
