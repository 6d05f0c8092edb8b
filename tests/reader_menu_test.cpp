// The contents menu: its entries and light bar, moving without wrapping,
// the letter keys, the separator, quitting, and what Enter opens.
#include <gtest/gtest.h>

#include <vector>

#include "reader/content/menu_entries.h"
#include "reader/menu.h"
#include "reader/reader_screens.h"
#include "tests/reader_fixture.h"

namespace zepa {
namespace {

using testing::Cells;
using testing::ReaderFixture;

constexpr std::uint8_t kBlue = 0x01;
constexpr std::uint8_t kLightCyan = 0x0B;

// Runs the menu over the fixture's contents screen the way the main loop
// does, and keeps the state in view while it waits for keys.
class MenuRun {
 public:
  // The lambda is the program the session runs. It builds ReaderState on its own stack and
  // publishes its address in state_, so the pointer holds only while the lambda is still running;
  // it is null again once the menu has quit.
  MenuRun()
      : session_([this](Machine& m) {
          ReaderState r(m, fixture.content);
          state_ = &r;
          r.menu_choice = 1;
          // A text the menu would not write itself, so that the separator test can tell a cleared
          // entry, which holds one blank, from an untouched one.
          for (auto& entry : r.page_lines) entry.Assign("stale");
          // The counter goes up after each return of ContentsMenu, the quitting one included. A
          // page opened with Enter is shown and left inside that call, so opening one page and
          // leaving it counts as one return.
          do {
            ShowContentsScreen(m, r);
            ContentsMenu(m, r);
            ++menu_returns;
          } while (r.menu_choice != 0);
          last_key = r.reader_key;
          state_ = nullptr;
          return 0;
        }) {
    // Tests may press keys and read state() straight after construction because the first menu is
    // already waiting here.
    session_.Idle();
  }

  HeadlessSession& s() { return session_; }
  // Valid only before the run ends, since it dereferences state_. After RunToEnd, read last_key
  // and menu_returns instead, which live in this object.
  const ReaderState& state() const { return *state_; }

  // The entry drawn in the highlight colour; 0 when none or several.
  int Highlighted() const {
    int found = 0;
    for (int n = 1; n <= kMenuEntryCount; ++n) {
      // Only the first cell of each entry is looked at, so a bar drawn over part of an entry would
      // still count.
      if (session_.AttrAt(kMenuColumn, kMenuFirstRow + n - 1) != kLightCyan) continue;
      if (found) return 0;
      found = n;
    }
    return found;
  }

  // Must stay declared before session_: the lambda uses it, and members are built in order and
  // destroyed in reverse, so the session goes first.
  ReaderFixture fixture;
  int menu_returns = 0;
  std::uint8_t last_key = 0;

 private:
  ReaderState* state_ = nullptr;
  HeadlessSession session_;
};

TEST(MenuDrawing, NineEntriesInThePanelWithTheFirstHighlighted) {
  MenuRun run;
  HeadlessSession& s = run.s();
  for (int n = 1; n <= kMenuEntryCount; ++n) {
    // Written out as numbers, so a changed menu position shows up here. A 17-character entry
    // covers columns 61 to 77, a 16-character one ends at 76.
    const int row = n + 2;
    const std::string_view text = content::kMenuEntries[n - 1];
    EXPECT_EQ(Cells(s, 61, 60 + static_cast<int>(text.size()), row), text) << "entry " << n;
    EXPECT_EQ(s.AttrAt(61, row), n == 1 ? kLightCyan : kBlue) << "entry " << n;
  }
  // Entry 2 is one cell shorter; the panel's own blank shows after it.
  EXPECT_EQ(s.CharAt(77, 4), ' ');
  EXPECT_EQ(s.CharAt(60, 3), testing::kContentsCell) << "nothing is written left of the panel";
  // Row 10 is entry 8, the separator.
  EXPECT_EQ(Cells(s, 61, 77, 10), "\xC4\xC4-\xC4--\xC4\xB3\xC3\xB4\xC4\xC4-\xC4-\xC4-");
}

// The entries word for word, blanks and the menu's own spellings included;
// the drawing test above shows whatever the table holds.
TEST(MenuDrawing, TheEntriesReadWordForWord) {
  const std::string_view expected[] = {
      " ZEPA June News  ", "June Member List",
      "Develoution of PC", " JV Critiques BBS",
      "  ZEPA Mag News  ", " Life of a Sysop ",
      "June Archive List", "\xC4\xC4-\xC4--\xC4\xB3\xC3\xB4\xC4\xC4-\xC4-\xC4-",
      " Quit this shit! ",
  };
  // Has to stop the test on a mismatch, because the loop indexes expected by the table's size.
  ASSERT_EQ(std::size(expected), content::kMenuEntries.size());
  for (std::size_t i = 0; i < content::kMenuEntries.size(); ++i)
    EXPECT_EQ(content::kMenuEntries[i], expected[i]) << "entry " << i + 1;
}

TEST(MenuMoving, TheBarMovesOneEntryPerKeyAndNeverWraps) {
  struct Case {
    std::vector<const char*> keys;
    int highlighted;
  };
  // Each case starts afresh on entry 1. Ten downs reach 9 after eight and the other two are lost,
  // not stored up: one Up then gives 8. Capital P, M, H and K act like arrows because they equal
  // the second byte of those keys' codes; small p and h do not.
  const std::vector<Case> cases = {
      {{"Up"}, 1},
      {{"Left"}, 1},
      {{"Down"}, 2},
      {{"Right"}, 2},
      {{"P"}, 2},
      {{"M"}, 2},
      {{"Down", "Down", "Down", "Down", "Down", "Down", "Down"}, 8},  // the separator is not skipped
      {{"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down"}, 9},
      {{"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Up"}, 8},
      {{"Down", "Down", "Down", "H"}, 3},
      {{"Down", "Down", "Down", "K"}, 3},
      {{"Down", "Down", "p", "h", "Space", "PgDn", "PgUp", "Home", "F1", "code 0"}, 3},
  };
  for (const Case& c : cases) {
    MenuRun run;
    for (const char* key : c.keys) run.s().Press(key);
    EXPECT_EQ(run.Highlighted(), c.highlighted) << c.keys.size() << " keys, last " << c.keys.back();
    // The drawn bar and the stored choice must agree, or Enter would open another entry than the
    // one shown.
    EXPECT_EQ(run.state().menu_choice, c.highlighted);
  }
}

TEST(MenuQuitting, EscFromAnyEntryAndEnterOnTheQuitEntryEndTheMenu) {
  struct Case {
    int downs;
    const char* key;
    std::uint8_t last_key;
  };
  // The downs put the bar on entries 1, 5 and 9.
  const Case cases[] = {{0, "Esc", 27}, {4, "Esc", 27}, {8, "Esc", 27}, {8, "Enter", 13}};
  for (const Case& c : cases) {
    MenuRun run;
    run.s().Press("Down", c.downs);
    run.s().Press(c.key);
    run.s().RunToEnd();
    EXPECT_EQ(run.s().ExitCode(), 0) << c.downs << " " << c.key;
    EXPECT_EQ(run.menu_returns, 1) << "no page, no second pass";
    EXPECT_EQ(run.last_key, c.last_key);
  }
}

TEST(MenuSeparator, EnterOnTheSeparatorClearsTheLinesAndComesBack) {
  MenuRun run;
  HeadlessSession& s = run.s();
  s.Press("Down", 7);
  s.Press("Enter");
  EXPECT_EQ(run.menu_returns, 1);
  EXPECT_EQ(run.Highlighted(), 8);
  // Not 13: the Enter that chose the separator is gone from reader_key by the time the second pass
  // waits.
  EXPECT_EQ(run.state().reader_key, 32) << "waiting in the next ReadKey";
  // Entries count from 1 to kPageLineEntries inclusive; entry 0 is not checked.
  for (int i = 1; i <= kPageLineEntries; ++i) ASSERT_EQ(run.state().page_lines[i].View(), " ") << i;
  EXPECT_EQ(s.CharAt(1, 1), testing::kContentsCell) << "the contents screen is copied again";
}

TEST(MenuPages, EnterOpensThePageAndTheBarComesBackOnIt) {
  MenuRun run;
  HeadlessSession& s = run.s();
  // Three downs from entry 1 select entry 4, the fixture page whose lines begin with "wide".
  s.Press("Down", 3);
  s.Press("Enter");
  EXPECT_EQ(s.CharAt(1, 1), testing::kFrameCell);
  EXPECT_EQ(testing::FramedRow(s, 1), "wide 1");
  EXPECT_EQ(run.state().line_count, 30);
  s.Press("Esc");  // leaves the page, not the reader
  EXPECT_FALSE(s.Ended());
  EXPECT_EQ(run.menu_returns, 1);
  EXPECT_EQ(s.CharAt(1, 1), testing::kContentsCell);
  EXPECT_EQ(run.Highlighted(), 4);
  EXPECT_EQ(run.state().reader_key, 32);
}

TEST(MenuPages, ListPagesShowInTheStandardFontAndTheMagazineFontComesBack) {
  // One and six downs reach entries 2 and 7, the fixture's two list pages.
  for (int downs : {1, 6}) {
    MenuRun run;
    HeadlessSession& s = run.s();
    Machine& m = s.machine();
    EXPECT_FALSE(testing::FontIs(m, run.fixture.magazine_font)) << "the fixture starts in the ROM font";
    s.Press("Down", downs);
    // Taken as a base so that only the page's own mode sets count: one more on opening it, a
    // second on leaving.
    const int mode_sets_before = m.video().ModeSets();
    s.Press("Enter");
    EXPECT_TRUE(testing::FontIs(m, content::kRomFont));
    EXPECT_EQ(testing::ScreenRow(s, 1), downs == 1 ? "member 1" : "archive 1");
    EXPECT_EQ(m.video().ModeSets(), mode_sets_before + 1);
    s.Press("Enter");
    EXPECT_TRUE(testing::FontIs(m, run.fixture.magazine_font));
    EXPECT_EQ(m.video().ModeSets(), mode_sets_before + 2);
    EXPECT_EQ(s.CharAt(1, 1), testing::kContentsCell) << "redrawn after the font came back";
    EXPECT_EQ(run.Highlighted(), downs + 1);
  }
}

}  // namespace
}  // namespace zepa
