#include "host/live/live_audio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace zepa {

namespace {

constexpr int kChannels = 2;
// About 43 ms at 48000 Hz: half the wake-ups of 21 ms buffers, and the
// music still starts and stops well within a tenth of a second.
constexpr int kBufferFrames = 2048;
// The beep: a square wave from the speaker's timer (1193182 Hz / 1355, about
// 880 Hz) for a tenth of a second, a little under the music's level.
constexpr int kBeepHalfPeriodFrames = 27;
constexpr int kBeepFrames = kSampleRateHz / 10;
constexpr int kBeepLevel = 6000;

// Redirects standard error to /dev/null for as long as it lives.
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

std::string SilentCause(std::string_view library_message, bool started) {
  const auto says = [&](std::string_view what) {
    return library_message.find(what) != std::string_view::npos;
  };
  if (says("busy")) return "the sound device is in use by another program";
  if (says("ermission denied")) return "no permission to use the sound device";
  if (!started && says("not available"))
    return "the audio driver SDL_AUDIODRIVER names is not available here";
  if (!started) return "no sound system could be started here";
  return "no sound device was found";
}

void LiveAudio::SaySilent(const std::string& name) const {
  if (!playing()) std::fprintf(stderr, "%s: no sound, running silent: %s\n", name.c_str(), error_.c_str());
}

std::optional<OplCore> OplCoreByName(std::string_view name) {
  if (name.empty() || name == "fast") return OplCore::kFast;
  if (name == "nuked") return OplCore::kNuked;
  return std::nullopt;
}

ProgramFn WithOplCore(ProgramFn program, OplCore core) {
  // Set on the program thread before the program can start any music.
  return [program = std::move(program), core](Machine& m) {
    m.sound().SetCore(core);
    return program(m);
  };
}

LiveAudio::LiveAudio(LiveProgram& program, bool quiet_stderr, OplCore core)
    : program_(program), silent_start_(std::chrono::steady_clock::now()) {
  if (core == OplCore::kFast) smoothing_.emplace();
  std::optional<QuietStderr> quiet;
  if (quiet_stderr) quiet.emplace();
  // The hosts handle SIGINT and SIGTERM themselves.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Audio is started apart from any video, so that a machine without sound
  // still runs the program.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error_ = SilentCause(SDL_GetError(), false);
    return;
  }
  subsystem_ = true;
  SDL_AudioSpec want{};
  want.freq = kSampleRateHz;
  want.format = AUDIO_S16SYS;
  want.channels = kChannels;
  want.samples = kBufferFrames;
  want.callback = &LiveAudio::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the device really takes.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ != 0) {
    SDL_PauseAudioDevice(device_, 0);
    return;
  }
  error_ = SilentCause(SDL_GetError(), true);
  // No device: let SDL's audio threads (device hotplug watching) go too.
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystem_ = false;
}

void LiveAudio::Close() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);  // waits for a running callback
    device_ = 0;
  }
  if (subsystem_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
  }
}

void LiveAudio::Callback(void* self, std::uint8_t* stream, int length) {
  auto* audio = static_cast<LiveAudio*>(self);
  auto* samples = reinterpret_cast<std::int16_t*>(stream);
  const int frames = length / static_cast<int>(sizeof(std::int16_t) * kChannels);
  audio->program_.RenderSound(samples, frames);
  if (audio->smoothing_) audio->smoothing_->Apply(samples, frames);
  audio->MixBeep(samples, frames);
}

void LiveAudio::Beep() { beep_frames_left_.store(kBeepFrames, std::memory_order_relaxed); }

void LiveAudio::MixBeep(std::int16_t* samples, int frames) {
  int left = beep_frames_left_.load(std::memory_order_relaxed);
  if (left <= 0) return;
  const int count = std::min(left, frames);
  for (int i = 0; i < count; ++i, ++beep_phase_) {
    const int level = (beep_phase_ / kBeepHalfPeriodFrames) % 2 == 0 ? kBeepLevel : -kBeepLevel;
    for (int channel = 0; channel < kChannels; ++channel) {
      std::int16_t& s = samples[i * kChannels + channel];
      s = static_cast<std::int16_t>(std::clamp(s + level, -32768, 32767));
    }
  }
  // A beep asked for meanwhile starts afresh rather than being cut short.
  beep_frames_left_.compare_exchange_strong(left, left - count, std::memory_order_relaxed);
}

void LiveAudio::Pause() {
  if (paused_at_) return;
  paused_at_ = std::chrono::steady_clock::now();
  if (device_ != 0) SDL_PauseAudioDevice(device_, 1);
}

void LiveAudio::Resume() {
  if (!paused_at_) return;
  silent_start_ += std::chrono::steady_clock::now() - *paused_at_;  // the stopped time was no music's
  paused_at_.reset();
  if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
}

void LiveAudio::KeepTime() {
  if (playing() || paused_at_) return;
  const auto elapsed = std::chrono::steady_clock::now() - silent_start_;
  const std::int64_t due =
      std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() * kSampleRateHz / 1'000'000;
  const std::int64_t frames = due - silent_frames_done_;
  if (frames <= 0) return;
  program_.RenderSound(nullptr, static_cast<int>(frames));
  silent_frames_done_ = due;
}

}  // namespace zepa
