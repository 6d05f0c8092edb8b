#pragma once
// The page around the canvas: the calls the browser host makes into its
// JavaScript layer (site/zepa.js), which keeps them in `Module.zepaPage`.
// Everything runs on the page's one thread; Wait is the only place where
// the program gives the page's event loop its turn.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/types.h"

namespace zepa::web_page {

double NowMs();  // a monotonic clock, milliseconds
// Returns after `ms` milliseconds, or sooner once input arrived. Key and
// click handlers run meanwhile.
void Wait(double ms);
// A 720x400 RGBA picture into the canvas, where only lines first..end-1 changed.
void Present(const std::uint8_t* rgba, int first_line, int end_line);
// The screen's characters and font, when either changed: the page keeps
// the screen as text too, for reading aloud and copying.
void ShowText(const ScreenImage& text, const FontImage& font);
// How many frames at 48000 Hz the audio output has played since it
// started; nullopt while no audio runs (not started yet, or none at all).
std::optional<double> AudioFramesPlayed();
// The audio output's own sample rate, while it runs.
int AudioOutputRateHz();
// Frames at the output's own rate for it to play next, a channel each.
void QueueAudio(const float* left, const float* right, int frames);
// A file the program wrote, for the page to offer as a download, with a
// copy of it in UTF-8 for today's editors (the file itself is code page 437).
void OfferFile(const std::string& name, std::span<const std::uint8_t> bytes, const std::string& utf8_copy);

}  // namespace zepa::web_page
