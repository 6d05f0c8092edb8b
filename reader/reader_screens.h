#pragma once
// The reader's stored screens and its two fonts, as the spine and the pages
// put them up.
#include "platform/pc.h"
#include "reader/reader_state.h"

namespace zepa {

// Whole-screen copies of the stored screens; no fade.
void ShowContentsScreen(Pc m, const ReaderState& r);
// Fade out, copy the screen, fade back in to the saved palette.
void ShowExitScreen(Pc m, ReaderState& r);
void ShowFrameScreen(Pc m, ReaderState& r);
// Page select, mode set (which clears the screen and restores the default
// colours and cursor), then the font upload.
void LoadMagazineFont(Pc m, const ReaderState& r);
void LoadStandardFont(Pc m, const ReaderState& r);

}  // namespace zepa
