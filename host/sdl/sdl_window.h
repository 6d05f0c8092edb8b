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

#include "host/sdl/picture_painter.h"
#include "host/sdl/sharp_scaler.h"
#include "platform/frame.h"

namespace zepa {

enum class ScaleMode {
  kAspect,   // the monitor's 4:3 shape, scaled sharp to the largest size that fits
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

// The 8-bit channels of a 32-bit SDL pixel format; nullopt for any other format.
std::optional<PixelLayout> LayoutOf(const SDL_PixelFormat& format);

// The texture format a renderer gets the picture in: the first it lists whose
// pixels the painter can draw straight (8-bit channels in 32 bits), else
// ARGB8888, which every renderer takes, converting if it must.
Uint32 TextureFormatFor(const SDL_RendererInfo& info);

// True for an OpenGL renderer whose GL_RENDERER names one of Mesa's software
// rasterisers: drawing through it costs far more CPU than SDL's own software
// renderer does for the same picture.
bool IsSoftwareGl(std::string_view renderer_name, std::string_view gl_renderer);

class SdlWindow {
 public:
  // Opens the window; on failure error() says why and the window is not usable.
  SdlWindow(const std::string& title, ScaleMode mode);
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

  // Draws what the frame changes in the picture and sends that to the
  // display (through a GPU renderer: the whole output, at its vertical
  // sync). False when the picture was the same.
  bool Present(const FrameCapture& frame);
  // Draws and sends everything again (the window was resized or uncovered).
  void Repaint();
  void ToggleFullscreen();
  // "window surface" where the picture goes straight into the window's
  // memory, else the SDL renderer's name.
  std::string RendererName() const;
  // The display's refresh rate in Hz; 0 when it does not say.
  int RefreshRate() const;
  // The whole output as the display gets it, RGBA, with its size: through a
  // renderer the texture drawn once more and read back before any present.
  struct Output {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
  };
  std::optional<Output> ReadOutput();
  // The picture as last presented: 720x400 RGBA, and where it sits in the window.
  std::vector<std::uint8_t> Picture() const { return painter_.Picture(); }
  SDL_Rect picture_rect() const { return painter_.picture_rect(); }

 private:
  bool UseGpuRenderer();
  bool UseWindowSurface();
  // The output as it is now: painter and texture follow the window's size.
  std::uint8_t* BeginDraw(int* pitch);
  void EndDraw(const std::vector<SDL_Rect>& changed);

  ScaleMode mode_;
  bool ok_ = false;
  std::string error_;
  std::unique_ptr<SDL_Window, SdlWindowDeleter> window_;
  // With a GPU: the picture at the output's size in the renderer's format.
  std::unique_ptr<SDL_Renderer, SdlWindowDeleter> renderer_;
  std::unique_ptr<SDL_Texture, SdlWindowDeleter> texture_;
  Uint32 texture_format_ = SDL_PIXELFORMAT_ARGB8888;
  std::vector<std::uint32_t> canvas_;
  // Without: the window's own surface.
  SDL_Surface* surface_ = nullptr;
  PicturePainter painter_;
};

}  // namespace zepa
