// The file service on a real file system, as a shared or hostile folder
// meets it: symbolic links planted by other users in sticky folders, links
// to devices, FIFOs, directories and nothing, the modes of earlier and new
// files, and no temporary file with the lines left after a failure, a
// signal or a kill at any moment of the write.
#include "platform/file_service.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/test_support.h"

namespace zepa {
namespace {

namespace fs = std::filesystem;
using test::Entries;
using test::ReadFile;

// Users that exist only as numbers: the tests hand files to them (as root)
// and become one of them in a child process.
constexpr uid_t kOther = 54321, kThird = 54322;
constexpr int kChildSeconds = 20;  // a child that hangs is ended by its alarm

const std::string kName = "MB-zepa.app";
const std::string kEarlier = "the earlier file\r\n";
const std::string kNew = "the new lines\r\n";

int WriteWhole(std::string_view name, std::string_view text,
               TemporaryKind kind = TemporaryKind::kUnnamedWherePossible) {
  ReplacingFileWriter file(kind);
  if (const int error = file.Create(name)) return error;
  if (const int error = file.Write(text)) return error;
  return file.Commit();
}

void Plant(const fs::path& path, const std::string& text, mode_t mode = 0644) {
  std::ofstream(path, std::ios::binary) << text;
  ASSERT_EQ(chmod(path.c_str(), mode), 0) << std::strerror(errno);
}

mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// Waits for the child at most kChildSeconds more than its alarm would let it
// live; returns its wait status (-1 when it had to be killed here).
int Reap(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kChildSeconds + 5);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status;
}

// Runs fn in a child in dir, as the user applicant (when not the caller);
// returns what fn returned, or -1 when the child could not run or died.
int InChild(const fs::path& dir, uid_t applicant, const std::function<int()>& fn) {
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(kChildSeconds);
    if (chdir(dir.c_str()) != 0) _exit(250);
    if (applicant != getuid() &&
        (setgroups(0, nullptr) != 0 || setgid(applicant) != 0 || setuid(applicant) != 0)) {
      _exit(251);
    }
    _exit(fn());
  }
  const int status = Reap(pid);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool IsRoot() { return geteuid() == 0; }

// A scratch directory, open to every user, with a folder where the name is
// looked for ("shared") and one where links point ("victim").
class FileService : public ::testing::Test {
 protected:
  fs::path root, shared, victim;

  void SetUp() override {
    root = test::MakeTempDir("zepa-files-");
    ASSERT_FALSE(root.empty());
    shared = root / "shared";
    victim = root / "victim";
    fs::create_directory(shared);
    fs::create_directory(victim);
    for (const fs::path& d : {root, shared, victim}) ASSERT_EQ(chmod(d.c_str(), 0755), 0);
  }
  void TearDown() override {
    for (const fs::path& d : {root, shared, victim}) chmod(d.c_str(), 0755);
    fs::remove_all(root);
  }

  // Writes kNew under kName from inside shared, in this process.
  int WriteInShared(TemporaryKind kind = TemporaryKind::kUnnamedWherePossible) {
    test::CurrentDirectory in(shared);
    return WriteWhole(kName, kNew, kind);
  }
};

// --- links in a sticky, world-writable folder ---

enum class Who { kSelf, kOther, kThird };

uid_t Uid(Who who) {
  switch (who) {
    case Who::kSelf:
      return getuid();
    case Who::kOther:
      return kOther;
    case Who::kThird:
      return kThird;
  }
  return getuid();
}

struct StickyCase {
  const char* what;
  mode_t folder_mode;
  Who folder_owner, link_owner, applicant;
  int error;  // 0: the link is followed and its file replaced
};

// A link is followed only where the kernel's protection of links in sticky
// world-writable folders would let the applicant follow it, whether or not
// that protection is switched on.
TEST_F(FileService, ALinkInAStickyWorldWritableFolderIsFollowedOnlyAsTheKernelWouldLetIt) {
  if (!IsRoot()) GTEST_SKIP() << "needs root to hand links and folders to other users";
  const StickyCase cases[] = {
      {"another user's link in a folder like /tmp", 01777, Who::kSelf, Who::kOther, Who::kSelf, EACCES},
      {"another user's link in a folder of a third user", 01777, Who::kThird, Who::kOther, Who::kSelf,
       EACCES},
      {"the applicant's own link", 01777, Who::kSelf, Who::kSelf, Who::kSelf, 0},
      {"a link whose owner owns the folder", 01777, Who::kOther, Who::kOther, Who::kSelf, 0},
      {"another user's link in a folder that is not sticky", 0777, Who::kSelf, Who::kOther, Who::kSelf, 0},
      {"another user's link in a sticky folder only its group may write", 01775, Who::kSelf, Who::kOther,
       Who::kSelf, 0},
      {"the link's owner as the applicant", 01777, Who::kSelf, Who::kOther, Who::kOther, 0},
      {"root's link, folder of a third user, another applicant", 01777, Who::kThird, Who::kSelf, Who::kOther,
       EACCES},
  };
  const fs::path target = victim / "victim.txt";
  const fs::path link = shared / kName;
  ASSERT_EQ(chmod(victim.c_str(), 0777), 0);
  for (const StickyCase& c : cases) {
    SCOPED_TRACE(c.what);
    Plant(target, kEarlier, 0666);
    fs::remove(link);
    fs::create_symlink(target, link);
    ASSERT_EQ(lchown(link.c_str(), Uid(c.link_owner), Uid(c.link_owner)), 0) << std::strerror(errno);
    ASSERT_EQ(chown(shared.c_str(), Uid(c.folder_owner), Uid(c.folder_owner)), 0);
    ASSERT_EQ(chmod(shared.c_str(), c.folder_mode), 0);
    const int error = InChild(shared, Uid(c.applicant), [] { return WriteWhole(kName, kNew); });
    chmod(shared.c_str(), 0755);
    EXPECT_EQ(error, c.error) << std::strerror(error);
    EXPECT_TRUE(fs::is_symlink(link)) << "the link was replaced";
    EXPECT_EQ(fs::read_symlink(link), target);
    EXPECT_EQ(ReadFile(target), c.error == 0 ? kNew : kEarlier);
    EXPECT_EQ(Entries(shared), std::vector<std::string>{kName});
    EXPECT_EQ(Entries(victim), std::vector<std::string>{"victim.txt"});
  }
}

// The rule holds at every link of a chain: the applicant's own link to
// another user's link in /tmp is refused there, and one whose second link
// its owner may plant is followed.
TEST_F(FileService, EveryLinkOfAChainIsFollowedOnlyAsTheKernelWouldLetIt) {
  if (!IsRoot()) GTEST_SKIP() << "needs root to hand links to other users";
  const fs::path sticky = root / "sticky";
  const fs::path target = victim / "victim.txt";
  const struct {
    const char* what;
    Who sticky_owner;
    int error;
  } cases[] = {
      {"the second link another user's in a folder like /tmp", Who::kSelf, EACCES},
      {"the second link in a folder its owner owns", Who::kOther, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(sticky);
    fs::create_directory(sticky);
    Plant(target, kEarlier, 0666);
    fs::create_symlink(target, sticky / "planted");
    ASSERT_EQ(lchown((sticky / "planted").c_str(), kOther, kOther), 0) << std::strerror(errno);
    ASSERT_EQ(chown(sticky.c_str(), Uid(c.sticky_owner), Uid(c.sticky_owner)), 0);
    ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
    fs::remove(shared / kName);
    fs::create_symlink(sticky / "planted", shared / kName);
    EXPECT_EQ(WriteInShared(), c.error) << std::strerror(c.error);
    EXPECT_EQ(ReadFile(target), c.error == 0 ? kNew : kEarlier);
    EXPECT_TRUE(fs::is_symlink(sticky / "planted"));
    EXPECT_EQ(Entries(sticky), std::vector<std::string>{"planted"});
    EXPECT_EQ(Entries(victim), std::vector<std::string>{"victim.txt"});
  }
  chmod(sticky.c_str(), 0755);
}

// --- folders where no file can take the earlier one's place ---

struct InPlaceCase {
  const char* what;
  mode_t folder_mode;
  Who folder_owner, file_owner, applicant;
  bool through_link;  // the name is root's link, in an ordinary folder, to the file
  int error;          // 0: the earlier file itself now holds the new lines
};

// A folder the applicant may not add to, or a sticky one that forbids the
// rename, still lets them rewrite an earlier file they may write, unless it
// is a file another user planted in a sticky, world-writable folder.
TEST_F(FileService, AWritableEarlierFileIsRewrittenInPlaceWhereNoFileCanReplaceIt) {
  if (!IsRoot()) GTEST_SKIP() << "needs root to hand files and folders to other users";
  const InPlaceCase cases[] = {
      {"a folder the applicant may not write", 0555, Who::kSelf, Who::kSelf, Who::kOther, false, 0},
      {"root's file in a folder like /tmp", 01777, Who::kSelf, Who::kSelf, Who::kOther, false, 0},
      {"root's link to root's file in a folder like /tmp", 01777, Who::kSelf, Who::kSelf, Who::kOther, true,
       0},
      {"a file whose owner owns the sticky folder", 01777, Who::kThird, Who::kThird, Who::kOther, false, 0},
      {"a file another user planted in a folder like /tmp", 01777, Who::kSelf, Who::kOther, Who::kThird,
       false, EACCES},
  };
  const fs::path file = victim / "earlier";
  for (const InPlaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    chmod(victim.c_str(), 0755);
    fs::remove_all(victim);
    fs::create_directory(victim);
    fs::remove(shared / kName);
    const fs::path name = c.through_link ? shared / kName : victim / kName;
    const fs::path written = c.through_link ? file : name;
    Plant(written, kEarlier, 0666);
    if (c.through_link) fs::create_symlink(file, name);
    ASSERT_EQ(chown(written.c_str(), Uid(c.file_owner), Uid(c.file_owner)), 0) << std::strerror(errno);
    ASSERT_EQ(chown(victim.c_str(), Uid(c.folder_owner), Uid(c.folder_owner)), 0);
    ASSERT_EQ(chmod(victim.c_str(), c.folder_mode), 0);
    const int error = InChild(name.parent_path(), Uid(c.applicant), [] { return WriteWhole(kName, kNew); });
    chmod(victim.c_str(), 0755);
    EXPECT_EQ(error, c.error) << std::strerror(error);
    EXPECT_EQ(ReadFile(written), c.error == 0 ? kNew : kEarlier);
    struct stat st {};
    ASSERT_EQ(stat(written.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, Uid(c.file_owner)) << "the file was replaced, not rewritten";
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_EQ(Entries(victim), std::vector<std::string>{written.filename().string()});
    if (c.through_link) {
      EXPECT_TRUE(fs::is_symlink(name));
    }
  }
}

// A longer earlier file is cut to the new lines' length.
TEST_F(FileService, AFileRewrittenInPlaceIsCutToTheNewLines) {
  if (!IsRoot()) GTEST_SKIP() << "needs root to write as another user";
  Plant(shared / kName, kEarlier + kEarlier + kEarlier, 0666);
  ASSERT_EQ(chmod(shared.c_str(), 0555), 0);
  EXPECT_EQ(InChild(shared, kOther, [] { return WriteWhole(kName, kNew); }), 0);
  EXPECT_EQ(ReadFile(shared / kName), kNew);
}

// --- what a link may lead to ---

struct TargetCase {
  const char* what;
  std::function<bool(const fs::path&)> make;  // makes the node; false when it cannot be made here
  int error;
  bool (*still)(mode_t);  // the node is still of its kind afterwards
};

bool MakeDevice(const fs::path& p) { return mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }
bool MakeFifo(const fs::path& p) { return mkfifo(p.c_str(), 0666) == 0; }
bool MakeDirectory(const fs::path& p) { return mkdir(p.c_str(), 0755) == 0; }
bool MakeNothing(const fs::path&) { return true; }
bool IsChr(mode_t m) { return S_ISCHR(m); }
bool IsFifo(mode_t m) { return S_ISFIFO(m); }
bool IsDir(mode_t m) { return S_ISDIR(m); }
bool IsAbsent(mode_t m) { return m == 0; }

const TargetCase kTargets[] = {
    // The device is a copy of /dev/null made here, so a fault replaces only the copy.
    {"a character device", MakeDevice, EINVAL, IsChr},
    {"a FIFO", MakeFifo, EINVAL, IsFifo},
    {"a directory", MakeDirectory, EISDIR, IsDir},
    {"nothing (a dangling link)", MakeNothing, ENOENT, IsAbsent},
};

// A link is followed only to a regular file: a device, a FIFO (with a reader
// waiting on it), a directory or nothing at all is refused, and the node and
// the link stay as they were.
TEST_F(FileService, ALinkIsFollowedOnlyToARegularFile) {
  const fs::path node = victim / "node";
  const fs::path link = shared / kName;
  for (const TargetCase& c : kTargets) {
    SCOPED_TRACE(c.what);
    fs::remove_all(node);
    fs::remove(link);
    if (!c.make(node)) {
      std::cout << "[ SKIPPED  ] " << c.what << ": " << std::strerror(errno) << "\n";
      continue;
    }
    fs::create_symlink(node, link);
    // A reader on the FIFO, as an attacker would wait there for the lines.
    const int reader = S_ISFIFO(ModeOf(node)) ? open(node.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    EXPECT_EQ(WriteInShared(), c.error) << std::strerror(c.error);
    if (reader >= 0) {
      char byte;
      EXPECT_LE(read(reader, &byte, 1), 0) << "the lines went into the FIFO";
      close(reader);
    }
    EXPECT_TRUE(c.still(ModeOf(node))) << "the node was replaced or created";
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), node);
    EXPECT_EQ(Entries(shared), std::vector<std::string>{kName});
    EXPECT_EQ(Entries(victim), c.still(0) ? std::vector<std::string>{} : std::vector<std::string>{"node"});
  }
}

// The same nodes under the name itself, without a link, are refused alike.
TEST_F(FileService, ANameHeldByAnythingButARegularFileIsRefused) {
  const fs::path node = shared / kName;
  for (const TargetCase& c : kTargets) {
    if (c.still(0)) continue;  // no node is a new file, written as any other
    SCOPED_TRACE(c.what);
    fs::remove_all(node);
    if (!c.make(node)) {
      std::cout << "[ SKIPPED  ] " << c.what << ": " << std::strerror(errno) << "\n";
      continue;
    }
    const int reader = S_ISFIFO(ModeOf(node)) ? open(node.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    EXPECT_EQ(WriteInShared(), c.error);
    if (reader >= 0) close(reader);
    EXPECT_TRUE(c.still(ModeOf(node)));
    EXPECT_EQ(Entries(shared), std::vector<std::string>{kName});
  }
}

// Links to a regular file are written through, chains of them too, and
// stay links.
TEST_F(FileService, ALinkToARegularFileIsWrittenThroughAndStays) {
  const struct {
    const char* what;
    std::string link_target;  // as the link holds it
  } cases[] = {
      {"an absolute link", (victim / "earlier").string()},
      {"a relative link", "../victim/earlier"},
      {"a link to a link", "../victim/chain"},
  };
  fs::create_symlink("earlier", victim / "chain");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Plant(victim / "earlier", kEarlier);
    fs::remove(shared / kName);
    fs::create_symlink(c.link_target, shared / kName);
    EXPECT_EQ(WriteInShared(), 0);
    EXPECT_EQ(ReadFile(victim / "earlier"), kNew);
    EXPECT_EQ(fs::read_symlink(shared / kName), c.link_target);
    EXPECT_EQ(Entries(victim), (std::vector<std::string>{"chain", "earlier"}));
    EXPECT_EQ(Entries(shared), std::vector<std::string>{kName});
  }
}

// --- modes ---

// Restores the umask it found.
class UmaskScope {
 public:
  explicit UmaskScope(mode_t mask) : old_(umask(mask)) {}
  ~UmaskScope() { umask(old_); }
  UmaskScope(const UmaskScope&) = delete;
  UmaskScope& operator=(const UmaskScope&) = delete;

 private:
  mode_t old_;
};

TEST_F(FileService, ReplacingKeepsTheEarlierFilesModeAndANewFileGetsTheUmasksMode) {
  const UmaskScope mask(022);
  for (const mode_t earlier : {mode_t{0600}, mode_t{0640}, mode_t{0604}, mode_t{0755}}) {
    SCOPED_TRACE(std::to_string(earlier));
    Plant(shared / kName, kEarlier, earlier);
    ASSERT_EQ(WriteInShared(), 0);
    EXPECT_EQ(ModeOf(shared / kName) & 07777, earlier);
    // The same through a link: the linked file's mode.
    fs::remove(shared / kName);
    Plant(victim / "earlier", kEarlier, earlier);
    fs::create_symlink(victim / "earlier", shared / kName);
    ASSERT_EQ(WriteInShared(), 0);
    EXPECT_EQ(ModeOf(victim / "earlier") & 07777, earlier);
    fs::remove(shared / kName);
  }
  const struct { mode_t umask, mode; } fresh[] = {{022, 0644}, {077, 0600}, {0, 0666}, {027, 0640}};
  for (const auto& c : fresh) {
    for (const TemporaryKind kind : {TemporaryKind::kUnnamedWherePossible, TemporaryKind::kNamed}) {
      SCOPED_TRACE(std::to_string(c.umask));
      const UmaskScope applied(c.umask);
      fs::remove(shared / kName);
      ASSERT_EQ(WriteInShared(kind), 0);
      EXPECT_EQ(ModeOf(shared / kName) & 07777, c.mode);
    }
  }
}

// While the lines are written, no file holding them may be read by anyone
// but the applicant, whatever the umask lets through: the files this process
// has open in the folder (named or not) are 0600.
TEST_F(FileService, TheTemporaryFileIsTheApplicantsAloneUntilItIsComplete) {
  const UmaskScope mask(0);
  for (const TemporaryKind kind : {TemporaryKind::kUnnamedWherePossible, TemporaryKind::kNamed}) {
    SCOPED_TRACE(kind == TemporaryKind::kNamed ? "named" : "unnamed");
    Plant(shared / kName, kEarlier, 0644);
    const test::CurrentDirectory in(shared);
    ReplacingFileWriter file(kind);
    ASSERT_EQ(file.Create(kName), 0);
    ASSERT_EQ(file.Write(kNew), 0);
    int open_here = 0;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      const fs::path to = fs::read_symlink(e.path(), ec);
      if (ec || !to.string().starts_with(shared.string() + "/")) continue;
      ++open_here;
      struct stat st {};
      ASSERT_EQ(stat(e.path().c_str(), &st), 0);
      if (S_ISREG(st.st_mode)) {
        EXPECT_EQ(st.st_mode & 07777, 0600u) << to;
      }
    }
    EXPECT_GE(open_here, 1) << "the lines are written to no file in the folder";
    for (const std::string& name : Entries(shared)) {
      if (name != kName) {
        EXPECT_EQ(ModeOf(shared / name) & 07777, 0600u) << name;
      }
    }
    ASSERT_EQ(file.Commit(), 0);
    EXPECT_EQ(ModeOf(shared / kName) & 07777, 0644u);
    EXPECT_EQ(Entries(shared), std::vector<std::string>{kName});
  }
}

// --- nothing left behind ---

// Every way a write can fail part-way; each leaves the earlier file and
// nothing else, for either kind of temporary file.
TEST_F(FileService, AFailedWriteLeavesOnlyTheEarlierFile) {
  const struct {
    const char* what;
    int (*run)(TemporaryKind);
    int error;
  } cases[] = {
      {"given up before the commit",
       [](TemporaryKind kind) {
         ReplacingFileWriter file(kind);
         if (const int e = file.Create(kName)) return e;
         return file.Write(kNew);
       },
       0},
      {"the disk full part-way (SIGXFSZ ignored)",
       [](TemporaryKind kind) {
         signal(SIGXFSZ, SIG_IGN);
         const rlimit limit{8, 8};
         setrlimit(RLIMIT_FSIZE, &limit);
         return WriteWhole(kName, kNew, kind);
       },
       EFBIG},
      {"the name taken by a directory before the commit",
       [](TemporaryKind kind) {
         ReplacingFileWriter file(kind);
         if (const int e = file.Create(kName)) return e;
         if (const int e = file.Write(kNew)) return e;
         unlink(kName.c_str());
         mkdir(kName.c_str(), 0755);
         const int error = file.Commit();
         rmdir(kName.c_str());
         std::ofstream(kName, std::ios::binary) << kEarlier;
         return error;
       },
       EISDIR},
  };
  for (const auto& c : cases) {
    for (const TemporaryKind kind : {TemporaryKind::kUnnamedWherePossible, TemporaryKind::kNamed}) {
      SCOPED_TRACE(std::string(c.what) + (kind == TemporaryKind::kNamed ? ", named" : ", unnamed"));
      Plant(shared / kName, kEarlier);
      const auto run = c.run;
      EXPECT_EQ(InChild(shared, getuid(), [run, kind] { return run(kind); }), c.error);
      EXPECT_EQ(Entries(shared), std::vector<std::string>{kName}) << "a temporary file was left";
      EXPECT_EQ(ReadFile(shared / kName), kEarlier);
    }
  }
}

// A child that writes part of the lines, says so through the pipe and waits
// to be ended; with no file size limit it writes forever in small steps.
[[noreturn]] void WriteAndWait(int ready_fd, bool fill) {
  ReplacingFileWriter file;
  if (file.Create(kName) != 0 || file.Write(kNew) != 0) _exit(1);
  const char byte = 'w';
  if (write(ready_fd, &byte, 1) != 1) _exit(2);
  for (;;) {
    if (fill) {
      if (file.Write(kNew) != 0) _exit(3);
    } else {
      pause();
    }
  }
}

// The process ended by a signal in the middle of the write: by kill -9, and
// by the file size limit of `ulimit -f` with SIGXFSZ's default action. No
// file with the lines survives, the earlier one is untouched.
TEST_F(FileService, AProcessKilledDuringTheWriteLeavesOnlyTheEarlierFile) {
  const struct {
    const char* what;
    int signal;  // sent by the test; 0: the child meets its limit
    bool limit;  // the child's files may not grow past a few bytes
  } cases[] = {
      {"kill -9 while writing", SIGKILL, false},
      {"ulimit -f", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Plant(shared / kName, kEarlier);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      alarm(kChildSeconds);
      close(ready[0]);
      if (chdir(shared.c_str()) != 0) _exit(250);
      if (c.limit) {
        const rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      WriteAndWait(ready[1], c.limit);
    }
    close(ready[1]);
    char byte = 0;
    const bool wrote = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    if (c.signal != 0 && wrote) kill(pid, c.signal);
    const int status = Reap(pid);
    EXPECT_TRUE(wrote) << "the child did not begin to write";
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), c.signal != 0 ? c.signal : SIGXFSZ);
    EXPECT_EQ(Entries(shared), std::vector<std::string>{kName}) << "a temporary file survived";
    EXPECT_EQ(ReadFile(shared / kName), kEarlier);
  }
}

TEST_F(FileService, AWriterNotCreatedRefusesToWriteOrCommit) {
  ReplacingFileWriter w;
  EXPECT_EQ(w.Write("x"), EBADF);
  EXPECT_EQ(w.Commit(), EBADF);
  EXPECT_TRUE(Entries(shared).empty());
}

}  // namespace
}  // namespace zepa
