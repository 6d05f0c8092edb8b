#include "host/sdl/sdl_window.h"

#include <algorithm>
#include <cstring>

#include "packaging/window_icon.h"
#include "platform/renderer.h"

namespace zepa {

namespace {

// The monitor's picture is 4:3 however many pixels the adapter sends.
constexpr int kAspectW = 4, kAspectH = 3;
constexpr int kDefaultWindowW = 960, kDefaultWindowH = 720;

SDL_Rect Centred(int output_w, int output_h, int w, int h) {
  return SDL_Rect{(output_w - w) / 2, (output_h - h) / 2, w, h};
}

constexpr unsigned kGlRenderer = 0x1F01;  // glGetString's GL_RENDERER

// Mesa's rasterisers in software: drawing through them costs far more CPU
// than SDL's own software renderer does for the same picture.
bool DrawsGlInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (std::string_view(info.name).substr(0, 6) != "opengl") return false;
  using GetString = const unsigned char* (*)(unsigned);
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!get_string) return false;
  const unsigned char* name = get_string(kGlRenderer);
  if (!name) return false;
  const std::string_view text(reinterpret_cast<const char*>(name));
  for (std::string_view soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
    if (text.find(soft) != std::string_view::npos) return true;
  }
  return false;
}

// The black bars beside or above and below the picture.
void FillBorders(SDL_Renderer* renderer, int output_w, int output_h, const SDL_Rect& picture) {
  const SDL_Rect bars[] = {
      {0, 0, output_w, picture.y},
      {0, picture.y + picture.h, output_w, output_h - picture.y - picture.h},
      {0, picture.y, picture.x, picture.h},
      {picture.x + picture.w, picture.y, output_w - picture.x - picture.w, picture.h},
  };
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  for (const SDL_Rect& bar : bars) {
    if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(renderer, &bar);
  }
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

// The program's own icon, the one its menu entry shows (the title names the program).
static void SetWindowIcon(SDL_Window* window, const std::string& program) {
  const std::span<const std::uint8_t> icon = WindowIconOf(program);
  if (icon.empty()) return;
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.data()), kWindowIconSize,
                                         kWindowIconSize, 32, kWindowIconSize * 4, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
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
  SetWindowIcon(window_.get(), title);
  if (!CreateRenderer()) {
    error_ = std::string("cannot draw in the window: ") + SDL_GetError();
    return;
  }
  texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                   kPictureWidth, kPictureHeight));
  if (!texture_) {
    error_ = std::string("cannot make the picture texture: ") + SDL_GetError();
    return;
  }
  // The picture is opaque: blending it would only cost time.
  SDL_SetTextureBlendMode(texture_.get(), SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(texture_.get(),
                          mode == ScaleMode::kInteger ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  // Black until the first frame arrives.
  SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
  SDL_RenderClear(renderer_.get());
  SDL_RenderPresent(renderer_.get());
}

bool SdlWindow::CreateRenderer() {
  renderer_.reset(
      SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
  // A renderer the user chose with SDL_RENDER_DRIVER is kept whatever it is.
  const bool chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  if (renderer_ && !chosen && DrawsGlInSoftware(renderer_.get())) renderer_.reset();
  if (!renderer_) {
    // Straight to the window's own framebuffer, not through GL once more.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
  }
  return renderer_ != nullptr;
}

void SdlWindow::Present(const FrameCapture& frame) {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_.get(), nullptr, &pixels, &pitch) != 0) return;
  constexpr int kRowBytes = kPictureWidth * 4;
  if (pitch == kRowBytes) {
    RenderFrame(frame, static_cast<std::uint8_t*>(pixels));
  } else {
    scratch_.resize(static_cast<std::size_t>(kRowBytes) * kPictureHeight);
    RenderFrame(frame, scratch_.data());
    for (int y = 0; y < kPictureHeight; ++y) {
      std::memcpy(static_cast<std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch,
                  scratch_.data() + static_cast<std::size_t>(y) * kRowBytes, kRowBytes);
    }
  }
  SDL_UnlockTexture(texture_.get());
  Draw();
}

void SdlWindow::Repaint() { Draw(); }

void SdlWindow::Draw() {
  int output_w = 0, output_h = 0;
  SDL_GetRendererOutputSize(renderer_.get(), &output_w, &output_h);
  const SDL_Rect where = PictureRect(output_w, output_h, mode_);
  FillBorders(renderer_.get(), output_w, output_h, where);
  SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &where);
  SDL_RenderPresent(renderer_.get());
}

std::string SdlWindow::RendererName() const {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_.get(), &info) != 0) return "?";
  return info.name;
}

void SdlWindow::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace zepa
