#pragma once
// The reader's spine: start-up, the main loop around the contents menu,
// shutdown, and the screen and font operations they share with the pages.
#include "platform/machine.h"
#include "reader/reader_state.h"

namespace zepa {

// Whole-screen copies of the stored screens; no fade.
void ShowContentsScreen(Machine& m, const ReaderState& r);
// Fade out, copy the screen, fade back in to the saved palette.
void ShowExitScreen(Machine& m, ReaderState& r);
void ShowFrameScreen(Machine& m, ReaderState& r);
// Page select, mode set (which clears the screen and restores the default
// colours and cursor), then the font upload.
void LoadMagazineFont(Machine& m, const ReaderState& r);
void LoadStandardFont(Machine& m, const ReaderState& r);

// Intro, music, font, fade-in, cursor off, first menu entry.
void StartUp(Machine& m, ReaderState& r);
// Contents screen and menu, again and again, until the menu says quit.
void RunMainLoop(Machine& m, ReaderState& r);
// Exit screen, music fade over 4000 ms, standard font. Returns the exit code.
int ShutDown(Machine& m, ReaderState& r);

}  // namespace zepa
