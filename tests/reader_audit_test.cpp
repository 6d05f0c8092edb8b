// zepamag on its built-in content, held against models of what the reader
// must show: every page's window, cell by cell and attribute by attribute,
// through a long walk of scroll keys; and the start-up and shutdown
// sequence on the machine clock.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "reader/content/pages.h"
#include "reader/reader.h"
#include "tests/reader_fixture.h"

namespace zepa {
namespace {

constexpr std::uint8_t kPageAttr = 0x0B;  // light cyan on black

// A page window as the console rules make it: text wraps at the right edge,
// a line end is 13 then 10, moving down from the bottom row scrolls the
// window, and new blank rows take the current attribute.
class WindowModel {
 public:
  WindowModel(int x1, int y1, int x2, int y2, const Machine& m)
      : x1_(x1), y1_(y1), width_(x2 - x1 + 1), height_(y2 - y1 + 1) {
    cells_.resize(static_cast<std::size_t>(width_ * height_));
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const std::size_t screen = 2 * static_cast<std::size_t>((y1_ - 1 + y) * kColumns + x1_ - 1 + x);
        At(x, y) = {m.text().Image()[screen], m.text().Image()[screen + 1]};
      }
    }
  }

  void GotoXY(int x, int y) {
    cx_ = x - 1;
    cy_ = y - 1;
  }
  void WriteLine(std::string_view text) {
    for (char c : text) Put(static_cast<std::uint8_t>(c));
    cx_ = 0;
    Down();
  }
  void DelLine() {
    for (int y = cy_; y + 1 < height_; ++y) CopyRow(y + 1, y);
    BlankRow(height_ - 1);
  }
  void InsLine() {
    for (int y = height_ - 1; y > cy_; --y) CopyRow(y - 1, y);
    BlankRow(cy_);
  }
  void ClrScr() {
    for (int y = 0; y < height_; ++y) BlankRow(y);
  }

  // The first difference from the screen, or "" when there is none.
  std::string Compare(const HeadlessSession& s) const {
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const Cell want = At(x, y);
        const int col = x1_ + x, row = y1_ + y;
        if (s.CharAt(col, row) != want.ch || s.AttrAt(col, row) != want.attr) {
          return "window row " + std::to_string(y + 1) + " column " + std::to_string(x + 1) + ": screen row '" +
                 s.RowText(row) + "'";
        }
      }
    }
    return "";
  }

 private:
  struct Cell {
    std::uint8_t ch, attr;
  };
  Cell& At(int x, int y) { return cells_[static_cast<std::size_t>(y * width_ + x)]; }
  const Cell& At(int x, int y) const { return cells_[static_cast<std::size_t>(y * width_ + x)]; }
  void CopyRow(int from, int to) {
    for (int x = 0; x < width_; ++x) At(x, to) = At(x, from);
  }
  void BlankRow(int y) {
    for (int x = 0; x < width_; ++x) At(x, y) = {' ', kPageAttr};
  }
  void Put(std::uint8_t c) {
    At(cx_, cy_) = {c, kPageAttr};
    if (++cx_ < width_) return;
    cx_ = 0;
    Down();
  }
  void Down() {
    if (cy_ + 1 < height_) {
      ++cy_;
      return;
    }
    for (int y = 0; y + 1 < height_; ++y) CopyRow(y + 1, y);
    BlankRow(height_ - 1);
  }

  int x1_, y1_, width_, height_;
  int cx_ = 0, cy_ = 0;
  std::vector<Cell> cells_;
};

// The line store and BottomLine as the pager keeps them, driving the model.
class PagerModel {
 public:
  PagerModel(const content::PageSource& page, WindowModel& window) : window_(window) {
    lines_.fill(" ");  // what the menu leaves in every entry
    for (std::size_t k = 0; k < page.lines.size(); ++k) lines_[k + 1] = page.lines[k];
    line_count_ = static_cast<int>(page.lines.size());
    window_.GotoXY(1, 1);
    for (int i = 1; i <= 16; ++i) window_.WriteLine(lines_[i]);
  }
  void Down() {
    if (bottom_line_ > line_count_) return;
    ++bottom_line_;
    window_.GotoXY(1, 1);
    window_.DelLine();
    window_.GotoXY(1, 16);
    window_.WriteLine(lines_[bottom_line_]);
  }
  void Up() {
    if (bottom_line_ < 17) return;
    --bottom_line_;
    window_.GotoXY(1, 1);
    window_.InsLine();
    window_.WriteLine(lines_[bottom_line_ - 15]);
  }

 private:
  WindowModel& window_;
  std::array<std::string_view, 151> lines_{};
  int line_count_ = 0;
  int bottom_line_ = 16;
};

// Each scroll key, the letters that share their codes, and keys that do nothing.
constexpr std::array<const char*, 6> kDownKeys{"Down", "PgDn", "Right", "P", "Q", "M"};
constexpr std::array<const char*, 6> kUpKeys{"Up", "PgUp", "Left", "H", "I", "K"};
constexpr std::array<const char*, 5> kIdleKeys{"Space", "Home", "F1", "p", "code 0"};

enum class Move { kDown, kUp, kNone };

// To the end and past it, a stretch of mixed keys, to the top and past it,
// a few more downs: every limit and the rows below the text get exercised.
std::vector<Move> WalkFor(int line_count) {
  std::vector<Move> walk(static_cast<std::size_t>(line_count - 13), Move::kDown);
  std::uint32_t seed = 12345u + static_cast<std::uint32_t>(line_count);
  for (int i = 0; i < 40; ++i) {
    seed = seed * 1103515245u + 12345u;
    const std::uint32_t pick = (seed >> 16) % 5;
    walk.push_back(pick < 2 ? Move::kUp : pick < 4 ? Move::kDown : Move::kNone);
  }
  walk.insert(walk.end(), static_cast<std::size_t>(line_count), Move::kUp);
  walk.insert(walk.end(), 6, Move::kDown);
  return walk;
}

TEST(ReaderAudit, EveryPageMatchesItsModelAfterEveryKey) {
  HeadlessSession s(RunReader);
  s.Idle();
  s.Press("Enter");  // past the intro
  for (int n = 1; n <= 7; ++n) {
    SCOPED_TRACE("page " + std::to_string(n));
    const content::PageSource& page = content::kPages[n - 1];
    const bool framed = page.kind == content::PageKind::kFramed;
    s.Press("Enter");
    // The window before the first display: the frame picture, or the cleared screen.
    WindowModel window(framed ? 4 : 1, framed ? 5 : 1, framed ? 76 : 80, framed ? 21 : 25, s.machine());
    if (!framed) window.ClrScr();
    PagerModel pager(page, window);
    ASSERT_EQ(window.Compare(s), "") << "first display";
    int turn = 0;
    for (Move move : WalkFor(static_cast<int>(page.lines.size()))) {
      ++turn;
      const std::size_t k = static_cast<std::size_t>(turn);
      if (move == Move::kDown) {
        s.Press(kDownKeys[k % kDownKeys.size()]);
        pager.Down();
      } else if (move == Move::kUp) {
        s.Press(kUpKeys[k % kUpKeys.size()]);
        pager.Up();
      } else {
        s.Press(kIdleKeys[k % kIdleKeys.size()]);
      }
      ASSERT_EQ(window.Compare(s), "") << "after key " << turn;
    }
    s.Press("Esc");
    ASSERT_FALSE(s.Ended()) << "Esc leaves the page, not the reader";
    s.Press("Down");
  }
  s.Press("Esc");
  s.RunToEnd();
  EXPECT_EQ(s.ExitCode(), 0);
}

double MsSince(const HeadlessSession& s, Dots since) { return static_cast<double>(s.Now() - since) / kDotsPerMs; }
constexpr double kFrameMs = 1000.0 * kDotsPerFrame / kDotsPerSecond;
constexpr int kStepMs = 2;

bool ScreenBlank(const HeadlessSession& s) {
  for (int y = 1; y <= kRows; ++y) {
    if (!testing::ScreenRow(s, y).empty()) return false;
  }
  return true;
}

// Runs in small steps until the condition holds; the machine time it took.
template <typename Condition>
double MsUntil(HeadlessSession& s, Dots since, Condition condition) {
  for (int waited = 0; waited < 20000 && !condition(); waited += kStepMs) s.Wait(kStepMs);
  return MsSince(s, since);
}

// The start-up order on the clock: the band stops, the picture waits 64
// frames on a black palette and is cleared; 30 ms later the music plays and
// the mode set of the font load restores the colours; 64 frames of fade-in
// later the cursor is hidden and the menu is up.
TEST(ReaderAudit, StartUpRunsItsStepsInOrderOnTheClock) {
  HeadlessSession s(RunReader);
  s.Idle();
  Machine& m = s.machine();
  const Palette start_up_colours = Machine().dac().Entries();
  const std::string intro = s.ScreenText();
  const Dots key_at = s.Now();
  s.Key("Enter");

  const double cleared_ms = MsUntil(s, key_at, [&] { return ScreenBlank(s); });
  EXPECT_GT(cleared_ms, 64 * kFrameMs);
  EXPECT_LT(cleared_ms, 66 * kFrameMs + kStepMs) << "one frame to notice the key, then the 64-frame pause";
  EXPECT_EQ(m.sound().Status(), MusicStatus::kNone);
  EXPECT_EQ(m.video().ModeSets(), 0);
  for (int e = 0; e < 256; ++e)
    ASSERT_EQ(m.dac().Entries()[3 * e] | m.dac().Entries()[3 * e + 1] | m.dac().Entries()[3 * e + 2], 0);

  const Dots cleared_at = s.Now();
  const double music_ms = MsUntil(s, cleared_at, [&] { return m.sound().Status() == MusicStatus::kPlaying; });
  EXPECT_NEAR(music_ms, 30, kStepMs + 1) << "the player's probe pause";
  EXPECT_EQ(m.video().ModeSets(), 1);
  EXPECT_FALSE(m.font().IsRom());
  EXPECT_EQ(m.dac().Entries(), start_up_colours) << "the mode set restores the colours before the fade-in";
  EXPECT_TRUE(ScreenBlank(s)) << "the first copy of the contents screen is wiped by the mode set";
  EXPECT_FALSE(testing::CursorHidden(m)) << "the mode set shows the cursor until step 8";

  const Dots playing_at = s.Now();
  const double menu_ms = MsUntil(s, playing_at, [&] { return s.AttrAt(61, 3) == kPageAttr; });
  EXPECT_GT(menu_ms, 63 * kFrameMs);
  EXPECT_LT(menu_ms, 65 * kFrameMs + kStepMs);
  EXPECT_TRUE(testing::CursorHidden(m));
  EXPECT_EQ(m.crtc().CursorStart() & 0x20, 0x20);
  EXPECT_NE(s.ScreenText(), intro);
  EXPECT_EQ(m.video().ModeSets(), 1);
}

// Shutdown on the clock: 64 frames out over the contents screen, 64 frames
// in on the exit screen, the music fading for 4000 ms while it stands, then
// one mode set into the standard font that wipes it.
TEST(ReaderAudit, ShutDownRunsItsStepsInOrderOnTheClock) {
  HeadlessSession s(RunReader);
  s.Idle();
  s.Press("Enter");
  Machine& m = s.machine();
  const Palette colours = m.dac().Entries();
  const Dots esc_at = s.Now();
  s.Key("Esc");

  const double dark_ms = MsUntil(s, esc_at, [&] { return m.dac().Entries()[3 * 7] == 0; });
  EXPECT_GT(dark_ms, 41 * kFrameMs) << "light grey (42) steps down one a frame";
  EXPECT_LT(dark_ms, 44 * kFrameMs + kStepMs);
  const double lit_ms = MsUntil(s, esc_at, [&] { return m.dac().Entries() == colours; });
  EXPECT_GT(lit_ms, 64 * kFrameMs + 62 * kFrameMs) << "64 frames out, then up to the saved 63s";
  EXPECT_LT(lit_ms, 128 * kFrameMs + kStepMs);
  const std::string exit_screen = s.ScreenText();
  EXPECT_FALSE(ScreenBlank(s));
  s.Wait(2 * kStepMs + 20);  // the fade-in's last, idle step
  EXPECT_EQ(m.sound().Status(), MusicStatus::kFading);

  s.Wait(3900);
  EXPECT_EQ(s.ScreenText(), exit_screen) << "nothing is written over the exit screen";
  EXPECT_EQ(m.sound().Status(), MusicStatus::kFading);
  EXPECT_EQ(m.video().ModeSets(), 1);
  s.RunToEnd();
  EXPECT_EQ(s.ExitCode(), 0);
  EXPECT_NEAR(MsSince(s, esc_at), 128 * kFrameMs + 4000, kFrameMs);
  EXPECT_EQ(m.sound().Status(), MusicStatus::kStopped);
  EXPECT_EQ(m.video().ModeSets(), 2);
  EXPECT_TRUE(m.font().IsRom());
  EXPECT_TRUE(ScreenBlank(s));
}

}  // namespace
}  // namespace zepa
