// A 16-bit stereo PCM WAV file written as the frames arrive (through
// stdio's buffer); the sizes in its header are filled in by finish. The one
// WAV writer of the project: the capture's sound and lumvora-xm render.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class WavWriter {
 public:
  WavWriter() = default;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;
  ~WavWriter() { finish(); }

  bool open(const std::string& path, int32_t sampleRate);
  // False once any write has failed.
  bool write(const int16_t* samples, uint32_t frames);
  // Completes the header and closes the file. False when anything failed.
  bool finish();
  uint64_t frames() const { return frames_; }
  // The system's reason (errno) for the first failure, 0 while none has
  // failed or when the call gave none.
  int failure() const { return failure_; }

 private:
  bool writeHeader();
  bool check(bool ok);

  std::FILE* file_ = nullptr;
  int32_t rate_ = 0;
  uint64_t frames_ = 0;
  bool ok_ = false;
  int failure_ = 0;
};
