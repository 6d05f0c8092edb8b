// The pager: first display, scrolling limits, the rows below the text,
// the keys that scroll, leaving a page, and lines as wide as the window.
#include <gtest/gtest.h>

#include "reader/lifecycle.h"
#include "reader/page_catalogue.h"
#include "reader/pager.h"
#include "tests/reader_fixture.h"

namespace zepa {
namespace {

using testing::FramedRow;
using testing::ReaderFixture;
using testing::ScreenRow;

// Shows one page of the fixture on the contents screen, the way the menu
// does, and keeps the reader's state in view while the page waits for keys.
class PagerRun {
 public:
  explicit PagerRun(int page)
      : session_([this, page](Machine& m) {
          ReaderState r(m, fixture_.content);
          state_ = &r;
          ShowContentsScreen(m, r);
          ClearPageLines(r);
          ShowPage(m, r, page);
          key_after = r.reader_key;
          window_after = {m.console().State().window_x1, m.console().State().window_y1,
                          m.console().State().window_x2, m.console().State().window_y2};
          state_ = nullptr;
          return 0;
        }) {
    session_.Idle();
  }

  HeadlessSession& s() { return session_; }
  const ReaderState& state() const { return *state_; }
  int BottomLine() const { return state_->bottom_line; }

  std::uint8_t key_after = 0;
  std::array<int, 4> window_after{};

 private:
  ReaderFixture fixture_;
  ReaderState* state_ = nullptr;
  HeadlessSession session_;
};

constexpr int kNewsPage = 1;       // framed, 43 lines
constexpr int kMemberPage = 2;     // list, 30 lines
constexpr int kShortListPage = 7;  // list, 10 lines

TEST(PagerFirstDisplay, FramedPageShowsSixteenLinesAndABlankSeventeenthRow) {
  PagerRun run(kNewsPage);
  HeadlessSession& s = run.s();
  for (int row = 1; row <= 16; ++row) {
    const std::string expected = row == 14 ? "" : "news " + std::to_string(row);
    EXPECT_EQ(FramedRow(s, row), expected) << "row " << row;
  }
  EXPECT_EQ(FramedRow(s, 17), "");
  EXPECT_EQ(run.BottomLine(), 16);
  EXPECT_EQ(run.state().line_count, 43);
  // The frame around the window is untouched and the text is light cyan on black.
  EXPECT_EQ(s.CharAt(3, 5), testing::kFrameCell);
  EXPECT_EQ(s.CharAt(77, 21), testing::kFrameCell);
  EXPECT_EQ(s.AttrAt(4, 5), 0x0B);
  EXPECT_EQ(s.machine().console().State().attr, 0x0B);
}

TEST(PagerFirstDisplay, ListPageClearsTheWholeScreen) {
  PagerRun run(kMemberPage);
  HeadlessSession& s = run.s();
  for (int y = 1; y <= 16; ++y) EXPECT_EQ(ScreenRow(s, y), "member " + std::to_string(y));
  for (int y = 17; y <= 25; ++y) EXPECT_EQ(ScreenRow(s, y), "") << "row " << y;
  EXPECT_EQ(s.AttrAt(80, 25), 0x0B) << "cleared in the page's colours";
}

TEST(PagerScrolling, UpAtTheTopDoesNothing) {
  PagerRun run(kNewsPage);
  HeadlessSession& s = run.s();
  const std::string before = s.ScreenText();
  s.Press("Up");
  EXPECT_EQ(run.BottomLine(), 16);
  EXPECT_EQ(s.ScreenText(), before);
}

TEST(PagerScrolling, DownStopsOneEntryPastTheLastLine) {
  PagerRun run(kNewsPage);
  HeadlessSession& s = run.s();
  for (int i = 1; i <= 28; ++i) {
    s.Press("Down");
    ASSERT_EQ(run.BottomLine(), 16 + i);
  }
  // Entry 44 is the blank left by the clearing; entry 43, the page's own
  // last line, is empty: the text ends in two blank rows.
  EXPECT_EQ(FramedRow(s, 16), "");
  EXPECT_EQ(FramedRow(s, 15), "");
  EXPECT_EQ(FramedRow(s, 14), "news 42");
  EXPECT_EQ(FramedRow(s, 1), "news 29");
  const std::string before = s.ScreenText();
  s.Press("Down");
  EXPECT_EQ(run.BottomLine(), 44);
  EXPECT_EQ(s.ScreenText(), before);
}

TEST(PagerScrolling, PageShorterThanTheWindowNeverScrolls) {
  PagerRun run(kShortListPage);
  HeadlessSession& s = run.s();
  const std::string before = s.ScreenText();
  s.Press("Down", 3);
  s.Press("Up");
  EXPECT_EQ(run.BottomLine(), 16);
  EXPECT_EQ(s.ScreenText(), before);
  EXPECT_EQ(ScreenRow(s, 11), "") << "entries past the page hold the clearing's blank";
}

TEST(PagerScrolling, RowSeventeenShowsTheNextLineAfterUpAndIsBlankAfterDown) {
  PagerRun run(kNewsPage);
  HeadlessSession& s = run.s();
  s.Press("Down", 5);  // entries 6..21 on rows 1..16
  EXPECT_EQ(FramedRow(s, 17), "");
  s.Press("Up");  // entries 5..20
  EXPECT_EQ(FramedRow(s, 1), "news 5");
  EXPECT_EQ(FramedRow(s, 16), "news 20");
  EXPECT_EQ(FramedRow(s, 17), "news 21");
  s.Press("Up");
  EXPECT_EQ(FramedRow(s, 17), "news 20");
  s.Press("Down");
  EXPECT_EQ(FramedRow(s, 16), "news 20");
  EXPECT_EQ(FramedRow(s, 17), "");
}

TEST(PagerScrolling, ListPageRowsBelowFollowTheBottomLineAfterUp) {
  PagerRun run(kMemberPage);
  HeadlessSession& s = run.s();
  s.Press("Down", 4);
  s.Press("Up", 2);  // entries 3..18 on rows 1..16
  EXPECT_EQ(ScreenRow(s, 16), "member 18");
  EXPECT_EQ(ScreenRow(s, 17), "member 19");
  EXPECT_EQ(ScreenRow(s, 18), "member 20");
  EXPECT_EQ(ScreenRow(s, 19), "");
}

TEST(PagerKeys, EachScrollKeyMovesExactlyOneLine) {
  struct Case {
    const char* key;
    int moves;  // +1 down, -1 up, 0 nothing
  };
  const Case cases[] = {
      {"Down", 1},  {"PgDn", 1},  {"Right", 1}, {"P", 1},   {"Q", 1},  {"M", 1},
      {"Up", -1},   {"PgUp", -1}, {"Left", -1}, {"H", -1},  {"I", -1}, {"K", -1},
      {"Space", 0}, {"p", 0},     {"Home", 0},  {"End", 0}, {"F1", 0}, {"code 0", 0},
  };
  for (const Case& c : cases) {
    PagerRun run(kNewsPage);
    run.s().Press("Down", 2);
    run.s().Press(c.key);
    EXPECT_EQ(run.BottomLine(), 18 + c.moves) << c.key;
  }
}

TEST(PagerKeys, EnterAndEscLeaveThePageWithTheWholeScreenAsWindow) {
  for (const char* key : {"Enter", "Esc"}) {
    PagerRun run(kNewsPage);
    run.s().Press("Down", 3);
    run.s().Press(key);
    run.s().RunToEnd();
    ASSERT_EQ(run.s().ExitCode(), 0) << key;
    EXPECT_EQ(run.key_after, std::string_view(key) == "Enter" ? 13 : 27);
    EXPECT_EQ(run.window_after, (std::array<int, 4>{1, 1, 80, 25})) << key;
    EXPECT_EQ(run.s().machine().console().State().cursor_x, 0);
    EXPECT_EQ(run.s().machine().console().State().cursor_y, 0);
  }
}

// A line as wide as the window runs onto the next row, and its line end
// then scrolls the window: the pager's rows and entries drift apart by one.
TEST(PagerWideLines, LineAsWideAsTheWindowScrollsTheWindowOneRowMore) {
  struct Case {
    int page;
    int width;
    int row_of_line;  // where entry 17 stands after the Down that writes it
  };
  const Case cases[] = {{4, 72, 16}, {5, 73, 15}, {6, 74, 15}};
  for (const Case& c : cases) {
    PagerRun run(c.page);
    HeadlessSession& s = run.s();
    s.Press("Down");
    const std::string wide(static_cast<std::size_t>(std::min(c.width, testing::kFramedWidth)), 'W');
    EXPECT_EQ(FramedRow(s, c.row_of_line), wide) << c.width;
    if (c.width > testing::kFramedWidth) {
      EXPECT_EQ(FramedRow(s, 16), std::string(c.width - testing::kFramedWidth, 'W')) << "the rest wraps";
    } else if (c.row_of_line == 15) {
      EXPECT_EQ(FramedRow(s, 16), "");
    }
    EXPECT_EQ(FramedRow(s, 1), c.row_of_line == 16 ? "wide 2" : "wide 3") << c.width;
    EXPECT_EQ(run.BottomLine(), 17);
    EXPECT_EQ(s.CharAt(3, 5), testing::kFrameCell) << "the frame stays outside the window";
  }
}

TEST(PagerCatalogue, OnlyTheThirdPageClearsBeforeItsFrame) {
  ReaderFixture fixture;
  for (int n = 1; n <= kPageCount; ++n) {
    const CataloguePage page = LookUpPage(fixture.content, n);
    EXPECT_EQ(page.clears_screen_before_frame, n == 3) << n;
    EXPECT_EQ(page.source.lines.size(), fixture.pages[n - 1].lines.size()) << n;
  }
  EXPECT_TRUE(LookUpPage(fixture.content, 8).source.lines.empty());
}

TEST(PagerCatalogue, FramedPagesFadeFromTheContentsScreenExceptTheThird) {
  // Part way into the fade-out the contents art is still there, except on
  // the page that cleared the screen first.
  for (int page : {1, 3}) {
    ReaderFixture fixture;
    HeadlessSession s([&](Machine& m) {
      ReaderState r(m, fixture.content);
      ShowContentsScreen(m, r);
      ClearPageLines(r);
      ShowPage(m, r, page);
      return 0;
    });
    s.Wait(300);
    const bool art_shown = s.CharAt(1, 1) == testing::kContentsCell;
    EXPECT_EQ(art_shown, page != 3) << "page " << page;
    EXPECT_NE(s.CharAt(1, 1), testing::kFrameCell) << "the frame comes only after the fade-out";
    s.Idle();
    EXPECT_EQ(s.CharAt(1, 1), testing::kFrameCell);
  }
}

TEST(PagerLineStore, FillingKeepsTheClearedEntriesAfterThePage) {
  ReaderFixture fixture;
  Machine m;
  ReaderState r(m, fixture.content);
  for (auto& entry : r.page_lines) entry.Assign("old");
  ClearPageLines(r);
  FillPageLines(r, fixture.sources[6]);
  EXPECT_EQ(r.line_count, 10);
  EXPECT_EQ(r.page_lines[10].View(), "archive 10");
  EXPECT_EQ(r.page_lines[11].View(), " ");
  EXPECT_EQ(r.page_lines[150].View(), " ");
  // Texts are counted to 255 characters.
  r.page_lines[1].Assign(std::string(300, 'x'));
  EXPECT_EQ(r.page_lines[1].View().size(), 255u);
}

}  // namespace
}  // namespace zepa
