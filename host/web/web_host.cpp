#include "host/web/web_host.h"

#include <algorithm>

#include "host/base/program.h"
#include "host/web/web_page.h"
#include "platform/frame_view.h"
#include "platform/renderer.h"
#include "platform/sound.h"

namespace zepa {

namespace {
// The machine may run this far ahead of the wall clock before the page gets
// its turn: one frame, so a busy program yields about 70 times a second.
constexpr Dots kAheadSlack = kDotsPerFrame;
// The page gets its turn at least this often even when the machine is behind.
constexpr double kLongestTurnGapMs = 50;
// A program blocked on a key looks again at its screen's next blink, and with
// nothing blinking at least this often, in frames: only the music needs feeding.
constexpr std::uint64_t kStillFrames = 16;
// How much music is queued ahead of the audio output, and the most rendered at once.
constexpr double kAudioLeadFrames = kSampleRateHz * 0.45;
constexpr std::int64_t kAudioChunkFrames = kSampleRateHz / 10;
constexpr Dots kIdlePollSpan = 100 * kDotsPerMs;

WallNs NsOf(double ms) { return static_cast<WallNs>(ms * 1e6); }
double MsOf(WallNs ns) { return static_cast<double>(ns) / 1e6; }
}  // namespace

WebHost::WebHost(OplCore opl_core)
    : pace_(kAheadSlack), rgba_(std::size_t{kPictureWidth} * kPictureHeight * 4) {
  machine_.sound().SetCore(opl_core);
  if (opl_core == OplCore::kFast) smoothing_.emplace();
}

int WebHost::Run(const ProgramFn& program) {
  last_turn_ms_ = silent_start_ms_ = web_page::NowMs();
  pace_.Start(NsOf(last_turn_ms_), machine_.Now());
  const int code = RunProgramThread(program, machine_).value_or(kProgramFailedExit);
  FeedAudio();
  Present();
  return code;
}

void WebHost::PostKey(Keystroke key) {
  keys_.Push(key);  // a full queue drops the key, as a full BIOS buffer would
  NoteInput();
}

void WebHost::PostBreak() {
  keys_.BreakInto(machine_);
  NoteInput();
}

void WebHost::NoteInput() {
  input_waiting_ = true;
  idle_ = false;
  first_empty_poll_.reset();
}

void WebHost::FreezeAt(std::optional<std::uint64_t> number) {
  freeze_at_ = number;
  frozen_ = false;
  frame_pending_ = true;
}

double WebHost::WallMsOf(Dots t) const { return MsOf(pace_.WallTimeOf(t)); }

Dots WebHost::MachineTimeOf(double wall_ms) const { return pace_.MachineTimeOf(NsOf(wall_ms)); }

// Pacing is checked every millisecond of machine time.
Dots WebHost::WakeTime() { return machine_.Now() + kDotsPerMs; }

void WebHost::TimeAdvanced(Machine& m) {
  keys_.FeedInto(m);
  const double now_ms = web_page::NowMs();
  if (const std::optional<WallNs> until = pace_.Check(NsOf(now_ms), m.Now())) {
    GiveTurn(MsOf(*until) - now_ms);
  } else if (!pace_.Rebased() && now_ms - last_turn_ms_ > kLongestTurnGapMs) {
    GiveTurn(0);
  }
}

void WebHost::FrameCompleted(Machine&, const FrameCapture& frame) {
  frame_pending_ = true;
  if (freeze_at_ && frame.number == *freeze_at_) {
    Draw(frame);
    frozen_ = true;
  }
}

// A program that polls for a key is waiting for one once it has found none
// for a while, as headless runs judge it.
void WebHost::KeyboardPolledEmpty(Machine& m) {
  keys_.FeedInto(m);
  if (!keys_.Empty() || m.InputPending()) return;
  if (!first_empty_poll_) {
    first_empty_poll_ = m.Now();
  } else if (m.Now() - *first_empty_poll_ >= kIdlePollSpan) {
    idle_ = true;
  }
}

void WebHost::WaitForKey(Machine& m) {
  keys_.FeedInto(m);
  if (m.InputPending()) return;
  if (!input_waiting_) {
    idle_ = true;
    const FrameCapture& frame = m.LastFrame();
    const std::uint64_t ahead = FramesUntilBlink(frame, kStillFrames).value_or(kStillFrames);
    const Dots next_frame = (m.Now() / kDotsPerFrame + 1) * kDotsPerFrame;
    const Dots next_look = std::max(next_frame, frame.start + static_cast<Dots>(ahead + 1) * kDotsPerFrame);
    GiveTurn(WallMsOf(next_look) - web_page::NowMs());
  }
  input_waiting_ = false;
  keys_.FeedInto(m);
  const Dots target = MachineTimeOf(web_page::NowMs());
  if (target > m.Now()) m.AdvanceTo(target);
}

void WebHost::GiveTurn(double ms) {
  Present();
  FeedAudio();
  web_page::Wait(std::max(0.0, ms));
  last_turn_ms_ = web_page::NowMs();
}

void WebHost::Present() {
  if (!frame_pending_ || frozen_) return;
  frame_pending_ = false;
  const FrameCapture& frame = machine_.LastFrame();
  if (any_shown_ && SamePicture(frame, shown_)) return;
  Draw(frame);
}

// Only the lines that changed are drawn again, and only their band goes to
// the canvas: the browser then composites that much less (the intro's
// raster band moves every frame).
void WebHost::Draw(const FrameCapture& frame) {
  int first = 0, end = kPictureHeight;
  if (any_shown_) {
    const LineSet changed = ChangedLines(shown_, frame);
    while (first < end && !changed[first]) ++first;
    while (end > first && !changed[end - 1]) --end;
    RenderLines(frame, changed, rgba_.data());
  } else {
    RenderFrame(frame, rgba_.data());
  }
  if (end > first) web_page::Present(rgba_.data(), first, end);
  if (!any_shown_ || frame.text != shown_.text || frame.font != shown_.font)
    web_page::ShowText(frame.text, frame.font);
  shown_ = frame;
  any_shown_ = true;
}

void WebHost::FeedAudio() {
  const std::optional<double> played = web_page::AudioFramesPlayed();
  const double now_ms = web_page::NowMs();
  if (played.has_value() != audible_) {
    // The output started or went away: the music's clock carries on from where it stands.
    audible_ = played.has_value();
    resampler_.reset();
    if (audible_) resampler_.emplace(kSampleRateHz, web_page::AudioOutputRateHz());
    audio_offset_ = static_cast<double>(music_frames_) - played.value_or(0);
    silent_start_ms_ = now_ms;
    silent_start_frames_ = music_frames_;
  }
  const auto target =
      static_cast<std::int64_t>(audible_ ? *played + audio_offset_ + kAudioLeadFrames
                                         : static_cast<double>(silent_start_frames_) +
                                               (now_ms - silent_start_ms_) * kSampleRateHz / 1000);
  RenderMusic(target - music_frames_, audible_);
}

void WebHost::RenderMusic(std::int64_t frames, bool audible) {
  while (frames > 0) {
    const auto chunk = static_cast<int>(std::min(frames, kAudioChunkFrames));
    if (audible) {
      samples_.resize(std::size_t(chunk) * 2);
      machine_.RenderSound(samples_.data(), chunk);
      if (smoothing_) smoothing_->Apply(samples_.data(), chunk);
      resampler_->Push(samples_.data(), chunk, left_, right_);
    } else {
      machine_.RenderSound(nullptr, chunk);
    }
    music_frames_ += chunk;
    frames -= chunk;
  }
  // One message a turn, however much was rendered: each is a task for the audio thread.
  if (!left_.empty()) web_page::QueueAudio(left_.data(), right_.data(), static_cast<int>(left_.size()));
  left_.clear();
  right_.clear();
}

}  // namespace zepa
