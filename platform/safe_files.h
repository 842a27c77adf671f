// Outputs that appear complete or not at all, never through a name someone
// else can swap, and inputs read with a bound.
//
// Writing an output:
//   StagedOutput staged;
//   if (!staged.create(target, &error)) ...       // refuses before any work
//   write everything at staged.path() ...
//   if (!staged.commit(StagedOutput::kReplace, &error)) ...
// A failure or an interrupt (see stop_signals.h) needs nothing more: the
// destructor removes whatever is staged.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A private directory `.NAME.partial-XXXXXX` (mkdtemp, mode 0700) beside a
// target NAME, in which the output is written under NAME and from which it
// is renamed onto the target at the end. Only its owner can enter the
// directory, and it is reached through its open descriptor, so replacing
// its name (or any name beside it) cannot redirect a write elsewhere.
class StagedOutput {
 public:
  enum Commit {
    kReplace,       // whatever has the target's name is replaced (a directory with all it holds)
    kKeepExisting,  // an existing target makes commit fail, untouched
  };

  StagedOutput() = default;
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;
  ~StagedOutput() { discard(); }

  // Creates the private directory beside `target`. Refuses a target that
  // names no entry of its own ("", ".", "..", a path ending in "/." or
  // "/.."; "/") and a missing or unwritable directory. False with a
  // one-line message that carries the system's reason.
  bool create(const std::string& target, std::string* error);
  bool active() const { return dirFd_ >= 0; }

  // Where this process writes the output (file or directory): NAME in the
  // private directory, by a path through /proc/self/fd that reaches the
  // directory itself whatever happens to its name (by its name when /proc
  // is not mounted).
  const std::string& path() const { return path_; }
  // The same place for a child process that received directoryFd() as its
  // descriptor `childFd`.
  std::string pathForChild(int childFd) const;
  // The private directory's descriptor (close-on-exec).
  int directoryFd() const { return dirFd_; }
  // The target as given, trailing slashes removed.
  const std::string& target() const { return target_; }

  // Renames the output onto the target and removes the private directory.
  // False with a message (with the system's reason); the output then stays
  // staged until discard().
  bool commit(Commit mode, std::string* error);
  // Removes the private directory and everything in it. Safe to repeat.
  void discard();

 private:
  std::string target_;
  std::string name_;         // the target's last component
  std::string stagingName_;  // the private directory, by name
  std::string path_;
  int dirFd_ = -1;
  uint64_t device_ = 0, inode_ = 0;  // of the private directory
};

// One file written whole at `target` through a StagedOutput: `write` makes
// it at the staged path it is given, then it replaces whatever has the
// target's name. A symbolic link planted there is replaced, never written
// through. False with a one-line message; nothing is left behind then.
bool writeFileStaged(const std::string& target, const std::function<bool(const char*)>& write,
                     std::string* error);

// True when `a` and `b` name the same file (device and inode, following
// symbolic links); false when either does not exist. An output that is its
// own input would be destroyed while being read.
bool sameFile(const std::string& a, const std::string& b);

// Reads the whole of `path`, which must be a regular file of at most
// `maxBytes`, into `bytes`. A directory, FIFO, device or socket is refused
// without reading (and without blocking on a FIFO), an oversize file
// before anything is allocated. Symbolic links are followed: what matters
// is what is read, checked on the open descriptor. False with a one-line
// message naming the file and, for a failed call, the system's reason.
bool readRegularFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>* bytes,
                     std::string* error);
