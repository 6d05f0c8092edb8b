// The video services and ports: the status-register spin shortcut against a
// model of the beam, the cursor shape the BIOS keeps, the mode set, the DAC
// write phase, and the interrupt mask on the keyboard's path.
#include "platform/video.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/machine.h"
#include "platform/rom_font.h"

namespace zepa {
namespace {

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
    // Bounded, so that a beam that never shows the bit fails rather than hangs.
    while (((m.video().In(port::kInputStatus) & c.bit) != 0) != c.want_set && reads < 100'000) ++reads;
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
        for (int reads = 0; !(m.video().In(port::kInputStatus) & status::kVerticalRetrace); ++reads) {
          if (reads > 100'000) return;  // no retrace and no close: the EXPECT_THROW fails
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

TEST(CursorShapeTest, TheShapeSetsVisibilityAndTheBiosKeepsIt) {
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

TEST(CursorShapeTest, ModeSetRestoresTheShapeAndHomesTheCursor) {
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

TEST(CursorShapeTest, AModeSetInMidFrameShowsTheDefaultColoursFromItsLine) {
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

TEST(DacPortTest, SettingTheWriteIndexStartsANewEntry) {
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

TEST(InterruptMaskTest, KeysHeldBackByTheMaskFillTheBufferToFifteen) {
  Machine m;
  m.keyboard_ports().MaskInterrupts();
  for (int i = 0; i < 20; ++i) m.PostKey(Keystroke{0x1E, static_cast<std::uint8_t>('a' + i)});
  m.console().Delay(10);
  EXPECT_EQ(m.keyboard().KeysWaiting(), 0u);
  m.keyboard_ports().UnmaskInterrupts();
  EXPECT_EQ(m.keyboard().KeysWaiting(), 15u);
  EXPECT_EQ(m.speaker().Beeps(), 5) << "each key past the fifteenth is refused with a beep";
  EXPECT_EQ(m.console().ReadKey(), 'a');
}

// --- BIOS video services ---

TEST(VideoServicesTest, ModeSetClearsTheScreenAndRestoresDacFontAndCursor) {
  Machine m;
  const Palette default_dac = m.dac().Entries();
  m.console().TextBackground(4);
  m.console().WriteText("hello");
  m.video().Out(port::kDacWriteIndex, 7);
  for (int i = 0; i < 3; ++i) m.video().Out(port::kDacData, 1);
  FontImage custom{};
  custom.fill(0xAA);
  m.video().LoadFont(custom);
  m.video().SetCursorShape(cursor_shape::kNone);
  m.video().SetMode3();
  EXPECT_EQ(m.video().ModeSets(), 1);
  EXPECT_EQ(m.text().Image()[0], ' ');
  EXPECT_EQ(m.text().Image()[1], 0x07);
  EXPECT_EQ(m.dac().Entries(), default_dac);
  EXPECT_TRUE(m.font().IsRom());
  EXPECT_TRUE(std::equal(m.font().Glyphs().begin(), m.font().Glyphs().end(), content::kRomFont.begin()));
  EXPECT_FALSE(m.crtc().CursorStart() & crtc::kCursorOffBit);
}

TEST(VideoServicesTest, DefaultDacShowsTheSixteenTextColours) {
  Machine m;
  auto rgb = [&](int i) {
    return std::array<int, 3>{m.dac().Entries()[3 * i], m.dac().Entries()[3 * i + 1],
                              m.dac().Entries()[3 * i + 2]};
  };
  EXPECT_EQ(rgb(0), (std::array{0, 0, 0}));
  EXPECT_EQ(rgb(1), (std::array{0, 0, 42}));
  EXPECT_EQ(rgb(7), (std::array{42, 42, 42}));
  EXPECT_EQ(rgb(20), (std::array{42, 21, 0})) << "brown";
  EXPECT_EQ(rgb(56), (std::array{21, 21, 21}));
  EXPECT_EQ(rgb(59), (std::array{21, 63, 63}));
  EXPECT_EQ(rgb(63), (std::array{63, 63, 63}));
}

TEST(VideoServicesTest, FontLoadReplacesAll256Glyphs) {
  Machine m;
  FontImage custom{};
  for (std::size_t i = 0; i < custom.size(); ++i) custom[i] = static_cast<std::uint8_t>(i * 7 + 3);
  m.video().LoadFont(custom);
  EXPECT_EQ(m.font().Glyphs(), custom);
  EXPECT_FALSE(m.font().IsRom());
  m.video().LoadFont(content::kRomFont);
  EXPECT_TRUE(m.font().IsRom());
}

TEST(VideoServicesTest, CursorShapes) {
  struct Case {
    std::uint16_t cx;
    std::uint8_t start, end;
  };
  // Line 32 is no line of an 8-line cell: the hidden shape is written as given.
  for (const Case& c : {Case{cursor_shape::kNone, 0x20, 0x20}, Case{cursor_shape::kUnderline, 13, 14},
                        Case{cursor_shape::kBlock, 0, 14}}) {
    Machine m;
    m.video().SetCursorShape(c.cx);
    EXPECT_EQ(m.crtc().CursorStart(), c.start) << std::hex << c.cx;
    EXPECT_EQ(m.crtc().CursorEnd(), c.end) << std::hex << c.cx;
    EXPECT_EQ(m.video().BiosCursorShape(), c.cx) << "the BIOS keeps the shape as it was asked for";
  }
}

TEST(VideoServicesTest, CursorStartRegisterReadsBackAsWritten) {
  Machine m;
  VideoHardware& v = m.video();
  v.Out(port::kCrtcIndex, crtc::kCursorStart);
  const std::uint8_t value = v.In(port::kCrtcData);
  v.Out(port::kCrtcIndex, crtc::kCursorStart);
  v.Out(port::kCrtcData, value | crtc::kCursorOffBit);
  v.Out(port::kCrtcIndex, crtc::kCursorStart);
  EXPECT_EQ(v.In(port::kCrtcData), value | crtc::kCursorOffBit);
}

TEST(VideoServicesTest, DacPortsReadBackWhatWasWritten) {
  Machine m;
  VideoHardware& v = m.video();
  v.Out(port::kDacWriteIndex, 200);
  v.Out(port::kDacData, 1);
  v.Out(port::kDacData, 2);
  v.Out(port::kDacData, 0xFF);  // six bits only
  v.Out(port::kDacReadIndex, 200);
  EXPECT_EQ(v.In(port::kDacData), 1);
  EXPECT_EQ(v.In(port::kDacData), 2);
  EXPECT_EQ(v.In(port::kDacData), 63);
}

TEST(VideoServicesTest, DacIndexesMoveToTheNextEntryAfterEveryThreeValues) {
  Machine m;
  VideoHardware& v = m.video();
  // Four entries in one run of writes, past the last entry round to the first.
  const std::uint8_t values[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  v.Out(port::kDacWriteIndex, 254);
  for (const std::uint8_t value : values) v.Out(port::kDacData, value);
  const int entries[4] = {254, 255, 0, 1};
  for (int k = 0; k < 12; ++k)
    EXPECT_EQ(m.dac().Entries()[3 * entries[k / 3] + k % 3], values[k]) << "value " << k;
  // Read back in one run.
  v.Out(port::kDacReadIndex, 254);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(v.In(port::kDacData), values[k]) << "read " << k;
  // Copying entries 254-1 to 40-43, a value read and then written at a time:
  // reads and writes keep an index each.
  v.Out(port::kDacReadIndex, 254);
  v.Out(port::kDacWriteIndex, 40);
  for (int k = 0; k < 12; ++k) v.Out(port::kDacData, v.In(port::kDacData));
  for (int k = 0; k < 12; ++k) EXPECT_EQ(m.dac().Entries()[3 * 40 + k], values[k]) << "copied value " << k;
}

}  // namespace
}  // namespace zepa
