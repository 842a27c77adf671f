// The shared tracers and frame buffers of the scene tests, and the
// check that every test gives back what it attached.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "scenes/shared_resources.h"
#include "shell/frame_buffers.h"
#include "shell/scene.h"
#include "tracer/tracer.h"

class SharedTracersTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { setUpAtFrameScale(1); }
  // At frame scale k, texels bilinear above 1 as the program has them.
  static void setUpAtFrameScale(int32_t k) {
    ASSERT_TRUE(allocateFrameBuffers(k));
    createSharedTracers(false, k > 1);
  }
  void TearDown() override {
    EXPECT_EQ(gMainTracer->shapeCount, 0) << "a test left shapes in the main tracer";
    EXPECT_EQ(gMainTracer->lightCount, 0);
    EXPECT_EQ(gOverlayTracer->shapeCount, 0);
    EXPECT_EQ(gOverlayTracer->lightCount, 0);
    EXPECT_EQ(spriteCount(*gMainTracer), 0);
  }
  static int spriteCount(const Tracer& t) {
    return static_cast<int>(std::count_if(std::begin(t.sprites), std::end(t.sprites),
                                          [](const Sprite* s) { return s != nullptr; }));
  }
};

// The item at list position i, null past the end.
template <typename T>
const T* listed(const ObjectList<T>& list, int i) {
  const typename ObjectList<T>::Node* n = list.head;
  for (; n && i > 0; --i) n = n->next;
  return n ? n->item : nullptr;
}

// A scene with the position and time it starts at in the presentation.
struct Staged {
  const char* name;
  Scene* scene;
  int32_t startPosition;
  int32_t startMs;
  uint32_t end;
  // Columns of the lower bar left black: the tunnel's ball covers the
  // right of it.
  int bottomBarColumns = kBaseFrameWidth;
};
