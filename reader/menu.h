#pragma once
// The contents menu: nine entries in the panel of the contents screen, a
// light bar moved with the cursor keys, Enter to open a page.
#include "platform/pc.h"
#include "reader/reader_state.h"

namespace zepa {

inline constexpr int kMenuEntryCount = 9;
inline constexpr int kMenuColumn = 61;
inline constexpr int kMenuFirstRow = 3;  // entry n stands on row n + 2
inline constexpr std::uint8_t kSeparatorEntry = 8;
inline constexpr std::uint8_t kQuitEntry = 9;
// The entries' texts are content::kMenuEntries (reader/content/menu_entries.h).

// Runs until Enter or Esc. Esc, or Enter on the quit entry, leaves
// menu_choice 0; Enter on a page entry clears PageLines and shows the page.
void ContentsMenu(Pc m, ReaderState& r);

}  // namespace zepa
