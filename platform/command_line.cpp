/*
 * Holds a table of options, each with help text and a callback, and drives getopt_long from it.
 * Options are registered first; parse() then gives each a code made from its index, and accept()
 * runs the callback, which writes through the caller's pointer, so that pointer must still be
 * valid. Value readers return an error text, empty for success, and fail() prints it. When parse()
 * or an operand check returns false, exitStatus_ holds the status to leave with: 0 after help or
 * version, 2 after an error.
 */
#include "platform/command_line.h"

#include <getopt.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/build_version.h"

namespace {

constexpr size_t kHelpColumn = 22;
constexpr size_t kLineWidth = 79;
constexpr int kFirstOptionCode = 256;  // above every short option's character

// `text` wrapped to the line width, each line after the first indented to
// the help column.
std::string wrapped(const std::string& text, size_t column) {
  std::string result;
  size_t width = column;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    // width > column means the line already holds a word, so an overlong word is placed on its own
    // line without an empty one before it. At width 70 a word of 8 letters just fits (70 + 1 + 8 =
    // 79); one of 9 wraps.
    if (width > column && width + 1 + word.size() > kLineWidth) {
      result += '\n';
      result.append(column, ' ');
      width = column;
    } else if (width > column) {
      result += ' ';
      ++width;
    }
    result += word;
    width += word.size();
    start = end + 1;
  }
  return result;
}

std::string numberText(double v) {
  char text[32];
  // %g keeps six significant digits and drops trailing zeros: 0.50 reads 0.5, and 1000000 reads
  // 1e+06.
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// A separate value starting with '-' is taken as a forgotten value followed
// by the next option, unless it reads as a negative number.
bool looksLikeOption(const char* value) {
  // "-5" and "-.5" pass as values; "-x", "--fps" and a lone "-" count as options.
  return value[0] == '-' && !std::isdigit(static_cast<unsigned char>(value[1])) && value[1] != '.';
}

std::string rangeText(double lo, double hi) { return numberText(lo) + ".." + numberText(hi); }

// `text` as a whole number in lo..hi into `out`; the error text otherwise.
std::string takeInteger(const std::string& text, int32_t lo, int32_t hi, int32_t* out) {
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it, so an old ERANGE would refuse a good
  // value. The empty text needs its own test, since it parses as 0 with nothing left over. `out`
  // is written only after every test has passed.
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno == ERANGE || v < lo || v > hi) {
    return "'" + text + "' is not a whole number in " + rangeText(lo, hi);
  }
  *out = static_cast<int32_t>(v);
  return "";
}

std::string takeNumber(const std::string& text, double lo, double hi, double* out) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // isfinite() refuses "inf", "nan" and overflow such as 1e999. The range tests alone would let
  // nan through, as its comparisons are false.
  if (text.empty() || *end != '\0' || !std::isfinite(v) || v < lo || v > hi) {
    return "'" + text + "' is not a number in " + rangeText(lo, hi);
  }
  *out = v;
  return "";
}

}  // namespace

std::string versionLine(const std::string& program) {
  std::string line = program + " " + kProjectVersion;
  if (*kGitDescription) line += std::string(" (") + kGitDescription + ")";
  return line;
}

CommandLine::CommandLine(std::string program, std::string usage, std::string about)
    : program_(std::move(program)), about_(std::move(about)) {
  usage_.push_back(program_ + " " + usage);
}

void CommandLine::usageLine(std::string line) { usage_.push_back(std::move(line)); }

void CommandLine::add(Option option) { options_.push_back(std::move(option)); }

void CommandLine::flag(const char* name, const char* help, bool* out) {
  action(name, help, [out] { *out = true; });
}

void CommandLine::action(const char* name, const char* help, std::function<void()> run) {
  // A null `take` marks an option without a value; accept() and parse() both go by it.
  add({name, "", help, nullptr, std::move(run)});
}

void CommandLine::integer(const char* name, const char* arg, const char* help, int32_t lo,
                          int32_t hi, int32_t* out) {
  std::string shown = std::string(help) + " (" + rangeText(lo, hi);
  // The default is read from *out now, so the caller must set it before registering. One outside
  // the range is left out of the help: -1 with 0..63 shows just the range.
  if (*out >= lo && *out <= hi) shown += ", default " + std::to_string(*out);
  add({name, arg, shown + ")",
       [=](const std::string& text) { return takeInteger(text, lo, hi, out); }, nullptr});
}

void CommandLine::choice(const char* name, const char* help, std::vector<int32_t> values,
                         int32_t* out) {
  std::string shown;
  for (int32_t v : values) {
    if (!shown.empty()) shown += '|';
    shown += std::to_string(v);
  }
  add({name, shown, help, [=](const std::string& text) -> std::string {
         for (int32_t v : values) {
           // Compared as text, so only the plain spelling counts: "060" or "+60" does not match
           // 60.
           if (text == std::to_string(v)) {
             *out = v;
             return "";
           }
         }
         return "'" + text + "' is not one of " + shown;
       },
       nullptr});
}

void CommandLine::number(const char* name, const char* arg, const char* help, double lo,
                         double hi, double* out) {
  add({name, arg, std::string(help) + " (" + rangeText(lo, hi) + ")",
       [=](const std::string& text) { return takeNumber(text, lo, hi, out); }, nullptr});
}

void CommandLine::text(const char* name, const char* arg, const char* help, std::string* out) {
  add({name, arg, help, [=](const std::string& text) -> std::string {
         if (text.empty()) return "the name is empty";
         // Catches what accept() lets by: an attached value such as --name=-x, or a separate one
         // that reads as a negative number.
         if (text[0] == '-') return "'" + text + "' is not a name (write ./" + text + " for a file)";
         *out = text;
         return "";
       },
       nullptr});
}

// The pointer goes into options_, so a later add() may invalidate it.
CommandLine::Option* CommandLine::find(const std::string& name) {
  for (Option& o : options_) {
    if (o.name == name) return &o;
  }
  return nullptr;
}

bool CommandLine::given(const char* name) const {
  for (const Option& o : options_) {
    if (o.name == name) return o.given;
  }
  return false;
}

bool CommandLine::integerOperand(const std::string& text, const char* what, int32_t lo,
                                 int32_t hi, int32_t* out) {
  const std::string error = takeInteger(text, lo, hi, out);
  if (!error.empty()) exitStatus_ = fail(std::string(what) + ": " + error);
  return error.empty();
}

bool CommandLine::numberOperand(const std::string& text, const char* what, double lo, double hi,
                                double* out) {
  const std::string error = takeNumber(text, lo, hi, out);
  if (!error.empty()) exitStatus_ = fail(std::string(what) + ": " + error);
  return error.empty();
}

bool CommandLine::accept(Option& option, const char* value, bool separate) {
  // Set before the value is read, so given() is also true for an option whose value was then
  // refused.
  option.given = true;
  if (!option.take) {
    option.run();
    return true;
  }
  // Only a separate value can be the next option by mistake; one attached with '=' is plainly
  // meant.
  if (separate && looksLikeOption(value)) {
    exitStatus_ = fail("option " + option.name + " needs a value before '" + value + "'");
    return false;
  }
  const std::string error = option.take(value);
  if (error.empty()) return true;
  exitStatus_ = fail("option " + option.name + ": " + error);
  return false;
}

// `code` is getopt's optopt: an option's own code when a value was attached to one that takes
// none, the character of an unknown short option, or 0 for a long name that is unknown or
// ambiguous.
std::string CommandLine::unknownOption(int code, const char* arg) const {
  if (code >= kFirstOptionCode) return "option " + options_[code - kFirstOptionCode].name + " takes no value";
  if (code != 0) return std::string("unknown option '-") + static_cast<char>(code) + "'";
  const std::string text(arg);
  const std::string name = text.substr(0, text.find('='));
  std::string candidates;
  for (const Option& o : options_) {
    if (o.name.compare(0, name.size(), name) == 0) candidates += (candidates.empty() ? "" : ", ") + o.name;
  }
  // A comma in the list means at least two options begin with the name. The length test keeps a
  // bare "--", as in "--=x", from being reported as short for all of them.
  if (name.size() > 2 && candidates.find(',') != std::string::npos) {
    return "ambiguous option '" + name + "' (" + candidates + ")";
  }
  return "unknown option '" + name + "'";
}

bool CommandLine::parse(int argc, const char* const* argv) {
  // Added once, so that a repeated parse() does not list them twice, and last, so that they end
  // the help.
  if (!find("--help")) {
    add({"--help", "", "show this text and exit", nullptr, [] {}});
    add({"--version", "", "show the version and exit", nullptr, [] {}});
  }
  std::vector<option> longs;
  for (size_t i = 0; i < options_.size(); ++i) {
    const int hasArg = options_[i].take ? required_argument : no_argument;
    // getopt wants names without the leading "--". The pointers go into options_, which must not
    // change until the loop ends.
    longs.push_back({options_[i].name.c_str() + 2, hasArg, nullptr,
                     kFirstOptionCode + static_cast<int>(i)});
  }
  longs.push_back({nullptr, 0, nullptr, 0});

  // "-": operands come back in order (code 1), so that a lone "-" is seen
  // where it stands; ":": a missing value is told apart from an unknown option.
  char* const* args = const_cast<char* const*>(argv);
  // getopt stays silent because fail() writes the messages. An optind of 0 makes glibc start
  // afresh, so parse() can run again.
  opterr = 0;
  optind = 0;
  operands_.clear();
  for (;;) {
    const int c = getopt_long(argc, args, "-:h", longs.data(), nullptr);
    if (c == -1) break;
    // The last argument getopt consumed: the option itself, or its value when that stood apart.
    const char* current = argv[optind - 1];
    if (c == 1) {
      if (std::strcmp(optarg, "-") == 0 && !acceptDash) {
        exitStatus_ = fail("'-' is not a name (write ./- for a file)");
        return false;
      }
      operands_.push_back(optarg);
    } else if (c == 'h' || (c >= kFirstOptionCode && options_[c - kFirstOptionCode].name == "--help")) {
      std::fputs(help().c_str(), out);
      exitStatus_ = 0;
      return false;
    } else if (c >= kFirstOptionCode && options_[c - kFirstOptionCode].name == "--version") {
      std::fprintf(out, "%s\n", versionLine(program_).c_str());
      exitStatus_ = 0;
      return false;
    } else if (c >= kFirstOptionCode) {
      Option& option = options_[c - kFirstOptionCode];
      // The same pointer means the value was an argument of its own. In --fps=30, optarg points
      // into the middle of the argument instead.
      if (!accept(option, optarg ? optarg : "", option.take && optarg == current)) return false;
    } else if (c == ':') {
      exitStatus_ = fail(std::string("option ") + current + " needs a value");
      return false;
    } else {
      exitStatus_ = fail(unknownOption(optopt, current));
      return false;
    }
  }
  // What follows "--" is taken as it stands, so "-- -x" yields the operand "-x".
  for (int i = optind; i < argc; ++i) operands_.push_back(argv[i]);
  return true;
}

int CommandLine::fail(const std::string& message) const {
  std::fprintf(err, "%s: %s (see '%s --help')\n", program_.c_str(), message.c_str(),
               program_.c_str());
  return 2;
}

int CommandLine::usageError() const {
  for (size_t i = 0; i < usage_.size(); ++i) {
    std::fprintf(err, "%s%s\n", i == 0 ? "usage: " : "   or: ", usage_[i].c_str());
  }
  std::fprintf(err, "See '%s --help'.\n", program_.c_str());
  return 2;
}

std::string CommandLine::help() const {
  std::string text;
  for (size_t i = 0; i < usage_.size(); ++i) {
    text += i == 0 ? "Usage: " : "  or:  ";
    text += usage_[i] + '\n';
  }
  if (!about_.empty()) text += '\n' + wrapped(about_, 0) + '\n';
  text += "\nOptions:\n";
  for (const Option& o : options_) {
    std::string left = "  " + (o.name == "--help" ? "-h, " : std::string()) + o.name;
    if (!o.arg.empty()) left += " " + o.arg;
    // "  --fps N" has 9 characters and gets 13 spaces. Up to 20 characters leave a gap of at least
    // two; from 21 on the help starts on the next line.
    left += left.size() + 1 < kHelpColumn ? std::string(kHelpColumn - left.size(), ' ')
                                          : "\n" + std::string(kHelpColumn, ' ');
    text += left + wrapped(o.help, kHelpColumn) + "\n";
  }
  return text;
}
