#include "host/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <vector>

#include "host/live/environment.h"
#include "host/live/live_audio.h"
#include "host/live/live_program.h"
#include "host/sdl/present_pacer.h"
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
  // ZEPA_REFRESH_HZ: the display's refresh rate when it does not say (or says wrong).
  std::optional<int> refresh_hz;
};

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
  if (const std::string_view hz = Env("ZEPA_REFRESH_HZ"); !hz.empty()) {
    int value = 0;
    const auto [end, error] = std::from_chars(hz.data(), hz.data() + hz.size(), value);
    if (error != std::errc() || end != hz.data() + hz.size() || value < 1 || value > 1000) {
      std::fprintf(stderr, "%s: ZEPA_REFRESH_HZ must be a rate in Hz from 1 to 1000, not '%s'\n",
                   title.c_str(), std::string(hz).c_str());
      return std::nullopt;
    }
    options.refresh_hz = value;
  }
  return options;
}

using Clock = std::chrono::steady_clock;

// The event loop's state: what is on screen and what has been counted.
struct Presenter {
  Presenter(SdlWindow& w, LiveProgram& l, LiveAudio& a, int refresh_hz)
      : window(w), live(l), audio(a), pacer(refresh_hz) {}
  SdlWindow& window;
  LiveProgram& live;
  LiveAudio& audio;
  FrameCapture newest;
  FrameCapture shown;
  bool any_shown = false;
  std::uint64_t seen = 0;
  std::uint64_t presented = 0;  // frames sent to the display
  PresentPacer pacer;
  // The oldest key not yet seen on screen (SDL's milliseconds), for the
  // key-to-picture figures of ZEPA_STATS.
  std::optional<Uint32> key_since;
  std::vector<Uint32> key_latencies_ms;
};

void ShowNewestFrame(Presenter& p) {
  const Clock::time_point now = Clock::now();
  if (!p.live.TakeNewestFrame(p.newest, &p.seen)) return p.pacer.Taken(now, false);
  if (p.any_shown && SamePicture(p.newest, p.shown)) return p.pacer.Taken(now, false);
  const bool presented = p.window.Present(p.newest);
  p.pacer.Taken(now, presented);
  if (presented) {
    ++p.presented;
    if (p.key_since) p.key_latencies_ms.push_back(SDL_GetTicks() - *p.key_since);
    p.key_since.reset();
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
void PostKey(Presenter& p, Keystroke stroke, Uint32 timestamp) {
  if (!p.live.PostKey(stroke)) return p.audio.Beep();
  if (!p.key_since) p.key_since = timestamp;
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
  if (const std::optional<Keystroke> stroke = KeystrokeOfKey(sym, mod)) PostKey(p, *stroke, key.timestamp);
}

void OnTextInput(Presenter& p, const SDL_TextInputEvent& text) {
  for (const Keystroke& stroke : KeystrokesOfText(text.text, SDL_GetModState()))
    PostKey(p, stroke, text.timestamp);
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
  if (event.type == frame_event) return p.pacer.FrameWaiting();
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

// From a key's event to the present of the first picture after it, in
// milliseconds: the capture of the frame that shows it, the wait for the
// display and the drawing.
void PrintKeyLatencies(const std::string& title, std::vector<Uint32> ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  std::fprintf(stderr, "%s: key to picture for %zu keys: median %u ms, worst %u ms\n", title.c_str(),
               ms.size(), ms[ms.size() / 2], ms.back());
}

void PrintStats(const std::string& title, const Presenter& p, const Stats& stats) {
  PrintKeyLatencies(title, p.key_latencies_ms);
  const double seconds = stats.Seconds();
  std::fprintf(stderr,
               "%s: %llu frames captured, %llu presented in %.1f s (%.1f per second), %.1f%% CPU in the "
               "last second; drawn through the %s, display %d Hz\n",
               title.c_str(), static_cast<unsigned long long>(p.live.FramesCompleted()),
               static_cast<unsigned long long>(p.presented), seconds,
               seconds > 0 ? static_cast<double>(p.presented) / seconds : 0.0, 100 * stats.cpu_share,
               p.window.RendererName().c_str(), p.window.RefreshRate());
  if (p.pacer.interval() > Clock::duration::zero()) {
    std::fprintf(stderr, "%s: presents at most %.1f a second\n", title.c_str(),
                 1.0 / std::chrono::duration<double>(p.pacer.interval()).count());
  }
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

  const int refresh_hz = options->refresh_hz.value_or(window.RefreshRate());
  Presenter presenter{window, live, audio, refresh_hz};
  Stats stats;
  live.Start();
  while (!live.Finished()) {
    SDL_Event event;
    const auto wait = presenter.pacer.Wait(Clock::now(), std::chrono::milliseconds(kIdleWaitMs));
    if (SDL_WaitEventTimeout(&event, static_cast<int>(wait.count()))) {
      do {
        if (event.type == frame_event) wake_pending.store(false);
        HandleEvent(presenter, event, frame_event, title);
      } while (SDL_PollEvent(&event));
    } else if (!presenter.pacer.frame_waiting()) {
      presenter.pacer.FrameWaiting();  // a wake-up lost on the way costs at most this long
    }
    if (presenter.pacer.Due(Clock::now())) ShowNewestFrame(presenter);
    audio.KeepTime();
    if (options->stats) PrintStatsLine(title, presenter, stats);
  }
  audio.Close();
  live.WaitFinished(std::chrono::milliseconds(0));
  if (options->stats) PrintStats(title, presenter, stats);
  return live.ExitCode().value_or(kHostFailure);
}

}  // namespace zepa
