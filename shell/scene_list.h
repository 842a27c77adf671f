// The scenes in playing order. The list does not own them.
#pragma once

#include <cstdint>
#include <memory>

#include "shell/scene.h"

class SceneList {
 public:
  // Room for `capacity` scenes; empties the list.
  void reserve(int32_t capacity);
  // Appends `scene` while there is room; otherwise does nothing.
  void add(Scene* scene);

  int32_t capacity() const { return capacity_; }
  int32_t count() const { return count_; }
  Scene* operator[](int32_t i) const { return items_[i]; }

 private:
  std::unique_ptr<Scene*[]> items_;
  int32_t capacity_ = 0;
  int32_t count_ = 0;
};
