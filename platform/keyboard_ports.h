#pragma once
// The keyboard as programs reach it below the console: the BIOS keyboard
// buffer's head and tail words (0040:001A, 0040:001C) and the interrupt
// controller's mask, which holds keys back from the buffer while it is set.
#include <cstdint>

namespace zepa {

class PlatformBus;
class BiosKeyboard;

class KeyboardPorts {
 public:
  KeyboardPorts(PlatformBus& bus, BiosKeyboard& keyboard) : bus_(bus), keyboard_(keyboard) {}

  std::uint16_t KeyboardHead();
  std::uint16_t KeyboardTail();
  void SetKeyboardHead(std::uint16_t head);

  void MaskInterrupts();
  void UnmaskInterrupts();

 private:
  PlatformBus& bus_;
  BiosKeyboard& keyboard_;
};

}  // namespace zepa
