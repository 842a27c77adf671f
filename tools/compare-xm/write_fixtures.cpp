// lumvora-xm-fixtures DIR: writes the comparison modules as DIR/NAME.xm.
#include <cstdio>
#include <string>

#include "platform/command_line.h"
#include "tools/compare-xm/fixtures.h"

int main(int argc, char** argv) {
  CommandLine cli("lumvora-xm-fixtures", "[options] DIR",
                  "Writes the modules of the player comparison as DIR/NAME.xm.");
  if (!cli.parse(argc, argv)) return cli.exitStatus();
  if (cli.operands().size() != 1) return cli.usageError();
  for (const auto& [name, module] : comparisonFixtures()) {
    std::string path = cli.operands()[0] + "/" + name + ".xm";
    std::vector<uint8_t> bytes = writeXm(module);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close comes first in the condition so that it also runs after a short write. Its result
    // counts because buffered bytes may reach the disk only here.
    if (f) ok = std::fclose(f) == 0 && ok;
    if (!ok) {
      std::fprintf(stderr, "lumvora-xm-fixtures: cannot write %s\n", path.c_str());
      // Stops at the first failure; modules written before it stay in the directory, and their
      // paths have already been printed.
      return 1;
    }
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
