// Shared by the song tests: the embedded image as a module and as bytes,
// the rows each order plays, and running external programs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "music/embedded_song.h"
#include "music/module.h"
#include "tools/lumvora-xm/xm_session.h"

inline uint32_t songImageLength() {
  return kSongImage[0] | kSongImage[1] << 8 | kSongImage[2] << 16 | uint32_t(kSongImage[3]) << 24;
}

inline std::vector<uint8_t> songXmBytes() {
  return std::vector<uint8_t>(kSongImage + 4, kSongImage + 4 + songImageLength());
}

inline std::unique_ptr<Module> loadSong() { return loadModuleImage(kSongImage); }

// Rows each order plays, from the presentation's timing table.
inline const std::vector<int>& rowsPerOrder() {
  static const std::vector<int> rows = {64, 64, 32, 32, 32, 56,  // title
                                        64, 64, 64, 64,          // phrases
                                        64, 64,                  // cube
                                        32, 32, 32, 32,          // tunnel
                                        32, 32, 32, 48,          // bouncing balls
                                        64, 64,                  // greetings
                                        48, 32, 48, 48, 32,      // fountain
                                        64, 64, 64, 64,          // carved ball, credits
                                        64};                     // end
  return rows;
}

// Runs a shell command; its exit status, with stdout and stderr in `output`.
inline int runCommand(const std::string& command, std::string& output) {
  output.clear();
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) output.append(buf, n);
  int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool haveProgram(const std::string& name) {
  std::string out;
  return runCommand("command -v " + name, out) == 0;
}
