// lumvora-textures OUTDIR: generates the nineteen textures and writes
// textureNN.png, heightNN.png and sheet.png (all textures, numbered).
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <string>

#include "platform/command_line.h"
#include "platform/png_writer.h"
#include "platform/safe_files.h"
#include "texgen/texture_generator.h"
#include "tools/lumvora-textures/contact_sheet.h"

namespace {

// One picture written whole into the output directory; false after the
// message.
bool writePicture(const std::string& dir, const std::string& name,
                  const std::function<bool(const char*)>& write) {
  std::string error;
  // The callback is handed the path to write, so it must use that argument rather than put dir and
  // name together again.
  if (writeFileStaged(dir + "/" + name, write, &error)) return true;
  std::fprintf(stderr, "lumvora-textures: %s\n", error.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine cli("lumvora-textures", "[options] OUTDIR",
                  "Generates the nineteen textures and writes textureNN.png, heightNN.png and "
                  "sheet.png (all textures, numbered) into the existing directory OUTDIR.");
  if (!cli.parse(argc, argv)) return cli.exitStatus();
  if (cli.operands().size() != 1) return cli.usageError();
  const std::string dir = cli.operands()[0];
  // Checked before the first texture is generated, not at its first write.
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "lumvora-textures: '%s' %s\n", dir.c_str(),
                 ::stat(dir.c_str(), &st) != 0 ? "does not exist" : "is not a directory");
    return 1;
  }
  // Sized for all the textures before the loop, because placeTile writes straight into the buffer
  // and does not grow it.
  ContactSheet sheet = makeContactSheet(kTextureCount);
  loadTextureScripts();
  // Numbers run from 1, in the generator lookup and the file names alike, while the sheet's tiles
  // run from 0, hence k - 1 below. Texture 7 becomes texture07.png and height07.png and lies in
  // tile 6.
  for (int k = 1; k <= kTextureCount; ++k) {
    TextureGenerator& g = *textureGenerator(k);
    // The first failure ends the run; pictures written for earlier textures stay in the directory,
    // and no sheet is written.
    if (!g.generate(kStageAll)) {
      std::fprintf(stderr, "lumvora-textures: texture %d: generation failed\n", k);
      return 1;
    }
    char name[32];
    std::snprintf(name, sizeof name, "texture%02d.png", k);
    if (!writePicture(dir, name, [&](const char* path) {
          return writePngRgb(path, g.texture(), 256, 256, 256);
        })) {
      return 1;
    }
    std::snprintf(name, sizeof name, "height%02d.png", k);
    if (!writePicture(dir, name, [&](const char* path) {
          return writePngGrey(path, g.heightMap(), 256, 256, 256);
        })) {
      return 1;
    }
    // The tile is a copy, so the sheet no longer depends on the generator's buffer once this
    // returns.
    placeTile(sheet, k - 1, g.texture(), k);
  }
  const bool sheetWritten = writePicture(dir, "sheet.png", [&](const char* path) {
    return writePngRgb(path, sheet.pixels.data(), sheet.width, sheet.height, sheet.width);
  });
  return sheetWritten ? 0 : 1;
}
