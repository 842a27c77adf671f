// Bounds-checked reading of script bytes (private to the texture generator).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes(bytes) {}

  // False, and nothing read, when fewer than `count` bytes remain.
  bool read(uint8_t* out, size_t count) {
    if (count > bytes.size() - at) return false;
    for (size_t i = 0; i < count; ++i) out[i] = bytes[at + i];
    at += count;
    return true;
  }
  bool read(uint8_t& out) { return read(&out, 1); }
  bool skip(size_t count) {
    if (count > bytes.size() - at) return false;
    at += count;
    return true;
  }
  std::span<const uint8_t> rest() const { return bytes.subspan(at); }
  size_t consumed() const { return at; }

 private:
  std::span<const uint8_t> bytes;
  size_t at = 0;
};
