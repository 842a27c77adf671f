/*
 * Stages outputs in a hidden directory beside their target and renames them into place, and reads
 * regular files up to a size limit. create() makes the directory and keeps its descriptor, device
 * and inode; the caller writes at path(); commit() renames the result onto the target and ends in
 * discard(), which empties the directory through the descriptor. writeFileStaged() runs that
 * sequence for one file and leaves clean-up after a failure to the destructor. Error messages take
 * their reason from errno, so it has to be read before another call can change it.
 */
#include "platform/safe_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

std::string reason() { return std::strerror(errno); }

// Removes every entry below the directory open as `dirFd`, not following
// symbolic links (a link is removed, not its target).
void removeContents(int dirFd) {
  // closedir() closes the descriptor given to fdopendir(), so it gets a copy and `dirFd` stays
  // open for the unlinkat() calls below.
  const int listFd = ::dup(dirFd);
  if (listFd < 0) return;
  DIR* dir = ::fdopendir(listFd);
  if (!dir) {
    ::close(listFd);
    return;
  }
  // The names are collected before anything is removed, because POSIX does not say what readdir()
  // returns for entries deleted during the walk.
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  for (const std::string& name : names) {
    // Without AT_REMOVEDIR this removes files and links but fails on a directory, which is then
    // opened, emptied by recursion and removed last.
    if (::unlinkat(dirFd, name.c_str(), 0) == 0) continue;
    const int sub = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) continue;
    removeContents(sub);
    ::close(sub);
    ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
  }
}

}  // namespace

bool StagedOutput::create(const std::string& target, std::string* error) {
  // A second create() on the same object first drops the earlier staging directory, whose
  // descriptor would otherwise be overwritten.
  discard();
  std::string t = target;
  while (t.size() > 1 && t.back() == '/') t.pop_back();
  // "out/clip.mp4" gives name "clip.mp4" and dir "out"; "clip.mp4" gives dir "."; "/clip.mp4"
  // gives dir "/".
  const size_t slash = t.rfind('/');
  const std::string name = slash == std::string::npos ? t : t.substr(slash + 1);
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : t.substr(0, slash);
  if (name.empty() || name == "." || name == ".." || t == "/") {
    *error = "'" + target + "' names no new file or directory; give a name such as 'out.mp4'";
    return false;
  }
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    *error = "the directory '" + dir + "' does not exist";
    return false;
  }
  // mkdtemp's six characters after a name short enough to stay a name.
  std::string pattern = (slash == std::string::npos ? "" : t.substr(0, slash + 1)) + "." +
                        name.substr(0, 200) + ".partial-XXXXXX";
  // The new component has at most 1 + 200 + 9 + 6 = 216 bytes, within the usual limit of 255.
  // mkdtemp() overwrites the X's in place, so `pattern` holds the real name from here on.
  if (!::mkdtemp(pattern.data())) {
    *error = "cannot create a temporary directory in '" + dir + "': " + reason();
    return false;
  }
  dirFd_ = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dirFd_ < 0 || ::fstat(dirFd_, &st) != 0) {
    *error = "cannot open the temporary directory '" + pattern + "': " + reason();
    if (dirFd_ >= 0) ::close(dirFd_);
    dirFd_ = -1;
    ::rmdir(pattern.c_str());
    return false;
  }
  device_ = st.st_dev;
  inode_ = st.st_ino;
  target_ = t;
  name_ = name;
  stagingName_ = pattern;
  // With descriptor 5 and name "out.mp4" the path is "/proc/self/fd/5/out.mp4", which is good only
  // until discard() closes the descriptor.
  const std::string viaFd = "/proc/self/fd/" + std::to_string(dirFd_);
  path_ = (::access(viaFd.c_str(), W_OK) == 0 ? viaFd : stagingName_) + "/" + name_;
  return true;
}

std::string StagedOutput::pathForChild(int childFd) const {
  return "/proc/self/fd/" + std::to_string(childFd) + "/" + name_;
}

bool StagedOutput::commit(Commit mode, std::string* error) {
  if (!active()) {
    *error = "nothing to write to '" + target_ + "'";
    return false;
  }
  int renamed;
  if (mode == kReplace) {
    renamed = ::renameat(dirFd_, name_.c_str(), AT_FDCWD, target_.c_str());
    // A file onto a directory gives EISDIR, a directory onto a file ENOTDIR, and a directory onto
    // a filled one ENOTEMPTY or EEXIST. Other errors go straight to the message.
    if (renamed != 0 && (errno == ENOTEMPTY || errno == EEXIST || errno == EISDIR ||
                         errno == ENOTDIR)) {
      // A directory that is not empty (or another kind of entry) trades
      // places with the output in one step, and goes with the rest.
      renamed = ::renameat2(dirFd_, name_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE);
    }
  } else {
    renamed = ::renameat2(dirFd_, name_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE);
    if (renamed != 0 && errno == EINVAL) {
      // A file system without the exclusive rename: check, then rename.
      struct stat st;
      if (::lstat(target_.c_str(), &st) == 0) {
        // `renamed` is still -1 here, so setting errno is enough to make the message below say
        // that the target exists.
        errno = EEXIST;
      } else {
        renamed = ::renameat(dirFd_, name_.c_str(), AT_FDCWD, target_.c_str());
      }
    }
  }
  if (renamed != 0) {
    *error = "cannot give the output the name '" + target_ + "': " + reason();
    return false;
  }
  // After an exchange the private directory holds the old target under the output's name, and this
  // deletes it; after a plain rename the directory is already empty.
  discard();
  return true;
}

void StagedOutput::discard() {
  if (!active()) return;
  removeContents(dirFd_);
  ::close(dirFd_);
  dirFd_ = -1;
  // The name is removed only while it still is the directory made here.
  struct stat st;
  if (::lstat(stagingName_.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
      st.st_dev == device_ && st.st_ino == inode_) {
    ::rmdir(stagingName_.c_str());
  }
}

bool writeFileStaged(const std::string& target, const std::function<bool(const char*)>& write,
                     std::string* error) {
  StagedOutput staged;
  if (!staged.create(target, error)) return false;
  // Cleared so that a `write` that fails without setting errno does not report the reason of some
  // earlier call.
  errno = 0;
  if (!write(staged.path().c_str())) {
    *error = "cannot write '" + target + "'" + (errno ? ": " + reason() : std::string());
    return false;
  }
  return staged.commit(StagedOutput::kReplace, error);
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  // Inode numbers are unique only within one device, so both must match.
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool readRegularFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>* bytes,
                     std::string* error) {
  // Non-blocking so that opening a FIFO returns at once; the kind is then
  // checked on what was opened, not on the name.
  bytes->clear();
  // The kind is unknown until fstat(), so O_NOCTTY keeps a terminal opened here from becoming the
  // controlling one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    *error = "cannot read '" + path + "': " + reason();
    return false;
  }
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0;
  if (!ok) {
    *error = "cannot read '" + path + "': " + reason();
  } else if (!S_ISREG(st.st_mode)) {
    const char* kind = S_ISDIR(st.st_mode)    ? "a directory"
                       : S_ISFIFO(st.st_mode) ? "a FIFO"
                       : S_ISCHR(st.st_mode)  ? "a character device"
                       : S_ISBLK(st.st_mode)  ? "a block device"
                       : S_ISSOCK(st.st_mode) ? "a socket"
                                              : "not a file";
    *error = "'" + path + "' is " + kind + ", not a regular file";
    ok = false;
  } else if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    *error = "'" + path + "' has " + std::to_string(st.st_size) + " bytes, more than the " +
             std::to_string(maxBytes) + " allowed";
    ok = false;
  }
  if (ok) {
    // The size seen by fstat() fixes how much is read: bytes appended later are ignored, and an
    // empty file skips the loop and succeeds with no bytes.
    bytes->assign(static_cast<size_t>(st.st_size), 0);
    size_t done = 0;
    while (ok && done < bytes->size()) {
      // read() may return less than asked: of 10 bytes a first call may give 6, and the next then
      // asks for 4 at offset 6.
      const ssize_t n = ::read(fd, bytes->data() + done, bytes->size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        *error = "cannot read '" + path + "': " + reason();
        ok = false;
      } else if (n == 0) {
        *error = "'" + path + "' became shorter while being read";
        ok = false;
      } else {
        done += static_cast<size_t>(n);
      }
    }
  }
  ::close(fd);
  // On failure the caller gets no half-read content.
  if (!ok) bytes->clear();
  return ok;
}
