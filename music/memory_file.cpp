/*
 * Serves a module image held in memory through file-style callbacks. memoryFileOpen allocates a
 * cursor that the other callbacks take as their handle, and ModuleFile owns one such handle and
 * closes it when destroyed. The cursor only points into the image, so the image must outlive it.
 */
#include "music/memory_file.h"

#include <cstring>

void* memoryFileOpen(const void* name) {
  const uint8_t* image = static_cast<const uint8_t*>(name);
  MemoryFile* file = new MemoryFile;
  // Assembled byte by byte, so neither host byte order nor alignment matters: 10 27 00 00 in hex
  // gives 10000.
  uint32_t length = uint32_t(image[0]) | uint32_t(image[1]) << 8 |
                    uint32_t(image[2]) << 16 | uint32_t(image[3]) << 24;
  // A count that does not fit the signed field would make every offset
  // negative; such an image reads as empty.
  file->length = length > 0x7FFFFFFFu ? 0 : int32_t(length);
  file->position = 0;
  file->data = image + 4;
  return file;
}

void memoryFileClose(void* handle) { delete static_cast<MemoryFile*>(handle); }

void memoryFileRead(void* destination, int32_t count, void* handle) {
  MemoryFile* file = static_cast<MemoryFile*>(handle);
  if (count <= 0) return;
  // With length 100 and position 90, a request for 20 copies 10. At the end the count becomes 0
  // and the destination stays untouched; the caller is not told.
  if (int64_t(file->position) + count >= file->length) count = file->length - file->position;
  if (count <= 0) return;
  std::memcpy(destination, file->data + file->position, size_t(count));
  file->position += count;
}

void memoryFileSeek(void* handle, int32_t offset, int32_t mode) {
  MemoryFile* file = static_cast<MemoryFile*>(handle);
  // Held in 64 bits so that a large relative offset cannot overflow before the clamps below.
  int64_t position = file->position;
  if (mode == 0) position = offset;
  else if (mode == 1) position += offset;
  else if (mode == 2) position = file->length;
  if (position > file->length) position = file->length;
  if (position < 0) position = 0;
  file->position = int32_t(position);
}

int32_t memoryFileTell(void* handle) { return static_cast<MemoryFile*>(handle)->position; }

FileCallbacks memoryFileCallbacks() {
  FileCallbacks callbacks;
  callbacks.open = memoryFileOpen;
  callbacks.close = memoryFileClose;
  callbacks.read = memoryFileRead;
  callbacks.seek = memoryFileSeek;
  callbacks.tell = memoryFileTell;
  return callbacks;
}

ModuleFile::ModuleFile(const FileCallbacks& callbacks, const void* name) : callbacks_(callbacks) {
  // An incomplete set leaves handle_ null, so the other methods need to test only the handle.
  if (callbacks_.complete()) handle_ = callbacks_.open(name);
}

ModuleFile::~ModuleFile() { close(); }

void ModuleFile::read(void* destination, int32_t count) {
  if (handle_) callbacks_.read(destination, count, handle_);
}

void ModuleFile::seek(int32_t offset) {
  if (handle_) callbacks_.seek(handle_, offset, 0);
}

void ModuleFile::seekRelative(int32_t offset) {
  if (handle_) callbacks_.seek(handle_, offset, 1);
}

int32_t ModuleFile::tell() { return handle_ ? callbacks_.tell(handle_) : 0; }

int32_t ModuleFile::size() {
  if (!handle_) return 0;
  int32_t here = tell();
  callbacks_.seek(handle_, 0, 2);
  int32_t end = tell();
  seek(here);
  return end;
}

void ModuleFile::close() {
  if (handle_) callbacks_.close(handle_);
  // Cleared so that the destructor does not close the handle again after an explicit close.
  handle_ = nullptr;
}
