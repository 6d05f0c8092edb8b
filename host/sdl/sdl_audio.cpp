#include "host/sdl/sdl_audio.h"

#include "platform/sound.h"

namespace zepa {

namespace {
// 512 frames: under 11 ms a buffer at 48000 Hz, so a Fade or Done is heard at once.
constexpr Uint16 kBufferFrames = 512;
constexpr int kChannels = 2;
}  // namespace

SdlAudio::SdlAudio(Machine& machine) : machine_(machine) {
  // Audio is started apart from video so that a machine without sound still shows the program.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error_ = SDL_GetError();
    return;
  }
  subsystem_ = true;
  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRateHz;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = kChannels;
  wanted.samples = kBufferFrames;
  wanted.callback = &SdlAudio::Callback;
  wanted.userdata = this;
  SDL_AudioSpec got{};
  // No changes allowed: SDL converts to whatever the device really takes.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
  if (device_ == 0) {
    error_ = SDL_GetError();
    return;
  }
  SDL_PauseAudioDevice(device_, 0);
}

void SdlAudio::Close() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);  // waits for a running callback
    device_ = 0;
  }
  if (subsystem_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
  }
}

void SdlAudio::Callback(void* self, Uint8* stream, int bytes) {
  auto& audio = *static_cast<SdlAudio*>(self);
  const int frames = bytes / static_cast<int>(sizeof(std::int16_t) * kChannels);
  audio.machine_.RenderSound(reinterpret_cast<std::int16_t*>(stream), frames);
}

}  // namespace zepa
