// The application file: its lines for a table of applications, and writing
// it on a real file system (replacement, refused names, a write failing
// part-way).
#include "appgen/app_file_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file_service.h"
#include "tests/test_support.h"

namespace zepa {
namespace {

using Lines = std::vector<std::string>;

// The last line carries bytes 222, 241, 252 and 253, so the comparisons also show that bytes above
// 127 reach the application's lines unconverted.
const std::string_view kLogo[10] = {"logo 1", "logo 2", "logo 3", "logo 4", "logo 5",
                                    "logo 6", "logo 7", "logo 8", "logo 9", "logo \xde\xf1\xfc\xfd"};
const std::string_view kCredits[4] = {"   credit 1", "  credit 2", " credit 3", "credit 4"};
// The logo and credits are short texts of this test, but the sections are the compiled ones. The
// expected lists below therefore pin the wording of the program's own sections, and a change to
// that content has to be repeated here.
const AppFileBlock kBlock{kLogo, kCredits, content::kAppFileSections};

// Builds a section's heading: n blanks, a dot, bytes 0xfa and 0xf9, the bracketed title, then the
// same bytes mirrored.
std::string Header(int n, std::string_view title) {
  return std::string(static_cast<std::size_t>(n), ' ') + ".\xfa\xf9[" + std::string(title) + "]\xf9\xfa.";
}

// The sections below repeat these answers as literals, so an answer changed here must be changed
// there too.
ApplicantRecord Sample() {
  ApplicantRecord a;
  a.handle = "Mr Byte";
  a.handle_abbrev = "MB";
  a.real_name = "Jo Q. Public";
  a.mail_address = "mrbyte@example.org";
  a.voice_phone = "555-0142";
  a.data_phone = "555-0199";
  a.postal_address = {"12 Sample Lane", "Exampleton", "EX 01234"};
  a.mod_software = "PCBoard, Wildcat";
  a.mod_kinds = "lightbars";
  a.mod_coding_involved = "Y";
  a.mod_coded_time = "two weeks";
  a.modding_time = "3 years";
  a.best_mod = "a full-screen editor";
  a.mods_per_month = "yes";
  a.mod_current_groups = "none";
  // The byte 0x80 must come out as typed. Modder expects it unchanged, although file names, unlike
  // lines, are converted to UTF-8.
  a.mod_past_groups = "ACiD\x80";
  a.text_art_style = "blocky";
  a.text_art_time = "4 years";
  a.text_art_two_days = "yes";
  a.pixel_art_style = "pixel";
  a.pixel_art_time = "1 year";
  a.art_per_month = "no";
  a.art_current_groups = "ZEPA";
  a.art_past_groups = "iCE";
  a.code_languages = "pascal, asm";
  a.coding_time = "5 years";
  a.loader_time = "a day";
  // The empty third entry must still take up a line: Coder expects an empty string between "b2"
  // and "b4".
  a.best_code = {"b1", "b2", "", "b4", "b5"};
  return a;
}

Lines Opening() {
  Lines l{""};
  l.insert(l.end(), std::begin(kLogo), std::end(kLogo));
  l.push_back("");
  l.insert(l.end(), std::begin(kCredits), std::end(kCredits));
  l.insert(l.end(), {"", ""});
  return l;
}

// Only the handle and its abbreviation are parameters, because no case alters the other personal
// answers. With an empty abbreviation the separator stays, giving " - Mr Byte".
Lines Personal(const std::string& handle, const std::string& abbrev) {
  return {Header(30, "Personal Info"),
          "[handle]",
          abbrev + " - " + handle,
          "",
          "[real Name]",
          "Jo Q. Public",
          "",
          "[internet e.mail address]",
          "mrbyte@example.org",
          "",
          "[voice/dat fone]",
          "voice: 555-0142 dat: 555-0199",
          "",
          "[address]",
          "12 Sample Lane",
          "Exampleton",
          "EX 01234",
          ""};
}

Lines Modder(const std::string& h, bool coded) {
  Lines l{Header(28, "Modder Information"),
          "[softwares " + h + " knowns]",
          "PCBoard, Wildcat",
          "",
          "[kind of mods done]",
          "lightbars",
          ""};
  // The pair goes between two empty lines that are there in either case. Without it they follow
  // each other, so "lightbars" is followed by two empty lines and not one.
  if (coded) l.insert(l.end(), {"[how long " + h + "'s last coded mod took]", "two weeks"});
  l.insert(l.end(),
           {"", "[how long " + h + " has been modding]", "3 years", "", "[best mod " + h + " has made]",
            "a full-screen editor", "", "[can " + h + " do two mods a month]", "yes", "",
            "[current and past affiliations]", "Current: none", "Past: ACiD\x80", ""});
  return l;
}

// Lines are compared byte for byte, so the two blanks in "do  requested" and the lower-case
// "current:", where Modder has "Current:", are part of what is checked.
Lines Artist(const std::string& h) {
  return {Header(28, "Artist Information"),
          "[ansi style " + h + " draws in]",
          "blocky",
          "",
          "[" + h + "'s been drawing in ansi for]",
          "4 years",
          "",
          "[can " + h + " do  requested ansis for mods within 2 days]",
          "yes",
          "",
          "[vga style " + h + " draws in]",
          "pixel",
          "",
          "[" + h + " has been drawing vgas for]",
          "1 year",
          "",
          "[can " + h + " do two art piece's a month]",
          "no",
          "",
          "[current and past affiliations]",
          "current: ZEPA",
          "past: iCE",
          ""};
}

Lines Coder(const std::string& h) {
  return {Header(28, "Coder Information"),
          "[coding languages known by " + h + "]",
          "pascal, asm",
          "",
          "[" + h + " has been coding for]",
          "5 years",
          "",
          "[" + h + " can code a loader in]",
          "a day",
          "",
          "[best code " + h + " has written (in his own words)]",
          "b1",
          "b2",
          "",
          "b4",
          "b5",
          ""};
}

const std::string kEof = std::string(31, ' ') + "[eof]";

Lines Join(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// One application and the complete list of lines it must give. The tweak is a plain function
// pointer, so the lambdas in the table cannot capture anything and work only on the record they
// are handed.
struct FileCase {
  const char* what;
  PositionFlags flags;
  void (*tweak)(ApplicantRecord&);
  Lines expected;
};

void NoTweak(ApplicantRecord&) {}

TEST(ApplicationFileLines, TableOfApplications) {
  const std::string h = "Mr Byte";
  // The flags stand in the order modder, artist, coder. The last case fixes the threshold: {2, 0,
  // 1} gives the modder section but no coder section, so a flag of 1 does not count as chosen.
  const FileCase cases[] = {
      {"no position", {}, NoTweak, Join({Opening(), Personal(h, "MB"), {kEof}})},
      {"modder alone, coding yes",
       {kOn, kOff, kOff},
       NoTweak,
       Join({Opening(), Personal(h, "MB"), Modder(h, true), {kEof}})},
      {"modder, coding lower-case yes",
       {kOn, kOff, kOff},
       [](ApplicantRecord& a) { a.mod_coding_involved = "y"; },
       Join({Opening(), Personal(h, "MB"), Modder(h, true), {kEof}})},
      {"modder, coding N omits the coded-mod lines",
       {kOn, kOff, kOff},
       [](ApplicantRecord& a) { a.mod_coding_involved = "N"; },
       Join({Opening(), Personal(h, "MB"), Modder(h, false), {kEof}})},
      {"modder, coding blank is no",
       {kOn, kOff, kOff},
       [](ApplicantRecord& a) { a.mod_coding_involved = " "; },
       Join({Opening(), Personal(h, "MB"), Modder(h, false), {kEof}})},
      {"artist alone", {kOff, kOn, kOff}, NoTweak, Join({Opening(), Personal(h, "MB"), Artist(h), {kEof}})},
      {"coder alone", {kOff, kOff, kOn}, NoTweak, Join({Opening(), Personal(h, "MB"), Coder(h), {kEof}})},
      {"all three",
       {kOn, kOn, kOn},
       NoTweak,
       Join({Opening(), Personal(h, "MB"), Modder(h, true), Artist(h), Coder(h), {kEof}})},
      {"empty handle",
       {kOn, kOn, kOn},
       [](ApplicantRecord& a) { a.handle.clear(); },
       Join({Opening(), Personal("", "MB"), Modder("", true), Artist(""), Coder(""), {kEof}})},
      {"empty abbreviation",
       {},
       [](ApplicantRecord& a) { a.handle_abbrev.clear(); },
       Join({Opening(), Personal(h, ""), {kEof}})},
      {"any flag above 1 counts as chosen",
       {2, 0, 1},
       NoTweak,
       Join({Opening(), Personal(h, "MB"), Modder(h, true), {kEof}})},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a new sample, so a tweak cannot carry over into the next one.
    ApplicantRecord a = Sample();
    c.tweak(a);
    EXPECT_EQ(ApplicationFileLines(a, c.flags, kBlock), c.expected);
  }
}

TEST(ApplicationFileLines, SpliceSpotsOfAnEmptyHandle) {
  ApplicantRecord a = Sample();
  a.handle.clear();
  const Lines lines = ApplicationFileLines(a, {kOn, kOn, kOff}, kBlock);
  auto has = [&](std::string_view line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  // With nothing between them, the blanks on both sides of the handle remain, hence two in a row.
  // The texts are written out here, while the table above splices them together itself.
  EXPECT_TRUE(has("[softwares  knowns]"));
  EXPECT_TRUE(has("['s been drawing in ansi for]"));
}

// The sections' lines name answers between braces; braces an applicant types
// are text like any other and never name an answer in turn.
TEST(ApplicationFileLines, BracesTypedByTheApplicantStayAsTyped) {
  ApplicantRecord a = Sample();
  // The handle is itself spelled like an answer's name. If the finished line were searched for
  // braces again, it would read "[softwares Jo Q. Public knowns]". The software answer adds a
  // brace that is never closed.
  a.handle = "{real_name}";
  a.mod_software = "{handle} {";
  const Lines lines = ApplicationFileLines(a, {kOn, kOff, kOff}, kBlock);
  auto has = [&](std::string_view line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_TRUE(has("[softwares {real_name} knowns]"));
  EXPECT_TRUE(has("{handle} {"));
}

// The name is the abbreviation in the file system's encoding, UTF-8, with
// '_' for what no name can hold; the screen shows it in code page 437.
TEST(ApplicationFileName, TheAbbreviationInUtf8WithUnderscoresForWhatNoNameHolds) {
  // The replaced flag tells only of bytes turned into '_', not of a change of encoding: 0x82
  // becomes a two-byte letter in UTF-8 and still gives false. Bytes 0x01 and 0x7f stand for their
  // code page 437 pictures, not for control characters. The string with a zero byte needs its
  // explicit length, or it would end before the first character.
  const struct {
    std::string abbrev, file, shown;
    bool replaced;
  } cases[] = {
      {"", "-zepa.app", "-zepa.app", false},
      {"Mb", "Mb-zepa.app", "Mb-zepa.app", false},
      {"..", "..-zepa.app", "..-zepa.app", false},
      {"a/", "a_-zepa.app", "a_-zepa.app", true},
      {std::string("\0x", 2), "_x-zepa.app", "_x-zepa.app", true},
      {"Z\x82", "Z\u00e9-zepa.app", "Z\x82-zepa.app", false},
      {"\x01\x7f", "\u263a\u2302-zepa.app", "\x01\x7f-zepa.app", false},
      {"\xe1\xff", "\u00df\u00a0-zepa.app", "\xe1\xff-zepa.app", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ApplicantRecord a;
    a.handle_abbrev = c.abbrev;
    EXPECT_EQ(ApplicationFileName(a), c.file);
    EXPECT_EQ(ShownFileName(a), c.shown);
    EXPECT_EQ(FileNameReplacesBytes(a), c.replaced);
  }
}

TEST(ApplicationFileName, EveryPrintableAsciiCharacterButTheSlashStaysAsItIs) {
  for (char c = ' '; c <= '~'; ++c) {
    // The slash is the one exception and has its own case above. The underscore is covered here:
    // typed by the applicant, it stays and is not reported as a replacement.
    if (c == '/') continue;
    ApplicantRecord a;
    a.handle_abbrev = std::string(2, c);
    EXPECT_EQ(ApplicationFileName(a), std::string(2, c) + "-zepa.app");
    EXPECT_FALSE(FileNameReplacesBytes(a)) << c;
  }
}

using test::Entries;
using test::ReadFile;

// Each test runs in a fresh temporary directory.
class AppFileOnDisk : public test::InTempDir {
 protected:
  AppFileOnDisk() : InTempDir("zepa-appfile-") {}

  static std::string Bytes(const Lines& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
  }
};

TEST_F(AppFileOnDisk, WritesEveryLineWithCrLfAndOrdinaryPermissions) {
  const Lines lines = ApplicationFileLines(Sample(), {kOn, kOn, kOn}, kBlock);
  ASSERT_EQ(WriteApplicationFile("MB-zepa.app", lines), 0);
  // The finished file must be the only entry, so nothing used while writing may remain beside it.
  EXPECT_EQ(Entries(), std::vector<std::string>{"MB-zepa.app"});
  const std::string bytes = ReadFile("MB-zepa.app");
  EXPECT_EQ(bytes, Bytes(lines));
  EXPECT_TRUE(bytes.ends_with("[eof]\r\n"));
  // Like any created file: 0666 less the umask (a replaced one keeps its mode).
  const mode_t old_mask = umask(0);
  // The masks give modes 0644, 0600 and 0666 in turn. The file is removed before each write,
  // because replacing it would keep the mode of the previous round.
  for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}}) {
    umask(mask);
    std::filesystem::remove("MB-zepa.app");
    ASSERT_EQ(WriteApplicationFile("MB-zepa.app", {"x"}), 0);
    struct stat st {};
    ASSERT_EQ(stat("MB-zepa.app", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "umask " << std::oct << mask;
  }
  // The mask belongs to the whole process, so it is put back for the tests that run after this
  // one.
  umask(old_mask);
}

TEST_F(AppFileOnDisk, ASecondRunReplacesTheFirst) {
  // The first content is longer than the second, so overwriting in place without cutting the file
  // would leave a tail that the comparison finds.
  ASSERT_EQ(WriteApplicationFile("-zepa.app", {"first run", "with more lines than the second", "x"}), 0);
  ASSERT_EQ(WriteApplicationFile("-zepa.app", {"second"}), 0);
  EXPECT_EQ(ReadFile("-zepa.app"), "second\r\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"-zepa.app"});
}

TEST_F(AppFileOnDisk, NamesLeavingTheDirectoryAreRefused) {
  // The directory really exists, so "sub/-zepa.app" could be written if the name were let through.
  // The error then comes from refusing the name and not from a missing directory.
  std::filesystem::create_directory("sub");
  const struct {
    std::string name;
    int error;
  } cases[] = {{"sub/-zepa.app", EINVAL},
               {"/-zepa.app", EINVAL},
               {"../x-zepa.app", EINVAL},
               {std::string("a\0b", 3), EINVAL},
               {".", EINVAL},
               {"..", EINVAL},
               {"", ENOENT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WriteApplicationFile(c.name, {"line"}), c.error);
    EXPECT_EQ(Entries(), std::vector<std::string>{"sub"});
    EXPECT_TRUE(Entries("sub").empty());
  }
}

TEST_F(AppFileOnDisk, AnUncommittedWriterLeavesNothing) {
  {
    ReplacingFileWriter w;
    ASSERT_EQ(w.Create("MB-zepa.app"), 0);
    ASSERT_EQ(w.Write("partial"), 0);
  }
  // The writer went out of scope without Commit, and its destructor must have removed whatever
  // Create and Write put on the disk.
  EXPECT_TRUE(Entries().empty());
  ReplacingFileWriter w;
  // A writer on which Create was never called has no file to work on, so both calls answer with
  // the error for a bad descriptor.
  EXPECT_EQ(w.Write("x"), EBADF);
  EXPECT_EQ(w.Commit(), EBADF);
}

// Runs fn in a child process whose files may not grow past limit_bytes
// (with SIGXFSZ ignored, so the write fails with EFBIG); returns its exit status.
int RunWithFileSizeLimit(rlim_t limit_bytes, int (*fn)()) {
  const int status = test::WaitStatusWithFileSizeLimit(limit_bytes, fn);
  // An exit status carries eight bits, which is enough for an error number such as EFBIG. A child
  // ended by a signal gives -1, which no exit status can equal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(AppFileOnDisk, AWriteFailingPartWayKeepsTheEarlierFile) {
  const std::string earlier = "the earlier application\r\n";
  {
    std::ofstream out("MB-zepa.app", std::ios::binary);
    out << earlier;
  }
  // The full application is longer than 300 bytes, so writing starts and then hits the limit. The
  // lambda has no captures because the helper takes a plain function pointer.
  const int status = RunWithFileSizeLimit(300, [] {
    return WriteApplicationFile("MB-zepa.app", ApplicationFileLines(Sample(), {kOn, kOn, kOn}, kBlock));
  });
  EXPECT_EQ(status, EFBIG);
  EXPECT_EQ(ReadFile("MB-zepa.app"), earlier);
  EXPECT_EQ(Entries(), std::vector<std::string>{"MB-zepa.app"});
}

}  // namespace
}  // namespace zepa
