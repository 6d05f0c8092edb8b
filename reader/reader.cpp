#include "reader/reader.h"

#include "platform/rom_font.h"
#include "reader/content/pages.h"
#include "reader/content/reader_content.h"

namespace zepa {

// The content parts are built by their own tools; a part not built yet
// leaves its items empty, and the reader runs without them.
ReaderContent BuiltInReaderContent() {
  ReaderContent c;
#ifdef ZEPA_READER_HAVE_SCREENS
  c.contents_screen = content::kContentsScreen;
  c.exit_screen = content::kExitScreen;
  c.frame_screen = content::kFrameScreen;
  c.intro_image = content::kIntroImage;
#endif
#ifdef ZEPA_READER_HAVE_FONTS
  c.magazine_font = content::kMagazineFont;
#else
  c.magazine_font = content::kRomFont;
#endif
#ifdef ZEPA_READER_HAVE_TUNE
  c.music_module = content::kMusicModule;
#endif
  c.standard_font = content::kRomFont;
  c.pages = content::kPages;
  return c;
}

int RunReader(Machine& m) {
  const ReaderContent content = BuiltInReaderContent();
  return RunReaderOn(m, content);
}

}  // namespace zepa
