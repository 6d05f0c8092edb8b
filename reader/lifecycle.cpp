#include "reader/lifecycle.h"

#include "effects/raster_intro.h"
#include "reader/menu.h"
#include "reader/reader.h"
#include "reader/reader_screens.h"

namespace zepa {

namespace {

constexpr int kFarewellDelayMs = 4000;  // the exit screen stays while the music fades

}  // namespace

void StartUp(Pc m, ReaderState& r) {
  PlayIntro(m, r.palette, r.content.intro_image);
  r.music_player.Init(0);
  r.music_player.SetModule(r.content.music_module);
  r.music_player.Start();
  // The mode set of the font load clears this copy again: the screen stays
  // blank until the main loop draws the contents screen.
  ShowContentsScreen(m, r);
  LoadMagazineFont(m, r);
  FadeIn(m.video(), r.palette);
  m.video().SetCursorShape(cursor_shape::kNone);
  r.menu_choice = 1;
}

void RunMainLoop(Pc m, ReaderState& r) {
  do {
    ShowContentsScreen(m, r);
    ContentsMenu(m, r);
  } while (r.menu_choice != 0);
}

int ShutDown(Pc m, ReaderState& r) {
  ShowExitScreen(m, r);
  r.music_player.Fade();
  m.console().Delay(kFarewellDelayMs);
  r.music_player.Done();
  LoadStandardFont(m, r);
  return 0;
}

// The state, and with it the music player, goes when the program ends by
// any path: a Ctrl-Break unwinding through here stops the music too.
int RunReaderOn(Pc m, const ReaderContent& content) {
  ReaderState r(m, content);
  StartUp(m, r);
  RunMainLoop(m, r);
  return ShutDown(m, r);
}

}  // namespace zepa
