#include "host/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <vector>

#include "host/live/live_audio.h"
#include "host/live/live_program.h"
#include "host/sdl/screenshot.h"
#include "host/sdl/sdl_keyboard.h"
#include "host/sdl/sdl_window.h"
#include "platform/frame_view.h"
#include "platform/renderer.h"

namespace zepa {

namespace {

constexpr int kHostFailure = 1;
// How long the event loop sleeps at most when nothing happens; the program
// thread wakes it sooner for every frame whose picture changed.
constexpr int kIdleWaitMs = 100;

struct SdlVideo {
  SdlVideo() : ok(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {}
  ~SdlVideo() { SDL_Quit(); }
  bool ok;
};

struct HostOptions {
  ScaleMode scale = ScaleMode::kAspect;
  OplCore opl = OplCore::kFast;
  bool stats = false;  // ZEPA_STATS=1: frames and CPU, every second and on exit
};

std::string_view Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::optional<HostOptions> OptionsFromEnvironment(const std::string& title) {
  HostOptions options;
  const std::optional<ScaleMode> scale = ScaleModeByName(Env("ZEPA_SCALE"));
  if (!scale) {
    std::fprintf(stderr, "%s: ZEPA_SCALE must be aspect or integer, not '%s'\n", title.c_str(),
                 std::string(Env("ZEPA_SCALE")).c_str());
    return std::nullopt;
  }
  const std::optional<OplCore> opl = OplCoreByName(Env("ZEPA_OPL"));
  if (!opl) {
    std::fprintf(stderr, "%s: ZEPA_OPL must be nuked or fast, not '%s'\n", title.c_str(),
                 std::string(Env("ZEPA_OPL")).c_str());
    return std::nullopt;
  }
  options.scale = *scale;
  options.opl = *opl;
  options.stats = Env("ZEPA_STATS") == "1";
  return options;
}

using Clock = std::chrono::steady_clock;

// The event loop's state: what is on screen and what has been counted.
struct Presenter {
  Presenter(SdlWindow& w, LiveProgram& l, LiveAudio& a) : window(w), live(l), audio(a) {}
  SdlWindow& window;
  LiveProgram& live;
  LiveAudio& audio;
  FrameCapture newest;
  FrameCapture shown;
  bool any_shown = false;
  std::uint64_t seen = 0;
  std::uint64_t presented = 0;  // frames sent to the display
  bool frame_waiting = false;   // a wake-up came: a newer frame may be there
  // No more than one picture a display refresh: frames in between are ones
  // no one could see, and the next present takes the newest.
  Clock::duration refresh_interval{};
  Clock::time_point next_present{};
};

void ShowNewestFrame(Presenter& p) {
  p.frame_waiting = false;
  if (!p.live.TakeNewestFrame(p.newest, &p.seen)) return;
  if (p.any_shown && SamePicture(p.newest, p.shown)) return;
  if (p.window.Present(p.newest)) {
    ++p.presented;
    p.next_present = Clock::now() + p.refresh_interval;
  }
  std::swap(p.shown, p.newest);
  p.any_shown = true;
}

void TakeScreenshot(Presenter& p, const std::string& title) {
  const std::vector<std::uint8_t> picture = p.window.Picture();
  if (!p.any_shown || picture.empty()) return;
  std::fprintf(stderr, "%s: %s\n", title.c_str(),
               SaveScreenshot(title, picture.data(), p.window.picture_rect()).c_str());
}

// A key the program's buffer cannot take any more is refused with the BIOS's beep.
void PostKey(Presenter& p, Keystroke stroke) {
  if (!p.live.PostKey(stroke)) p.audio.Beep();
}

void OnKeyDown(Presenter& p, const SDL_KeyboardEvent& key, const std::string& title) {
  const SDL_Keycode sym = key.keysym.sym;
  const Uint16 mod = key.keysym.mod;
  switch (HostActionOfKey(sym, mod)) {
    case HostAction::kBreak:
      if (!key.repeat) p.live.PostBreak();
      return;
    case HostAction::kFullscreen:
      if (!key.repeat) p.window.ToggleFullscreen();
      return;
    case HostAction::kScreenshot:
      if (!key.repeat) TakeScreenshot(p, title);
      return;
    case HostAction::kNone:
      break;
  }
  // Repeats included: the PC's keyboard repeats every key that is held.
  if (const std::optional<Keystroke> stroke = KeystrokeOfKey(sym, mod)) PostKey(p, *stroke);
}

void OnTextInput(Presenter& p, const SDL_TextInputEvent& text) {
  for (const Keystroke& stroke : KeystrokesOfText(text.text, SDL_GetModState())) PostKey(p, stroke);
}

void OnWindowEvent(Presenter& p, const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      p.window.Repaint();
      break;
    case SDL_WINDOWEVENT_CLOSE:
      p.live.RequestClose();
      break;
    default:
      break;
  }
}

void HandleEvent(Presenter& p, const SDL_Event& event, Uint32 frame_event, const std::string& title) {
  if (event.type == frame_event) {
    p.frame_waiting = true;
    return;
  }
  switch (event.type) {
    case SDL_KEYDOWN:
      return OnKeyDown(p, event.key, title);
    case SDL_TEXTINPUT:
      return OnTextInput(p, event.text);
    case SDL_WINDOWEVENT:
      return OnWindowEvent(p, event.window);
    case SDL_QUIT:  // the last window closed, or SIGINT / SIGTERM
      return p.live.RequestClose();
    default:
      return;
  }
}

// How long the event loop may sleep: until the next present is allowed when
// a frame waits, else until something happens.
int WaitMs(const Presenter& p) {
  if (!p.frame_waiting) return kIdleWaitMs;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(p.next_present - Clock::now()).count();
  return static_cast<int>(std::clamp<std::int64_t>(left, 0, kIdleWaitMs));
}

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Counts for benchmarks: one line a second, so a phase's rate is the
// difference of two lines, and a summary at the end.
struct Stats {
  Clock::time_point started = Clock::now();
  Clock::time_point next_line = started + std::chrono::seconds(1);
  Clock::time_point last_line = started;
  double last_cpu = ProcessCpuSeconds();
  double cpu_share = 0;  // of one core, over the last second
  double Seconds() const { return std::chrono::duration<double>(Clock::now() - started).count(); }
};

void PrintStatsLine(const std::string& title, const Presenter& p, Stats& stats) {
  const Clock::time_point now = Clock::now();
  if (now < stats.next_line) return;
  stats.next_line += std::chrono::seconds(1);
  const double cpu = ProcessCpuSeconds();
  const double wall = std::chrono::duration<double>(now - stats.last_line).count();
  stats.cpu_share = wall > 0 ? (cpu - stats.last_cpu) / wall : 0;
  stats.last_cpu = cpu;
  stats.last_line = now;
  std::fprintf(stderr, "%s stats: %.3f s, %llu presented, %llu captured, %.1f%% CPU\n", title.c_str(),
               stats.Seconds(), static_cast<unsigned long long>(p.presented),
               static_cast<unsigned long long>(p.live.FramesCompleted()), 100 * stats.cpu_share);
}

void PrintStats(const std::string& title, const Presenter& p, const Stats& stats) {
  const double seconds = stats.Seconds();
  std::fprintf(stderr,
               "%s: %llu frames captured, %llu presented in %.1f s (%.1f per second), %.1f%% CPU in the "
               "last second; drawn through the %s, display %d Hz\n",
               title.c_str(), static_cast<unsigned long long>(p.live.FramesCompleted()),
               static_cast<unsigned long long>(p.presented), seconds,
               seconds > 0 ? static_cast<double>(p.presented) / seconds : 0.0, 100 * stats.cpu_share,
               p.window.RendererName().c_str(), p.window.RefreshRate());
}

}  // namespace

int RunInSdlWindow(const std::string& title, const ProgramFn& program) {
  const std::optional<HostOptions> options = OptionsFromEnvironment(title);
  if (!options) return kHostFailure;
  SdlVideo video;
  if (!video.ok) {
    std::fprintf(stderr, "%s: cannot start SDL video: %s\n", title.c_str(), SDL_GetError());
    return kHostFailure;
  }
  SdlWindow window(title, options->scale);
  if (!window.ok()) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), window.error().c_str());
    return kHostFailure;
  }
  const Uint32 frame_event = SDL_RegisterEvents(1);
  SDL_StartTextInput();

  // One wake-up in the queue at a time: a slow presenter skips to the newest frame.
  std::atomic<bool> wake_pending{false};
  auto wake = [&] {
    if (wake_pending.exchange(true)) return;
    SDL_Event event{};
    event.type = frame_event;
    if (SDL_PushEvent(&event) <= 0) wake_pending.store(false);  // a full queue: try again next frame
  };
  LiveProgram live(WithOplCore(program, options->opl), {.picture = wake, .finished = wake});
  // The sound library's own complaints stay off standard error: our one line says it.
  LiveAudio audio(live, true);
  if (!audio.playing()) std::fprintf(stderr, "%s: no sound device, running silent\n", title.c_str());

  Presenter presenter{window, live, audio};
  if (const int hz = window.RefreshRate(); hz > 0) {
    presenter.refresh_interval =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz));
  }
  Stats stats;
  live.Start();
  while (!live.Finished()) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, WaitMs(presenter))) {
      do {
        if (event.type == frame_event) wake_pending.store(false);
        HandleEvent(presenter, event, frame_event, title);
      } while (SDL_PollEvent(&event));
    } else if (!presenter.frame_waiting) {
      presenter.frame_waiting = true;  // a wake-up lost on the way costs at most this long
    }
    if (presenter.frame_waiting && Clock::now() >= presenter.next_present) ShowNewestFrame(presenter);
    audio.KeepTime();
    if (options->stats) PrintStatsLine(title, presenter, stats);
  }
  audio.Close();
  live.WaitFinished(std::chrono::milliseconds(0));
  if (options->stats) PrintStats(title, presenter, stats);
  return live.ExitCode().value_or(kHostFailure);
}

}  // namespace zepa
