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
#include "host/live/live_stats.h"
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
  Presenter(SdlWindow& w, LiveProgram& l, LiveAudio& a, int refresh_hz, LiveStats& s)
      : window(w), live(l), audio(a), pacer(refresh_hz), stats(s) {}
  SdlWindow& window;
  LiveProgram& live;
  LiveAudio& audio;
  FrameCapture newest;
  FrameCapture shown;
  bool any_shown = false;
  std::uint64_t seen = 0;
  PresentPacer pacer;
  LiveStats& stats;
};

void ShowNewestFrame(Presenter& p) {
  const Clock::time_point now = Clock::now();
  if (!p.live.TakeNewestFrame(p.newest, &p.seen)) return p.pacer.Taken(now, false);
  if (p.any_shown && SamePicture(p.newest, p.shown)) return p.pacer.Taken(now, false);
  const bool presented = p.window.Present(p.newest);
  p.pacer.Taken(now, presented);
  if (presented) {
    p.stats.Presented(Clock::now());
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
  // From the moment SDL took the key's event.
  p.stats.KeyTaken(Clock::now() - std::chrono::milliseconds(SDL_GetTicks() - timestamp));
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

// What the window adds to the stats' summary: how it draws and how often it may.
std::string StatsExtra(const Presenter& p) {
  std::string extra = "; drawn through the " + p.window.RendererName() + ", display " +
                      std::to_string(p.window.RefreshRate()) + " Hz";
  if (p.pacer.interval() > Clock::duration::zero()) {
    char rate[64];
    std::snprintf(rate, sizeof rate, ", presents at most %.1f a second",
                  1.0 / std::chrono::duration<double>(p.pacer.interval()).count());
    extra += rate;
  }
  return extra;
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
  LiveAudio audio(live, true, options->opl);
  audio.SaySilent(title);

  const int refresh_hz = options->refresh_hz.value_or(window.RefreshRate());
  LiveStats stats(title, options->stats, true);
  Presenter presenter{window, live, audio, refresh_hz, stats};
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
    stats.Tick(Clock::now(), live.FramesCompleted());
  }
  audio.Close();
  live.WaitFinished(std::chrono::milliseconds(0));
  stats.Finish(Clock::now(), live.FramesCompleted(), StatsExtra(presenter));
  return live.ExitCode().value_or(kHostFailure);
}

}  // namespace zepa
