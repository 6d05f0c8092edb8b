#pragma once
// The article pager: the line store, a page's first display and the key
// loop that scrolls it one line at a time until Enter or Esc.
#include "platform/pc.h"
#include "reader/reader_state.h"

namespace zepa {

inline constexpr int kWindowTextRows = 16;  // rows written by the first display and by scrolling
inline constexpr char kClearedLine[] = " ";

// Every entry 1 to 150 set to a single blank.
void ClearPageLines(ReaderState& r);
// Entries 1 to LineCount from the page's lines; LineCount is the page's count.
void FillPageLines(ReaderState& r, const content::PageSource& page);

// Shows page n (1..7) of the catalogue and scrolls it until Enter or Esc;
// returns with the whole screen as the console window and reader_key 13 or 27.
void ShowPage(Pc m, ReaderState& r, int n);
// The key loop over the lines already in PageLines, window prepared.
void RunPager(Pc m, ReaderState& r);

}  // namespace zepa
