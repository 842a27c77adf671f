/*
 * Turns module files into loaded modules, and those into runs of frames. A file is read, given a
 * length prefix and opened through the memory callbacks. SongCursor renders block by block, keeps
 * its place as a frame count from the plan's start order, and ends at a pass count or an end
 * frame. It cannot step back, so a seek backwards starts over and renders up to the target.
 * renderModule and passSeconds drain a cursor, while songBlockPositions drives the renderer
 * directly.
 */
#include "tools/lumvora-xm/xm_session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "music/memory_file.h"
#include "music/xm_loader.h"
#include "platform/safe_files.h"

namespace {

int64_t framesOf(double seconds, int32_t rate) { return static_cast<int64_t>(std::llround(seconds * rate)); }

// An amplitude ratio: -20 dB gives 0.1 and 0 dB gives 1.
float gainFactor(double db) { return static_cast<float>(std::pow(10.0, db / 20.0)); }

// A stored name without the padding (zeros or spaces) at its end.
std::string trimmed(const char* name) {
  std::string s(name);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string clockTime(double seconds) {
  char text[32];
  int minutes = static_cast<int>(seconds / 60);
  std::snprintf(text, sizeof text, "%d:%06.3f", minutes, seconds - 60.0 * minutes);
  return text;
}

}  // namespace

std::vector<uint8_t> makeModuleImage(const std::vector<uint8_t>& xm) {
  std::vector<uint8_t> image(xm.size() + 4);
  uint32_t n = static_cast<uint32_t>(xm.size());
  // The length goes in front as four bytes, lowest first: 128000, or 0x1F400, becomes 00 F4 01 00.
  for (int i = 0; i < 4; ++i) image[i] = static_cast<uint8_t>(n >> (8 * i));
  std::copy(xm.begin(), xm.end(), image.begin() + 4);
  return image;
}

std::unique_ptr<Module> loadModuleImage(const uint8_t* image, std::string* reason) {
  auto module = std::make_unique<Module>();
  ModuleFile file(memoryFileCallbacks(), image);
  if (!file.isOpen() || !loadXm(*module, file, reason)) return nullptr;
  return module;
}

std::unique_ptr<Module> loadModuleFile(const std::string& path, std::vector<uint8_t>& image, std::string& error) {
  std::vector<uint8_t> xm;
  if (!readRegularFile(path, kMaxModuleBytes, &xm, &error)) return nullptr;
  image = makeModuleImage(xm);
  std::string reason;
  std::unique_ptr<Module> module = loadModuleImage(image.data(), &reason);
  if (!module) error = path + ": " + reason;
  return module;
}

std::string describeModule(Module& m) {
  std::ostringstream out;
  out << "title:       " << trimmed(m.title) << "\n"
      << "tracker:     " << trimmed(m.tracker) << "\n"
      << "duration:    " << clockTime(passSeconds(m)) << " (one pass)\n"
      << "channels:    " << m.channelCount << "\n"
      << "patterns:    " << m.patternCount << "\n"
      << "instruments: " << m.instrumentCount << "\n"
      << "song length: " << m.songLength << "\n"
      << "restart:     " << m.restartPosition << "\n"
      << "flags:       " << m.flags << (m.flags & 1 ? " (linear frequencies)" : " (Amiga frequencies)") << "\n"
      << "speed:       " << m.defaultSpeed << "\n"
      << "bpm:         " << m.defaultBpm << "\n"
      << "orders:     ";
  // Bounded by the table as well, in case the song length is larger than it.
  for (int i = 0; i < m.songLength && i < kOrderTableSize; ++i) out << ' ' << int(m.orderTable[i]);
  out << "\n";
  char line[96];
  for (int i = 0; i < m.instrumentCount; ++i) {
    const Instrument& in = m.instruments[i];
    std::snprintf(line, sizeof line, "instrument %3d: %s\n", i + 1, trimmed(in.name).c_str());
    out << line;
    for (int j = 0; j < in.sampleCount; ++j) {
      std::snprintf(line, sizeof line, "  sample %2d:    %s\n", j + 1, trimmed(in.samples[j]->name).c_str());
      out << line;
    }
  }
  return out.str();
}

void SongCursor::start(Module& module, const RenderPlan& plan) {
  module_ = &module;
  plan_ = plan;
  plan_.startOrder = std::clamp<int32_t>(plan.startOrder, 0, std::max<int32_t>(module.songLength - 1, 0));
  endFrame_ = -1;
  capLimited_ = false;
  // The end is counted from the start of play, so the skipped part is added: a seek of 10 s and 5
  // s of sound at 44000 Hz end at frame 660000. A given endSeconds then takes its place.
  if (plan_.seconds > 0) endFrame_ = framesOf(plan_.seekSeconds + plan_.seconds, plan_.rate);
  if (plan_.endSeconds > 0) endFrame_ = framesOf(plan_.endSeconds, plan_.rate);
  // A plan that counts passes also gets a cap, for songs that never complete one. capLimited_
  // notes that the cap is the nearer end, so that capped_ can tell it from an end that was asked
  // for.
  if (plan_.seconds <= 0 && plan_.passes > 0) {
    int64_t cap = framesOf(kMaxPassSeconds * plan_.passes, plan_.rate);
    if (endFrame_ < 0 || cap < endFrame_) {
      endFrame_ = cap;
      capLimited_ = true;
    }
  }
  // restart reads plan_ and zeroes the frame count that seek measures from, so it comes after the
  // plan is stored and before the seek.
  restart();
  seek(plan_.seekSeconds);
}

void SongCursor::restart() {
  renderer_.start(module_, plan_.rate, plan_.startOrder, gainFactor(plan_.gainDb));
  songFrame_ = 0;
  passesDone_ = 0;
  finished_ = false;
  capped_ = false;
}

// Renders the next block, cut where the last pass ends.
const int16_t* SongCursor::renderRun(int32_t& count) {
  const int16_t* block = renderer_.renderBlock();
  count = renderer_.blockFrames();
  // With a fixed length, pass ends are ignored and whole blocks are handed on; next does the
  // cutting.
  if (plan_.seconds > 0 || !renderer_.passComplete()) return block;
  ++passesDone_;
  // With passes at 3, the first two ends lead into another pass and the third cuts the block; with
  // 0, the song goes on without a last pass.
  if (plan_.passes > 0 && passesDone_ >= plan_.passes) {
    count = renderer_.passFramesInBlock();
    finished_ = true;
  } else {
    renderer_.beginNextPass();
  }
  return block;
}

int32_t SongCursor::next(const int16_t** frames) {
  if (finished_) return 0;
  // Catches a seek that has already reached or overshot the end; a run that crosses it here is cut
  // below instead.
  if (endFrame_ >= 0 && songFrame_ >= endFrame_) {
    finished_ = true;
    capped_ = capLimited_;
    return 0;
  }
  int32_t count = 0;
  *frames = renderRun(count);
  if (endFrame_ >= 0 && songFrame_ + count >= endFrame_ && !finished_) {
    // Ending at 44000 with 43500 done, a run of 880 is cut to 500.
    count = int32_t(endFrame_ - songFrame_);
    finished_ = true;
    capped_ = capLimited_;
  }
  songFrame_ += count;
  return count;
}

void SongCursor::seek(double seconds) {
  int64_t target = std::max<int64_t>(framesOf(seconds, plan_.rate), 0);
  // restart also clears finished_, which is how a seek back revives a song that has ended.
  if (target < songFrame_) restart();
  // Render and drop up to the target; the run that crosses it is dropped
  // whole, so the sound resumes on a block boundary at most 20 ms later.
  while (!finished_ && songFrame_ < target && !(endFrame_ >= 0 && songFrame_ >= endFrame_)) {
    int32_t count = 0;
    renderRun(count);
    songFrame_ += count;
  }
}

void SongCursor::restartAt(int32_t order) {
  // Changes the stored plan, so later seeks, and the end frame too, count from this order.
  plan_.startOrder = std::clamp<int32_t>(order, 0, std::max<int32_t>(module_->songLength - 1, 0));
  restart();
}

int64_t renderModule(Module& module, int32_t rate, double seconds, const FrameSink& sink,
                     const std::function<void(int64_t)>& progress) {
  RenderPlan plan;
  plan.rate = rate;
  plan.seconds = std::max(seconds, 0.0);
  SongCursor cursor;
  cursor.start(module, plan);
  int64_t done = 0;
  const int16_t* frames = nullptr;
  while (int32_t n = cursor.next(&frames)) {
    sink(frames, n);
    done += n;
    if (progress) progress(done);
  }
  return done;
}

double passSeconds(Module& module, int32_t rate) {
  RenderPlan plan;
  plan.rate = rate;
  SongCursor cursor;
  cursor.start(module, plan);
  const int16_t* frames = nullptr;
  int64_t done = 0;
  while (int32_t n = cursor.next(&frames)) done += n;
  return double(done) / rate;
}

std::vector<BlockPosition> songBlockPositions(Module& module, int32_t rate) {
  OfflineRenderer renderer;
  renderer.start(&module, rate);
  std::vector<BlockPosition> positions;
  int64_t done = 0;
  const int64_t limit = static_cast<int64_t>(kMaxPassSeconds * rate);
  // limit bounds a song whose pass does not complete. Each entry pairs the position after a block
  // with the frame at which that block ends.
  while (done < limit) {
    renderer.renderBlock();
    done += renderer.blockFrames();
    positions.push_back({renderer.order(), renderer.row(), renderer.timeMs(), done});
    if (renderer.passComplete()) break;
  }
  return positions;
}
