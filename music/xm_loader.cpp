/*
 * Fills a Module from an Extended Module image, taking the parts in file order: title, header and
 * order table, patterns, then each instrument followed by its sample data. The header has to come
 * first, because its channel count sizes the pattern cells and its other counts drive the later
 * loops. Parsers take a run of fields through the shared reader and test its state afterwards,
 * before they trust a count for an allocation or an index. Sample data ends up as 16-bit frames
 * with absolute values, whatever the file held. When loading fails, the module stays partly
 * filled.
 */
#include "music/xm_loader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "music/replay.h"

namespace {

constexpr char kMagic[] = "Extended Module: ";
// Counts the letters without the terminating zero, as the file stores none.
constexpr int32_t kMagicLength = 17;
// The header's size is counted from this offset, so it includes the four bytes of the size field
// itself.
constexpr int32_t kHeaderSizeOffset = 60;
constexpr int32_t kMaxChannels = 32;
constexpr int32_t kMaxPatterns = 256;
constexpr int32_t kMaxRows = 256;
constexpr int32_t kMaxInstruments = 256;
constexpr int32_t kSampleHeaderBytes = 40;
// Size field, name and type, sample count.
constexpr int32_t kMinInstrumentBytes = 4 + 23 + 2;

std::string str(int64_t v) { return std::to_string(v); }

// Little-endian reads that refuse to run past the end of the image: a read
// that would is a failure that sticks, and delivers zeros. The first
// failure keeps its reason.
class XmReader {
 public:
  explicit XmReader(ModuleFile& file) : file_(file), size_(file.size()) {}

  bool ok() const { return ok_; }
  const std::string& reason() const { return reason_; }
  // Fails with `why` unless a failure happened already; returns false.
  bool fail(const std::string& why) {
    if (ok_) reason_ = why;
    ok_ = false;
    return false;
  }
  // Fails when `what` needs more bytes than remain.
  bool need(int64_t bytes, const std::string& what) {
    // Only a check: the position does not move. Callers use it ahead of allocations, so that a
    // damaged count is refused before memory is spent on it.
    if (ok_ && bytes > remaining())
      return fail("truncated: " + what + " needs " + str(bytes) + " bytes, " + str(remaining()) + " remain");
    return ok_;
  }
  int32_t size() const { return size_; }
  int32_t tell() { return file_.tell(); }
  int64_t remaining() { return int64_t(size_) - tell(); }

  void read(void* destination, int64_t count) {
    // All or nothing: asked for 5 bytes with 3 left, it delivers 5 zeros and leaves the position
    // where it was.
    if (!ok_ || count < 0 || count > remaining()) {
      fail("truncated at byte " + str(tell()) + " of " + str(size_));
      // A negative count is held to 0, since as a size_t it would become a huge length.
      std::memset(destination, 0, size_t(std::max<int64_t>(count, 0)));
      return;
    }
    file_.read(destination, int32_t(count));
  }
  uint8_t u8() {
    uint8_t b = 0;
    read(&b, 1);
    return b;
  }
  uint16_t u16() {
    uint8_t b[2];
    read(b, 2);
    return uint16_t(b[0] | b[1] << 8);
  }
  uint32_t u32() {
    uint8_t b[4];
    read(b, 4);
    // Each byte is widened before its shift: as a plain int, a top byte of 128 or more would be
    // shifted into the sign bit.
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  }
  // Offsets outside the image fail.
  void seekTo(int64_t offset) {
    // An offset equal to the size is allowed: that is where the position stands once the last
    // sample has been read.
    if (!ok_ || offset < 0 || offset > size_) {
      fail("truncated: offset " + str(offset) + " lies past the end (" + str(size_) + " bytes)");
      return;
    }
    file_.seek(int32_t(offset));
  }
  void skip(int64_t count) { seekTo(int64_t(tell()) + count); }

 private:
  ModuleFile& file_;
  int32_t size_;
  bool ok_ = true;
  std::string reason_;
};

// Stores the counts in the module only after their range checks. `patternsInFile` is handed back
// separately because module.patternCount can be larger than the number of patterns there are to
// read.
bool readHeader(Module& module, XmReader& in, int32_t& patternsInFile) {
  in.seekTo(kHeaderSizeOffset);
  uint32_t headerSize = in.u32();
  uint16_t songLength = in.u16();
  uint16_t restart = in.u16();
  uint16_t channels = in.u16();
  uint16_t patternsInHeader = in.u16();
  uint16_t instruments = in.u16();
  module.flags = in.u16();
  module.defaultSpeed = int16_t(in.u16());
  module.defaultBpm = in.u16();
  in.read(module.orderTable, kOrderTableSize);
  if (!in.ok()) return false;
  // Summed in 64 bits, so that a size near 2^32 is seen as too large instead of wrapping to a
  // small offset.
  if (int64_t(kHeaderSizeOffset) + headerSize > in.size())
    return in.fail("truncated: the header claims " + str(headerSize) + " bytes, " +
                   str(in.size() - kHeaderSizeOffset) + " remain");
  // Patterns start where the claimed size ends, not after the last field read here, so a longer
  // header is stepped over.
  in.seekTo(int64_t(kHeaderSizeOffset) + headerSize);
  // The channel table holds 32 tracks; the order table 256 entries.
  if (channels == 0 || channels > kMaxChannels)
    return in.fail(str(channels) + " channels (1 to " + str(kMaxChannels) + ")");
  if (songLength == 0 || songLength > kOrderTableSize)
    return in.fail("song length " + str(songLength) + " (1 to " + str(kOrderTableSize) + ")");
  if (patternsInHeader > kMaxPatterns)
    return in.fail(str(patternsInHeader) + " patterns (at most " + str(kMaxPatterns) + ")");
  // Cells name instruments 1..128; a count beyond what any file has is a
  // damaged header, refused before anything is allocated for it.
  if (instruments > kMaxInstruments)
    return in.fail(str(instruments) + " instruments (at most " + str(kMaxInstruments) + ")");
  module.songLength = int16_t(songLength);
  module.restartPosition = int16_t(restart);
  module.channelCount = int16_t(channels);
  module.instrumentCount = instruments;
  patternsInFile = patternsInHeader;

  int32_t highest = -1;
  // Only the first songLength entries count. With orders 0, 5, 2 and 4 patterns in the file, the
  // highest is 5 and 6 patterns are allocated; readPatterns gives 4 and 5 empty rows.
  for (int32_t i = 0; i < songLength; ++i) highest = std::max<int32_t>(highest, module.orderTable[i]);
  module.usedPatternCount = highest + 1;
  module.patternCount = std::max<int32_t>(patternsInHeader, module.usedPatternCount);
  module.patterns = std::make_unique<Pattern[]>(size_t(module.patternCount));
  return true;
}

// One cell: a packed cell names its fields in a leading byte with bit 7
// set; otherwise the byte is the note and four bytes follow.
void readCell(XmReader& in, PatternCell& cell) {
  uint8_t b = in.u8();
  // The bytes 0x83, 49, 2 make a whole cell with note 49 and instrument 2, and 0x80 alone is an
  // empty one. Fields not named keep the values of the newly made cell.
  if (b & 0x80) {
    if (b & 0x01) cell.note = in.u8();
    if (b & 0x02) cell.instrument = in.u8();
    if (b & 0x04) cell.volume = in.u8();
    if (b & 0x08) cell.effect = in.u8();
    if (b & 0x10) cell.parameter = in.u8();
  } else {
    cell.note = b;
    cell.instrument = in.u8();
    cell.volume = in.u8();
    cell.effect = in.u8();
    cell.parameter = in.u8();
  }
  // 97 is the format's key-off; the module stores it as 255.
  if (cell.note == 97) cell.note = 255;
  if (cell.instrument > 128) cell.instrument = 0;
}

// One flat array holds all the cells, row after row. With zero rows `cells` stays unallocated, so
// check `rows` before indexing.
void allocateCells(Pattern& pattern, int32_t rows, int32_t channels) {
  pattern.rows = rows;
  if (rows > 0) pattern.cells = std::make_unique<PatternCell[]>(size_t(rows) * size_t(channels));
}

bool readPatterns(Module& module, XmReader& in, int32_t patternsInFile) {
  for (int32_t p = 0; p < patternsInFile; ++p) {
    in.u32();  // header length: 9 bytes assumed
    in.u8();   // packing type
    uint16_t rows = in.u16();
    uint16_t packedSize = in.u16();
    if (!in.ok()) return false;
    if (rows > kMaxRows)
      return in.fail("pattern " + str(p) + " has " + str(rows) + " rows (at most " + str(kMaxRows) + ")");
    if (!in.need(packedSize, "pattern " + str(p))) return false;
    Pattern& pattern = module.patterns[p];
    allocateCells(pattern, rows, module.channelCount);
    // No packed data means an empty pattern: it keeps its row count and its untouched cells.
    if (packedSize == 0) continue;
    int32_t cellCount = rows * module.channelCount;
    for (int32_t i = 0; i < cellCount && in.ok(); ++i) readCell(in, pattern.cells[i]);
    if (!in.ok())
      return in.fail("truncated: the cells of pattern " + str(p) + " run past the end of the file");
  }
  // Patterns the order table names but the file lacks: 64 empty rows.
  for (int32_t p = patternsInFile; p < module.usedPatternCount; ++p)
    allocateCells(module.patterns[p], 64, module.channelCount);
  return true;
}

// Reads every slot, used or not, because the point counts come later in the file.
void readEnvelope(XmReader& in, EnvelopePoint* points) {
  for (int32_t i = 0; i < kEnvelopePoints; ++i) {
    points[i].x = in.u16();
    // Envelope values are volumes and pans of 0..64.
    points[i].y = std::min<uint16_t>(in.u16(), 64);
  }
}

// The reads follow the file's layout byte for byte, so their order must not change. Called only
// for instruments that have samples.
void readInstrumentExtra(Instrument& instrument, XmReader& in) {
  in.u32();  // sample header size: 40 bytes assumed
  in.read(instrument.keymap, sizeof instrument.keymap);
  readEnvelope(in, instrument.volumeEnvelope);
  readEnvelope(in, instrument.panningEnvelope);
  // The file holds 12 points per envelope.
  instrument.volumePointCount = std::min<uint8_t>(in.u8(), kEnvelopePoints);
  instrument.panningPointCount = std::min<uint8_t>(in.u8(), kEnvelopePoints);
  instrument.volumeSustain = in.u8();
  instrument.volumeLoopStart = in.u8();
  instrument.volumeLoopEnd = in.u8();
  instrument.panningSustain = in.u8();
  instrument.panningLoopStart = in.u8();
  instrument.panningLoopEnd = in.u8();
  instrument.volumeType = in.u8();
  instrument.panningType = in.u8();
  instrument.autoVibratoType = in.u8();
  instrument.autoVibratoSweep = in.u8();
  instrument.autoVibratoDepth = in.u8();
  instrument.autoVibratoRate = in.u8();
  // Stored at twice the file's value: 1024 becomes 2048.
  instrument.fadeout = uint16_t(in.u16() * 2);
  // A single point gives no segment to interpolate along, so the type is cleared, which turns the
  // envelope off.
  if (instrument.volumePointCount < 2) instrument.volumeType = 0;
  if (instrument.panningPointCount < 2) instrument.panningType = 0;
}

void readSampleHeader(Sample& sample, XmReader& in) {
  sample.length = in.u32();
  sample.loopStart = in.u32();
  sample.loopLength = in.u32();
  sample.volume = std::min<uint8_t>(in.u8(), 64);
  sample.finetune = int8_t(in.u8());
  uint8_t type = in.u8();
  // Loop modes are 1 for none, 2 for forward and 4 for back and forth. When both type bits are
  // set, the later test wins and the mode is 4.
  sample.loopMode = 1;
  sample.bits = 8;
  if (type & 1) sample.loopMode = 2;
  if (type & 2) sample.loopMode = 4;
  if (type & 0x10) sample.bits = 16;
  // An unlooped sample gets its full length as the region, so loopStart + loopLength is the end to
  // play to in every mode.
  if (sample.loopMode == 1) {
    sample.loopStart = 0;
    sample.loopLength = sample.length;
  }
  // The file counts bytes, the module frames: 1000 bytes become 500 frames. This comes before the
  // loop is cut, so that the cut compares frames with frames.
  if (sample.bits == 16) {
    sample.length /= 2;
    sample.loopStart /= 2;
    sample.loopLength /= 2;
  }
  // A loop reaching past the data is cut at its end.
  if (sample.loopStart >= sample.length) sample.loopLength = 0;
  else sample.loopLength = std::min(sample.loopLength, sample.length - sample.loopStart);
  // A loop with nothing left turns into plain playback: a loop start of 120 in a sample of 100
  // frames gives region 0 to 100, mode 1.
  if (sample.loopLength == 0) {
    sample.loopStart = 0;
    sample.loopLength = sample.length;
    sample.loopMode = 1;
  }
  sample.panning = in.u8();
  sample.relativeNote = int8_t(in.u8());
  in.skip(1);  // reserved
  in.read(sample.name, kNameBytes);
}

// The sample's bytes, from the hook or the file, as 16-bit frames.
bool readSampleData(Module& module, Sample& sample, XmReader& in, int32_t instrumentIndex,
                    int32_t sampleIndex) {
  if (sample.length == 0) return true;
  // Needs 64 bits: the length comes straight from the file, and multiplied by 8 or 16 it can pass
  // 2^32.
  uint64_t byteCount = uint64_t(sample.bits) * sample.length / 8;
  if (!in.need(int64_t(byteCount), "sample " + str(sampleIndex + 1) + " of instrument " + str(instrumentIndex + 1)))
    return false;
  // Spare zeroed frames behind the data; the guard frame written at the loop's end may fall on the
  // first of them.
  size_t frames = size_t(sample.length) + 8;
  std::unique_ptr<uint8_t[]> buffer = std::make_unique<uint8_t[]>(frames * 2);
  // The hook must deliver the sample at its file width, low byte first for 16 bits. The file's own
  // bytes are skipped all the same, so that the next read starts in the right place.
  if (module.sampleLoader) {
    module.sampleLoader(buffer.get(), uint32_t(byteCount), sample.bits, instrumentIndex, sampleIndex);
    in.skip(int64_t(byteCount));
  } else {
    in.read(buffer.get(), int64_t(byteCount));
  }
  sample.frames = std::make_unique<int16_t[]>(frames);
  int16_t* data = sample.frames.get();
  for (uint32_t k = 0; k < sample.length; ++k) {
    // 8-bit values go into the high byte: 0x7F becomes 0x7F00.
    uint16_t v = sample.bits == 8 ? uint16_t(buffer[k] << 8)
                                  : uint16_t(buffer[2 * k] | buffer[2 * k + 1] << 8);
    data[k] = int16_t(v);
  }
  // Changed only now, as the loop above still needed the file's width.
  sample.bits = 16;
  sample.data = data;
  // The file stores differences, which a running sum turns into values; data from the hook is
  // taken as absolute. The wrap at 16 bits is intended: 8-bit differences 10, 5, 250 give 0x0A00,
  // 0x0F00, 0x0900.
  if (!module.sampleLoader) {
    uint16_t sum = 0;
    for (uint32_t k = 0; k < sample.length; ++k) {
      sum = uint16_t(sum + uint16_t(data[k]));
      data[k] = int16_t(sum);
    }
  }
  // The interpolation reads the frame after the last loop frame.
  uint32_t loopEnd = sample.loopStart + sample.loopLength;
  // A back-and-forth loop repeats its last frame; a forward one continues with its first, so a
  // loop from 10 with length 20 copies frame 10 to frame 30. This must follow the running sum,
  // which would otherwise overwrite the copy or add it in.
  if (sample.loopMode == 4) data[loopEnd] = data[loopEnd - 1];
  else if (sample.loopMode == 2) data[loopEnd] = data[sample.loopStart];
  return in.ok();
}

bool readInstrument(Module& module, XmReader& in, int32_t index) {
  Instrument& instrument = module.instruments[index];
  // Slots without a sample of their own point to the shared EmptySample, so no entry is null even
  // if the keymap names a slot the file did not fill.
  std::fill(std::begin(instrument.samples), std::end(instrument.samples), &EmptySample);
  // The instrument's size counts from its own size field, so the start is noted before reading it.
  int64_t start = in.tell();
  uint32_t size = in.u32();
  int64_t end = start + size;
  in.read(instrument.name, kNameBytes);
  in.skip(1);  // type
  uint16_t count = in.u16();
  std::string name = "instrument " + str(index + 1);
  if (!in.ok()) return false;
  if (end > in.size())
    return in.fail("truncated: " + name + " claims " + str(size) + " bytes, " + str(in.size() - start) + " remain");
  if (count > kMaxSamples)
    return in.fail(name + " has " + str(count) + " samples (at most " + str(kMaxSamples) + ")");
  // Without samples there are no keymap, envelopes or sample headers to read; the next instrument
  // begins at `end`.
  if (count == 0) {
    in.seekTo(end);
    return in.ok();
  }
  readInstrumentExtra(instrument, in);
  // Jumps over whatever the instrument header holds beyond the fields read above.
  in.seekTo(end);
  if (!in.need(int64_t(count) * kSampleHeaderBytes, "the sample headers of " + name)) return false;
  for (int32_t j = 0; j < count; ++j) {
    // ownedSamples keeps the sample alive, while `samples` is the plain pointer to it.
    instrument.ownedSamples[j] = std::make_unique<Sample>();
    instrument.samples[j] = instrument.ownedSamples[j].get();
    instrument.sampleCount = j + 1;
    readSampleHeader(*instrument.samples[j], in);
  }
  // A second loop, because the file puts all the sample headers of an instrument before the first
  // sample's data.
  for (int32_t j = 0; j < count; ++j)
    if (!readSampleData(module, *instrument.samples[j], in, index, j)) return false;
  return in.ok();
}

bool load(Module& module, XmReader& in) {
  char magic[kMagicLength];
  in.seekTo(0);
  in.read(magic, kMagicLength);
  if (!in.ok() || std::memcmp(magic, kMagic, kMagicLength) != 0)
    return in.fail("not an XM module (it does not start with \"Extended Module: \")");
  // The names are for the tools that show them; the player never reads them.
  in.read(module.title, kTitleBytes);
  in.skip(1);  // 0x1A
  in.read(module.tracker, kTitleBytes);
  module.tickHandler = processTick;
  // The header has no field for this, so it is set here.
  module.defaultGlobalVolume = 64;

  int32_t patternsInFile = 0;
  if (!readHeader(module, in, patternsInFile)) return false;
  if (!readPatterns(module, in, patternsInFile)) return false;

  uint16_t instruments = module.instrumentCount;
  if (!in.need(int64_t(instruments) * kMinInstrumentBytes, str(instruments) + " instruments")) return false;
  // The size check above bounds this allocation by the bytes left. A count of 0 is valid and the
  // loop then does nothing.
  module.instruments = std::make_unique<Instrument[]>(instruments);
  for (int32_t i = 0; i < instruments; ++i)
    if (!readInstrument(module, in, i)) return false;
  return true;
}

}  // namespace

// Set module.sampleLoader before the call if it is wanted, since it is consulted while samples are
// read. `reason` may be null and is written only on failure; a module that failed to load should
// be discarded, not played.
bool loadXm(Module& module, ModuleFile& file, std::string* reason) {
  XmReader in(file);
  bool ok = load(module, in) && in.ok();
  if (!ok && reason) *reason = in.reason().empty() ? "malformed" : in.reason();
  return ok;
}
