// zepamag on its built-in content: every page of the catalogue opened from
// the menu, scrolled to its end and back, in the font of its kind.
#include <gtest/gtest.h>

#include <algorithm>

#include "reader/content/pages.h"
#include "reader/content/reader_content.h"
#include "reader/reader.h"
#include "tests/reader_fixture.h"

namespace zepa {
namespace {

struct PageView {
  int first_col, last_col, first_row;  // the window on the screen
};

PageView ViewOf(content::PageKind kind) {
  return kind == content::PageKind::kFramed ? PageView{4, 76, 5} : PageView{1, 80, 1};
}

std::string WindowRow(const HeadlessSession& s, const PageView& v, int row) {
  std::string cells = testing::Cells(s, v.first_col, v.last_col, v.first_row + row - 1);
  cells.erase(cells.find_last_not_of(' ') + 1);
  return cells;
}

std::string Trimmed(std::string_view line, std::size_t width) {
  std::string text(line.substr(0, std::min(line.size(), width)));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

TEST(ReaderProgram, EveryPageScrollsToItsEndAndBack) {
  const ReaderContent built_in = BuiltInReaderContent();
  HeadlessSession s(RunReader);
  s.Idle();
  s.Press("Enter");  // past the intro
  for (int n = 1; n <= 7; ++n) {
    const content::PageSource& page = content::kPages[n - 1];
    const PageView view = ViewOf(page.kind);
    const int width = view.last_col - view.first_col + 1;
    const int line_count = static_cast<int>(page.lines.size());
    s.Press("Enter");
    SCOPED_TRACE("page " + std::to_string(n));
    const bool list = page.kind == content::PageKind::kList;
    EXPECT_TRUE(testing::FontIs(s.machine(), list ? content::kRomFont : built_in.magazine_font));
    EXPECT_EQ(WindowRow(s, view, 1), Trimmed(page.lines[0], width));
    s.Press("Down", line_count - 15);
    // The page's own last line and the blank after it.
    EXPECT_EQ(WindowRow(s, view, 16), "");
    EXPECT_EQ(WindowRow(s, view, 15), "");
    const std::string at_end = s.ScreenText();
    s.Press("Down");
    EXPECT_EQ(s.ScreenText(), at_end) << "nothing past the end";
    s.Press("Up", line_count - 15);
    EXPECT_EQ(WindowRow(s, view, 1), Trimmed(page.lines[0], width)) << "back at the top";
    const std::string at_top = s.ScreenText();
    s.Press("Up");
    EXPECT_EQ(s.ScreenText(), at_top);
    s.Press("Esc");
    EXPECT_FALSE(s.Ended());
    EXPECT_TRUE(testing::FontIs(s.machine(), built_in.magazine_font)) << "back in the menu";
    s.Press("Down");
  }
  s.Press("Down");  // past the separator to the quit entry
  s.Press("Enter");
  s.RunToEnd();
  EXPECT_EQ(s.ExitCode(), 0);
  EXPECT_EQ(s.machine().sound().Status(), MusicStatus::kStopped);
  EXPECT_TRUE(s.machine().font().IsRom());
}

TEST(ReaderProgram, TheTunePlaysFromTheEndOfTheIntroUntilTheExitFade) {
  HeadlessSession s(RunReader);
  s.RecordSound(true);
  s.Idle();
  s.Wait(500);
  const std::size_t started = s.Sound().size();
  ASSERT_GT(started, 0u);
  EXPECT_TRUE(std::all_of(s.Sound().begin(), s.Sound().end(), [](std::int16_t v) { return v == 0; }))
      << "no music during the intro";
  s.Press("Enter");
  s.Wait(3000);
  const std::vector<std::int16_t>& sound = s.Sound();
  EXPECT_TRUE(std::any_of(sound.begin() + static_cast<std::ptrdiff_t>(started), sound.end(),
                          [](std::int16_t v) { return v != 0; }));
  s.Press("Esc");
  s.RunToEnd();
  EXPECT_EQ(s.ExitCode(), 0);
  // The 4000 ms wait outlasts the 63-tick fade by about half a second of silence.
  const std::size_t tail = 2 * static_cast<std::size_t>(kSampleRateHz) * 4 / 10;
  ASSERT_GT(s.Sound().size(), tail);
  EXPECT_TRUE(std::all_of(s.Sound().end() - static_cast<std::ptrdiff_t>(tail), s.Sound().end(),
                          [](std::int16_t v) { return v == 0; }));
}

}  // namespace
}  // namespace zepa
