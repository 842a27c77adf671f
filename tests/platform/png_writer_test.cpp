#include "platform/png_writer.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <vector>

#include "tests/platform/temp_dir.h"

namespace {

// An enlarged size past libpng's limit is refused before it is computed:
// width * scale must never overflow, whatever scale a caller passes.
TEST(PngWriter, RefusesEnlargedSizesPastTheLimitWithoutWriting) {
  const std::vector<uint32_t> pixels(640 * 4, 0x102030);
  const struct {
    int width, height, scale;
    bool written;
  } cases[] = {
      {640, 4, 8, true},     {640, 4, INT_MAX, false}, {640, 4, 1 << 22, false},
      {640, 4, 1563, false}, {4, 640, 1563, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " * " << c.scale);
    TempDir dir;
    const std::string path = dir / "out.png";
    EXPECT_EQ(writePngRgb(path.c_str(), pixels.data(), c.width, c.height, c.width, c.scale),
              c.written);
    EXPECT_EQ(std::filesystem::exists(path), c.written);
  }
}

}  // namespace
