// libFuzzer target: any byte string as an embedded module image. A module
// the loader accepts is also played for a few blocks, so that whatever the
// loader lets through is exercised by the replay engine and the mixer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "music/memory_file.h"
#include "music/offline_render.h"
#include "music/xm_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 24)) return 0;
  std::vector<uint8_t> image(size + 4);
  uint32_t length = uint32_t(size);
  for (int i = 0; i < 4; ++i) image[size_t(i)] = uint8_t(length >> (8 * i));
  if (size) std::memcpy(image.data() + 4, data, size);

  Module module;
  ModuleFile file(memoryFileCallbacks(), image.data());
  if (!loadXm(module, file)) return 0;
  OfflineRenderer renderer;
  renderer.start(&module, 8000);
  for (int block = 0; block < 12; ++block) renderer.renderBlock();
  return 0;
}
