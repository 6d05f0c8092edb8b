// The platform held against the contracts the programs and zepa-run's users
// rely on, where the other platform tests leave a gap: the status-register
// spin shortcut against a model of the beam, the cursor shape the BIOS
// keeps, the mode set's cursor, the DAC write phase, the keyboard capacity
// on the interrupt path, and zepa-run's script lines.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/headless/headless_session.h"
#include "host/headless/wav_writer.h"
#include "platform/machine.h"
#include "tests/test_support.h"

namespace zepa {
namespace {

using test::ReadFile;

// --- the input status register against the beam ---

// The status bits as the beam gives them at machine time t.
std::uint8_t BeamStatus(Dots t) {
  const Dots in_frame = t % kDotsPerFrame;
  const int line = static_cast<int>(in_frame / kDotsPerLine);
  const int dot = static_cast<int>(in_frame % kDotsPerLine);
  std::uint8_t value = 0;
  if (line >= kDisplayedLines || dot >= kDisplayedDots) value |= status::kDisplayBlanked;
  if (line >= kLinesPerFrame - 2) value |= status::kVerticalRetrace;
  return value;
}

// Each read costs one port access: the loop ends at the first read, on that
// grid, whose time shows the bit as wanted.
Dots ModelSpinEnd(Dots start, std::uint8_t bit, bool want_set) {
  Dots t = start;
  do {
    t += kPortAccessDots;
  } while (((BeamStatus(t) & bit) != 0) != want_set);
  return t;
}

// Wakes every few thousand dots, as a host playing sound does.
class WakingHooks : public MachineHooks {
 public:
  explicit WakingHooks(Dots every) : every_(every) {}
  void TimeAdvanced(Machine& m) override { times.push_back(m.Now()); }
  void WaitForKey(Machine&) override { throw std::logic_error("no keys here"); }
  Dots WakeTime() override { return next_ += every_; }
  std::vector<Dots> times;

 private:
  Dots every_, next_ = 0;
};

struct SpinCase {
  const char* name;
  Dots start;  // into the first frame
  std::uint8_t bit;
  bool want_set;
};

void PrintTo(const SpinCase& c, std::ostream* os) { *os << c.name; }

class StatusSpinTest : public ::testing::TestWithParam<SpinCase> {};

TEST_P(StatusSpinTest, EndsAtTheReadThatFirstSeesTheChange) {
  const SpinCase& c = GetParam();
  for (Dots wake_every : {Dots{0}, Dots{4999}}) {
    WakingHooks hooks(wake_every ? wake_every : INT64_MAX / 4);
    Machine m(wake_every ? &hooks : nullptr);
    m.Advance(c.start);
    const Dots start = m.Now();
    int reads = 0;
    while (((m.video().In(port::kInputStatus) & c.bit) != 0) != c.want_set) ++reads;
    EXPECT_EQ(m.Now(), ModelSpinEnd(start, c.bit, c.want_set)) << "hooks waking every " << wake_every;
    // Read by read, a spin over a whole frame would take 14432 reads.
    EXPECT_LT(reads, 4000) << "the spin goes from beam change to beam change";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Beam, StatusSpinTest,
    ::testing::Values(
        SpinCase{"retrace_from_the_top", 5, status::kVerticalRetrace, true},
        SpinCase{"retrace_end", 447 * kDotsPerLine + 13, status::kVerticalRetrace, false},
        SpinCase{"horizontal_blank", 10 * kDotsPerLine + 3, status::kDisplayBlanked, true},
        SpinCase{"display_after_hblank", 10 * kDotsPerLine + 725, status::kDisplayBlanked, false},
        SpinCase{"display_after_vblank", 400 * kDotsPerLine + 1, status::kDisplayBlanked, false},
        SpinCase{"next_frame_retrace", 448 * kDotsPerLine + 899, status::kVerticalRetrace, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A window closed while the program spins is noticed at the first read after
// the host heard of it, not where the beam next changes.
class ClosingHooks : public MachineHooks {
 public:
  explicit ClosingHooks(Dots at) : at_(at) {}
  void TimeAdvanced(Machine& m) override {
    if (!closed_ && m.Now() >= at_) {
      closed_ = true;
      m.PostClose();
    }
  }
  void WaitForKey(Machine&) override { throw std::logic_error("no keys here"); }
  Dots WakeTime() override { return closed_ ? INT64_MAX : at_; }

 private:
  Dots at_;
  bool closed_ = false;
};

TEST(StatusSpinInputTest, ACloseDuringASpinIsNoticedAtTheNextRead) {
  Machine reference;
  const Dots caret_start = reference.Now();
  reference.console().WriteText("^C\r\n");
  const Dots caret_cost = reference.Now() - caret_start;

  const Dots close_at = 100'003;  // mid-frame, long before the retrace
  ClosingHooks hooks(close_at);
  Machine m(&hooks);
  m.Advance(7);
  const Dots start = m.Now();
  EXPECT_THROW(
      {
        while (!(m.video().In(port::kInputStatus) & status::kVerticalRetrace)) {
        }
      },
      ProgramEnd);
  const Dots reads = (close_at - start + kPortAccessDots - 1) / kPortAccessDots;
  EXPECT_EQ(m.Now(), start + reads * kPortAccessDots + caret_cost);
}

// --- cursor shape and mode set ---

struct ShapeCase {
  std::uint16_t cx;
  bool visible;
};

TEST(CursorShapeAuditTest, TheShapeSetsVisibilityAndTheBiosKeepsIt) {
  for (const ShapeCase& c : {ShapeCase{cursor_shape::kNone, false}, ShapeCase{cursor_shape::kUnderline, true},
                             ShapeCase{cursor_shape::kBlock, true}}) {
    Machine m;
    VideoHardware& v = m.video();
    v.Out(port::kCrtcIndex, crtc::kCursorStart);  // hidden first, by the register
    v.Out(port::kCrtcData, crtc::kCursorOffBit);
    v.SetCursorShape(c.cx);
    v.Out(port::kCrtcIndex, crtc::kCursorStart);
    const std::uint8_t start = v.In(port::kCrtcData);
    EXPECT_EQ((start & crtc::kCursorOffBit) == 0, c.visible) << std::hex << c.cx;
    EXPECT_EQ(m.video().BiosCursorShape(), c.cx);
  }
}

TEST(CursorShapeAuditTest, ModeSetRestoresTheShapeAndHomesTheCursor) {
  Machine m;
  m.console().GotoXY(40, 12);
  m.video().SetCursorShape(cursor_shape::kBlock);
  m.video().SetCursorShape(cursor_shape::kNone);
  m.video().SetMode3();
  EXPECT_EQ(m.video().BiosCursorShape(), cursor_shape::kUnderline);
  EXPECT_EQ(m.crtc().CursorStart(), 0x0D) << "the underline of 16-line cells, shown";
  EXPECT_EQ(m.crtc().CursorEnd(), 0x0E);
  EXPECT_EQ(m.crtc().CursorOffset(), 0);
  EXPECT_EQ(m.console().WhereX(), 1);
  EXPECT_EQ(m.console().WhereY(), 1);
}

TEST(CursorShapeAuditTest, AModeSetInMidFrameShowsTheDefaultColoursFromItsLine) {
  Machine m;
  VideoHardware& v = m.video();
  v.Out(port::kDacWriteIndex, 1);
  for (int i = 0; i < 3; ++i) v.Out(port::kDacData, 63);
  m.AdvanceTo(kDotsPerFrame + 100 * kDotsPerLine + 10);  // line 100 of the second frame
  v.SetMode3();
  m.AdvanceTo(2 * kDotsPerFrame);
  const FrameCapture& frame = m.LastFrame();
  EXPECT_EQ(frame.dac[3], 63) << "the frame began with the program's colour";
  const auto restored = std::find_if(frame.dac_writes.begin(), frame.dac_writes.end(),
                                     [](const DacWrite& w) { return w.index == 1; });
  ASSERT_NE(restored, frame.dac_writes.end());
  EXPECT_EQ(restored->line, 100);
  EXPECT_EQ((std::array{restored->r, restored->g, restored->b}), (std::array<std::uint8_t, 3>{0, 0, 42}));
}

// --- DAC and keyboard ---

TEST(DacAuditTest, SettingTheWriteIndexStartsANewEntry) {
  Machine m;
  VideoHardware& v = m.video();
  const Palette before = m.dac().Entries();
  v.Out(port::kDacWriteIndex, 5);
  v.Out(port::kDacData, 1);  // an entry left half written
  v.Out(port::kDacWriteIndex, 6);
  for (std::uint8_t value : {10, 20, 30}) v.Out(port::kDacData, value);
  EXPECT_EQ(std::vector<int>(&m.dac().Entries()[15], &m.dac().Entries()[18]),
            (std::vector<int>{before[15], before[16], before[17]}));
  EXPECT_EQ(std::vector<int>(&m.dac().Entries()[18], &m.dac().Entries()[21]), (std::vector<int>{10, 20, 30}));
}

TEST(KeyboardAuditTest, KeysHeldBackByTheMaskFillTheBufferToFifteen) {
  Machine m;
  m.video().MaskInterrupts();
  for (int i = 0; i < 20; ++i) m.PostKey(Keystroke{0x1E, static_cast<std::uint8_t>('a' + i)});
  m.console().Delay(10);
  EXPECT_EQ(m.keyboard().KeysWaiting(), 0u);
  m.video().UnmaskInterrupts();
  EXPECT_EQ(m.keyboard().KeysWaiting(), 15u);
  EXPECT_EQ(m.speaker().Beeps(), 5) << "each key past the fifteenth is refused with a beep";
  EXPECT_EQ(m.console().ReadKey(), 'a');
}

// --- the headless host's idle and keys before the start ---

// Polls once, again 50 ms later, then animates for 5 s before it reads a key.
int PollsOnTheWay(Machine& m) {
  Console& c = m.console();
  c.KeyPressed();
  c.Delay(50);
  c.KeyPressed();
  c.Delay(5000);
  c.WriteText("asking");
  return c.ReadKey();
}

TEST(HeadlessAuditTest, PollsLessThanAHundredMillisecondsApartDoNotStopAnIdle) {
  HeadlessSession s(PollsOnTheWay);
  s.Idle();
  EXPECT_FALSE(s.Ended());
  EXPECT_EQ(s.RowText(1).substr(0, 6), "asking");
  EXPECT_GE(s.Now(), 5050 * kDotsPerMs);
}

// Echoes every key it reads.
int Echo(Machine& m) {
  Console& c = m.console();
  c.WriteText(">");
  for (;;) {
    const char key[2] = {static_cast<char>(c.ReadKey()), 0};
    c.WriteText(key);
  }
}

TEST(HeadlessAuditTest, KeysBeforeTheProgramRunsWaitInTheBufferUpToItsCapacity) {
  HeadlessSession s(Echo);
  for (int i = 0; i < 20; ++i) s.Key(std::string(1, static_cast<char>('a' + i)));
  s.Idle();
  EXPECT_EQ(s.RowText(1).substr(0, 17), ">abcdefghijklmno ");
}

TEST(HeadlessAuditTest, ACtrlBreakBeforeTheProgramRunsEndsItAtItsFirstWrite) {
  HeadlessSession s(Echo);
  s.Key("a");
  s.Key("CtrlBreak");
  s.Idle();
  EXPECT_EQ(s.ExitCode(), 255);
  EXPECT_EQ(s.RowText(1).substr(0, 3), "^C ") << "the waiting key was dropped, the prompt never written";
  EXPECT_EQ(s.machine().console().State().cursor_y, 1) << "a line end follows";
}

// --- the WAV file of --wav ---

std::uint32_t Le(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

TEST(WavAuditTest, HeaderDescribes48000HzSixteenBitStereoAndTheDataFollows) {
  const std::string path = ::testing::TempDir() + "zepa-audit-" + std::to_string(getpid()) + ".wav";
  const std::vector<std::int16_t> samples = {1, -1, 0x1234, -32768, 32767, 0};
  ASSERT_EQ(WriteWav(path, samples, kSampleRateHz), "");
  const std::string wav = ReadFile(path);
  ASSERT_EQ(wav.size(), 44u + 12u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(Le(wav, 4, 4), wav.size() - 8);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Le(wav, 20, 2), 1u) << "PCM";
  EXPECT_EQ(Le(wav, 22, 2), 2u) << "channels";
  EXPECT_EQ(Le(wav, 24, 4), 48000u);
  EXPECT_EQ(Le(wav, 28, 4), 48000u * 4) << "bytes a second";
  EXPECT_EQ(Le(wav, 32, 2), 4u) << "bytes a frame";
  EXPECT_EQ(Le(wav, 34, 2), 16u);
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(Le(wav, 40, 4), 12u);
  EXPECT_EQ(static_cast<std::int16_t>(Le(wav, 44 + 2 * 3, 2)), -32768);
  EXPECT_NE(WriteWav(::testing::TempDir() + "no-such-dir/x.wav", samples, kSampleRateHz), "");
}

// --- zepa-run's script lines ---

using RunOutcome = test::ZepaRunResult;

// A scratch directory of this process and test: test processes run at once.
std::string ScratchDir() {
  return ::testing::TempDir() + "zepa-audit-" + std::to_string(getpid()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// Runs zepa-run in the scratch directory.
RunOutcome ZepaRun(const std::string& args, const std::string& script, bool from_stdin = false) {
  return test::RunZepaRunIn(ScratchDir(), args, script, from_stdin);
}

struct LineCase {
  const char* name;
  std::string script;
  int bad_line;  // 0 when every line is good
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class ScriptLineTest : public ::testing::TestWithParam<LineCase> {};

// With a program that does not exist, a good script gets as far as naming
// the program, and a bad one is refused at its line before that.
TEST_P(ScriptLineTest, IsAcceptedOrRefusedAtItsLine) {
  const LineCase& c = GetParam();
  for (bool from_stdin : {false, true}) {
    const RunOutcome r = ZepaRun("nosuchprogram", c.script, from_stdin);
    EXPECT_EQ(r.code, 125);
    EXPECT_EQ(r.out, "");
    const std::string where =
        std::string(from_stdin ? "-" : "script.txt") + ":" + std::to_string(c.bad_line) + ":";
    if (c.bad_line) {
      EXPECT_NE(r.err.find(where), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find("nosuchprogram"), std::string::npos) << "refused before the program is looked for";
    } else {
      EXPECT_NE(r.err.find("nosuchprogram"), std::string::npos) << r.err;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptLineTest,
    ::testing::Values(LineCase{"every_command",
                               "key Enter\nkey Down x3\ntype Hello, world # not a comment\nidle\nwait 250\n"
                               "screen s.txt\nattrs a.txt\npng p.png\nstate s.json\nend\n",
                               0},
                      LineCase{"named_keys",
                               "key Esc\nkey Space\nkey Backspace\nkey Tab\nkey Up\nkey Left\nkey Right\n"
                               "key Home\nkey End\nkey PgUp\nkey PgDn\nkey Ins\nkey Del\nkey F1\nkey F10\n"
                               "key CtrlBreak\nkey code 0\nkey code 255\nkey x x2\nkey \xc3\xa9\n",
                               0},
                      LineCase{"comments_wherever_they_start",
                               "# a comment\n\n   \nidle# no blank before\nwait 5 # after\n", 0},
                      LineCase{"the_hash_key", "key #\nkey # x2\nkey # # the hash key\n", 0},
                      LineCase{"crlf_line_ends", "key Enter\r\nidle\r\n\r\nwait 5\r\nkey F11\r\n", 5},
                      LineCase{"tabs_separate", "key\tEnter\nkey Down\tx2\ntype\tword\n", 0},
                      LineCase{"unknown_command", "idle\nidle\njump\n", 3},
                      LineCase{"unknown_key", "key Enter\nkey F11\n", 2},
                      LineCase{"code_past_255", "key code 256\n", 1},
                      LineCase{"repeat_of_zero", "idle\nkey Enter x0\n", 2},
                      LineCase{"wait_without_number", "wait\n", 1}, LineCase{"negative_wait", "wait -5\n", 1},
                      LineCase{"dump_without_file", "idle\nstate\n", 2},
                      LineCase{"end_with_argument", "end now\n", 1},
                      LineCase{"type_outside_code_page_437", "type \xe6\x97\xa5\n", 1},
                      LineCase{"comment_swallows_the_key", "key #x\n", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZepaRunAuditTest, AScriptThatCannotBeReadIsRefused) {
  const std::string missing = ::testing::TempDir() + "zepa-audit-no-such-script.txt";
  const int status = std::system(
      (std::string(ZEPA_BINARY_DIR) + "/host/zepa-run zepamag " + missing + " >/dev/null 2>&1").c_str());
  EXPECT_EQ(WEXITSTATUS(status), 125);
}

TEST(ZepaRunAuditTest, ADumpThatCannotBeWrittenIsReportedAndTheRunGoesOn) {
  const RunOutcome r = ZepaRun("zepamag", "idle\nscreen no-such-dir/s.txt\nstate s.json\n");
  EXPECT_NE(r.err.find("no-such-dir/s.txt"), std::string::npos) << r.err;
  EXPECT_NE(ReadFile(ScratchDir() + "/s.json").find("\"exited\": null"), std::string::npos)
      << "the next dump is made";
  EXPECT_NE(r.out.find("stopped at "), std::string::npos) << r.out;
}

TEST(ZepaRunAuditTest, StateReportsTheCursorShapeAsTheBiosKeepsIt) {
  // The reader hides its cursor with shape 2020h before its menu.
  ZepaRun("zepamag", "idle\nkey Enter\nidle\nstate s.json\n");
  const std::string state = ReadFile(ScratchDir() + "/s.json");
  EXPECT_NE(state.find("\"visible\": false, \"start\": 32, \"end\": 32"), std::string::npos) << state;
}

}  // namespace
}  // namespace zepa
