#include "platform/console.h"

#include <algorithm>
#include <stdexcept>

#include "platform/machine.h"

namespace zepa {

namespace {
constexpr std::uint8_t kBlank = 0x20;
constexpr Dots kCharDots = 8;
}  // namespace

void Console::TextColor(int colour) {
  m_.PlatformCall(kConsoleCallDots);
  std::uint8_t attr = static_cast<std::uint8_t>((m_.con.attr & 0x70) | (colour & 0x0F));
  if (colour > 15) attr |= 0x80;
  m_.con.attr = attr;
}

void Console::TextBackground(int colour) {
  m_.PlatformCall(kConsoleCallDots);
  m_.con.attr = static_cast<std::uint8_t>((m_.con.attr & 0x8F) | ((colour & 7) << 4));
}

void Console::Window(int x1, int y1, int x2, int y2) {
  m_.PlatformCall(kConsoleCallDots);
  if (x1 < 1 || x1 > x2 || x2 > kColumns || y1 < 1 || y1 > y2 || y2 > kRows) return;
  ConsoleState& c = m_.con;
  c.window_x1 = x1;
  c.window_y1 = y1;
  c.window_x2 = x2;
  c.window_y2 = y2;
  c.cursor_x = x1 - 1;
  c.cursor_y = y1 - 1;
  SyncHardwareCursor();
}

void Console::GotoXY(int x, int y) {
  m_.PlatformCall(kConsoleCallDots);
  ConsoleState& c = m_.con;
  if (x < 1 || y < 1 || x > c.window_x2 - c.window_x1 + 1 || y > c.window_y2 - c.window_y1 + 1) return;
  c.cursor_x = c.window_x1 - 1 + x - 1;
  c.cursor_y = c.window_y1 - 1 + y - 1;
  SyncHardwareCursor();
}

int Console::WhereX() {
  m_.PlatformCall(kConsoleCallDots);
  return m_.con.cursor_x - (m_.con.window_x1 - 1) + 1;
}

int Console::WhereY() {
  m_.PlatformCall(kConsoleCallDots);
  return m_.con.cursor_y - (m_.con.window_y1 - 1) + 1;
}

void Console::BlankRow(int row) {
  m_.NotePictureWrite();
  const ConsoleState& c = m_.con;
  for (int x = c.window_x1 - 1; x < c.window_x2; ++x) {
    m_.text[2 * (row * kColumns + x)] = kBlank;
    m_.text[2 * (row * kColumns + x) + 1] = c.attr;
  }
}

void Console::ClrScr() {
  m_.PlatformCall(kConsoleCallDots);
  ConsoleState& c = m_.con;
  for (int y = c.window_y1 - 1; y < c.window_y2; ++y) BlankRow(y);
  c.cursor_x = c.window_x1 - 1;
  c.cursor_y = c.window_y1 - 1;
  SyncHardwareCursor();
}

// Moves window rows top_row+1..bottom up by one; the bottom row becomes blank.
void Console::ScrollUp(int top_row) {
  m_.NotePictureWrite();
  const ConsoleState& c = m_.con;
  const int x0 = c.window_x1 - 1;
  const int width = c.window_x2 - x0;
  for (int y = top_row; y < c.window_y2 - 1; ++y) {
    std::copy_n(&m_.text[2 * ((y + 1) * kColumns + x0)], 2 * width, &m_.text[2 * (y * kColumns + x0)]);
  }
  BlankRow(c.window_y2 - 1);
}

// Moves window rows top_row..bottom-1 down by one; top_row becomes blank.
void Console::ScrollDown(int top_row) {
  m_.NotePictureWrite();
  const ConsoleState& c = m_.con;
  const int x0 = c.window_x1 - 1;
  const int width = c.window_x2 - x0;
  for (int y = c.window_y2 - 1; y > top_row; --y) {
    std::copy_n(&m_.text[2 * ((y - 1) * kColumns + x0)], 2 * width, &m_.text[2 * (y * kColumns + x0)]);
  }
  BlankRow(top_row);
}

void Console::InsLine() {
  m_.PlatformCall(kConsoleCallDots);
  ScrollDown(m_.con.cursor_y);
}

void Console::DelLine() {
  m_.PlatformCall(kConsoleCallDots);
  ScrollUp(m_.con.cursor_y);
}

void Console::LineFeed() {
  ConsoleState& c = m_.con;
  if (c.cursor_y < c.window_y2 - 1) {
    ++c.cursor_y;
  } else {
    ScrollUp(c.window_y1 - 1);
  }
}

void Console::PutChar(std::uint8_t ch) {
  ConsoleState& c = m_.con;
  switch (ch) {
    case 13:
      c.cursor_x = c.window_x1 - 1;
      return;
    case 10:
      LineFeed();
      return;
    case 8:
      if (c.cursor_x > c.window_x1 - 1) --c.cursor_x;
      return;
    case 7:
      ++m_.beeps;
      return;
    default:
      break;
  }
  const int cell = c.cursor_y * kColumns + c.cursor_x;
  m_.NotePictureWrite();
  m_.text[2 * cell] = ch;
  m_.text[2 * cell + 1] = c.attr;
  if (++c.cursor_x > c.window_x2 - 1) {
    c.cursor_x = c.window_x1 - 1;
    LineFeed();
  }
}

void Console::WriteText(std::string_view text) {
  m_.PlatformCall(kConsoleCallDots + kCharDots * static_cast<Dots>(text.size()));
  m_.CheckBreak();
  for (char ch : text) PutChar(static_cast<std::uint8_t>(ch));
  SyncHardwareCursor();
}

void Console::WriteLine(std::string_view text) {
  WriteText(text);
  WriteText("\r\n");
}

bool Console::KeyPressed() {
  m_.PlatformCall(kKeyboardPollDots);
  if (m_.con.extended_pending || !m_.BufferEmpty()) return true;
  if (MachineHooks* hooks = m_.hooks()) {
    hooks->KeyboardPolledEmpty(m_);
    m_.RefreshWakeTime();
    m_.PlatformCall(0);  // input may have arrived while the host looked
  }
  return !m_.BufferEmpty();
}

std::uint8_t Console::ReadKey() {
  m_.PlatformCall(kKeyboardPollDots);
  m_.CheckBreak();
  ConsoleState& c = m_.con;
  if (c.extended_pending) {
    c.extended_pending = false;
    return c.extended_scan;
  }
  for (;;) {
    if (std::optional<Keystroke> key = m_.PopKeyFromBuffer()) {
      if (key->character == 0) {
        c.extended_pending = true;
        c.extended_scan = key->scan;
      }
      return key->character;
    }
    MachineHooks* hooks = m_.hooks();
    if (!hooks) throw std::logic_error("ReadKey on an empty keyboard buffer with no host to wait on");
    hooks->WaitForKey(m_);
    m_.RefreshWakeTime();
    m_.PlatformCall(kKeyboardPollDots);
    m_.CheckBreak();
  }
}

void Console::Delay(int ms) {
  m_.PlatformCall(0);
  if (ms > 0) m_.Advance(static_cast<Dots>(ms) * kDotsPerMs);
}

void Console::SyncHardwareCursor() {
  m_.NotePictureWrite();
  const int offset = m_.con.cursor_y * kColumns + m_.con.cursor_x;
  m_.crtc.regs[crtc::kCursorLocationHigh] = static_cast<std::uint8_t>(offset >> 8);
  m_.crtc.regs[crtc::kCursorLocationLow] = static_cast<std::uint8_t>(offset & 0xFF);
}

}  // namespace zepa
