#pragma once
// The window that shows the monitor: the renderer's 720x400 picture at the
// 4:3 shape of a VGA monitor (each pixel 20:27), centred and as large as fits.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frame.h"

namespace zepa {

enum class ScaleMode {
  kAspect,   // the monitor's 4:3 shape, smoothly scaled to the largest size that fits
  kInteger,  // whole multiples of 720x400 with square pixels: sharp, but wider than 4:3
};

// ZEPA_SCALE: unset, "" or "aspect" -> kAspect, "integer" -> kInteger; anything else nullopt.
std::optional<ScaleMode> ScaleModeByName(std::string_view name);

// Where the picture goes in an output of width x height pixels.
SDL_Rect PictureRect(int output_w, int output_h, ScaleMode mode);

// The window's first size: about 960x720 (twice 720x400 in integer mode),
// smaller when the desktop's usable area is smaller.
SDL_Point InitialWindowSize(int desktop_w, int desktop_h, ScaleMode mode);

struct SdlWindowDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};

class SdlWindow {
 public:
  // Opens the window; on failure error() says why and the window is not usable.
  SdlWindow(const std::string& title, ScaleMode mode);
  bool ok() const { return texture_ != nullptr; }
  const std::string& error() const { return error_; }

  // Draws the frame's picture and shows it (waiting for the display's
  // vertical sync where it has one).
  void Present(const FrameCapture& frame);
  // Shows the last picture again (after the window was resized or uncovered).
  void Repaint();
  void ToggleFullscreen();
  std::string RendererName() const;

 private:
  bool CreateRenderer();
  void Draw();

  ScaleMode mode_;
  std::string error_;
  std::unique_ptr<SDL_Window, SdlWindowDeleter> window_;
  std::unique_ptr<SDL_Renderer, SdlWindowDeleter> renderer_;
  std::unique_ptr<SDL_Texture, SdlWindowDeleter> texture_;
  std::vector<std::uint8_t> scratch_;  // for a texture whose rows are padded
};

}  // namespace zepa
