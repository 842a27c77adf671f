/*
 * Exercises output that is built in a private staging directory beside its target and takes the
 * target's name only at commit, along with bounded file reading, file identity and stop signals.
 * The staging tests create, write through path(), then commit or discard, and list the directory
 * afterwards, so a leftover staging entry fails them just as wrong text does. The signal tests
 * fork, and each child carries its verdict back in its exit status.
 */
#include "platform/safe_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>

#include "platform/stop_signals.h"
#include "tests/platform/temp_dir.h"

namespace {

namespace fs = std::filesystem;

void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// A file that cannot be opened reads as empty text, so a missing file fails the comparison with
// the expected text instead of throwing.
std::string readText(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(StagedOutput, WritesInAPrivateDirectoryAndRenamesOntoTheTarget) {
  TempDir dir;
  StagedOutput staged;
  std::string error;
  // The trailing slash is dropped: the entry to be made is still out.txt, as the staging name and
  // the final listing show.
  ASSERT_TRUE(staged.create(dir / "out.txt/", &error)) << error;
  ASSERT_EQ(dir.entries().size(), 1u);
  const std::string staging = *dir.entries().begin();
  EXPECT_EQ(staging.rfind(".out.txt.partial-", 0), 0u) << staging;
  struct stat st;
  ASSERT_EQ(::stat((dir / staging).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  writeText(staged.path(), "new");
  EXPECT_EQ(readText(dir / staging + "/out.txt"), "new");
  ASSERT_TRUE(staged.commit(StagedOutput::kReplace, &error)) << error;
  EXPECT_FALSE(staged.active());
  EXPECT_EQ(dir.entries(), std::set<std::string>{"out.txt"});
  EXPECT_EQ(readText(dir / "out.txt"), "new");
}

// A file over a file, and a directory over a directory that holds files.
TEST(StagedOutput, ExistingTargetIsReplacedOrKeptAsAsked) {
  for (const bool directories : {false, true}) {
    for (const auto mode : {StagedOutput::kReplace, StagedOutput::kKeepExisting}) {
      SCOPED_TRACE(directories ? "directories" : "files");
      TempDir dir;
      const std::string file = directories ? "/x" : "";  // the text's place in the output
      if (directories) {
        ASSERT_EQ(::mkdir((dir / "out").c_str(), 0755), 0);
      }
      writeText(dir / "out" + file, "old");
      StagedOutput staged;
      std::string error;
      ASSERT_TRUE(staged.create(dir / "out", &error)) << error;
      if (directories) {
        ASSERT_EQ(::mkdir(staged.path().c_str(), 0755), 0);
      }
      writeText(staged.path() + file, "new");
      // Asked to keep an existing target, commit fails with the text of EEXIST and the old content
      // stays. In the directory cases the target holds a file, so a plain rename over it would
      // fail even when replacing is wanted.
      const bool replaced = staged.commit(mode, &error);
      EXPECT_EQ(replaced, mode == StagedOutput::kReplace);
      EXPECT_EQ(readText(dir / "out" + file), replaced ? "new" : "old");
      if (!replaced) {
        EXPECT_NE(error.find("File exists"), std::string::npos) << error;
      }
      // Runs after both outcomes: it clears whatever a refused commit left behind, and after a
      // successful one it must not touch the target.
      staged.discard();
      EXPECT_EQ(dir.entries(), std::set<std::string>{"out"});
    }
  }
}

TEST(StagedOutput, DiscardAndDestructorRemoveAWholeTree) {
  TempDir dir;
  for (const bool byDestructor : {false, true}) {
    StagedOutput staged;
    std::string error;
    ASSERT_TRUE(staged.create(dir / "frames", &error)) << error;
    ASSERT_EQ(::mkdir(staged.path().c_str(), 0755), 0);
    writeText(staged.path() + "/a.png", "x");
    ASSERT_EQ(::mkdir((staged.path() + "/sub").c_str(), 0755), 0);
    writeText(staged.path() + "/sub/b", "y");
    // The link points back at the test's own directory. Removal must unlink it and not descend
    // through it; entries() would throw if that directory were gone.
    ASSERT_EQ(::symlink(dir.path().c_str(), (staged.path() + "/link").c_str()), 0);
    if (!byDestructor) {
      staged.discard();
      staged.discard();
      EXPECT_TRUE(dir.entries().empty());
    }
  }
  EXPECT_TRUE(dir.entries().empty());
}

TEST(StagedOutput, RefusesTargetsThatNameNoNewEntry) {
  TempDir dir;
  // The first six name an existing directory or nothing at all, so there is no new entry to
  // create; the last has a usable name but no parent directory.
  const std::string cases[] = {"", ".", "..", "/", dir / ".", dir / "..", dir / "missing/out.mp4"};
  for (const std::string& target : cases) {
    StagedOutput staged;
    std::string error;
    EXPECT_FALSE(staged.create(target, &error)) << target;
    EXPECT_FALSE(error.empty()) << target;
    EXPECT_FALSE(staged.active());
  }
  EXPECT_TRUE(dir.entries().empty());
  if (::geteuid() != 0) {  // root writes anywhere
    // Without write permission on the parent the staging directory cannot be made, so create
    // itself fails, before any output is produced.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0500), 0);
    StagedOutput staged;
    std::string error;
    EXPECT_FALSE(staged.create(dir / "out.mp4", &error));
    EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
    ::chmod(dir.path().c_str(), 0700);
  }
}

// Someone who can write beside the target replaces the private directory's
// name with a link to a directory of theirs: the output still goes into
// the private directory and from there onto the target.
TEST(StagedOutput, ASwappedDirectoryNameRedirectsNothing) {
  TempDir dir;
  ASSERT_EQ(::mkdir((dir / "victim").c_str(), 0755), 0);
  StagedOutput staged;
  std::string error;
  ASSERT_TRUE(staged.create(dir / "out.txt", &error)) << error;
  std::string staging;
  for (const auto& name : dir.entries()) {
    if (name != "victim") staging = name;
  }
  ASSERT_EQ(::rename((dir / staging).c_str(), (dir / "moved").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "victim").c_str(), (dir / staging).c_str()), 0);
  // path() must lead to the directory that create made, now called moved, and not look its old
  // name up again; a lookup by name would put the file in victim.
  writeText(staged.path(), "new");
  const int child = ::open(staged.pathForChild(staged.directoryFd()).c_str(), O_RDONLY);
  EXPECT_GE(child, 0);  // the child's view of the same place, here with the same number
  if (child >= 0) ::close(child);
  ASSERT_TRUE(staged.commit(StagedOutput::kReplace, &error)) << error;
  EXPECT_EQ(readText(dir / "out.txt"), "new");
  EXPECT_TRUE(fs::is_empty(dir / "victim"));
  EXPECT_TRUE(fs::is_symlink(dir / staging));  // not ours: left alone
}

// Whatever holds the target's name (nothing, a file, a link to a file
// outside, a dangling link) is replaced by the new file; what a link points
// at is never written or created. A failed write leaves the directory as it
// was, with the reason.
TEST(WriteFileStaged, ReplacesTheNameNeverWritesThroughALink) {
  struct Case {
    const char* name;
    const char* link;  // the target is made a link to this, else a file when `old`
    const char* old;
    bool writes;
  } cases[] = {
      {"new name", nullptr, nullptr, true},
      {"existing file", nullptr, "old", true},
      {"link to a file outside", "victim", nullptr, true},
      {"dangling link", "nowhere", nullptr, true},
      {"failed write over a link", "victim", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_EQ(::mkdir((dir / "out").c_str(), 0755), 0);
    writeText(dir / "victim", "precious");
    const std::string target = dir / "out/still0.png";
    if (c.link) {
      ASSERT_EQ(::symlink((dir / c.link).c_str(), target.c_str()), 0);
    }
    if (c.old) writeText(target, c.old);
    std::string error;
    // The callback writes to the staged path it is handed, not to the target. When it returns
    // false, the errno it left becomes the reason in the message, so the callback must not disturb
    // errno after its failure.
    const bool written = writeFileStaged(
        target,
        [&](const char* path) {
          if (!c.writes) {
            errno = ENOSPC;
            return false;
          }
          writeText(path, "picture");
          return true;
        },
        &error);
    EXPECT_EQ(written, c.writes) << error;
    EXPECT_EQ(readText(dir / "victim"), "precious");
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"out", "victim"}));
    EXPECT_EQ(fs::directory_iterator(dir / "out")->path().filename(), "still0.png")
        << "one entry, nothing staged left";
    if (c.writes) {
      // symlink_status looks at the name itself; status would follow a surviving link to victim
      // and report a regular file too.
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
      EXPECT_EQ(readText(target), "picture");
    } else {
      EXPECT_NE(error.find(target), std::string::npos) << error;
      EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << error;
      EXPECT_TRUE(fs::is_symlink(fs::symlink_status(target)));
    }
  }
}

TEST(SameFile, ComparesDeviceAndInode) {
  TempDir dir;
  writeText(dir / "a", "x");
  writeText(dir / "b", "x");
  ASSERT_EQ(::link((dir / "a").c_str(), (dir / "hard").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "a").c_str(), (dir / "soft").c_str()), 0);
  // Paths are compared by what they resolve to: the hard link and the symbolic link match, while b
  // has equal text but its own inode. A path that cannot be looked up matches nothing, not even
  // itself.
  const struct {
    const char* other;
    bool same;
  } cases[] = {{"a", true}, {"hard", true}, {"soft", true}, {"b", false}, {"missing", false}};
  for (const auto& c : cases) EXPECT_EQ(sameFile(dir / "a", dir / c.other), c.same) << c.other;
  EXPECT_FALSE(sameFile(dir / "missing", dir / "missing"));
}

TEST(ReadRegularFile, ReadsRegularFilesUpToTheBound) {
  TempDir dir;
  writeText(dir / "small", "abcd");
  ASSERT_EQ(::symlink((dir / "small").c_str(), (dir / "link").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  {
    // 1 GiB with no blocks: refused by its size, before any allocation.
    const int fd = ::open((dir / "sparse").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
    ::close(fd);
  }
  // The bound is inclusive: four bytes pass with a bound of 4 and are refused with 3. The sparse
  // file's 1073741824 bytes exceed 64 << 20, which is 67108864.
  const struct {
    std::string path;
    uint64_t bound;
    const char* message;  // nullptr: read
  } cases[] = {
      {dir / "small", 4, nullptr},
      {dir / "link", 4, nullptr},
      {dir / "small", 3, "more than the 3 allowed"},
      {dir / "sparse", 64 << 20, "more than"},
      {dir.path(), 64, "is a directory"},
      {dir / "fifo", 64, "is a FIFO"},
      {"/dev/zero", 64, "is a character device"},
      {dir / "missing", 64, "No such file or directory"},
  };
  for (const auto& c : cases) {
    // The stale byte shows that a read replaces the old content and that a refusal empties it.
    std::vector<uint8_t> bytes = {9};
    std::string error;
    // A FIFO without a writer holds up a plain blocking open and /dev/zero has no end, so reading
    // either like an ordinary file would not finish in time.
    const auto started = std::chrono::steady_clock::now();
    const bool read = readRegularFile(c.path, c.bound, &bytes, &error);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << c.path;
    EXPECT_EQ(read, c.message == nullptr) << c.path << ": " << error;
    if (c.message) {
      EXPECT_NE(error.find(c.message), std::string::npos) << error;
      EXPECT_NE(error.find(c.path), std::string::npos) << error;
      EXPECT_TRUE(bytes.empty()) << c.path;
    } else {
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abcd");
    }
  }
}

// Each case in a child process: the stop flag is process-wide and stays set.
int runChild(void (*body)(int fd), int signal) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    catchStopSignals();
    body(ready[1]);
    ::_exit(99);
  }
  ::close(ready[1]);
  char c = 0;
  // The byte arrives once the child's handlers are in place; a signal sent earlier could still
  // kill it by the default action. If the child dies first, read returns 0, because the parent has
  // closed its own write end.
  const bool started = ::read(ready[0], &c, 1) == 1;
  ::close(ready[0]);
  if (started && signal) ::kill(pid, signal);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Death by a signal maps to 200 plus its number: a child killed by SIGTERM gives 215, one that
  // caught it and exited with the number gives 15. The bodies use 96 to 98 for failed setup, and
  // 99 means that a body returned.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

// Exits with the signal that asked to stop.
void waitForStop(int ready) {
  if (::write(ready, "r", 1) != 1) ::_exit(98);
  for (int i = 0; i < 500 && !stopRequested(); ++i) ::usleep(10000);
  ::_exit(stopSignal());
}

// Writes into a pipe whose reader is gone: EPIPE, and no stop.
void writeToClosedPipe(int ready) {
  int p[2];
  if (::pipe(p) != 0) ::_exit(97);
  ::close(p[0]);
  // With the default action, SIGPIPE would kill the child here before write could return.
  const bool epipe = ::write(p[1], "x", 1) < 0 && errno == EPIPE;
  if (::write(ready, "r", 1) != 1) ::_exit(98);
  ::_exit(epipe && !stopRequested() ? 0 : 1);
}

// Writes past the file size limit: EFBIG like a full disk, no SIGXFSZ
// death and no stop.
void writePastTheSizeLimit(int ready) {
  char name[] = "/tmp/lumvora-fsize-XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0) ::_exit(97);
  ::unlink(name);
  // The limit is set in the child, so the test runner keeps its own. The first 16 bytes fill the
  // file exactly to the limit, and the one after them is refused.
  const rlimit limit{16, 16};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(96);
  const char bytes[17] = "0123456789abcdef";
  const bool efbig = ::write(fd, bytes, 16) == 16 && ::write(fd, bytes, 1) < 0 && errno == EFBIG;
  if (::write(ready, "r", 1) != 1) ::_exit(98);
  ::_exit(efbig && !stopRequested() ? 0 : 1);
}

TEST(StopSignals, FatalSignalsOnlyRaiseTheFlag) {
  // SIGPIPE sent with kill counts as a request to stop, though the child's own write to a closed
  // pipe, tested below, does not.
  for (const int s : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE}) {
    EXPECT_EQ(runChild(&waitForStop, s), s) << signalName(s);
  }
  EXPECT_EQ(runChild(&writeToClosedPipe, 0), 0);
  EXPECT_EQ(runChild(&writePastTheSizeLimit, 0), 0);
}

}  // namespace
