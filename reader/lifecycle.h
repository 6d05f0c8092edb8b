#pragma once
// The reader's spine: start-up, the main loop around the contents menu,
// shutdown. The screens and fonts it shares with the pages are in
// reader_screens.h.
#include "platform/pc.h"
#include "reader/reader_state.h"

namespace zepa {

// Intro, music, font, fade-in, cursor off, first menu entry.
void StartUp(Pc m, ReaderState& r);
// Contents screen and menu, again and again, until the menu says quit.
void RunMainLoop(Pc m, ReaderState& r);
// Exit screen, music fade over 4000 ms, standard font. Returns the exit code.
int ShutDown(Pc m, ReaderState& r);

}  // namespace zepa
