#pragma once
// The contents menu: nine entries in the panel of the contents screen, a
// light bar moved with the cursor keys, Enter to open a page.
#include <array>
#include <string_view>

#include "platform/pc.h"
#include "reader/reader_state.h"

namespace zepa {

inline constexpr int kMenuEntryCount = 9;
inline constexpr int kMenuColumn = 61;
inline constexpr int kMenuFirstRow = 3;  // entry n stands on row n + 2
inline constexpr std::uint8_t kSeparatorEntry = 8;
inline constexpr std::uint8_t kQuitEntry = 9;

// MenuEntries, code page 437. Entry 8 is a rule with the group's emblem
// (179, 195, 180) in its middle.
inline constexpr std::array<std::string_view, kMenuEntryCount> kMenuEntries{
    " ZEPA June News  ",                                   // page 1, framed
    "June Member List",                                    // page 2, list
    "Develoution of PC",                                   // page 3, framed
    " JV Critiques BBS",                                   // page 4, framed
    "  ZEPA Mag News  ",                                   // page 5, framed
    " Life of a Sysop ",                                   // page 6, framed
    "June Archive List",                                   // page 7, list
    "\xC4\xC4-\xC4--\xC4\xB3\xC3\xB4\xC4\xC4-\xC4-\xC4-",  // the separator
    " Quit this shit! ",
};

// Runs until Enter or Esc. Esc, or Enter on the quit entry, leaves
// menu_choice 0; Enter on a page entry clears PageLines and shows the page.
void ContentsMenu(Pc m, ReaderState& r);

}  // namespace zepa
