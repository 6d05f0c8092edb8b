#include "reader/pager.h"

#include <algorithm>
#include <array>

#include "reader/page_catalogue.h"
#include "reader/reader_screens.h"

namespace zepa {

namespace {

constexpr int kPageTextColour = text_colour::kLightCyan;
constexpr int kPageBackground = text_colour::kBlack;
// The framed window sits inside the frame of the frame screen: 73 x 17.
constexpr int kFrameLeft = 4, kFrameTop = 5, kFrameRight = 76, kFrameBottom = 21;
// LineCount + 1 must stay a valid entry: the last scroll shows it.
constexpr std::size_t kMaxLineCount = kPageLineEntries - 1;

// Brings the next entry onto row 16; rows 1..16 move up one.
void ScrollDown(Pc m, ReaderState& r) {
  if (r.bottom_line > r.line_count) return;
  Console& con = m.console();
  ++r.bottom_line;
  con.GotoXY(1, 1);
  con.DelLine();
  con.GotoXY(1, kWindowTextRows);
  con.WriteLine(r.page_lines[r.bottom_line].View());
}

// Brings the previous entry onto row 1; the old row 16 moves on into the
// rows below, which is why they show the text after an upward scroll.
void ScrollUp(Pc m, ReaderState& r) {
  if (r.bottom_line < kWindowTextRows + 1) return;
  Console& con = m.console();
  --r.bottom_line;
  con.GotoXY(1, 1);
  con.InsLine();
  con.WriteLine(r.page_lines[r.bottom_line - (kWindowTextRows - 1)].View());
}

struct PagerKey {
  std::uint8_t key;
  void (*action)(Pc, ReaderState&);
};

// Keys are compared as characters, so the letters sharing the cursor
// keys' scan codes scroll too, and an extended key acts through its second half.
constexpr std::array<PagerKey, 6> kPagerKeys{{
    {scan::kDown, ScrollDown},
    {scan::kPgDn, ScrollDown},
    {scan::kRight, ScrollDown},
    {scan::kUp, ScrollUp},
    {scan::kPgUp, ScrollUp},
    {scan::kLeft, ScrollUp},
}};

void PreparePageScreen(Pc m, ReaderState& r, const CataloguePage& page) {
  Console& con = m.console();
  if (page.source.kind == content::PageKind::kList) {
    con.ClrScr();
    return;
  }
  if (page.clears_screen_before_frame) con.ClrScr();
  ShowFrameScreen(m, r);
  con.Window(kFrameLeft, kFrameTop, kFrameRight, kFrameBottom);
}

}  // namespace

void CountedText::Assign(std::string_view text) {
  length = static_cast<std::uint8_t>(std::min(text.size(), chars.size()));
  std::copy_n(text.begin(), length, chars.begin());
}

void ClearPageLines(ReaderState& r) {
  for (int i = 1; i <= kPageLineEntries; ++i) r.page_lines[i].Assign(kClearedLine);
}

void FillPageLines(ReaderState& r, const content::PageSource& page) {
  const std::size_t count = std::min(page.lines.size(), kMaxLineCount);
  for (std::size_t k = 1; k <= count; ++k) r.page_lines[k].Assign(page.lines[k - 1]);
  r.line_count = static_cast<std::uint8_t>(count);
}

void ShowPage(Pc m, ReaderState& r, int n) {
  Console& con = m.console();
  const CataloguePage page = LookUpPage(r.content, n);
  FillPageLines(r, page.source);
  con.TextBackground(kPageBackground);
  con.TextColor(kPageTextColour);
  PreparePageScreen(m, r, page);
  con.GotoXY(1, 1);
  r.reader_key = key_char::kSpace;
  for (int i = 1; i <= kWindowTextRows; ++i) con.WriteLine(r.page_lines[i].View());
  r.bottom_line = kWindowTextRows;
  RunPager(m, r);
  con.Window(1, 1, kColumns, kRows);
}

void RunPager(Pc m, ReaderState& r) {
  while (r.reader_key != key_char::kEnter && r.reader_key != key_char::kEsc) {
    r.reader_key = key_char::kSpace;
    r.reader_key = m.console().ReadKey();
    for (const PagerKey& entry : kPagerKeys) {
      if (entry.key == r.reader_key) entry.action(m, r);
    }
  }
}

}  // namespace zepa
