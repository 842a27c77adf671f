// The module source: five replaceable file callbacks, the memory file that
// implements them over an image embedded in the program, and the loader's
// handle that forwards to whichever callbacks are installed.
#pragma once

#include <cstdint>

// The five file operations the player reads modules through. `name` is
// opaque: for the memory file it is the address of the image's byte count.
struct FileCallbacks {
  void* (*open)(const void* name) = nullptr;
  void (*close)(void* handle) = nullptr;
  void (*read)(void* destination, int32_t count, void* handle) = nullptr;
  // mode 0 from the start, 1 from the current offset, 2 to the end.
  void (*seek)(void* handle, int32_t offset, int32_t mode) = nullptr;
  int32_t (*tell)(void* handle) = nullptr;

  bool complete() const { return open && close && read && seek && tell; }
};

// A read cursor over an embedded module image.
struct MemoryFile {
  int32_t length = 0;
  int32_t position = 0;
  const uint8_t* data = nullptr;
};

// `name` points at a 32-bit little-endian byte count followed by the bytes.
void* memoryFileOpen(const void* name);
void memoryFileClose(void* handle);
// Copies up to `count` bytes; never past the end of the image.
void memoryFileRead(void* destination, int32_t count, void* handle);
// The position is kept within 0..length.
void memoryFileSeek(void* handle, int32_t offset, int32_t mode);
int32_t memoryFileTell(void* handle);

// The callbacks of the memory file, ready to install.
FileCallbacks memoryFileCallbacks();

// The loader's handle: forwards to the installed callbacks; a handle that
// failed to open reads nothing and tells 0.
class ModuleFile {
 public:
  ModuleFile(const FileCallbacks& callbacks, const void* name);
  ~ModuleFile();
  ModuleFile(const ModuleFile&) = delete;
  ModuleFile& operator=(const ModuleFile&) = delete;

  bool isOpen() const { return handle_ != nullptr; }
  void read(void* destination, int32_t count);
  void seek(int32_t offset);
  void seekRelative(int32_t offset);
  int32_t tell();
  // Offset of the end of the file (the position is restored).
  int32_t size();
  void close();

 private:
  FileCallbacks callbacks_;
  void* handle_ = nullptr;
};
