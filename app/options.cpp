/*
 * Turns the command line into an Options in stages that share one CommandLine. The options are
 * first bound to their fields and parsed. Two texts that need more than a plain value are then
 * converted, and last come the checks on which options go together. The order matters: the capture
 * checks read the frame scale choice made by the conversion and may replace the scale itself. The
 * first failure prints its message and ends the work, so the Options may then be partly filled.
 */
#include "app/options.h"

#include "platform/capture_output.h"
#include "platform/command_line.h"
#include "tracer/worker_pool.h"
#include "shell/frame_buffers.h"

namespace {

// Bounds --from-order while parsing; main still compares the order with the end of the chosen
// scenes, because the test pattern has an end of its own.
constexpr int32_t kLastStartOrder = 31;  // the last scene's first order

// Options that only the window, or only a capture, uses.
const char* const kWindowOnly[] = {"--window",        "--scale",           "--depth",
                                   "--no-vsync",      "--integer-scale", "--no-integer-scale"};
// Entries are matched by name through cli.given, so each must be spelled exactly as in declare.
const char* const kCaptureOnly[] = {"--fps",    "--capture-scale", "--capture-size", "--scaler",
                                    "--crf",    "--preset",        "--lossless",     "--to-order",
                                    "--duration", "--force",       "--frames"};
// Options for a video file only.
const char* const kVideoOnly[] = {"--capture-size", "--scaler", "--crf", "--preset", "--lossless"};

// Stores pointers to the fields and to the two texts, so all of them must stay alive until
// cli.parse has returned. The texts are for options that take a word as well as a number or that
// map to an enum; takeHd converts them.
void declare(CommandLine& cli, Options* o, std::string* hdText, std::string* filterText) {
  cli.action("--1x1", "trace every pixel (answers the start-up question: Yes)",
             [o] { o->answer = AnswerChoice::k1x1; });
  cli.action("--2x2", "trace on a 2*2 basis (answers the start-up question: No)",
             [o] { o->answer = AnswerChoice::k2x2; });
  cli.flag("--window", "play in a window (960x720) instead of full-screen", &o->window);
  cli.integer("--scale", "N", "window size N*320 x N*240", 1, 16, &o->scale);
  cli.choice("--depth", "force the display's pixel format (default: the first that works)",
             {32, 24, 16}, &o->depth);
  cli.action("--no-vsync", "present without waiting for vertical sync", [o] { o->vsync = false; });
  cli.action("--integer-scale",
             "show the frame at the largest whole multiple of its size that fits (even, sharp "
             "pixels; the default in full-screen)",
             [o] { o->integerScale = Options::IntegerScale::kOn; });
  // With neither of the pair given the field stays kDefault, and playOnScreen then follows the
  // full-screen setting.
  cli.action("--no-integer-scale",
             "fill the screen's height or width even where frame pixels come out unevenly "
             "wide (the default in a window)",
             [o] { o->integerScale = Options::IntegerScale::kOff; });
  cli.flag("--test-pattern",
           "play colour-bar test scenes to the song instead of the presentation (to check a "
           "display or a capture)",
           &o->testPattern);
  cli.integer("--from-order", "N",
              "start the music at order N, skipping the scenes that are over by then", 0,
              kLastStartOrder, &o->fromOrder);
  cli.text("--capture", "OUT",
           "record to OUT without a window: OUT ending in .mp4, .mkv or .webm is encoded by "
           "ffmpeg, any other OUT is a new directory of frame-NNNNNN.png files and audio.wav",
           &o->capture);
  cli.integer("--fps", "N", "capture frame rate", 1, 240, &o->fps);
  cli.integer("--capture-scale", "K", "capture picture scale; default 3 for video, 1 for PNG", 1,
              8, &o->captureScale);
  cli.text("--capture-size", "SIZE",
           "video frame WxH, or 720p, 1080p, 1440p, 2160p: the picture scaled to fit, centred "
           "on black",
           &o->captureSizeText);
  cli.text("--scaler", "NAME",
           "lanczos (the default with --capture-size), area, or nearest (whole enlargements "
           "only)",
           &o->scaler);
  // The bound is the wider VP9 one, because the kind of OUT is not known while parsing. runCapture
  // passes the value to checkVideoSettings once it is.
  cli.integer("--crf", "N", "video quality: lower is better (H.264 0..51, VP9 0..63)", 0, 63,
              &o->crf);
  cli.text("--preset", "NAME",
           "encoder speed: ultrafast .. veryslow for H.264 (default veryfast), realtime, good, "
           "best for VP9",
           &o->preset);
  cli.flag("--lossless",
           "lossless video: FFV1 and FLAC in .mkv, H.264 at qp 0 (4:4:4) in .mp4 or .mov",
           &o->lossless);
  // Order 0 is a valid end, so the field's default of -1 is what marks the option as absent.
  cli.integer("--to-order", "N", "end the capture after order N", 0, 255, &o->toOrder);
  // The lower bound keeps 0 free to mean no limit. runCapture rounds to whole frames but takes at
  // least one: 0.001 s at 60 fps is 0.06 frames, which becomes 1.
  cli.number("--duration", "S", "end the capture after S seconds", 0.001, 86400.0,
             &o->duration);
  cli.flag("--force", "replace an existing OUT once the new capture is complete", &o->force);
  cli.flag("--frames", "write a directory of PNG frames whatever OUT's name", &o->frames);
  cli.text("--stills", "DIR",
           "do the loader's work without a window and write its five still pictures to "
           "DIR/still0.png .. still4.png",
           &o->stills);
  cli.integer("--threads", "N", kThreadsHelp, 1, kMaxThreads, &o->threads);
  cli.text("--hd", "K|auto",
           "trace and draw K times finer, K*320 x K*240 (1..9, default 1); auto: the largest K "
           "whose frame fits the screen (or the window) whole, or with --capture-size the "
           "smallest whose frame covers the picture's place",
           hdText);
  cli.text("--texture-filter", "nearest|bilinear",
           "texel lookup (default: nearest at --hd 1, bilinear above)", filterText);
}

// --hd and --texture-filter once parsed; false after the message.
bool takeHd(CommandLine& cli, const std::string& hd, const std::string& filter, Options* o) {
  // An empty text means there is nothing to convert, and frameScale keeps its default of 1.
  if (hd == "auto") {
    if (!o->stills.empty()) {
      cli.fail("option --hd auto applies to the window and to --capture-size; give --stills a "
               "number");
      return false;
    }
    o->hdAuto = true;  // for a capture, resolved with its frame size
  } else if (!hd.empty() && !cli.integerOperand(hd, "--hd", 1, kMaxFrameScale, &o->frameScale)) {
    return false;
  }
  if (filter == "nearest") o->textureFilter = TextureFilter::kNearest;
  if (filter == "bilinear") o->textureFilter = TextureFilter::kBilinear;
  // A text that matched neither name leaves the field at kDefault, which is how an unknown word is
  // told from a valid one.
  if (!filter.empty() && o->textureFilter == TextureFilter::kDefault) {
    cli.fail("option --texture-filter: '" + filter + "' is not one of nearest|bilinear");
    return false;
  }
  return true;
}

// The first of `names` given, or null.
template <size_t N>
const char* firstGiven(const CommandLine& cli, const char* const (&names)[N]);

// The capture's options that depend on each other and on OUT's kind.
bool checkCaptureOptions(const CommandLine& cli, Options* o) {
  // Expects takeHd to have run, since hdAuto is read below. The kind of OUT comes first because
  // the video-only check depends on it.
  std::string error;
  CaptureKind kind;
  if (!captureKindFor(o->capture, o->frames, &kind, &error)) {
    cli.fail(error);
    return false;
  }
  const char* videoOption = firstGiven(cli, kVideoOnly);
  if (videoOption && kind == CaptureKind::kPngDirectory) {
    cli.fail(std::string("option ") + videoOption + " applies to a video file, not to frames");
    return false;
  }
  // Fills captureWidth and captureHeight, which the --hd auto step below needs, so this block must
  // stay ahead of it.
  if (cli.given("--capture-size")) {
    if (!parseCaptureSize(o->captureSizeText, &o->captureWidth, &o->captureHeight, &error)) {
      cli.fail(error);
      return false;
    }
    if (cli.given("--capture-scale")) {
      cli.fail("options --capture-size and --capture-scale cannot be combined");
      return false;
    }
  }
  if (o->hdAuto) {
    if (!cli.given("--capture-size")) {
      cli.fail("option --hd auto for a capture needs --capture-size (or give --hd a number)");
      return false;
    }
    // Traced no coarser than the picture's place, then only ever reduced.
    CaptureFormat picture;
    // Only the proportions of the base frame matter here: pictureRect tells how large the picture
    // is inside the asked frame. In 1920x1080 it takes 1440x1080; K = 4 traces 1280x960, which is
    // too small, so K = 5 with 1600x1200 is chosen.
    picture.width = kBaseFrameWidth;
    picture.height = kBaseFrameHeight;
    picture.frameWidth = o->captureWidth;
    picture.frameHeight = o->captureHeight;
    const PictureRect place = pictureRect(picture);
    o->frameScale = smallestFrameScaleCovering(place.width, place.height);
  }
  // An empty name passes, and captureFormat later picks lanczos or nearest by whether a size was
  // given.
  if (!o->scaler.empty() && o->scaler != "lanczos" && o->scaler != "area" &&
      o->scaler != "nearest") {
    cli.fail("--scaler '" + o->scaler + "' is not one of lanczos, area, nearest");
    return false;
  }
  // Equal orders are allowed: from 5 to 5 records order 5 alone. The default of -1 skips the
  // check.
  if (o->toOrder >= 0 && o->toOrder < o->fromOrder) {
    cli.fail("--to-order " + std::to_string(o->toOrder) + " is before --from-order " +
             std::to_string(o->fromOrder));
    return false;
  }
  return true;
}

// The first of `names` given, or null.
template <size_t N>
const char* firstGiven(const CommandLine& cli, const char* const (&names)[N]) {
  // The order of the list, not of the command line, decides which option the message names when
  // several were given.
  for (const char* name : names) {
    if (cli.given(name)) return name;
  }
  return nullptr;
}

}  // namespace

bool parseOptions(int argc, const char* const* argv, Options* o, int* status, FILE* out,
                  FILE* err) {
  CommandLine cli("lumvora", "[options]",
                  "Plays the Lumvora presentation. Keys while it plays: Space pauses and "
                  "resumes; Right and Left go to the next and the previous scene; Home goes "
                  "back to the first scene after the loader; Tab shows or hides the scene, the "
                  "song position, the song time and the frame rate; F or Alt+Enter switches "
                  "between full-screen and a window; Escape or closing the window ends it.");
  // Both streams must be set before parse, which already prints help and messages.
  cli.out = out;
  cli.err = err;
  std::string hd, filter;
  declare(cli, o, &hd, &filter);
  if (!cli.parse(argc, argv)) {
    *status = cli.exitStatus();
    return false;
  }
  *status = 2;
  // The status is already 2 here, so each refusal below only needs its message and a plain return;
  // the last step sets it back to 0.
  if (!takeHd(cli, hd, filter, o)) return false;
  if (!cli.operands().empty()) {
    cli.fail("unexpected argument '" + cli.operands().front() + "' (lumvora takes options only)");
    return false;
  }
  const bool capture = cli.given("--capture");
  const bool stills = cli.given("--stills");
  if (capture && stills) {
    cli.fail("options --stills and --capture cannot be combined");
    return false;
  }
  const char* windowOption = firstGiven(cli, kWindowOnly);
  if (windowOption && (capture || stills)) {
    cli.fail(std::string("option ") + windowOption + " applies to the window, not to " +
             (capture ? "--capture" : "--stills"));
    return false;
  }
  // The pair --stills and --capture was refused above, so a capture-only option beside --stills
  // also ends here.
  const char* captureOption = firstGiven(cli, kCaptureOnly);
  if (captureOption && !capture) {
    cli.fail(std::string("option ") + captureOption + " needs --capture");
    return false;
  }
  if (capture && !checkCaptureOptions(cli, o)) return false;
  *status = 0;
  return true;
}
