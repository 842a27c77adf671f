// Rendering blocks must not allocate: counts every global allocation while
// blocks of a busy song are rendered.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "music/offline_render.h"
#include "tests/music/busy_song.h"

namespace {
std::atomic<bool> gCounting{false};
std::atomic<int64_t> gAllocations{0};

// Out of line, so that the compiler does not pair an inlined free with the
// operator new it sees and warn about a mismatch.
[[gnu::noinline]] void release(void* p) noexcept { std::free(p); }
}  // namespace

void* operator new(std::size_t size) {
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }

namespace {

TEST(RenderAllocationTest, BlocksRenderWithoutAllocating) {
  std::unique_ptr<Module> module = loadSong(sixteenChannelSong());
  ASSERT_TRUE(module);
  OfflineRenderer renderer;
  renderer.start(module.get(), 44000);
  int64_t sum = 0;
  gAllocations = 0;
  gCounting = true;
  for (int b = 0; b < 500; ++b) sum += renderer.renderBlock()[b];
  gCounting = false;
  EXPECT_EQ(gAllocations.load(), 0);
  EXPECT_NE(sum, 0) << "the song sounds";
}

}  // namespace
