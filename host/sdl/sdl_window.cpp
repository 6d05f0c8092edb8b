#include "host/sdl/sdl_window.h"

#include <algorithm>

#include "platform/renderer.h"

namespace zepa {

namespace {

// The monitor's picture is 4:3 however many pixels the adapter sends.
constexpr int kAspectW = 4, kAspectH = 3;
constexpr int kDefaultWindowW = 960, kDefaultWindowH = 720;

SDL_Rect Centred(int output_w, int output_h, int w, int h) {
  return SDL_Rect{(output_w - w) / 2, (output_h - h) / 2, w, h};
}

}  // namespace

std::optional<ScaleMode> ScaleModeByName(std::string_view name) {
  if (name.empty() || name == "aspect") return ScaleMode::kAspect;
  if (name == "integer") return ScaleMode::kInteger;
  return std::nullopt;
}

SDL_Rect PictureRect(int output_w, int output_h, ScaleMode mode) {
  output_w = std::max(output_w, 1);
  output_h = std::max(output_h, 1);
  if (mode == ScaleMode::kInteger) {
    const int n = std::max(1, std::min(output_w / kPictureWidth, output_h / kPictureHeight));
    return Centred(output_w, output_h, kPictureWidth * n, kPictureHeight * n);
  }
  // Width-limited or height-limited, whichever leaves the 4:3 shape inside.
  int w = output_w, h = output_w * kAspectH / kAspectW;
  if (h > output_h) h = output_h, w = output_h * kAspectW / kAspectH;
  return Centred(output_w, output_h, std::max(w, 1), std::max(h, 1));
}

SDL_Point InitialWindowSize(int desktop_w, int desktop_h, ScaleMode mode) {
  if (mode == ScaleMode::kInteger) {
    const int n = std::clamp(std::min(desktop_w / kPictureWidth, desktop_h / kPictureHeight), 1, 2);
    return SDL_Point{kPictureWidth * n, kPictureHeight * n};
  }
  if (kDefaultWindowW <= desktop_w && kDefaultWindowH <= desktop_h) {
    return SDL_Point{kDefaultWindowW, kDefaultWindowH};
  }
  const SDL_Rect fit = PictureRect(desktop_w, desktop_h, ScaleMode::kAspect);
  return SDL_Point{fit.w, fit.h};
}

SdlWindow::SdlWindow(const std::string& title, ScaleMode mode) : mode_(mode) {
  SDL_Rect usable{0, 0, kDefaultWindowW, kDefaultWindowH};
  SDL_GetDisplayUsableBounds(0, &usable);
  const SDL_Point size = InitialWindowSize(usable.w, usable.h, mode);
  window_.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x,
                                 size.y, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!window_) {
    error_ = std::string("cannot open a window: ") + SDL_GetError();
    return;
  }
  SDL_SetWindowMinimumSize(window_.get(), kPictureWidth / 2, kPictureHeight / 2);
  renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
  if (!renderer_) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
  if (!renderer_) {
    error_ = std::string("cannot draw in the window: ") + SDL_GetError();
    return;
  }
  texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                   kPictureWidth, kPictureHeight));
  if (!texture_) {
    error_ = std::string("cannot make the picture texture: ") + SDL_GetError();
    return;
  }
  SDL_SetTextureScaleMode(texture_.get(),
                          mode == ScaleMode::kInteger ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  // Black until the first frame arrives.
  SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
  SDL_RenderClear(renderer_.get());
  SDL_RenderPresent(renderer_.get());
}

void SdlWindow::Present(const std::uint8_t* rgba) {
  SDL_UpdateTexture(texture_.get(), nullptr, rgba, kPictureWidth * 4);
  Draw();
}

void SdlWindow::Repaint() { Draw(); }

void SdlWindow::Draw() {
  int output_w = 0, output_h = 0;
  SDL_GetRendererOutputSize(renderer_.get(), &output_w, &output_h);
  const SDL_Rect where = PictureRect(output_w, output_h, mode_);
  SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
  SDL_RenderClear(renderer_.get());
  SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &where);
  SDL_RenderPresent(renderer_.get());
}

void SdlWindow::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace zepa
