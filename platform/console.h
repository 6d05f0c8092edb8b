#pragma once
// The text console the programs draw and read keys through: window, cursor,
// colours, line insertion and deletion, text output, keyboard, delay.
// Positions are 1-based, column then row; texts are code page 437 bytes.
#include <cstdint>
#include <string_view>

#include "platform/attribute.h"
#include "platform/bios_keyboard.h"
#include "platform/types.h"

namespace zepa {

class PlatformBus;
class TextMemory;
class Crtc;
class BiosKeyboard;
class Speaker;

// Where the console stands: its window, the cursor, the colours.
struct ConsoleState {
  int window_x1 = 1, window_y1 = 1, window_x2 = kColumns, window_y2 = kRows;  // 1-based, inclusive
  int cursor_x = 0, cursor_y = 0;                                             // 0-based screen cell
  std::uint8_t attr = attribute::kNormal;
  bool extended_pending = false;  // ReadKey owes the scan code of an extended key
  std::uint8_t extended_scan = 0;
};

class Console {
 public:
  Console(PlatformBus& bus, TextMemory& text, Crtc& crtc, BiosKeyboard& keyboard, Speaker& speaker)
      : bus_(bus), text_(text), crtc_(crtc), keyboard_(keyboard), speaker_(speaker) {}

  void TextColor(int colour);       // foreground := colour & 15; blink when colour > 15
  void TextBackground(int colour);  // background := colour & 7
  void Window(int x1, int y1, int x2, int y2);
  void GotoXY(int x, int y);
  int WhereX();
  int WhereY();
  void ClrScr();
  void InsLine();
  void DelLine();
  void WriteText(std::string_view text);
  void WriteLine(std::string_view text);  // the text, then 13, 10
  bool KeyPressed();
  std::uint8_t ReadKey();
  void Delay(int ms);

  // Without a platform call, for hosts and tests.
  const ConsoleState& State() const { return state_; }
  // The mode set puts the cursor home; a Ctrl-Break drops the scan code
  // ReadKey still owed.
  void HomeCursor();
  void ForgetExtendedKey() { state_.extended_pending = false; }

 private:
  void PutChar(std::uint8_t ch);
  void LineFeed();
  void ScrollUp(int top_row);  // rows top_row..bottom of the window up one (0-based screen row)
  void ScrollDown(int top_row);
  void BlankRow(int row);
  void SyncHardwareCursor();

  PlatformBus& bus_;
  TextMemory& text_;
  Crtc& crtc_;
  BiosKeyboard& keyboard_;
  Speaker& speaker_;
  ConsoleState state_;
};

}  // namespace zepa
