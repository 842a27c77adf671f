// lumvora-textures OUTDIR: generates the nineteen textures and writes
// textureNN.png, heightNN.png and sheet.png (all textures, numbered).
#include <cstdio>
#include <string>

#include "platform/command_line.h"
#include "platform/png_writer.h"
#include "texgen/texture_generator.h"
#include "tools/lumvora-textures/contact_sheet.h"

int main(int argc, char** argv) {
  CommandLine cli("lumvora-textures", "[options] OUTDIR",
                  "Generates the nineteen textures and writes textureNN.png, heightNN.png and "
                  "sheet.png (all textures, numbered) into the existing directory OUTDIR.");
  if (!cli.parse(argc, argv)) return cli.exitStatus();
  if (cli.operands().size() != 1) return cli.usageError();
  const std::string dir = cli.operands()[0];
  ContactSheet sheet = makeContactSheet(kTextureCount);
  loadTextureScripts();
  for (int k = 1; k <= kTextureCount; ++k) {
    TextureGenerator& g = *textureGenerator(k);
    if (!g.generate(kStageAll)) {
      std::fprintf(stderr, "texture %d: generation failed\n", k);
      return 1;
    }
    char name[32];
    std::snprintf(name, sizeof name, "/texture%02d.png", k);
    const bool colourWritten = writePngRgb((dir + name).c_str(), g.texture(), 256, 256, 256);
    std::snprintf(name, sizeof name, "/height%02d.png", k);
    const bool heightWritten = writePngGrey((dir + name).c_str(), g.heightMap(), 256, 256, 256);
    if (!colourWritten || !heightWritten) {
      std::fprintf(stderr, "cannot write into %s\n", dir.c_str());
      return 1;
    }
    placeTile(sheet, k - 1, g.texture(), k);
  }
  if (!writePngRgb((dir + "/sheet.png").c_str(), sheet.pixels.data(), sheet.width, sheet.height,
                   sheet.width)) {
    std::fprintf(stderr, "cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
