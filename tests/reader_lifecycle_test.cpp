// The reader from intro to exit on fixture content: the blank screen
// before the first menu, the music's states, the cursor, the shutdown
// sequence and its timing, and Ctrl-Break from anywhere.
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

}  // namespace
}  // namespace zepa
