/*
 * Puts the stored screens into text memory, with or without a fade, and switches between the two
 * fonts.
 */
#include "reader/reader_screens.h"

namespace zepa {

namespace {

void ShowStoredScreenFaded(Pc m, ReaderState& r, std::span<const std::uint8_t> image) {
  // The copy is made between the fades, so the change of screen isn't seen.
  FadeOut(m.video());
  m.video().CopyToTextMemory(image);
  FadeIn(m.video(), r.palette);
}

void LoadFontImage(Pc m, std::span<const std::uint8_t> font) {
  VideoHardware& video = m.video();
  // The upload comes last because a VGA text mode set brings back the ROM font.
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

}  // namespace zepa
