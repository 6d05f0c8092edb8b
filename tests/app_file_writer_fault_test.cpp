// The generator's writing step failing on a real file system: a directory
// the applicant may not write to, names the file system refuses, and a disk
// that fills up part-way; and names that would leave the directory, which
// are written inside it. Each run
// happens in a child process (privileges and limits stay there) on a fresh
// Machine with the pack's own file art. After every failure: the error
// number is the exit code and is reported on a readable screen, earlier
// files of the same name are untouched, and no file, temporary or not, is
// left in the directory, its parent or its sibling.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "appgen/app_file_writer.h"
#include "appgen/content/app_file_block.h"
#include "platform/renderer.h"
#include "tests/test_support.h"

namespace zepa {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr rlim_t kFileSizeLimit = 300;  // well inside the opening block
const std::string kEarlierName = "MB-zepa.app";

ApplicantRecord Applicant(const std::string& abbrev) {
  ApplicantRecord a;
  a.handle = "Quill";
  a.handle_abbrev = abbrev;
  a.real_name = "Pat Example";
  a.mail_address = "quill@example.net";
  a.voice_phone = "555-0117";
  a.data_phone = "555-0118";
  a.postal_address = {"7 Carrier Road", "Wavefield", "WF 00101"};
  a.mod_software = "Renegade";
  a.mod_coding_involved = "y";
  a.code_languages = "pascal";
  a.best_code = {"a loader", "", "", "", ""};
  return a;
}

// What the child saw: the exit code of the writing step, the screen and
// the colours at its end.
struct Outcome {
  int code = -1;
  ScreenImage text{};
  Palette dac{};
};

// How the child is set up before it writes; returns why the case cannot
// run here, or an empty string.
using Prepare = std::string (*)();

std::string NoPreparation() { return {}; }

// Root writes anywhere, so the child gives up root first; a plain user
// meets the directory's mode 0555 as it is.
std::string DropPrivileges() {
  if (getuid() == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
      return std::string("cannot become nobody: ") + std::strerror(errno);
    }
  }
  if (access(".", W_OK) == 0) return "the directory stays writable for this user";
  return {};
}

// The earlier file is root's own in a directory anyone may write: nobody
// could create a new file beside it but may not write the earlier one.
std::string BecomeAnotherUser() {
  if (getuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
    return std::string("cannot become nobody: ") + std::strerror(errno);
  }
  if (access(kEarlierName.c_str(), W_OK) == 0) return "the earlier file stays writable for this user";
  return {};
}

// The disk fills up: no file may grow past a few hundred bytes, and the
// write fails with EFBIG instead of the signal ending the process.
std::string LimitFileSize() {
  signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{kFileSizeLimit, kFileSizeLimit};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("setrlimit: ") + std::strerror(errno);
  return {};
}

bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, void* data, std::size_t size) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = read(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Child side: a skip reason (its length, then the text), or a zero length
// and the outcome.
[[noreturn]] void RunChild(int fd, const fs::path& dir, const std::string& abbrev, Prepare prepare) {
  std::string skip = chdir(dir.c_str()) == 0 ? prepare() : "cannot enter the directory";
  const std::size_t skip_size = skip.size();
  WriteAll(fd, &skip_size, sizeof skip_size);
  if (!skip.empty()) {
    WriteAll(fd, skip.data(), skip.size());
    _exit(0);
  }
  Outcome out;
  {
    Machine m;
    GeneratorState s;
    s.applicant = Applicant(abbrev);
    s.positions = {kOn, kOn, kOn};
    try {
      WriteAppFile(m, s, {content::kAppFileLogo, content::kAppFileCredits, content::kAppFileSections});
      out.code = 0;
    } catch (const ProgramEnd& end) {
      out.code = end.code;
    }
    out.text = m.text().Image();
    out.dac = m.dac().Entries();
  }
  _exit(WriteAll(fd, &out, sizeof out) ? 0 : 3);
}

// Runs the writing step in a child; returns false with the reason when the
// case cannot run here.
bool WriteInChild(const fs::path& dir, const std::string& abbrev, Prepare prepare, Outcome& out,
                  std::string& skip) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return false;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    RunChild(pipe_fds[1], dir, abbrev, prepare);
  }
  close(pipe_fds[1]);
  std::size_t skip_size = 0;
  bool read_ok = ReadAll(pipe_fds[0], &skip_size, sizeof skip_size);
  if (read_ok && skip_size > 0) {
    skip.resize(std::min<std::size_t>(skip_size, 1000));
    read_ok = ReadAll(pipe_fds[0], skip.data(), skip.size());
  } else if (read_ok) {
    read_ok = ReadAll(pipe_fds[0], &out, sizeof out);
  }
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended with status " << status;
  EXPECT_TRUE(read_ok) << "the child reported nothing";
  return read_ok && skip.empty();
}

using test::ReadFile;

using test::Entries;

// The screen's characters row after row, so a report that wraps reads on.
std::string ScreenCharacters(const ScreenImage& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); i += 2) out.push_back(static_cast<char>(text[i]));
  return out;
}

// A temporary directory holding the applicant's working directory and a
// sibling, each (and the parent itself) with an earlier application.
class AppFileFault : public ::testing::Test {
 protected:
  fs::path root, work, sibling;
  std::string earlier_work = "the earlier application in work\r\n";
  std::string earlier_sibling = "the sibling's application\r\n";
  std::string earlier_root = "the parent's application\r\n";

  void SetUp() override {
    root = test::MakeTempDir("zepa-appfault-");
    ASSERT_FALSE(root.empty());
    work = root / "work";
    sibling = root / "sib";
    fs::create_directory(work);
    fs::create_directory(sibling);
    std::ofstream(work / kEarlierName, std::ios::binary) << earlier_work;
    std::ofstream(sibling / kEarlierName, std::ios::binary) << earlier_sibling;
    std::ofstream(root / kEarlierName, std::ios::binary) << earlier_root;
  }
  void TearDown() override {
    fs::permissions(work, fs::perms(0755));
    fs::remove_all(root);
  }

  void ExpectNothingWritten() {
    EXPECT_EQ(Entries(root), (std::vector<std::string>{kEarlierName, "sib", "work"}));
    EXPECT_EQ(Entries(work), std::vector<std::string>{kEarlierName}) << "a file or temporary file was left";
    EXPECT_EQ(Entries(sibling), std::vector<std::string>{kEarlierName});
    EXPECT_EQ(ReadFile(work / kEarlierName), earlier_work);
    EXPECT_EQ(ReadFile(sibling / kEarlierName), earlier_sibling);
    EXPECT_EQ(ReadFile(root / kEarlierName), earlier_root);
  }

  // The report names the error number, the file and the reason, in a colour
  // that shows against its background after the fade-out.
  static void ExpectReport(const Outcome& out, const std::string& name, int error) {
    const std::string screen = ScreenCharacters(out.text);
    const std::string report =
        "Error " + std::to_string(error) + " writing " + name + ": " + std::strerror(error);
    const std::size_t at = screen.find(report);
    ASSERT_NE(at, std::string::npos) << "no \"" << report << "\" on the screen:\n" << screen;
    const std::uint8_t attr = out.text[at * 2 + 1];
    const auto rgb = [&](int colour) {
      const std::size_t i = TextColourToDacIndex(colour) * 3u;
      return std::vector<std::uint8_t>(out.dac.begin() + static_cast<long>(i),
                                       out.dac.begin() + static_cast<long>(i) + 3);
    };
    const auto fg = rgb(attr & 0x0F), bg = rgb((attr >> 4) & 0x07);
    EXPECT_NE(fg, std::vector<std::uint8_t>(3, 0)) << "the report's colour is black";
    EXPECT_NE(fg, bg) << "the report is in its background's colour";
  }
};

struct FaultCase {
  const char* what;
  std::string abbrev;
  int error;
  Prepare prepare;
  bool unwritable_directory;
};

TEST_F(AppFileFault, EveryFailureEndsWithItsNumberAndLeavesEarlierFilesAlone) {
  const FaultCase cases[] = {
      {"the directory is not writable", "MB", EACCES, DropPrivileges, true},
      {"a name one byte over the longest", std::string(NAME_MAX + 1 - kAppFileSuffix.size(), 'x'),
       ENAMETOOLONG, NoPreparation, false},
      {"the disk fills up part-way", "MB", EFBIG, LimitFileSize, false},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    // As root the directory is root's own 0755, which nobody may not write.
    const fs::perms mode = c.unwritable_directory && getuid() != 0 ? fs::perms(0555) : fs::perms(0755);
    fs::permissions(work, mode);
    Outcome out;
    std::string skip;
    if (!WriteInChild(work, c.abbrev, c.prepare, out, skip)) {
      if (!skip.empty()) std::cout << "[ SKIPPED  ] " << c.what << ": " << skip << "\n";
      fs::permissions(work, fs::perms(0755));
      continue;
    }
    fs::permissions(work, fs::perms(0755));
    EXPECT_EQ(out.code, c.error) << std::strerror(out.code);
    ExpectReport(out, c.abbrev + std::string(kAppFileSuffix), c.error);
    ExpectNothingWritten();
  }
}

// The control case of the table above: the same run with nothing in its
// way replaces the earlier file and goes on without a report.
TEST_F(AppFileFault, TheSameRunWithNothingInTheWayReplacesTheEarlierFile) {
  Outcome out;
  std::string skip;
  ASSERT_TRUE(WriteInChild(work, "MB", NoPreparation, out, skip)) << skip;
  EXPECT_EQ(out.code, 0);
  EXPECT_EQ(ScreenCharacters(out.text).find("Error"), std::string::npos);
  EXPECT_EQ(Entries(work), std::vector<std::string>{kEarlierName});
  const std::string bytes = ReadFile(work / kEarlierName);
  EXPECT_TRUE(bytes.starts_with("\r\n")) << "the opening block starts with an empty line";
  EXPECT_TRUE(bytes.ends_with("[eof]\r\n"));
  EXPECT_GT(bytes.size(), kFileSizeLimit) << "the size limit of the disk-full case falls inside the file";
}

// An abbreviation that would lead the file out of the directory, or that
// holds a byte no name can, gives a file in the directory all the same:
// those bytes become '_' and the rest of the name stays.
TEST_F(AppFileFault, ANameThatWouldLeaveTheDirectoryIsWrittenInIt) {
  const struct {
    const char* what;
    std::string abbrev, file;
  } cases[] = {
      {"a name into the sibling directory", "../sib/MB", ".._sib_MB-zepa.app"},
      {"a name into the parent directory", "../MB", ".._MB-zepa.app"},
      {"a name with a NUL byte", std::string("M\0B", 3), "M_B-zepa.app"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome out;
    std::string skip;
    ASSERT_TRUE(WriteInChild(work, c.abbrev, NoPreparation, out, skip)) << skip;
    EXPECT_EQ(out.code, 0) << std::strerror(out.code);
    std::vector<std::string> entries{c.file, kEarlierName};
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(Entries(work), entries);
    EXPECT_TRUE(ReadFile(work / c.file).ends_with("[eof]\r\n"));
    fs::remove(work / c.file);
    ExpectNothingWritten();
  }
}

// An earlier application the applicant may not write is refused as
// opening it would be, though the directory would let a rename replace it.
TEST_F(AppFileFault, AnEarlierFileTheApplicantMayNotWriteIsRefused) {
  struct Case {
    const char* what;
    fs::perms file_mode;
    bool needs_root;  // only root can hand the file to another user
  };
  const Case cases[] = {
      {"a read-only earlier file", fs::perms(0444), false},
      {"another user's earlier file", fs::perms(0644), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs_root && getuid() != 0) {
      std::cout << "[ SKIPPED  ] " << c.what << ": needs root to set up\n";
      continue;
    }
    fs::permissions(work, fs::perms(0777));
    fs::permissions(work / kEarlierName, c.file_mode);
    Outcome out;
    std::string skip;
    const bool ran = WriteInChild(work, "MB", BecomeAnotherUser, out, skip);
    fs::permissions(work, fs::perms(0755));
    fs::permissions(work / kEarlierName, fs::perms(0644));
    if (!ran) {
      if (!skip.empty()) std::cout << "[ SKIPPED  ] " << c.what << ": " << skip << "\n";
      continue;
    }
    EXPECT_EQ(out.code, EACCES) << std::strerror(out.code);
    ExpectReport(out, kEarlierName, EACCES);
    ExpectNothingWritten();
  }
}

// A symbolic link named like the application is written through to a
// regular file: the file it names gets the application, the link stays, and
// no temporary file is left in either directory. A link to nothing is
// refused, and creates nothing where it points.
TEST_F(AppFileFault, ASymbolicLinkIsWrittenThroughToARegularFileOnly) {
  struct Case {
    const char* what;
    std::string link_target;
    int error;
  };
  const Case cases[] = {
      {"a link to an earlier file", "../sib/" + kEarlierName, 0},
      {"a link to a link", "../sib/chain.app", 0},
      {"a link to a file not there", "../sib/new.app", ENOENT},
  };
  fs::create_symlink(kEarlierName, sibling / "chain.app");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(work / kEarlierName);
    fs::create_symlink(c.link_target, work / kEarlierName);
    std::ofstream(sibling / kEarlierName, std::ios::binary) << earlier_sibling;
    Outcome out;
    std::string skip;
    ASSERT_TRUE(WriteInChild(work, "MB", NoPreparation, out, skip)) << skip;
    EXPECT_EQ(out.code, c.error) << std::strerror(out.code);
    if (c.error != 0) ExpectReport(out, kEarlierName, c.error);
    EXPECT_TRUE(fs::is_symlink(work / kEarlierName)) << "the link was replaced by a plain file";
    EXPECT_EQ(fs::read_symlink(work / kEarlierName), c.link_target);
    EXPECT_EQ(Entries(work), std::vector<std::string>{kEarlierName});
    EXPECT_EQ(ReadFile(sibling / kEarlierName).ends_with("[eof]\r\n"), c.error == 0);
    EXPECT_EQ(ReadFile(root / kEarlierName), earlier_root);
    EXPECT_EQ(Entries(sibling), (std::vector<std::string>{kEarlierName, "chain.app"}));
  }
}

// The file system takes names up to NAME_MAX bytes; the temporary file the
// writer goes through must not make a shorter limit of its own.
TEST_F(AppFileFault, ANameOfTheLongestLengthIsWritten) {
  const std::string name(NAME_MAX, 'y');
  const fs::path old_dir = fs::current_path();
  fs::current_path(work);
  const int error = WriteApplicationFile(name, {"line"});
  fs::current_path(old_dir);
  EXPECT_EQ(error, 0) << std::strerror(error);
  EXPECT_EQ(ReadFile(work / name), "line\r\n");
}

}  // namespace
}  // namespace zepa
