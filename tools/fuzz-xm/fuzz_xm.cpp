// libFuzzer target: any byte string as an embedded module image. A module
// the loader accepts is also played, at a low rate so that it is cheap, for
// up to 20 s of song or one pass: long enough for envelopes to reach their
// loops and sustain points, for Lxx, retriggers and key offs on later
// ticks, and for sample loops to turn many times.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "music/memory_file.h"
#include "music/offline_render.h"
#include "music/xm_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<uint8_t> image(size + 4);
  uint32_t length = uint32_t(size);
  for (int i = 0; i < 4; ++i) image[size_t(i)] = uint8_t(length >> (8 * i));
  if (size) std::memcpy(image.data() + 4, data, size);

  Module module;
  ModuleFile file(memoryFileCallbacks(), image.data());
  if (!loadXm(module, file)) return 0;
  OfflineRenderer renderer;
  renderer.start(&module, 8000);
  for (int block = 0; block < 1000 && !renderer.passComplete(); ++block) renderer.renderBlock();
  return 0;
}
