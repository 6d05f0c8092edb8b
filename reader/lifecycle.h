#pragma once
// The reader's spine: start-up, the main loop around the contents menu,
// shutdown, and the screen and font operations they share with the pages.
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

// Intro, music, font, fade-in, cursor off, first menu entry.
void StartUp(Pc m, ReaderState& r);
// Contents screen and menu, again and again, until the menu says quit.
void RunMainLoop(Pc m, ReaderState& r);
// Exit screen, music fade over 4000 ms, standard font. Returns the exit code.
int ShutDown(Pc m, ReaderState& r);

}  // namespace zepa
