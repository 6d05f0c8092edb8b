/*
 * Draws text straight into the cells of text memory and reads keys from the BIOS buffer, charging
 * machine time to the bus for the calls programs make. The state holds the window 1-based but the
 * cursor as a 0-based screen cell, so public positions are converted on the way in and out.
 * PutChar and LineFeed move just the stored cursor; the public calls that move it then pass it to
 * the CRTC through SyncHardwareCursor.
 */
#include "platform/console.h"

#include <algorithm>

#include "platform/bios_keyboard.h"
#include "platform/crtc.h"
#include "platform/platform_bus.h"
#include "platform/speaker.h"
#include "platform/text_memory.h"

namespace zepa {

namespace {
constexpr std::uint8_t kBlank = 0x20;
constexpr Dots kCharDots = 8;
}  // namespace

void Console::TextColor(int colour) {
  bus_.Call(kConsoleCallDots);
  // Colour 20 gives red (4) with blink; a colour up to 15 also turns an earlier blink off.
  state_.attr =
      attribute::WithBlink(attribute::WithForeground(state_.attr, colour), colour > text_colour::kWhite);
}

void Console::TextBackground(int colour) {
  bus_.Call(kConsoleCallDots);
  state_.attr = attribute::WithBackground(state_.attr, colour);
}

void Console::Window(int x1, int y1, int x2, int y2) {
  bus_.Call(kConsoleCallDots);
  // A window that does not fit is ignored as a whole, though the call has already cost its time.
  if (x1 < 1 || x1 > x2 || x2 > kColumns || y1 < 1 || y1 > y2 || y2 > kRows) return;
  ConsoleState& c = state_;
  c.window_x1 = x1;
  c.window_y1 = y1;
  c.window_x2 = x2;
  c.window_y2 = y2;
  c.cursor_x = x1 - 1;
  c.cursor_y = y1 - 1;
  SyncHardwareCursor();
}

void Console::GotoXY(int x, int y) {
  bus_.Call(kConsoleCallDots);
  ConsoleState& c = state_;
  if (x < 1 || y < 1 || x > c.window_x2 - c.window_x1 + 1 || y > c.window_y2 - c.window_y1 + 1) return;
  // Positions count from the window's corner: with window_x1 = 10, x = 3 becomes screen column 11,
  // 0-based.
  c.cursor_x = c.window_x1 - 1 + x - 1;
  c.cursor_y = c.window_y1 - 1 + y - 1;
  SyncHardwareCursor();
}

int Console::WhereX() {
  bus_.Call(kConsoleCallDots);
  return state_.cursor_x - (state_.window_x1 - 1) + 1;
}

int Console::WhereY() {
  bus_.Call(kConsoleCallDots);
  return state_.cursor_y - (state_.window_y1 - 1) + 1;
}

// Goes to the screen's corner, not the window's, and does not write the CRTC's cursor offset.
void Console::HomeCursor() {
  state_.cursor_x = 0;
  state_.cursor_y = 0;
}

// The row is a 0-based screen row; just the window's columns are blanked, in the current colours.
void Console::BlankRow(int row) {
  const ConsoleState& c = state_;
  const std::span<std::uint8_t, kPageBytes> cells = text_.Cells();
  for (int x = c.window_x1 - 1; x < c.window_x2; ++x) {
    cells[2 * (row * kColumns + x)] = kBlank;
    cells[2 * (row * kColumns + x) + 1] = c.attr;
  }
}

void Console::ClrScr() {
  bus_.Call(kConsoleCallDots);
  ConsoleState& c = state_;
  for (int y = c.window_y1 - 1; y < c.window_y2; ++y) BlankRow(y);
  c.cursor_x = c.window_x1 - 1;
  c.cursor_y = c.window_y1 - 1;
  SyncHardwareCursor();
}

// Moves window rows top_row+1..bottom up by one; the bottom row becomes blank.
void Console::ScrollUp(int top_row) {
  const ConsoleState& c = state_;
  const int x0 = c.window_x1 - 1;
  const int width = c.window_x2 - x0;
  std::uint8_t* cells = text_.Cells().data();
  // Top to bottom, so each row is copied up before it is overwritten.
  for (int y = top_row; y < c.window_y2 - 1; ++y) {
    std::copy_n(&cells[2 * ((y + 1) * kColumns + x0)], 2 * width, &cells[2 * (y * kColumns + x0)]);
  }
  BlankRow(c.window_y2 - 1);
}

// Moves window rows top_row..bottom-1 down by one; top_row becomes blank.
void Console::ScrollDown(int top_row) {
  const ConsoleState& c = state_;
  const int x0 = c.window_x1 - 1;
  const int width = c.window_x2 - x0;
  std::uint8_t* cells = text_.Cells().data();
  // Bottom to top, for the same reason in the other direction.
  for (int y = c.window_y2 - 1; y > top_row; --y) {
    std::copy_n(&cells[2 * ((y - 1) * kColumns + x0)], 2 * width, &cells[2 * (y * kColumns + x0)]);
  }
  BlankRow(top_row);
}

void Console::InsLine() {
  bus_.Call(kConsoleCallDots);
  ScrollDown(state_.cursor_y);
}

void Console::DelLine() {
  bus_.Call(kConsoleCallDots);
  ScrollUp(state_.cursor_y);
}

void Console::LineFeed() {
  ConsoleState& c = state_;
  if (c.cursor_y < c.window_y2 - 1) {
    ++c.cursor_y;
  } else {
    // On the window's last row the text moves instead of the cursor. The column stays as it is in
    // both cases.
    ScrollUp(c.window_y1 - 1);
  }
}

void Console::PutChar(std::uint8_t ch) {
  ConsoleState& c = state_;
  switch (ch) {
    case 13:
      c.cursor_x = c.window_x1 - 1;
      return;
    case 10:
      LineFeed();
      return;
    case 8:
      // Moves back without erasing, and stops at the window's left edge.
      if (c.cursor_x > c.window_x1 - 1) --c.cursor_x;
      return;
    case 7:
      speaker_.Beep();
      return;
    default:
      break;
  }
  const int cell = c.cursor_y * kColumns + c.cursor_x;
  const std::span<std::uint8_t, kPageBytes> cells = text_.Cells();
  cells[2 * cell] = ch;
  cells[2 * cell + 1] = c.attr;
  // The wrap happens at once, so writing the window's bottom right cell already scrolls it.
  if (++c.cursor_x > c.window_x2 - 1) {
    c.cursor_x = c.window_x1 - 1;
    LineFeed();
  }
}

void Console::WriteText(std::string_view text) {
  // The whole text is paid for before its first character is drawn: 10 characters cost 80 dots on
  // top of the call.
  bus_.Call(kConsoleCallDots + kCharDots * static_cast<Dots>(text.size()));
  bus_.CheckBreak();
  for (char ch : text) PutChar(static_cast<std::uint8_t>(ch));
  SyncHardwareCursor();
}

void Console::WriteLine(std::string_view text) {
  WriteText(text);
  WriteText("\r\n");
}

bool Console::KeyPressed() {
  bus_.Call(kKeyboardPollDots);
  // A scan code still owed counts as a key, since ReadKey would return it without waiting.
  if (state_.extended_pending || !keyboard_.Empty()) return true;
  bus_.KeyboardPolledEmpty();  // input may arrive while the host looks
  return !keyboard_.Empty();
}

std::uint8_t Console::ReadKey() {
  bus_.Call(kKeyboardPollDots);
  bus_.CheckBreak();
  ConsoleState& c = state_;
  // Second half of a key without a character: F1 gives 0 on the first call and 0x3B on this one,
  // before anything else is taken from the buffer.
  if (c.extended_pending) {
    c.extended_pending = false;
    return c.extended_scan;
  }
  for (;;) {
    if (std::optional<Keystroke> key = keyboard_.Pop()) {
      if (key->character == 0) {
        c.extended_pending = true;
        c.extended_scan = key->scan;
      }
      return key->character;
    }
    // The buffer is tested again after the wait, so waking without a key just leads to another
    // wait.
    bus_.WaitForKey();
    bus_.Call(kKeyboardPollDots);
    bus_.CheckBreak();
  }
}

void Console::Delay(int ms) {
  bus_.Call(0);
  // Zero or negative times advance nothing.
  if (ms > 0) bus_.AdvanceTo(bus_.Time().Now() + static_cast<Dots>(ms) * kDotsPerMs);
}

void Console::SyncHardwareCursor() {
  // The offset counts cells, not bytes: row 2, column 5 is 165 at 80 columns.
  crtc_.SetCursorOffset(static_cast<std::uint16_t>(state_.cursor_y * kColumns + state_.cursor_x));
}

}  // namespace zepa
