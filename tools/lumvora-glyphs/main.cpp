// Writes a picture of the stroke alphabet at several sizes and opacities,
// with a few translucent triangles and a fan of antialiased lines, so that
// a person can judge the font and the rasterisers by eye.
//
//   lumvora-glyphs OUT.png [SCALE]
#include <cstdio>
#include <string>
#include <vector>

#include "gfx2d/font.h"
#include "gfx2d/pixel_ops.h"
#include "platform/command_line.h"
#include "platform/png_writer.h"
#include "platform/safe_files.h"
#include "shell/frame_buffers.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 560;
constexpr uint32_t kBackground = 0x182028;

// Converts to 16.16 fixed point, dropping what is finer than 1/65536: 120.5 becomes 7897088.
constexpr int32_t toFixed(float v) { return static_cast<int32_t>(v * 65536.0f); }

struct TextLine {
  const char* text;
  float size;
  uint32_t colour;
  uint32_t alpha;
};

void drawAlphabet() {
  const TextLine lines[] = {
      {"abcdefghijklmnopqrstuvwxyz", 8, 0xFFFFFF, 0xFFFF},
      {"abcdefghijklmnopqrstuvwxyz", 12, 0xFFFFFF, 0xFFFF},
      {"abcdefghijklm", 24, 0xFFFFFF, 0xFFFF},
      {"nopqrstuvwxyz", 24, 0xFFFFFF, 0xFFFF},
      {"the quick brown fox jumps over", 12, 0xFFD080, 0xC000},
      {"the lazy dog", 16, 0x80C0FF, 0x8000},
      {"faded to a quarter", 16, 0xFFFFFF, 0x4000},
  };
  // Baselines far enough apart for ascenders (2 units) and descenders (1).
  float y = 8;
  float descender = 0;
  for (const TextLine& line : lines) {
    // Leaves room for the descenders above and the ascenders of this line. The first baseline is 8
    // + 0 + 16 + 6 = 30 and the second 30 + 8 + 24 + 6 = 68; the last falls at 370, above the
    // shapes, which begin at 410.
    y += descender + line.size * 2 + 6;
    drawText(line.text, 16, y, line.size, line.colour, line.alpha);
    descender = line.size;
  }
}

void drawShapes() {
  fillTriangle(toFixed(40), toFixed(480), toFixed(200), toFixed(410), toFixed(150), toFixed(550),
               0xFF4040, 0xC000);
  // Overlaps the first triangle, so its half opacity blends over colour already drawn, and its
  // corners fall between pixels.
  fillTriangle(toFixed(120.5f), toFixed(430.25f), toFixed(260.75f), toFixed(500.5f),
               toFixed(90.25f), toFixed(540), 0x40FF40, 0x8000);
  for (int k = 0; k <= 16; ++k) {
    const float t = static_cast<float>(k) / 16.0f;
    // The far ends follow a parabola, which gives the fan many slopes: k = 0 ends at (300, 410), k
    // = 8 straight below the centre at (460, 550), and k = 16 at (620, 410).
    drawLineAA(toFixed(460), toFixed(480), toFixed(300 + 320 * t), toFixed(410 + 140 * (1 - t) * t * 4),
               0xFFFFFF, 0xFFFF);
  }
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine cli("lumvora-glyphs", "[options] OUT.png [SCALE]",
                  "Writes a picture of the stroke font at several sizes and opacities, with "
                  "translucent triangles and a fan of antialiased lines, enlarged SCALE times "
                  "(1..8, default 2).");
  if (!cli.parse(argc, argv)) return cli.exitStatus();
  const std::vector<std::string>& args = cli.operands();
  if (args.empty() || args.size() > 2) return cli.usageError();
  int32_t scale = 2;
  if (args.size() == 2 && !cli.integerOperand(args[1], "SCALE", 1, 8, &scale)) {
    return cli.exitStatus();
  }
  std::vector<uint32_t> frame(kWidth * kHeight, kBackground);
  // The drawing calls name no target; this call is what gives them the buffer. It has to come
  // first, and the vector must not be resized while they draw.
  if (!initRowTable(kWidth, kHeight, frame.data())) return 1;
  drawAlphabet();
  drawShapes();
  std::string error;
  // The callback writes to the path it is handed, not to args[0] itself.
  if (!writeFileStaged(
          args[0],
          [&](const char* staged) {
            return writePngRgb(staged, frame.data(), kWidth, kHeight, kWidth, scale);
          },
          &error)) {
    std::fprintf(stderr, "lumvora-glyphs: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
