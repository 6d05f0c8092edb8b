// The programs live in a real terminal: tmux runs them on the terminal host
// at 80x25; what the pane shows is compared with the same program driven
// headless by the same keys, and the terminal's modes are checked after
// every way of leaving. Skipped when tmux is not installed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/headless/headless_session.h"
#include "host/programs.h"
#include "host/terminal/glyph_characters.h"
#include "host/terminal/glyph_names.h"
#include "host/terminal/screen_painter.h"
#include "platform/cp437.h"
#include "platform/renderer.h"
#include "tests/test_support.h"

namespace zepa {
namespace {

using namespace std::chrono_literals;

std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

bool HaveTmux() { return Shell("command -v tmux 2>/dev/null").find("tmux") != std::string::npos; }

using test::ReadFile;

std::string RightTrim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.pop_back();
  return s;
}

// One captured pane row: the glyph and colours of every column.
struct PaneCell {
  char32_t glyph = U' ';
  std::uint32_t fg = 0xFFFFFFFF, bg = 0xFFFFFFFF;  // 0xRRGGBB; all ones for the default
};

// tmux writes a colour once and keeps it across line ends: `pen` carries it.
struct Pen {
  std::uint32_t fg = 0xFFFFFFFF, bg = 0xFFFFFFFF;
};

std::vector<PaneCell> ParseCapturedRow(const std::string& line, Pen& pen) {
  std::vector<PaneCell> cells;
  std::uint32_t& fg = pen.fg;
  std::uint32_t& bg = pen.bg;
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
      std::size_t end = line.find_first_of("ABCDEFGHJKSTfmnsu", i + 2);
      if (end == std::string::npos) break;
      if (line[end] == 'm') {
        std::vector<int> n;
        std::stringstream params(line.substr(i + 2, end - i - 2));
        for (std::string part; std::getline(params, part, ';');)
          n.push_back(part.empty() ? 0 : std::stoi(part));
        if (n.empty()) n.push_back(0);
        for (std::size_t k = 0; k < n.size(); ++k) {
          if (n[k] == 0) fg = bg = 0xFFFFFFFF;
          if (n[k] == 39) fg = 0xFFFFFFFF;
          if (n[k] == 49) bg = 0xFFFFFFFF;
          if ((n[k] == 38 || n[k] == 48) && k + 4 < n.size() && n[k + 1] == 2) {
            (n[k] == 38 ? fg : bg) = static_cast<std::uint32_t>(n[k + 2] << 16 | n[k + 3] << 8 | n[k + 4]);
            k += 4;
          }
        }
      }
      i = end + 1;
      continue;
    }
    const auto lead = static_cast<unsigned char>(line[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t k = 1; k < length && i + k < line.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(line[i + k]) & 0x3F);
    }
    cells.push_back(PaneCell{c, fg, bg});
    i += length;
  }
  return cells;
}

// A tmux server of our own (its own socket), one pane running one program
// on the terminal host, and files in which the pane's shell leaves the
// terminal's modes before and after and the exit code.
// `settings`: more variables for the program, and where its standard error goes.
std::string ProgramCommand(const std::string& program, const std::string& settings = "") {
  return "env ZEPA_HOST=terminal COLORTERM=truecolor LANG=C.UTF-8 " + settings + " " +
         std::string(ZEPA_BINARY_DIR) + "/host/" + program;
}

class TerminalRun {
 public:
  // The program run by a script, which leaves the modes and the code in files.
  TerminalRun(const std::string& program, int columns, int rows, const std::string& settings = "")
      : TerminalRun(columns, rows) {
    std::ofstream(dir_ + "/run.sh") << "cd " << dir_ << "\nstty -g > before\n"
                                    << ProgramCommand(program, settings) << "\n"
                                    << "echo $? > code\nstty -g > after\nexec sleep 300\n";
    Tmux("new-session -d -s run -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " 'sh " +
         dir_ + "/run.sh'");
  }
  // An interactive shell with job control, in the run's directory, for the
  // test to type into.
  struct InShell {
    std::string shell;
  };
  TerminalRun(InShell in, int columns, int rows) : TerminalRun(columns, rows) {
    Tmux("new-session -d -s run -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " -c " +
         dir_ + " 'env PS1=\"$ \" ENV=/dev/null " + in.shell + "'");
  }
  ~TerminalRun() {
    Tmux("kill-server");
    Shell("rm -rf " + dir_);
  }
  // Types a line into the pane's shell.
  void TypeLine(const std::string& line) const {
    Tmux("send-keys -t run -l '" + line + "'");
    Keys("Enter");
  }
  bool CursorShown() const { return RightTrim(Tmux("display -p -t run '#{cursor_flag}'")) == "1"; }

  std::string Tmux(const std::string& args) const {
    return Shell("tmux -u -L " + socket_ + " " + args + " 2>&1");
  }
  void Keys(const std::string& keys) const { Tmux("send-keys -t run " + keys); }
  std::string Text() const { return Tmux("capture-pane -p -t run"); }
  std::vector<std::string> Lines(bool colours) const {
    std::vector<std::string> lines;
    std::stringstream s(Tmux(std::string("capture-pane -p -N -t run") + (colours ? " -e" : "")));
    for (std::string line; std::getline(s, line);) lines.push_back(line);
    return lines;
  }
  const std::string& Dir() const { return dir_; }
  int ProgramPid() const {
    const std::string pane = RightTrim(Tmux("display -p -t run '#{pane_pid}'"));
    const std::string child = RightTrim(Shell("ps -o pid= --ppid " + pane));
    return child.empty() ? -1 : std::stoi(child);
  }

  // Polls the pane until `done` holds or `timeout` passes; the last text.
  bool WaitFor(const std::function<bool(const std::string&)>& done, std::chrono::milliseconds timeout) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      if (done(Text())) return true;
      std::this_thread::sleep_for(100ms);
    }
    return done(Text());
  }
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      const std::string code = RightTrim(ReadFile(dir_ + "/after").empty() ? "" : ReadFile(dir_ + "/code"));
      if (!code.empty()) return std::stoi(code);
      std::this_thread::sleep_for(100ms);
    }
    return std::nullopt;
  }
  void ExpectModesRestored() const {
    const std::string before = RightTrim(ReadFile(dir_ + "/before"));
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(RightTrim(ReadFile(dir_ + "/after")), before);
  }

 private:
  // Each run its own tmux server and directory: several may run at once.
  TerminalRun(int, int)
      : socket_("zepa-terminal-test-" + std::to_string(getpid()) + "-" + std::to_string(next_run_)),
        dir_(std::string(ZEPA_BINARY_DIR) + "/tests/terminal_host_test." + std::to_string(getpid()) + "-" +
             std::to_string(next_run_)) {
    ++next_run_;
    mkdir(dir_.c_str(), 0755);
  }
  static inline int next_run_ = 0;
  std::string socket_, dir_;
};

bool Contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

// The headless screen as the terminal shows it: each glyph as the character
// its font source names or it looks like in the loaded font, trailing
// blanks trimmed like tmux does.
std::vector<std::string> HeadlessLines(HeadlessSession& session) {
  const GlyphCharacters characters =
      CharactersOfFont(session.machine().LastFrame().font, NamedGlyphsOfThePack());
  std::vector<std::string> lines;
  for (int y = 1; y <= kRows; ++y) {
    std::string line;
    for (int x = 1; x <= kColumns; ++x) AppendUtf8(line, characters[session.CharAt(x, y)]);
    lines.push_back(RightTrim(line));
  }
  return lines;
}

// The pane's picture: its 25 rows from `origin` on, where the host placed it.
std::vector<std::string> PaneLines(const TerminalRun& run, TerminalPosition origin = {}) {
  std::vector<std::string> lines = run.Lines(false);
  lines.erase(lines.begin(), lines.begin() + std::min<std::size_t>(lines.size(), origin.row));
  for (std::string& line : lines) {
    line = RightTrim(line.substr(std::min<std::size_t>(line.size(), origin.column)));
  }
  lines.resize(kRows);
  return lines;
}

// The pane shows the headless screen, waiting a while for it to get there.
void ExpectPaneShows(const TerminalRun& run, HeadlessSession& session, std::chrono::milliseconds timeout,
                     TerminalPosition origin = {}) {
  const std::vector<std::string> want = HeadlessLines(session);
  run.WaitFor([&](const std::string&) { return PaneLines(run, origin) == want; }, timeout);
  const std::vector<std::string> got = PaneLines(run, origin);
  for (int y = 0; y < kRows; ++y) EXPECT_EQ(got[y], want[y]) << "row " << y + 1;
}

// After the program has ended: the pane keeps every row of its last screen.
void ExpectLastScreenKept(const TerminalRun& run, HeadlessSession& session, TerminalPosition origin = {}) {
  const std::vector<std::string> want = HeadlessLines(session);
  const std::vector<std::string> got = PaneLines(run, origin);
  for (int y = 0; y < kRows; ++y) EXPECT_EQ(got[y], want[y]) << "row " << y + 1;
}

std::uint32_t DacColour(const Machine& machine, int text_colour) {
  const int entry = TextColourToDacIndex(text_colour) * 3;
  return static_cast<std::uint32_t>(DacTo8Bit(machine.dac().Entries()[entry]) << 16 |
                                    DacTo8Bit(machine.dac().Entries()[entry + 1]) << 8 |
                                    DacTo8Bit(machine.dac().Entries()[entry + 2]));
}

#define SKIP_WITHOUT_TMUX() \
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed"

TEST(TerminalHost, ReaderWaitsForABigEnoughTerminalShowsItsMenuAndPagesAndEndsCleanly) {
  SKIP_WITHOUT_TMUX();
  HeadlessSession reader(*ProgramByName("zepamag"));
  reader.Idle();

  // Too narrow: the message is wrapped whole into the pane, and a key
  // pressed meanwhile waits until the picture can be seen.
  TerminalRun run("zepamag", 40, 20);
  ASSERT_TRUE(run.WaitFor([](const std::string& t) { return Contains(t, "bigger to go on."); }, 5s))
      << run.Text();
  EXPECT_TRUE(Contains(run.Text(), "zepamag needs an 80x25 terminal, this")) << run.Text();
  run.Keys("Space");
  std::this_thread::sleep_for(300ms);
  // Larger than the picture: it is centred, and the held key comes through.
  run.Tmux("resize-window -t run -x 90 -y 27");
  const TerminalPosition origin{1, 5};
  reader.Press("Space");

  // The contents menu: its entries at column 61, blue, the chosen one light cyan.
  ExpectPaneShows(run, reader, 20s, origin);
  const std::vector<std::string> coloured = run.Lines(true);
  ASSERT_GE(coloured.size(), 12u);
  Pen pen;
  for (int row = 0; row <= 2; ++row) ParseCapturedRow(coloured[row], pen);
  for (int row = 3; row <= 11; ++row) {
    const std::vector<PaneCell> cells = ParseCapturedRow(coloured[origin.row + row - 1], pen);
    ASSERT_GE(cells.size(), 75u) << "row " << row;
    for (int x = 61; x <= 70; ++x) {
      const std::uint8_t attr = reader.AttrAt(x, row);
      const PaneCell& cell = cells[origin.column + x - 1];
      if (cell.glyph != U' ') {  // a blank's foreground is never sent
        EXPECT_EQ(cell.fg, DacColour(reader.machine(), attr & 15)) << "column " << x << ", row " << row;
      }
      EXPECT_EQ(cell.bg, DacColour(reader.machine(), (attr >> 4) & 7)) << "column " << x << ", row " << row;
    }
  }
  EXPECT_EQ(reader.AttrAt(61, 3) & 15, 11);
  EXPECT_EQ(reader.AttrAt(61, 4) & 15, 1);

  // A page, then one line further down. Its header's logo reads as the
  // magazine's name at both ends.
  run.Keys("Enter");
  reader.Press("Enter");
  ExpectPaneShows(run, reader, 5s, origin);
  const std::string header = PaneLines(run, origin)[0];
  EXPECT_TRUE(header.starts_with("»=Z=MAG♦«")) << header;
  EXPECT_TRUE(header.ends_with("»=Z=MAG♦«")) << header;
  run.Keys("Down");
  reader.Press("Down");
  ExpectPaneShows(run, reader, 3s, origin);

  // Back to the menu and out: exit code 0, the last screen left in place
  // and the prompt's place on the row below it.
  run.Keys("Escape");
  reader.Press("Esc");
  std::this_thread::sleep_for(300ms);
  run.Keys("Escape");
  reader.Press("Esc");
  reader.RunToEnd();
  EXPECT_EQ(run.WaitForExit(15s), std::optional<int>(0));
  EXPECT_EQ(reader.ExitCode(), std::optional<int>(0));
  run.ExpectModesRestored();
  ExpectLastScreenKept(run, reader, origin);
  EXPECT_EQ(RightTrim(run.Tmux("display -p -t run '#{cursor_x},#{cursor_y}'")), "0,26");
}

TEST(TerminalHost, CtrlCIsCtrlBreakExitCode255AndTheWholeLastScreenStays) {
  SKIP_WITHOUT_TMUX();
  HeadlessSession reader(*ProgramByName("zepamag"));
  reader.Idle();
  reader.Press("Space");
  reader.Key("CtrlBreak");
  reader.RunToEnd();

  TerminalRun run("zepamag", 80, 25);
  std::this_thread::sleep_for(1s);
  run.Keys("Space");
  ASSERT_TRUE(run.WaitFor([](const std::string& t) { return Contains(t, "Quit this shit!"); }, 20s))
      << run.Text();
  run.Keys("C-c");
  EXPECT_EQ(run.WaitForExit(5s), std::optional<int>(255));
  run.ExpectModesRestored();
  EXPECT_TRUE(Contains(run.Text(), "^C")) << run.Text();
  ExpectLastScreenKept(run, reader);
}

TEST(TerminalHost, SigtermEndsTheProgramCleanly) {
  SKIP_WITHOUT_TMUX();
  TerminalRun run("zepamag", 80, 25);
  std::this_thread::sleep_for(1s);
  const int pid = run.ProgramPid();
  ASSERT_GT(pid, 0);
  kill(pid, SIGTERM);
  EXPECT_EQ(run.WaitForExit(5s), std::optional<int>(128 + SIGTERM)) << "the shell sees SIGTERM's status";
  run.ExpectModesRestored();
  EXPECT_TRUE(run.CursorShown());
}

// ZEPA_STATS=1 with standard error elsewhere: every key of a burst is
// counted and timed, every second of the run has its line, idle ones
// included, and the summary comes once.
TEST(TerminalHost, StatsCountEveryKeyAndGiveEverySecondItsLine) {
  SKIP_WITHOUT_TMUX();
  TerminalRun run("zepamag", 80, 25, "ZEPA_STATS=1 2>stats");
  std::this_thread::sleep_for(1s);
  run.Keys("Space");
  ASSERT_TRUE(run.WaitFor([](const std::string& t) { return Contains(t, "Quit this shit!"); }, 20s))
      << run.Text();
  std::this_thread::sleep_for(500ms);
  std::string downs;
  for (int i = 0; i < 21; ++i) downs += " Down";
  run.Keys(downs);                      // one write: the keys arrive within a frame
  std::this_thread::sleep_for(2500ms);  // the menu stands still: idle seconds
  kill(run.ProgramPid(), SIGTERM);
  ASSERT_EQ(run.WaitForExit(5s), std::optional<int>(128 + SIGTERM));
  const std::string printed = ReadFile(run.Dir() + "/stats");
  std::istringstream lines(printed);
  int seconds = 0;
  int summaries = 0;
  for (std::string line; std::getline(lines, line);) {
    if (Contains(line, "zepamag stats: ")) {
      ++seconds;
      EXPECT_TRUE(Contains(line, "zepamag stats: " + std::to_string(seconds) + ".000 s,")) << line;
    }
    summaries += Contains(line, "over the run");
  }
  EXPECT_GE(seconds, 4) << printed;
  EXPECT_EQ(summaries, 1) << printed;
  EXPECT_TRUE(Contains(printed, "key to picture for 22 keys")) << "Space and 21 Downs:\n" << printed;
}

// Started in the background, the program leaves the terminal alone and
// stops until `fg` brings it to the front; then it runs as ever.
TEST(TerminalHost, StartedInTheBackgroundItWaitsForFg) {
  SKIP_WITHOUT_TMUX();
  for (const std::string shell : {"bash --norc --noprofile -i", "dash -i"}) {
    if (Shell("command -v " + shell.substr(0, shell.find(' ')) + " 2>/dev/null").empty()) continue;
    SCOPED_TRACE(shell);
    TerminalRun run(TerminalRun::InShell{shell}, 80, 25);
    ASSERT_TRUE(run.WaitFor([](const std::string& t) { return Contains(t, "$"); }, 10s)) << run.Text();
    run.TypeLine("stty -g > before");
    run.TypeLine(ProgramCommand("zepamag") + " &");
    run.TypeLine("sleep 1; jobs");  // a shell tells of a background job's stop when asked
    ASSERT_TRUE(run.WaitFor([](const std::string& t) { return Contains(t, "Stopped"); }, 10s)) << run.Text();
    run.TypeLine("stty -g > stopped");
    ASSERT_TRUE(
        run.WaitFor([&](const std::string&) { return !ReadFile(run.Dir() + "/stopped").empty(); }, 5s));
    EXPECT_EQ(ReadFile(run.Dir() + "/stopped"), ReadFile(run.Dir() + "/before"))
        << "the terminal was touched";
    run.TypeLine("fg");
    std::this_thread::sleep_for(1s);
    run.Keys("Space");
    EXPECT_TRUE(run.WaitFor([](const std::string& t) { return Contains(t, "Quit this shit!"); }, 20s))
        << run.Text();
    run.Keys("C-c");
    ASSERT_TRUE(run.WaitFor([](const std::string& t) { return Contains(t, "^C"); }, 10s)) << run.Text();
    run.TypeLine("echo $? > code; stty -g > after");
    EXPECT_EQ(run.WaitForExit(10s), std::optional<int>(255));
    run.ExpectModesRestored();
  }
}

// Every signal whose default ends a process: the program ends, the terminal
// gets its modes and cursor back, and the shell sees the signal's status.
// The runs go side by side, each in a tmux of its own.
TEST(TerminalHost, EverySignalThatEndsAProcessGivesTheTerminalBackAndEndsWithItsStatus) {
  SKIP_WITHOUT_TMUX();
  const std::vector<int> signals{SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1, SIGUSR2, SIGPIPE,  SIGALRM,
                                 SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,  SIGRTMIN, SIGRTMAX};
  std::vector<std::unique_ptr<TerminalRun>> runs;
  for (std::size_t i = 0; i < signals.size(); ++i)
    runs.push_back(std::make_unique<TerminalRun>("zepamag", 80, 25));
  for (const auto& run : runs) {
    ASSERT_TRUE(run->WaitFor([](const std::string& t) { return !RightTrim(t).empty(); }, 20s))
        << "no picture";
  }
  std::this_thread::sleep_for(500ms);  // the program thread, the audio and the loop all under way
  for (std::size_t i = 0; i < signals.size(); ++i) kill(runs[i]->ProgramPid(), signals[i]);
  for (std::size_t i = 0; i < signals.size(); ++i) {
    const int s = signals[i];
    EXPECT_EQ(runs[i]->WaitForExit(10s), std::optional<int>(128 + s)) << strsignal(s);
    runs[i]->ExpectModesRestored();
    EXPECT_TRUE(runs[i]->CursorShown()) << strsignal(s);
  }
}

// Ctrl+Z under a job-control shell: the shell gets the terminal back as it
// was (modes, cursor), a `fg` brings the whole picture back on a cleared
// screen, and keys reach the program again (Ctrl+C as its Ctrl-Break).
TEST(TerminalHost, CtrlZStopsTheProgramAndFgBringsItBackUnderBashAndDash) {
  SKIP_WITHOUT_TMUX();
  for (const std::string shell : {"bash --norc --noprofile -i", "dash -i"}) {
    if (Shell("command -v " + shell.substr(0, shell.find(' ')) + " 2>/dev/null").empty()) continue;
    SCOPED_TRACE(shell);
    TerminalRun run(TerminalRun::InShell{shell}, 80, 25);
    ASSERT_TRUE(run.WaitFor([](const std::string& t) { return Contains(t, "$"); }, 10s)) << run.Text();
    run.TypeLine("stty -g > before");
    run.TypeLine(ProgramCommand("zepamag"));
    std::this_thread::sleep_for(1s);
    run.Keys("Space");
    ASSERT_TRUE(run.WaitFor([](const std::string& t) { return Contains(t, "Quit this shit!"); }, 20s))
        << run.Text();
    run.Keys("C-z");
    ASSERT_TRUE(run.WaitFor([](const std::string& t) { return Contains(t, "Stopped"); }, 10s)) << run.Text();
    EXPECT_TRUE(run.CursorShown());
    run.TypeLine("stty -g > stopped");
    ASSERT_TRUE(
        run.WaitFor([&](const std::string&) { return !ReadFile(run.Dir() + "/stopped").empty(); }, 5s));
    EXPECT_EQ(ReadFile(run.Dir() + "/stopped"), ReadFile(run.Dir() + "/before")) << "modes while stopped";
    run.TypeLine("clear");
    ASSERT_TRUE(run.WaitFor([](const std::string& t) { return !Contains(t, "Quit this shit!"); }, 5s));
    run.TypeLine("fg");
    EXPECT_TRUE(run.WaitFor([](const std::string& t) { return Contains(t, "Quit this shit!"); }, 10s))
        << "the picture was not repainted:\n"
        << run.Text();
    EXPECT_FALSE(run.CursorShown());
    run.Keys("C-c");  // raw again: a byte for the program, not SIGINT from the terminal
    ASSERT_TRUE(run.WaitFor([](const std::string& t) { return Contains(t, "^C"); }, 10s)) << run.Text();
    run.TypeLine("echo $? > code; stty -g > after");
    EXPECT_EQ(run.WaitForExit(10s), std::optional<int>(255));
    run.ExpectModesRestored();
  }
}

TEST(TerminalHost, KeysBeyondTheQueueRingTheTerminalsBell) {
  SKIP_WITHOUT_TMUX();
  TerminalRun run("zepamag", 80, 25);
  const std::string output = run.Dir() + "/output";
  run.Tmux("pipe-pane -t run -o 'cat >> " + output + "'");
  std::this_thread::sleep_for(1s);
  // Far more than the thousands of keys the host keeps, at once, while the
  // intro waits for its one key.
  run.Tmux("send-keys -t run -l " + std::string(6000, 'x'));
  const auto end = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < end && !Contains(ReadFile(output), "\a")) {
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(Contains(ReadFile(output), "\a"));
  kill(run.ProgramPid(), SIGTERM);
  EXPECT_EQ(run.WaitForExit(5s), std::optional<int>(128 + SIGTERM));
}

TEST(TerminalHost, AFormPastedAtOnceArrivesWholeAndTheLastScreenStays) {
  SKIP_WITHOUT_TMUX();
  // The same keys headless, in a directory of its own for its application file.
  const std::filesystem::path scratch = test::MakeTempDir("zepa-terminal-paste-");
  ASSERT_FALSE(scratch.empty());
  HeadlessSession generator(*ProgramByName("zepaapp"));
  {
    test::CurrentDirectory in(scratch);
    generator.Idle();  // the logo has been built and the prompt waits
    generator.Press("Enter");
    generator.Press("Esc");  // start the application with no position chosen
    for (const char* answer : test::kPersonalFormAnswers) {
      generator.Type(answer);
      generator.Press("Enter");
    }
    generator.Press("Enter");  // past the mailing instructions
    generator.RunToEnd();
  }
  std::filesystem::remove_all(scratch);
  ASSERT_EQ(generator.ExitCode(), std::optional<int>(0));

  TerminalRun run("zepaapp", 80, 25);
  ASSERT_TRUE(run.WaitFor([](const std::string& t) { return Contains(t, "Enter Key NOW"); }, 40s))
      << run.Text();
  run.Keys("Enter");
  ASSERT_TRUE(run.WaitFor([](const std::string& t) { return Contains(t, "Quit ZEPAs AppGen"); }, 10s))
      << run.Text();
  run.Keys("Escape");
  ASSERT_TRUE(run.WaitFor([](const std::string& t) { return Contains(t, "Personal"); }, 10s)) << run.Text();
  std::this_thread::sleep_for(300ms);
  // All of it in one write, as a paste delivers it: about 150 keys.
  std::string paste;
  for (const char* answer : test::kPersonalFormAnswers) paste += std::string(answer) + "\\r";
  run.Tmux("send-keys -t run -l \"$(printf '" + paste + "')\"");
  ASSERT_TRUE(run.WaitFor([](const std::string& t) { return Contains(t, "Send your app"); }, 20s))
      << run.Text();
  const std::string file = ReadFile(run.Dir() + "/ZZ-zepa.app");
  std::size_t at = file.find("[handle]");
  ASSERT_NE(at, std::string::npos) << file;
  for (const std::string line : {"ZZ - Zed Zebra the Third", "Zoe Quentin Public",
                                 "zed.zebra@zepa.example.org", "voice: 555-0142 dat: 555-0199",
                                 "12 Sample Lane, Flat 3", "Exampleton Upper Town", "EX 01234 Examplia"}) {
    const std::size_t next = file.find("\n" + line + "\r\n", at);  // DOS line ends
    EXPECT_NE(next, std::string::npos) << line << " in\n" << file;
    if (next != std::string::npos) at = next;
  }

  run.Keys("Enter");
  EXPECT_EQ(run.WaitForExit(10s), std::optional<int>(0));
  run.ExpectModesRestored();
  ExpectLastScreenKept(run, generator);
}

}  // namespace
}  // namespace zepa
