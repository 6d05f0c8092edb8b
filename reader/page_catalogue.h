#pragma once
// The catalogue of the magazine's seven pages: each page's lines and kind,
// and how its screen is prepared.
#include "reader/content/pages.h"
#include "reader/reader_state.h"

namespace zepa {

inline constexpr int kPageCount = 7;

struct CataloguePage {
  content::PageSource source;
  // The develoution essay wipes the contents screen at once, so its
  // fade-out runs over a blank screen.
  bool clears_screen_before_frame = false;
};

// Page n, 1 to 7.
CataloguePage LookUpPage(const ReaderContent& content, int n);

}  // namespace zepa
