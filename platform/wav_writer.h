// The one writer of 16-bit stereo PCM WAV files in the project: frames are
// gathered in a large buffer and written a buffer at a time. The sizes in
// the header are filled in by finish; on a stream that cannot seek back
// (standard output into a pipe) the header keeps the largest sizes, which
// readers take as "until the end of the stream".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class WavWriter {
 public:
  WavWriter() = default;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;
  ~WavWriter();

  // Creates (or truncates) `path`. False with a message naming the file
  // (as `name` when given: the file it will become) and the system's
  // reason.
  bool open(const std::string& path, int32_t sampleRate, std::string* error = nullptr,
            const std::string& name = {});
  // Writes to the open descriptor `fd` (for example standard output),
  // which stays open afterwards; `name` stands for it in messages.
  bool openDescriptor(int fd, const std::string& name, int32_t sampleRate, std::string* error = nullptr);
  // Appends interleaved frames (left sample first). False once any write
  // has failed.
  bool write(const int16_t* samples, uint32_t frames);
  // Writes what is buffered, completes the header and closes the file.
  // False when anything failed, with the first failure's message.
  bool finish(std::string* error = nullptr);
  uint64_t frames() const { return frames_; }
  // The system's reason (errno) for the first failure, 0 while none has
  // failed.
  int failure() const { return failure_; }

 private:
  bool start(int32_t sampleRate, std::string* error);
  bool flush();
  bool writeAll(const uint8_t* bytes, size_t count);
  // Records the first failure: `reason` (errno) and `what` in place of
  // its text when given.
  bool fail(int reason, const char* what = nullptr);

  int fd_ = -1;
  bool ownsFd_ = false;
  std::string name_;
  int64_t headerOffset_ = -1;  // where the header goes back at the end; -1: it cannot
  int32_t rate_ = 0;
  uint64_t frames_ = 0;
  std::vector<uint8_t> buffer_;
  size_t used_ = 0;
  bool ok_ = false;
  std::string error_;
  int failure_ = 0;
};
