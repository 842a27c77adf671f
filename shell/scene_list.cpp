/*
 * Keeps scene pointers in a fixed-size array that reserve allocates and add fills in playing
 * order.
 */
#include "shell/scene_list.h"

#include <new>

void SceneList::reserve(int32_t capacity) {
  items_.reset();
  capacity_ = 0;
  count_ = 0;
  if (capacity <= 0) return;
  // A failed allocation gives null, so capacity stays 0 and add ignores every scene.
  items_.reset(new (std::nothrow) Scene*[capacity]());
  if (items_) capacity_ = capacity;
}

void SceneList::add(Scene* scene) {
  if (count_ < capacity_ && scene) items_[count_++] = scene;
}
