// The reader from intro to exit on fixture content: the blank screen
// before the first menu, the music's states, the cursor, the shutdown
// sequence and its timing, and Ctrl-Break from anywhere; the magazine's own
// start-up and shutdown, step by step on the machine clock.
#include <gtest/gtest.h>

#include <vector>

#include "reader/lifecycle.h"
#include "reader/reader.h"
#include "tests/reader_fixture.h"

namespace zepa {
namespace {

using testing::ReaderFixture;

bool ScreenBlank(const HeadlessSession& s) {
  for (int y = 1; y <= kRows; ++y) {
    if (!testing::ScreenRow(s, y).empty()) return false;
  }
  return true;
}

// The reader on the fixture, past its intro and waiting in the first menu.
class ReaderRun {
 public:
  ReaderRun() : session_([this](Machine& m) { return RunReaderOn(m, fixture.content); }) {
    session_.Idle();  // the raster band runs until a key comes
  }
  void PastIntro() { session_.Press("Enter"); }
  HeadlessSession& s() { return session_; }

  ReaderFixture fixture;

 private:
  HeadlessSession session_;
};

TEST(ReaderStartUp, TheScreenStaysBlankBetweenIntroAndMenu) {
  ReaderRun run;
  HeadlessSession& s = run.s();
  EXPECT_EQ(testing::Cells(s, 1, 4, 1), "ZEPA") << "the intro picture";
  s.Key("Enter");
  // Inside the start-up fade-in: the contents screen was copied, then wiped
  // by the mode set of the font load.
  s.Wait(1300);
  EXPECT_TRUE(ScreenBlank(s));
  EXPECT_TRUE(testing::FontIs(s.machine(), run.fixture.magazine_font));
  EXPECT_EQ(s.machine().sound().Status(), MusicStatus::kPlaying);
  s.Idle();
  EXPECT_EQ(s.CharAt(1, 1), testing::kContentsCell);
}

TEST(ReaderStartUp, TheMenuComesUpInFullColourWithTheCursorHidden) {
  ReaderRun run;
  run.PastIntro();
  HeadlessSession& s = run.s();
  const Machine fresh;
  EXPECT_EQ(s.machine().dac().Entries(), fresh.dac().Entries()) << "faded back to the start-up colours";
  EXPECT_TRUE(testing::CursorHidden(s.machine()));
  EXPECT_EQ(s.AttrAt(61, 3), 0x0B);
  EXPECT_EQ(s.machine().sound().Status(), MusicStatus::kPlaying);
}

TEST(ReaderCursor, AListPageLeavesTheCursorShownForTheRestOfTheRun) {
  ReaderRun run;
  run.PastIntro();
  HeadlessSession& s = run.s();
  s.Press("Enter");  // a framed page keeps it hidden
  s.Press("Esc");
  EXPECT_TRUE(testing::CursorHidden(s.machine()));
  s.Press("Down");
  s.Press("Enter");
  s.Press("Esc");
  EXPECT_FALSE(testing::CursorHidden(s.machine()));
  s.Press("Up");
  s.Press("Enter");
  s.Press("Esc");
  EXPECT_FALSE(testing::CursorHidden(s.machine())) << "framed pages do not hide it again";
}

TEST(ReaderShutDown, ExitScreenMusicFadeAndStandardFont) {
  struct Case {
    const char* name;
    std::vector<const char*> keys;  // the last one starts the shutdown
  };
  const std::vector<Case> cases = {
      {"Esc in the first menu", {"Esc"}},
      {"Enter on the quit entry", {"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Enter"}},
  };
  for (const Case& c : cases) {
    ReaderRun run;
    run.PastIntro();
    HeadlessSession& s = run.s();
    Machine& m = s.machine();
    for (std::size_t i = 0; i + 1 < c.keys.size(); ++i) s.Press(c.keys[i]);
    const Dots quit_at = s.Now();
    s.Key(c.keys.back());
    s.Wait(1000);  // past the fade-out: the exit screen is in place
    EXPECT_EQ(s.CharAt(40, 12), testing::kExitCell) << c.name;
    EXPECT_EQ(m.sound().Status(), MusicStatus::kPlaying) << c.name;
    s.Wait(1000);  // faded in: the music fades while the screen stays
    EXPECT_EQ(m.sound().Status(), MusicStatus::kFading) << c.name;
    s.Wait(3700);
    EXPECT_EQ(s.CharAt(40, 12), testing::kExitCell) << c.name;
    EXPECT_EQ(m.sound().Status(), MusicStatus::kFading) << c.name;
    s.RunToEnd();
    EXPECT_EQ(s.ExitCode(), 0) << c.name;
    EXPECT_EQ(m.sound().Status(), MusicStatus::kStopped) << c.name;
    EXPECT_TRUE(m.font().IsRom()) << c.name;
    EXPECT_TRUE(ScreenBlank(s)) << "the mode set clears the exit screen: " << c.name;
    // Two 64-frame fades (the first step waits for the next retrace, so
    // part of a frame), then the 4000 ms wait.
    const double took_ms = static_cast<double>(s.Now() - quit_at) / kDotsPerMs;
    EXPECT_GT(took_ms, 4000.0 + 127 * 1000.0 / 70.087) << c.name;
    EXPECT_LT(took_ms, 4000.0 + 130 * 1000.0 / 70.087) << c.name;
  }
}

TEST(ReaderBreak, CtrlBreakEndsTheReaderAndStopsTheMusic) {
  struct Case {
    const char* name;
    std::vector<const char*> keys;
  };
  const std::vector<Case> cases = {
      {"in the menu", {}},
      {"on a framed page", {"Enter", "Down"}},
      {"on a list page", {"Down", "Enter"}},
  };
  for (const Case& c : cases) {
    ReaderRun run;
    run.PastIntro();
    HeadlessSession& s = run.s();
    for (const char* key : c.keys) s.Press(key);
    s.Key("CtrlBreak");
    s.RunToEnd();
    EXPECT_EQ(s.ExitCode(), 255) << c.name;
    EXPECT_EQ(s.machine().sound().Status(), MusicStatus::kStopped) << c.name;
  }
}

// The band ends on the word Ctrl-Break leaves in the buffer; the break itself
// is noticed at the first console write, the menu's, after the music started.
TEST(ReaderBreak, CtrlBreakDuringTheIntroIsNoticedAtTheFirstWrite) {
  ReaderRun run;
  HeadlessSession& s = run.s();
  s.Idle();
  s.Key("CtrlBreak");
  s.RunToEnd();
  EXPECT_EQ(s.ExitCode(), 255);
  EXPECT_EQ(s.machine().sound().Status(), MusicStatus::kStopped);
}

// --- the magazine's start-up and shutdown on the machine clock ---

constexpr std::uint8_t kPageAttr = 0x0B;  // light cyan on black

double MsSince(const HeadlessSession& s, Dots since) {
  return static_cast<double>(s.Now() - since) / kDotsPerMs;
}
constexpr double kFrameMs = 1000.0 * kDotsPerFrame / kDotsPerSecond;
constexpr int kStepMs = 2;

// Runs in small steps until the condition holds; the machine time it took.
template <typename Condition>
double MsUntil(HeadlessSession& s, Dots since, Condition condition) {
  for (int waited = 0; waited < 20000 && !condition(); waited += kStepMs) s.Wait(kStepMs);
  return MsSince(s, since);
}

// The start-up order on the clock: the band stops, the picture waits 64
// frames on a black palette and is cleared; 30 ms later the music plays and
// the mode set of the font load restores the colours; 64 frames of fade-in
// later the cursor is hidden and the menu is up.
TEST(ReaderOnTheClock, StartUpRunsItsStepsInOrderOnTheClock) {
  HeadlessSession s(RunReader);
  s.Idle();
  Machine& m = s.machine();
  const Palette start_up_colours = Machine().dac().Entries();
  const std::string intro = s.ScreenText();
  const Dots key_at = s.Now();
  s.Key("Enter");

  const double cleared_ms = MsUntil(s, key_at, [&] { return ScreenBlank(s); });
  EXPECT_GT(cleared_ms, 64 * kFrameMs);
  EXPECT_LT(cleared_ms, 66 * kFrameMs + kStepMs) << "one frame to notice the key, then the 64-frame pause";
  EXPECT_EQ(m.sound().Status(), MusicStatus::kNone);
  EXPECT_EQ(m.video().ModeSets(), 0);
  for (int e = 0; e < 256; ++e)
    ASSERT_EQ(m.dac().Entries()[3 * e] | m.dac().Entries()[3 * e + 1] | m.dac().Entries()[3 * e + 2], 0);

  const Dots cleared_at = s.Now();
  const double music_ms = MsUntil(s, cleared_at, [&] { return m.sound().Status() == MusicStatus::kPlaying; });
  EXPECT_NEAR(music_ms, 30, kStepMs + 1) << "the player's probe pause";
  EXPECT_EQ(m.video().ModeSets(), 1);
  EXPECT_FALSE(m.font().IsRom());
  EXPECT_EQ(m.dac().Entries(), start_up_colours) << "the mode set restores the colours before the fade-in";
  EXPECT_TRUE(ScreenBlank(s)) << "the first copy of the contents screen is wiped by the mode set";
  EXPECT_FALSE(testing::CursorHidden(m)) << "the mode set shows the cursor until step 8";

  const Dots playing_at = s.Now();
  const double menu_ms = MsUntil(s, playing_at, [&] { return s.AttrAt(61, 3) == kPageAttr; });
  EXPECT_GT(menu_ms, 63 * kFrameMs);
  EXPECT_LT(menu_ms, 65 * kFrameMs + kStepMs);
  EXPECT_TRUE(testing::CursorHidden(m));
  EXPECT_EQ(m.crtc().CursorStart() & 0x20, 0x20);
  EXPECT_NE(s.ScreenText(), intro);
  EXPECT_EQ(m.video().ModeSets(), 1);
}

// Shutdown on the clock: 64 frames out over the contents screen, 64 frames
// in on the exit screen, the music fading for 4000 ms while it stands, then
// one mode set into the standard font that wipes it.
TEST(ReaderOnTheClock, ShutDownRunsItsStepsInOrderOnTheClock) {
  HeadlessSession s(RunReader);
  s.Idle();
  s.Press("Enter");
  Machine& m = s.machine();
  const Palette colours = m.dac().Entries();
  const Dots esc_at = s.Now();
  s.Key("Esc");

  const double dark_ms = MsUntil(s, esc_at, [&] { return m.dac().Entries()[3 * 7] == 0; });
  EXPECT_GT(dark_ms, 41 * kFrameMs) << "light grey (42) steps down one a frame";
  EXPECT_LT(dark_ms, 44 * kFrameMs + kStepMs);
  const double lit_ms = MsUntil(s, esc_at, [&] { return m.dac().Entries() == colours; });
  EXPECT_GT(lit_ms, 64 * kFrameMs + 62 * kFrameMs) << "64 frames out, then up to the saved 63s";
  EXPECT_LT(lit_ms, 128 * kFrameMs + kStepMs);
  const std::string exit_screen = s.ScreenText();
  EXPECT_FALSE(ScreenBlank(s));
  s.Wait(2 * kStepMs + 20);  // the fade-in's last, idle step
  EXPECT_EQ(m.sound().Status(), MusicStatus::kFading);

  s.Wait(3900);
  EXPECT_EQ(s.ScreenText(), exit_screen) << "nothing is written over the exit screen";
  EXPECT_EQ(m.sound().Status(), MusicStatus::kFading);
  EXPECT_EQ(m.video().ModeSets(), 1);
  s.RunToEnd();
  EXPECT_EQ(s.ExitCode(), 0);
  EXPECT_NEAR(MsSince(s, esc_at), 128 * kFrameMs + 4000, kFrameMs);
  EXPECT_EQ(m.sound().Status(), MusicStatus::kStopped);
  EXPECT_EQ(m.video().ModeSets(), 2);
  EXPECT_TRUE(m.font().IsRom());
  EXPECT_TRUE(ScreenBlank(s));
}

}  // namespace
}  // namespace zepa
