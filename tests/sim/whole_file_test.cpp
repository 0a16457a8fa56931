// A file replaced whole: a new or regular file is written, a symlink is
// followed to the file it names, and a directory, FIFO, socket or device is
// refused with the node left as it was; a planted temporary name redirects
// nothing, and simultaneous writes to one path all succeed, the file always
// one of them whole. Every node is made in a scratch directory.
#include "sim/state/whole_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using plenvask::sim::FileWriteError;
using plenvask::sim::replaceFileWhole;
using plenvask::test::ScratchDir;

// Every entry under a directory: its kind, and a symlink's text or a
// regular file's bytes.
std::map<std::string, std::string> listing(const ScratchDir& dir) {
  // Keyed by name in a sorted map, so the iterator's unspecified order drops out and two listings
  // compare with a plain ==.
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir.path())) {
    // Computed from the path text alone, with no symlink resolved, which gives keys such as
    // "sub/t" that match WriteCase::written.
    const std::string name = entry.path().lexically_relative(dir.path()).string();
    // The status of the entry itself: following it would report a link to a FIFO as a FIFO, and a
    // changed link would go unnoticed.
    const fs::file_status status = entry.symlink_status();
    // Only regular files are opened. Opening a FIFO to read would block with no writer, so the
    // remaining kinds are recorded by their type number.
    if (fs::is_symlink(status))
      entries[name] = "link " + fs::read_symlink(entry.path()).string();
    else if (fs::is_regular_file(status))
      entries[name] = "file " + dir.read(name);
    else
      entries[name] = "kind " + std::to_string(static_cast<int>(status.type()));
  }
  return entries;
}

// Leaves a socket node at path. A failed ASSERT returns from this function alone, so the caller
// has to check for a fatal failure itself.
void makeSocket(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Strictly less, which keeps one byte for the terminating NUL: copy() writes none, and the
  // zeroed address supplies it.
  ASSERT_LT(path.size(), sizeof address.sun_path);
  path.copy(address.sun_path, path.size());
  // The bind is what creates the node in the file system; it outlives the descriptor closed below.
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(fd);
}

struct WriteCase {
  const char* label;
  // A plain function pointer, so the lambdas in the tables can capture nothing and get the
  // directory as an argument.
  void (*make)(const ScratchDir& dir);  // the nodes before the write
  const char* path;                     // in the directory
  // Also the key in the listing. It differs from path when path is a symlink: writing "link"
  // changes the entry "t".
  const char* written;                  // the file that receives the bytes
};

void PrintTo(const WriteCase& c, std::ostream* os) {
  *os << c.label;
}

class WholeFileWrite : public testing::TestWithParam<WriteCase> {};

// The expectation is the listing taken before the write with one entry changed, so a stray file, a
// replaced link or a changed neighbour fails the comparison. With "link" naming "sub/t", only
// "sub/t" goes from "file old" to "file new bytes", and "link" still reads "link sub/t".
TEST_P(WholeFileWrite, ReplacesTheFileThePathLeadsTo) {
  const WriteCase& c = GetParam();
  const ScratchDir dir;
  // Made for every case, since some put their target in it; it stands in both listings and so
  // cancels out.
  fs::create_directory(dir.path() / "sub");
  c.make(dir);
  std::map<std::string, std::string> expected = listing(dir);
  // Inserts the entry if the file did not exist before, as for "s" in NewFile, and overwrites it
  // otherwise.
  expected[c.written] = "file new bytes";
  replaceFileWhole((dir.path() / c.path).string(), "new bytes");
  // The symlinks stay, and no temporary file is left beside the target.
  EXPECT_EQ(listing(dir), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, WholeFileWrite,
    testing::Values(
        WriteCase{"NewFile", [](const ScratchDir&) {}, "s", "s"},
        WriteCase{"RegularFile", [](const ScratchDir& dir) { dir.write("s", "old"); }, "s", "s"},
        WriteCase{"SymlinkToAFile",
                  [](const ScratchDir& dir) {
                    dir.write("t", "old");
                    fs::create_symlink("t", dir.path() / "link");
                  },
                  "link", "t"},
        WriteCase{"SymlinkIntoAnotherFolder",
                  [](const ScratchDir& dir) {
                    dir.write("sub/t", "old");
                    fs::create_symlink("sub/t", dir.path() / "link");
                  },
                  "link", "sub/t"},
        WriteCase{"SymlinkByAnAbsolutePath",
                  [](const ScratchDir& dir) {
                    dir.write("sub/t", "old");
                    fs::create_symlink(dir.path() / "sub/t", dir.path() / "link");
                  },
                  "link", "sub/t"},
        WriteCase{"ChainOfSymlinks",
                  [](const ScratchDir& dir) {
                    dir.write("sub/t", "old");
                    // A relative link resolves from its own folder, so "t" here means "sub/t".
                    // Resolved from the top directory, the write would make a new "t" there and
                    // the listings would differ.
                    fs::create_symlink("t", dir.path() / "sub/inner");
                    fs::create_symlink("sub/inner", dir.path() / "link");
                  },
                  "link", "sub/t"},
        WriteCase{"SymlinkToANameNotYetMade",
                  [](const ScratchDir& dir) { fs::create_symlink("sub/new", dir.path() / "link"); },
                  "link", "sub/new"}),
    [](const testing::TestParamInfo<WriteCase>& c) { return std::string(c.param.label); });

struct RefusalCase {
  const char* label;
  void (*make)(const ScratchDir& dir);
  const char* path;
  // The end of the message, after the quoted path, and also what reason() returns alone.
  const char* reason;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.label;
}

class WholeFileRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(WholeFileRefusal, TouchesNothing) {
  const RefusalCase& c = GetParam();
  const ScratchDir dir;
  c.make(dir);
  // GTEST_SKIP and ASSERT inside make return only from the lambda; without this check the test
  // would go on with its node missing.
  if (testing::Test::IsSkipped() || testing::Test::HasFatalFailure()) return;
  const std::map<std::string, std::string> before = listing(dir);
  const std::string path = (dir.path() / c.path).string();
  try {
    replaceFileWhole(path, "new bytes");
    ADD_FAILURE() << "written";
  } catch (const FileWriteError& error) {
    EXPECT_EQ(std::string(error.what()), "cannot write '" + path + "': " + c.reason);
    // The path as the caller gave it: for a symlink, the link's own path, though the reason
    // describes the node it leads to.
    EXPECT_EQ(error.path(), path);
    EXPECT_EQ(error.reason(), c.reason);
  }
  EXPECT_EQ(listing(dir), before);
}

INSTANTIATE_TEST_SUITE_P(
    Nodes, WholeFileRefusal,
    testing::Values(
        RefusalCase{"Directory",
                    [](const ScratchDir& dir) { fs::create_directory(dir.path() / "d"); }, "d",
                    "Is a directory"},
        RefusalCase{"Fifo",
                    [](const ScratchDir& dir) {
                      ASSERT_EQ(mkfifo((dir.path() / "fifo").c_str(), 0644), 0);
                    },
                    "fifo", "it is a FIFO, not a regular file"},
        RefusalCase{"Socket",
                    [](const ScratchDir& dir) { makeSocket((dir.path() / "sock").string()); },
                    "sock", "it is a socket, not a regular file"},
        RefusalCase{"CharacterDevice",
                    [](const ScratchDir& dir) {
                      // The system's null device, made here: only root may.
                      if (geteuid() != 0 ||
                          mknod((dir.path() / "node").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                        GTEST_SKIP() << "cannot make a device node here";
                    },
                    "node", "it is a character device, not a regular file"},
        RefusalCase{"SymlinkToAFifo",
                    [](const ScratchDir& dir) {
                      ASSERT_EQ(mkfifo((dir.path() / "fifo").c_str(), 0644), 0);
                      fs::create_symlink("fifo", dir.path() / "link");
                    },
                    "link", "it is a FIFO, not a regular file"},
        RefusalCase{"SymlinkLoop",
                    [](const ScratchDir& dir) {
                      // A link may name something that does not exist yet, so the loop a, b, a can
                      // be built in either order.
                      fs::create_symlink("b", dir.path() / "a");
                      fs::create_symlink("a", dir.path() / "b");
                    },
                    "a", "Too many levels of symbolic links"},
        RefusalCase{"MissingFolder", [](const ScratchDir&) {}, "none/s",
                    "No such file or directory"}),
    [](const testing::TestParamInfo<RefusalCase>& c) { return std::string(c.param.label); });

TEST(WholeFile, APlantedTemporaryNameRedirectsNothing) {
  const ScratchDir dir;
  dir.write("victim.txt", "keep");
  // Writing through this name would land in victim.txt; the expected listing has both the link and
  // the victim's bytes unchanged.
  fs::create_symlink("victim.txt", dir.path() / "s.partial");
  replaceFileWhole((dir.path() / "s").string(), "new bytes");
  const std::map<std::string, std::string> expected = {
      {"s", "file new bytes"}, {"s.partial", "link victim.txt"}, {"victim.txt", "file keep"}};
  EXPECT_EQ(listing(dir), expected);
}

// A file made private, directly or behind a symlink, stays private.
TEST(WholeFile, AReplacedFileKeepsItsPermissions) {
  const ScratchDir dir;
  dir.write("s", "old");
  dir.write("t", "old");
  fs::create_symlink("t", dir.path() / "link");
  // chmod ignores the umask, so the starting mode is exactly 0600.
  for (const char* name : {"s", "t"}) ASSERT_EQ(chmod((dir.path() / name).c_str(), 0600), 0);
  replaceFileWhole((dir.path() / "s").string(), "new bytes");
  replaceFileWhole((dir.path() / "link").string(), "new bytes");
  for (const char* name : {"s", "t"}) {
    struct stat status {};
    ASSERT_EQ(stat((dir.path() / name).c_str(), &status), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(status.st_mode & 0777, 0600u) << name;
    EXPECT_EQ(dir.read(name), "new bytes") << name;
  }
}

// Eight threads replace one file 25 times each while this thread keeps reading it. Each content is
// a single repeated letter, so an empty, short or mixed read is not in the set of whole contents
// and counts as a part.
TEST(WholeFile, SimultaneousWritesAllSucceedAndTheFileIsAlwaysOneWhole) {
  const ScratchDir dir;
  const std::string path = (dir.path() / "s").string();
  constexpr int WRITERS = 8, WRITES = 25;
  // Writer k writes k's letter, 4096 times.
  const auto contents = [](int k) { return std::string(4096, static_cast<char>('a' + k)); };
  std::set<std::string> whole;
  for (int k = 0; k < WRITERS; ++k) whole.insert(contents(k));
  // The file exists before the first read, which could otherwise come ahead of every writer.
  replaceFileWhole(path, contents(0));
  // Starts at the full count, not raised by each thread, so the read loop cannot see zero before
  // the writers have begun.
  std::atomic<int> failures{0}, running{WRITERS};
  std::vector<std::thread> writers;
  for (int k = 0; k < WRITERS; ++k)
    writers.emplace_back([&, k] {
      // The try is inside the loop, so a failed write is counted and the next still runs.
      for (int n = 0; n < WRITES; ++n) try {
          replaceFileWhole(path, contents(k));
        } catch (const FileWriteError&) {
          ++failures;
        }
      --running;
    });
  int reads = 0, parts = 0;
  // The second condition forces one read even if the writers have finished by now.
  while (running > 0 || reads == 0) {
    ++reads;
    if (whole.count(dir.read("s")) == 0) ++parts;
  }
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(parts, 0) << "of " << reads << " reads";
  // Which writer comes last is open, so any of the eight contents will do.
  EXPECT_EQ(whole.count(dir.read("s")), 1u);
  // Only "s" itself: 201 writes have left no temporary file behind.
  EXPECT_EQ(listing(dir).size(), 1u);
}

}  // namespace
