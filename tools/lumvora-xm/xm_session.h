// What the standalone player and the song checks share: loading a module
// from a file or from bytes, describing it, and rendering it through the
// mixer's block path over a chosen stretch of the song.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "music/module.h"
#include "music/offline_render.h"

// The largest module file read: far above any real module, small enough
// that a wrong file (or /dev/zero) is refused before it costs memory.
constexpr uint64_t kMaxModuleBytes = uint64_t(64) << 20;

// The module image format: a 32-bit little-endian byte count, then the bytes.
std::vector<uint8_t> makeModuleImage(const std::vector<uint8_t>& xm);

// Loads a length-prefixed image; null when the loader rejects it, with its
// reason in `reason` when given.
std::unique_ptr<Module> loadModuleImage(const uint8_t* image, std::string* reason = nullptr);

// Reads FILE (a regular file of at most kMaxModuleBytes) into `image` and
// loads it; null with "FILE: reason" in `error`.
std::unique_ptr<Module> loadModuleFile(const std::string& path, std::vector<uint8_t>& image,
                                       std::string& error);

// The header facts, names and one-pass duration, one per line, as
// `lumvora-xm info` prints them (renders the song once to time it).
std::string describeModule(Module& module);

// Where rendering starts and when it stops.
struct RenderPlan {
  int32_t rate = 44000;
  int32_t startOrder = 0;
  double seekSeconds = 0.0;  // song time skipped at the start
  double endSeconds = 0.0;   // song time (from the start order) to stop at; 0: none
  double seconds = 0.0;      // exactly this much sound, whatever the song does; 0: by passes
  int32_t passes = 1;        // passes of the song to play; 0: endless
  double gainDb = 0.0;
};

// Bounds a render whose song never ends a pass (the pass detection always
// ends one, but a limit keeps a tool from running away).
constexpr double kMaxPassSeconds = 3600.0;

// Walks a module's song as a plan says, a block at a time.
class SongCursor {
 public:
  // Restarts the song at the plan's order and skips to its seek time.
  void start(Module& module, const RenderPlan& plan);
  // The next frames (interleaved stereo, valid until the next call); a
  // count of 0 at the end of the plan.
  int32_t next(const int16_t** frames);
  // Moves to song time `seconds` from the start order (rendering again
  // from the start order when going back); the plan's end still holds.
  void seek(double seconds);
  // Restarts at `order` (clamped to the song), keeping the rest of the plan.
  void restartAt(int32_t order);

  bool finished() const { return finished_; }
  // True when the plan was cut at kMaxPassSeconds per pass before its
  // passes ended.
  bool capped() const { return capped_; }
  double seconds() const { return double(songFrame_) / plan_.rate; }
  int32_t order() const { return renderer_.order(); }
  int32_t row() const { return renderer_.row(); }
  int32_t startOrder() const { return plan_.startOrder; }
  int32_t passesDone() const { return passesDone_; }

 private:
  void restart();
  const int16_t* renderRun(int32_t& count);

  Module* module_ = nullptr;
  RenderPlan plan_;
  OfflineRenderer renderer_;
  int64_t songFrame_ = 0;  // frames from the start order to the next one delivered
  int64_t endFrame_ = -1;  // -1: none
  int32_t passesDone_ = 0;
  bool finished_ = false;
  bool capped_ = false;
  bool capLimited_ = false;  // the end frame is the cap
};

// Renders `module` at `rate` frames per second through the block renderer:
// `seconds` of sound, or with `seconds` <= 0 exactly one pass of the song
// (up to where it would enter a row it has already played). `sink` gets
// every run of interleaved stereo frames; `progress`, when set, gets the
// frames done after each block. Returns the frames rendered.
using FrameSink = std::function<void(const int16_t* frames, int32_t count)>;
int64_t renderModule(Module& module, int32_t rate, double seconds, const FrameSink& sink,
                     const std::function<void(int64_t frames)>& progress = {});

// The length of one pass of the song in seconds at `rate`.
double passSeconds(Module& module, int32_t rate = 44000);

// Renders one pass with the song position at the end of every block.
struct BlockPosition {
  int32_t order, row, timeMs;
  int64_t endFrame;  // frames rendered up to the end of this block
};
std::vector<BlockPosition> songBlockPositions(Module& module, int32_t rate);
