#include "host/terminal/terminal_audio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

namespace zepa {

namespace {

constexpr int kChannels = 2;
constexpr int kBufferFrames = 1024;  // about 21 ms at 48000 Hz

// Audio back ends (ALSA above all) print their complaints on stderr, which
// is the terminal the screen is drawn on: keep them off it while the device
// is looked for.
class QuietStderr {
 public:
  QuietStderr() : saved_(dup(STDERR_FILENO)) {
    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_fd >= 0) {
      dup2(null_fd, STDERR_FILENO);
      close(null_fd);
    }
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

}  // namespace

TerminalAudio::TerminalAudio(Machine& machine)
    : machine_(machine), silent_start_(std::chrono::steady_clock::now()) {
  QuietStderr quiet;
  // The terminal host handles SIGINT and SIGTERM itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_AUDIO) != 0) return;
  sdl_started_ = true;
  SDL_AudioSpec want{};
  want.freq = kSampleRateHz;
  want.format = AUDIO_S16SYS;
  want.channels = kChannels;
  want.samples = kBufferFrames;
  want.callback = &TerminalAudio::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ != 0) {
    SDL_PauseAudioDevice(device_, 0);
    return;
  }
  // No device: let SDL's threads (device hotplug watching) go too.
  SDL_Quit();
  sdl_started_ = false;
}

TerminalAudio::~TerminalAudio() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (sdl_started_) SDL_Quit();
}

void TerminalAudio::Callback(void* self, std::uint8_t* stream, int length) {
  auto* audio = static_cast<TerminalAudio*>(self);
  audio->machine_.RenderSound(reinterpret_cast<std::int16_t*>(stream),
                              length / static_cast<int>(sizeof(std::int16_t) * kChannels));
}

void TerminalAudio::KeepTime() {
  if (playing()) return;
  const auto elapsed = std::chrono::steady_clock::now() - silent_start_;
  const std::int64_t due =
      std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() * kSampleRateHz / 1'000'000;
  const std::int64_t frames = due - silent_frames_done_;
  if (frames <= 0) return;
  machine_.RenderSound(nullptr, static_cast<int>(frames));
  silent_frames_done_ = due;
}

}  // namespace zepa
