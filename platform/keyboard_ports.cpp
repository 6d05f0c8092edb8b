/*
 * Charges each keyboard access as a platform call before acting on the buffer or mask, except when
 * unmasking.
 */
#include "platform/keyboard_ports.h"

#include "platform/bios_keyboard.h"
#include "platform/platform_bus.h"

namespace zepa {

std::uint16_t KeyboardPorts::KeyboardHead() {
  bus_.Call(kPortAccessDots);
  // A key the host posts here, unless masked, is already in the head read below.
  if (keyboard_.Empty()) bus_.KeyboardPolledEmpty();
  return keyboard_.Head();
}

std::uint16_t KeyboardPorts::KeyboardTail() {
  bus_.Call(kPortAccessDots);
  return keyboard_.Tail();
}

void KeyboardPorts::SetKeyboardHead(std::uint16_t head) {
  bus_.Call(kPortAccessDots);
  keyboard_.SetHead(head);
}

void KeyboardPorts::MaskInterrupts() {
  // Called before masking, so keys already waiting still get in.
  bus_.Call(kPortAccessDots);
  keyboard_.SetInterruptMasked(true);
}

void KeyboardPorts::UnmaskInterrupts() {
  keyboard_.SetInterruptMasked(false);
  bus_.Call(kPortAccessDots);  // waiting keys reach the buffer now
}

}  // namespace zepa
