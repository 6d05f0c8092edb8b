#pragma once
// What a program reaches of the machine: the console, the video services,
// the keyboard's ports and the sound output, nothing of the clock, the hooks or the hosts'
// input. Programs and the effects take it by value; a Machine converts.
#include "platform/machine.h"

namespace zepa {

class Pc {
 public:
  Pc(Machine& machine)  // NOLINT: implicit, so that a Machine can be handed on
      : console_(machine.console()),
        video_(machine.video()),
        keyboard_(machine.keyboard_ports()),
        sound_(machine.sound()) {}

  Console& console() const { return console_; }
  VideoHardware& video() const { return video_; }
  KeyboardPorts& keyboard() const { return keyboard_; }
  SoundOutput& sound() const { return sound_; }

 private:
  Console& console_;
  VideoHardware& video_;
  KeyboardPorts& keyboard_;
  SoundOutput& sound_;
};

}  // namespace zepa
