/*
 * Runs a keyboard loop over a five-entry menu held in the generator's state. Each pass flashes the
 * selected entry until a key waits, stores that key in last_key and lets the handlers act on it.
 * The handlers share menu_cursor, whose column, row and entry are replaced together, so drawing
 * and marking use the same line. Leaving goes through last_key too, except for quitting, which
 * throws.
 */
#include "appgen/position_menu.h"

#include <algorithm>

#include "appgen/text_effects.h"
#include "effects/cursor.h"
#include "effects/text_mode.h"
#include "platform/attribute.h"

namespace zepa {
namespace {

constexpr int kModderEntry = 1, kArtistEntry = 2, kCoderEntry = 3, kStartEntry = 4, kQuitEntry = 5;
constexpr int kUnselectedColour = text_colour::kDarkGrey;
// A chosen position is marked by a red X either side, an unchosen one by a white x.
constexpr int kChosenColour = text_colour::kRed, kUnchosenColour = text_colour::kWhite;

MenuCursor CursorOn(const GeneratorState& s, int entry) {
  return {MenuEntryColumn(s.menu_texts[static_cast<std::size_t>(entry)]), kMenuFirstRow + entry - 1, entry};
}

// A key is noticed only between flashes, so it can wait for three shades of 60 ms, about 180 ms.
// With a key already waiting, nothing is drawn.
void Pulse(Pc m, const GeneratorState& s) {
  const MenuCursor& cur = s.menu_cursor;
  while (!m.console().KeyPressed()) FlashText(m, cur.column, cur.row, s.menu_texts[cur.entry], kMenuPulseMs);
}

// Must run before menu_cursor moves, since it repaints the entry the cursor still points at.
void DrawUnselected(Pc m, const GeneratorState& s) {
  Console& c = m.console();
  c.GotoXY(s.menu_cursor.column, s.menu_cursor.row);
  c.TextColor(kUnselectedColour);
  c.WriteText(s.menu_texts[s.menu_cursor.entry]);
}

void WriteMarks(Pc m, int row, std::string_view mark, int colour) {
  Console& c = m.console();
  for (int column : {kMenuMarkColumnLeft, kMenuMarkColumnRight}) {
    c.GotoXY(column, row);
    c.TextColor(colour);
    c.WriteText(mark);
  }
}

void TogglePosition(Pc m, std::uint8_t& flag, int row) {
  if (flag == kOff) {
    WriteMarks(m, row, "X", kChosenColour);
    flag = kOn;
  } else {
    WriteMarks(m, row, "x", kUnchosenColour);
    flag = kOff;
  }
}

[[noreturn]] void Quit(Pc m, GeneratorState& s) {
  // Saved before the fade, because FadeIn needs these colours to return to; the screen is cleared
  // while dark.
  SavePalette(m.video(), s.palette);
  FadeOut(m.video());
  m.console().ClrScr();
  FadeIn(m.video(), s.palette);
  ToggleCursor(m.video());  // hidden since start-up: now visible
  RestoreColors(m.video(), s.palette);
  SetTextMode(m.video());
  throw ProgramEnd{0};
}

void Enter(Pc m, GeneratorState& s) {
  PositionFlags& f = s.positions;
  const int row = s.menu_cursor.row;
  switch (s.menu_cursor.entry) {
    case kModderEntry:
      TogglePosition(m, f.modder_wanted, row);
      break;
    case kArtistEntry:
      TogglePosition(m, f.artist_wanted, row);
      break;
    case kCoderEntry:
      TogglePosition(m, f.coder_wanted, row);
      break;
    case kStartEntry:
      // PositionMenu tests for Esc after calling Enter, so this ends the menu in the same pass.
      s.last_key = key_char::kEsc;
      break;  // leaves like Esc
    case kQuitEntry:
      Quit(m, s);
  }
}

void Down(Pc m, GeneratorState& s) {
  if (s.menu_cursor.entry >= kMenuEntries) return;
  DrawUnselected(m, s);
  s.menu_cursor = CursorOn(s, s.menu_cursor.entry + 1);
}

void Up(Pc m, GeneratorState& s) {
  if (s.menu_cursor.entry <= 1) return;
  DrawUnselected(m, s);
  s.menu_cursor = CursorOn(s, s.menu_cursor.entry - 1);
}

}  // namespace

int MenuEntryColumn(std::string_view text) {
  // A 20-character text starts at 29 + 5 / 2 = 31. The cast keeps the difference signed, so a text
  // wider than 25 gives a negative value, clamped to column 29.
  return kMenuColumn + std::max(0, kMenuWidth - static_cast<int>(text.size())) / 2;
}

void PositionMenu(Pc m, GeneratorState& s) {
  s.menu_cursor = CursorOn(s, 1);
  s.positions = {};
  for (;;) {
    Pulse(m, s);
    // Keys match by character alone: the 0 of an extended key matches
    // nothing, its scan code comes on the next pass, and "P" and "H" act as
    // the down and up keys.
    s.last_key = m.console().ReadKey();
    if (s.last_key == key_char::kEnter) Enter(m, s);
    if (s.last_key == scan::kDown) Down(m, s);
    if (s.last_key == scan::kUp) Up(m, s);
    if (s.last_key == key_char::kEsc) return;
  }
}

}  // namespace zepa
