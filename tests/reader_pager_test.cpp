// The pager: first display, scrolling limits, the rows below the text,
// the keys that scroll, leaving a page, and lines as wide as the window; and
// every page of the magazine, cell by cell and attribute by attribute,
// through a long walk of scroll keys.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "reader/content/pages.h"
#include "reader/page_catalogue.h"
#include "reader/pager.h"
#include "reader/reader.h"
#include "reader/reader_screens.h"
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

// --- the magazine's own seven pages, key after key, against a model of the
// console and of the pager's line store ---

constexpr std::uint8_t kPageAttr = 0x0B;  // light cyan on black

// A page window as the console rules make it: text wraps at the right edge,
// a line end is 13 then 10, moving down from the bottom row scrolls the
// window, and new blank rows take the current attribute.
class WindowModel {
 public:
  WindowModel(int x1, int y1, int x2, int y2, const Machine& m)
      : x1_(x1), y1_(y1), width_(x2 - x1 + 1), height_(y2 - y1 + 1) {
    cells_.resize(static_cast<std::size_t>(width_ * height_));
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const std::size_t screen = 2 * static_cast<std::size_t>((y1_ - 1 + y) * kColumns + x1_ - 1 + x);
        At(x, y) = {m.text().Image()[screen], m.text().Image()[screen + 1]};
      }
    }
  }

  void GotoXY(int x, int y) {
    cx_ = x - 1;
    cy_ = y - 1;
  }
  void WriteLine(std::string_view text) {
    for (char c : text) Put(static_cast<std::uint8_t>(c));
    cx_ = 0;
    Down();
  }
  void DelLine() {
    for (int y = cy_; y + 1 < height_; ++y) CopyRow(y + 1, y);
    BlankRow(height_ - 1);
  }
  void InsLine() {
    for (int y = height_ - 1; y > cy_; --y) CopyRow(y - 1, y);
    BlankRow(cy_);
  }
  void ClrScr() {
    for (int y = 0; y < height_; ++y) BlankRow(y);
  }

  // The first difference from the screen, or "" when there is none.
  std::string Compare(const HeadlessSession& s) const {
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const Cell want = At(x, y);
        const int col = x1_ + x, row = y1_ + y;
        if (s.CharAt(col, row) != want.ch || s.AttrAt(col, row) != want.attr) {
          return "window row " + std::to_string(y + 1) + " column " + std::to_string(x + 1) +
                 ": screen row '" + s.RowText(row) + "'";
        }
      }
    }
    return "";
  }

 private:
  struct Cell {
    std::uint8_t ch, attr;
  };
  Cell& At(int x, int y) { return cells_[static_cast<std::size_t>(y * width_ + x)]; }
  const Cell& At(int x, int y) const { return cells_[static_cast<std::size_t>(y * width_ + x)]; }
  void CopyRow(int from, int to) {
    for (int x = 0; x < width_; ++x) At(x, to) = At(x, from);
  }
  void BlankRow(int y) {
    for (int x = 0; x < width_; ++x) At(x, y) = {' ', kPageAttr};
  }
  void Put(std::uint8_t c) {
    At(cx_, cy_) = {c, kPageAttr};
    if (++cx_ < width_) return;
    cx_ = 0;
    Down();
  }
  void Down() {
    if (cy_ + 1 < height_) {
      ++cy_;
      return;
    }
    for (int y = 0; y + 1 < height_; ++y) CopyRow(y + 1, y);
    BlankRow(height_ - 1);
  }

  int x1_, y1_, width_, height_;
  int cx_ = 0, cy_ = 0;
  std::vector<Cell> cells_;
};

// The line store and BottomLine as the pager keeps them, driving the model.
class PagerModel {
 public:
  PagerModel(const content::PageSource& page, WindowModel& window) : window_(window) {
    lines_.fill(" ");  // what the menu leaves in every entry
    for (std::size_t k = 0; k < page.lines.size(); ++k) lines_[k + 1] = page.lines[k];
    line_count_ = static_cast<int>(page.lines.size());
    window_.GotoXY(1, 1);
    for (int i = 1; i <= 16; ++i) window_.WriteLine(lines_[i]);
  }
  void Down() {
    if (bottom_line_ > line_count_) return;
    ++bottom_line_;
    window_.GotoXY(1, 1);
    window_.DelLine();
    window_.GotoXY(1, 16);
    window_.WriteLine(lines_[bottom_line_]);
  }
  void Up() {
    if (bottom_line_ < 17) return;
    --bottom_line_;
    window_.GotoXY(1, 1);
    window_.InsLine();
    window_.WriteLine(lines_[bottom_line_ - 15]);
  }

 private:
  WindowModel& window_;
  std::array<std::string_view, 151> lines_{};
  int line_count_ = 0;
  int bottom_line_ = 16;
};

// Each scroll key, the letters that share their codes, and keys that do nothing.
constexpr std::array<const char*, 6> kDownKeys{"Down", "PgDn", "Right", "P", "Q", "M"};
constexpr std::array<const char*, 6> kUpKeys{"Up", "PgUp", "Left", "H", "I", "K"};
constexpr std::array<const char*, 5> kIdleKeys{"Space", "Home", "F1", "p", "code 0"};

enum class Move { kDown, kUp, kNone };

// To the end and past it, a stretch of mixed keys, to the top and past it,
// a few more downs: every limit and the rows below the text get exercised.
std::vector<Move> WalkFor(int line_count) {
  std::vector<Move> walk(static_cast<std::size_t>(line_count - 13), Move::kDown);
  std::uint32_t seed = 12345u + static_cast<std::uint32_t>(line_count);
  for (int i = 0; i < 40; ++i) {
    seed = seed * 1103515245u + 12345u;
    const std::uint32_t pick = (seed >> 16) % 5;
    walk.push_back(pick < 2 ? Move::kUp : pick < 4 ? Move::kDown : Move::kNone);
  }
  walk.insert(walk.end(), static_cast<std::size_t>(line_count), Move::kUp);
  walk.insert(walk.end(), 6, Move::kDown);
  return walk;
}

TEST(PagerOnTheMagazinesPages, EveryPageMatchesItsModelAfterEveryKey) {
  HeadlessSession s(RunReader);
  s.Idle();
  s.Press("Enter");  // past the intro
  for (int n = 1; n <= 7; ++n) {
    SCOPED_TRACE("page " + std::to_string(n));
    const content::PageSource& page = content::kPages[n - 1];
    const bool framed = page.kind == content::PageKind::kFramed;
    s.Press("Enter");
    // The window before the first display: the frame picture, or the cleared screen.
    WindowModel window(framed ? 4 : 1, framed ? 5 : 1, framed ? 76 : 80, framed ? 21 : 25, s.machine());
    if (!framed) window.ClrScr();
    PagerModel pager(page, window);
    ASSERT_EQ(window.Compare(s), "") << "first display";
    int turn = 0;
    for (Move move : WalkFor(static_cast<int>(page.lines.size()))) {
      ++turn;
      const std::size_t k = static_cast<std::size_t>(turn);
      if (move == Move::kDown) {
        s.Press(kDownKeys[k % kDownKeys.size()]);
        pager.Down();
      } else if (move == Move::kUp) {
        s.Press(kUpKeys[k % kUpKeys.size()]);
        pager.Up();
      } else {
        s.Press(kIdleKeys[k % kIdleKeys.size()]);
      }
      ASSERT_EQ(window.Compare(s), "") << "after key " << turn;
    }
    s.Press("Esc");
    ASSERT_FALSE(s.Ended()) << "Esc leaves the page, not the reader";
    s.Press("Down");
  }
  s.Press("Esc");
  s.RunToEnd();
  EXPECT_EQ(s.ExitCode(), 0);
}

}  // namespace
}  // namespace zepa
