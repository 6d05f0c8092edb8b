#include "host/sdl/sdl_host.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
// thread wakes it sooner for every frame.
constexpr int kIdleWaitMs = 100;

struct SdlVideo {
  SdlVideo() : ok(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {}
  ~SdlVideo() { SDL_Quit(); }
  bool ok;
};

struct HostOptions {
  ScaleMode scale = ScaleMode::kAspect;
  bool stats = false;  // ZEPA_STATS=1: frames presented, every second and on exit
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
  options.scale = *scale;
  options.stats = Env("ZEPA_STATS") == "1";
  return options;
}

// The event loop's state: what is on screen and what has been counted.
struct Presenter {
  Presenter(SdlWindow& w, LiveProgram& l) : window(w), live(l) {}
  SdlWindow& window;
  LiveProgram& live;
  FrameCapture newest;
  FrameCapture shown;
  bool any_shown = false;
  std::uint64_t seen = 0;
  std::uint64_t presented = 0;
};

void ShowNewestFrame(Presenter& p) {
  if (!p.live.TakeNewestFrame(p.newest, &p.seen)) return;
  if (p.any_shown && SamePicture(p.newest, p.shown)) return;
  p.window.Present(p.newest);
  std::swap(p.shown, p.newest);
  p.any_shown = true;
  ++p.presented;
}

void TakeScreenshot(Presenter& p, const std::string& title) {
  if (!p.any_shown) return;
  const std::vector<std::uint8_t> rgba = RenderFrame(p.shown);
  std::fprintf(stderr, "%s\n", SaveScreenshot(title, rgba.data()).c_str());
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
  if (const std::optional<Keystroke> stroke = KeystrokeOfKey(sym, mod)) p.live.PostKey(*stroke);
}

void OnTextInput(Presenter& p, const SDL_TextInputEvent& text) {
  for (const Keystroke& stroke : KeystrokesOfText(text.text, SDL_GetModState())) p.live.PostKey(stroke);
}

void OnWindowEvent(Presenter& p, const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (p.any_shown) p.window.Repaint();
      break;
    case SDL_WINDOWEVENT_CLOSE:
      p.live.RequestClose();
      break;
    default:
      break;
  }
}

void HandleEvent(Presenter& p, const SDL_Event& event, Uint32 frame_event, const std::string& title) {
  if (event.type == frame_event) return ShowNewestFrame(p);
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

// Counts for benchmarks: one line a second, so a phase's rate is the
// difference of two lines, and a summary at the end.
struct StatsClock {
  using Clock = std::chrono::steady_clock;
  Clock::time_point started = Clock::now();
  Clock::time_point next_line = started + std::chrono::seconds(1);
  double Seconds() const { return std::chrono::duration<double>(Clock::now() - started).count(); }
};

void PrintStatsLine(const std::string& title, const Presenter& p, StatsClock& clock) {
  if (StatsClock::Clock::now() < clock.next_line) return;
  clock.next_line += std::chrono::seconds(1);
  std::fprintf(stderr, "%s stats: %.3f s, %llu presented, %llu emulated\n", title.c_str(), clock.Seconds(),
               static_cast<unsigned long long>(p.presented),
               static_cast<unsigned long long>(p.live.FramesCompleted()));
}

void PrintStats(const std::string& title, const Presenter& p, double seconds) {
  std::fprintf(stderr,
               "%s: %llu frames presented in %.1f s (%.1f per second), %llu frames emulated, %s renderer\n",
               title.c_str(), static_cast<unsigned long long>(p.presented), seconds,
               seconds > 0 ? static_cast<double>(p.presented) / seconds : 0.0,
               static_cast<unsigned long long>(p.live.FramesCompleted()), p.window.RendererName().c_str());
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
  LiveProgram live(program, {.frame = wake, .finished = wake});
  LiveAudio audio(live, false);
  if (!audio.playing())
    std::fprintf(stderr, "%s: no sound, running silent: %s\n", title.c_str(), audio.error().c_str());

  Presenter presenter{window, live};
  StatsClock stats_clock;
  live.Start();
  while (!live.Finished()) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, kIdleWaitMs)) {
      do {
        if (event.type == frame_event) wake_pending.store(false);
        HandleEvent(presenter, event, frame_event, title);
      } while (SDL_PollEvent(&event));
    } else {
      ShowNewestFrame(presenter);  // a wake-up lost on the way costs at most this long
    }
    audio.KeepTime();
    if (options->stats) PrintStatsLine(title, presenter, stats_clock);
  }
  audio.Close();
  live.WaitFinished(std::chrono::milliseconds(0));
  if (options->stats) PrintStats(title, presenter, stats_clock.Seconds());
  return live.ExitCode().value_or(kHostFailure);
}

}  // namespace zepa
