/*
 * Gathers the spans of the built-in content into one ReaderContent and runs the reader on it.
 */
#include "reader/reader.h"

#include "platform/rom_font.h"
#include "reader/content/pages.h"
#include "reader/content/reader_content.h"

namespace zepa {

ReaderContent BuiltInReaderContent() {
  ReaderContent c;
  c.contents_screen = content::kContentsScreen;
  c.exit_screen = content::kExitScreen;
  c.frame_screen = content::kFrameScreen;
  c.intro_image = content::kIntroImage;
  c.magazine_font = content::kMagazineFont;
  // The adapter's own font is the standard one.
  c.standard_font = content::kRomFont;
  c.music_module = content::kMusicModule;
  c.pages = content::kPages;
  return c;
}

int RunReader(Pc m) {
  // ReaderState keeps a reference to this object, so it has to outlive the RunReaderOn call.
  const ReaderContent content = BuiltInReaderContent();
  return RunReaderOn(m, content);
}

}  // namespace zepa
