// The command line of every program in the project, one convention for all:
// GNU long options (`--name VALUE` or `--name=VALUE`), -h/--help on stdout
// with exit status 0, --version, `--` ends the options, and errors as
// one line "PROGRAM: message (see 'PROGRAM --help')" on stderr with exit
// status 2.
// A program declares its options (each one line of --help), calls parse,
// then reads its operands.
//
//   CommandLine cli("lumvora-textures", "[options] OUTDIR", "Writes every texture ...");
//   cli.integer("--scale", "N", "picture scale", 1, 8, &scale);
//   if (!cli.parse(argc, argv)) return cli.exitStatus();
//   if (cli.operands().size() != 1) return cli.usageError();
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// "PROGRAM VERSION (git description)" for --version, from the build.
std::string versionLine(const std::string& program);

class CommandLine {
 public:
  // `usage` follows the program's name in the usage line ("[options]
  // OUTDIR"); `about` is the paragraph under it.
  CommandLine(std::string program, std::string usage, std::string about);

  // Options. `name` is "--long"; `help` is the text of its --help line, to
  // which the accepted range (and the default, when in range) is added.
  void flag(const char* name, const char* help, bool* out);
  void action(const char* name, const char* help, std::function<void()> run);
  void integer(const char* name, const char* arg, const char* help, int32_t lo, int32_t hi,
               int32_t* out);
  // One of `values`, shown as "A|B|C".
  void choice(const char* name, const char* help, std::vector<int32_t> values, int32_t* out);
  void number(const char* name, const char* arg, const char* help, double lo, double hi,
              double* out);
  // A file or directory name: never empty, never starting with '-'.
  void text(const char* name, const char* arg, const char* help, std::string* out);
  // Further usage lines under the first ("lumvora-xm render FILE OUT").
  void usageLine(std::string line);

  // False when the program should stop now: after --help or --version
  // (printed, status 0) or an error (printed, status 2); see exitStatus.
  bool parse(int argc, const char* const* argv);
  int exitStatus() const { return exitStatus_; }
  const std::vector<std::string>& operands() const { return operands_; }
  // Operand `text`, called `what` in the message, as a number in lo..hi;
  // false after the message (exit status 2) when it is not one.
  bool integerOperand(const std::string& text, const char* what, int32_t lo, int32_t hi,
                      int32_t* out);
  bool numberOperand(const std::string& text, const char* what, double lo, double hi,
                     double* out);
  // Whether `name` appeared on the command line.
  bool given(const char* name) const;

  // Prints "PROGRAM: message" with the hint to --help; returns 2.
  int fail(const std::string& message) const;
  // Prints the usage lines and the hint to --help on stderr; returns 2.
  int usageError() const;
  std::string help() const;

  FILE* out = stdout;
  FILE* err = stderr;
  // A lone "-" is an operand (standard input or output) instead of an error.
  bool acceptDash = false;

 private:
  struct Option {
    std::string name;
    std::string arg;   // empty: takes no value
    std::string help;
    std::function<std::string(const std::string&)> take;  // error text, empty when accepted
    std::function<void()> run;                           // for options without a value
    bool given = false;
  };
  void add(Option option);
  Option* find(const std::string& name);
  bool accept(Option& option, const char* value, bool separate);
  std::string unknownOption(int code, const char* arg) const;

  std::string program_;
  std::vector<std::string> usage_;
  std::string about_;
  std::vector<Option> options_;
  std::vector<std::string> operands_;
  int exitStatus_ = 0;
};
