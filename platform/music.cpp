#include "platform/music.h"

#include <adplug/hsc.h>
#include <adplug/nemuopl.h>
#include <adplug/wemuopl.h>

#include <algorithm>
#include <cstring>

#include "platform/console.h"
#include "platform/module_provider.h"
#include "platform/sound_output.h"

namespace zepa {

namespace {

constexpr int kProbeDelayMs = 30;
// One tick is kTimerDivisor timer counts; each output sample brings
// kTimerClockHz / kSampleRateHz counts, kept exact by scaling both by the rate.
constexpr std::int64_t kTickPhase = kTimerDivisor * kSampleRateHz;

// The player checks the name's extension before it looks at the bytes.
constexpr const char* kModuleName = "module.hsc";

}  // namespace

// Both chips write interleaved 16-bit stereo frames.
std::unique_ptr<Copl> MakeOpl(OplCore core) {
  if (core == OplCore::kFast) return std::make_unique<CWemuopl>(kSampleRateHz, true, true);
  return std::make_unique<CNemuopl>(kSampleRateHz);
}

struct MusicPlayer::Engine {
  explicit Engine(OplCore core) : opl(MakeOpl(core)), player(opl.get()) {}
  std::unique_ptr<Copl> opl;
  ChscPlayer player;
};

MusicPlayer::MusicPlayer(Console& console, SoundOutput& output) : console_(console), output_(output) {}

MusicPlayer::~MusicPlayer() { Done(); }

void MusicPlayer::Init(std::uint16_t) {
  Done();
  module_ = {};
  playing_ = false;
  fading_ = false;
  console_.Delay(kProbeDelayMs);
}

void MusicPlayer::SetModule(std::span<const std::uint8_t> module) {
  if (playing_ || fading_) Done();
  module_ = module;
}

void MusicPlayer::Start() {
  if (playing_ || module_.empty()) return;
  if (fading_) Done();
  auto engine = std::make_unique<Engine>(output_.Core());
  if (!engine->player.load(kModuleName, ModuleProvider(module_))) return;
  engine->player.rewind(0);
  {
    std::lock_guard lock(mutex_);
    engine_ = std::move(engine);
    tick_phase_ = kTickPhase;  // the first tick comes with the first sample
    ticks_ = 0;
    fade_ticks_ = -1;
  }
  playing_ = true;
  output_.SetStatus(MusicStatus::kPlaying);
  output_.Attach(this);
}

void MusicPlayer::Fade() {
  if (!playing_) return;
  {
    std::lock_guard lock(mutex_);
    fade_ticks_ = 0;
  }
  playing_ = false;
  fading_ = true;
  output_.SetStatus(MusicStatus::kFading);
}

void MusicPlayer::Done() {
  if (!playing_ && !fading_) return;
  // Detaching first waits for a Render in progress; Render takes the
  // machine's lock before ours, so ours is never held across it.
  output_.Detach(this);
  Stop();
  playing_ = false;
  fading_ = false;
  output_.SetStatus(MusicStatus::kStopped);
}

void MusicPlayer::Stop() {
  std::unique_ptr<Engine> engine;
  {
    std::lock_guard lock(mutex_);
    engine.swap(engine_);
    fade_ticks_ = -1;
  }
  // Resetting the chip keys every voice off before it goes.
  if (engine) engine->opl->init();
}

std::optional<MusicPosition> MusicPlayer::Position() const {
  std::lock_guard lock(mutex_);
  if (!engine_) return std::nullopt;
  ChscPlayer& player = engine_->player;
  return MusicPosition{static_cast<int>(player.getorder()), static_cast<int>(player.getpattern()),
                       static_cast<int>(player.getrow()), ticks_};
}

void MusicPlayer::Render(std::int16_t* out, int frames) {
  std::lock_guard lock(mutex_);
  while (frames > 0) {
    if (tick_phase_ >= kTickPhase) {
      tick_phase_ -= kTickPhase;
      Tick();
    }
    const std::int64_t to_tick = (kTickPhase - tick_phase_ + kTimerClockHz - 1) / kTimerClockHz;
    const int chunk = static_cast<int>(std::min<std::int64_t>(frames, to_tick));
    if (out) {
      Synthesize(out, chunk);
      out += 2 * chunk;
    }
    tick_phase_ += chunk * kTimerClockHz;
    frames -= chunk;
  }
}

void MusicPlayer::Tick() {
  if (!engine_ || fade_ticks_ >= kFadeTicks) return;
  if (fade_ticks_ >= 0) ++fade_ticks_;
  // The end of the song is not the end of the music: the player has already
  // gone back to its restart position, so its result is of no interest.
  engine_->player.update();
  ++ticks_;
}

void MusicPlayer::Synthesize(std::int16_t* out, int frames) {
  const std::size_t samples = 2 * static_cast<std::size_t>(frames);
  if (!engine_ || fade_ticks_ >= kFadeTicks) {
    std::memset(out, 0, samples * sizeof(std::int16_t));
    return;
  }
  engine_->opl->update(out, frames);
  if (fade_ticks_ <= 0) return;
  const int volume = kFadeTicks - fade_ticks_;
  for (std::size_t i = 0; i < samples; ++i) {
    out[i] = static_cast<std::int16_t>(out[i] * volume / kFadeTicks);
  }
}

}  // namespace zepa
