#pragma once
// The music through an SDL audio device: 48000 Hz, stereo, 16-bit, pulled
// from the Machine in the device's callback. Without a device the program
// runs silent.
#include <SDL.h>

#include <string>

#include "platform/machine.h"

namespace zepa {

class SdlAudio {
 public:
  // Opens and starts the device; on failure error() says why and nothing plays.
  explicit SdlAudio(Machine& machine);
  ~SdlAudio() { Close(); }
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool playing() const { return device_ != 0; }
  const std::string& error() const { return error_; }
  // Stops the callback for good; after it the Machine is no longer touched.
  void Close();

 private:
  static void Callback(void* self, Uint8* stream, int bytes);

  Machine& machine_;
  bool subsystem_ = false;
  SDL_AudioDeviceID device_ = 0;
  std::string error_;
};

}  // namespace zepa
