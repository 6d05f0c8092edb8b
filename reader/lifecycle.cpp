#include "reader/lifecycle.h"

#include "effects/raster_intro.h"
#include "reader/menu.h"
#include "reader/reader.h"

namespace zepa {

namespace {

constexpr int kFarewellDelayMs = 4000;  // the exit screen stays while the music fades

void ShowStoredScreenFaded(Pc m, ReaderState& r, std::span<const std::uint8_t> image) {
  FadeOut(m.video());
  m.video().CopyToTextMemory(image);
  FadeIn(m.video(), r.palette);
}

void LoadFontImage(Pc m, std::span<const std::uint8_t> font) {
  VideoHardware& video = m.video();
  video.SelectPage(0);
  video.SetMode3();
  video.LoadFont(font);
}

}  // namespace

void ShowContentsScreen(Pc m, const ReaderState& r) { m.video().CopyToTextMemory(r.content.contents_screen); }
void ShowExitScreen(Pc m, ReaderState& r) { ShowStoredScreenFaded(m, r, r.content.exit_screen); }
void ShowFrameScreen(Pc m, ReaderState& r) { ShowStoredScreenFaded(m, r, r.content.frame_screen); }
void LoadMagazineFont(Pc m, const ReaderState& r) { LoadFontImage(m, r.content.magazine_font); }
void LoadStandardFont(Pc m, const ReaderState& r) { LoadFontImage(m, r.content.standard_font); }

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
