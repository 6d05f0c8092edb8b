#pragma once
// The text console the programs draw and read keys through: window, cursor,
// colours, line insertion and deletion, text output, keyboard, delay.
// Positions are 1-based, column then row; texts are code page 437 bytes.
#include <cstdint>
#include <string_view>

#include "platform/bios_keyboard.h"

namespace zepa {

class Machine;

class Console {
 public:
  explicit Console(Machine& machine) : m_(machine) {}

  void TextColor(int colour);      // foreground := colour & 15; blink when colour > 15
  void TextBackground(int colour); // background := colour & 7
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

 private:
  void PutChar(std::uint8_t ch);
  void LineFeed();
  void ScrollUp(int top_row);  // rows top_row..bottom of the window up one (0-based screen row)
  void ScrollDown(int top_row);
  void BlankRow(int row);
  void SyncHardwareCursor();

  Machine& m_;
};

}  // namespace zepa
