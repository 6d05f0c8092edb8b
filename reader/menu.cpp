/*
 * Draws the menu over the contents screen, moves the bar with the keys and opens the chosen page.
 * It works on menu_choice and reader_key in ReaderState: the first outlives each call, so the bar
 * returns to the page just read, and 0 in it ends the main loop. List pages are shown between two
 * font loads.
 */
#include "reader/menu.h"

#include "reader/content/menu_entries.h"
#include "reader/page_catalogue.h"
#include "reader/pager.h"
#include "reader/reader_screens.h"

namespace zepa {

namespace {

constexpr int kEntryColour = text_colour::kBlue;
constexpr int kSelectedColour = text_colour::kLightCyan;
constexpr int kMenuBackground = text_colour::kBlack;

void WriteEntry(Console& con, int n) {
  con.GotoXY(kMenuColumn, kMenuFirstRow + n - 1);
  con.WriteText(content::kMenuEntries[n - 1]);
}

void DrawMenu(Pc m, const ReaderState& r) {
  Console& con = m.console();
  con.TextBackground(kMenuBackground);
  con.TextColor(kEntryColour);
  // All entries are drawn plain first, which also wipes the old bar; the chosen one is then
  // written over in its own colour.
  for (int n = 1; n <= kMenuEntryCount; ++n) WriteEntry(con, n);
  con.TextColor(kSelectedColour);
  WriteEntry(con, r.menu_choice);
}

// The bar stops at both ends; it never wraps.
void MoveBar(ReaderState& r, std::uint8_t key) {
  if ((key == scan::kDown || key == scan::kRight) && r.menu_choice < kMenuEntryCount) ++r.menu_choice;
  if ((key == scan::kUp || key == scan::kLeft) && r.menu_choice > 1) --r.menu_choice;
}

// List pages are drawn with box and block characters that the magazine
// font reshapes, so they are shown in the standard font.
void OpenPage(Pc m, ReaderState& r, int n) {
  if (LookUpPage(r.content, n).source.kind != content::PageKind::kList) {
    ShowPage(m, r, n);
    return;
  }
  LoadStandardFont(m, r);
  ShowPage(m, r, n);
  LoadMagazineFont(m, r);
}

}  // namespace

void ContentsMenu(Pc m, ReaderState& r) {
  while (r.reader_key != key_char::kEnter) {
    r.reader_key = key_char::kSpace;
    DrawMenu(m, r);
    r.reader_key = m.console().ReadKey();
    if (r.reader_key == key_char::kEsc) {
      r.menu_choice = 0;
      return;
    }
    MoveBar(r, r.reader_key);
  }
  ClearPageLines(r);
  if (r.menu_choice == kQuitEntry) {
    r.menu_choice = 0;
    return;
  }
  if (r.menu_choice != kSeparatorEntry) OpenPage(m, r, r.menu_choice);
  // ShowPage returns with Enter or Esc in reader_key. A leftover Enter would skip the key loop on
  // the next call and open the same page again.
  r.reader_key = key_char::kSpace;
}

}  // namespace zepa
