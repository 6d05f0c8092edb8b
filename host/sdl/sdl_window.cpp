/*
 * Opens the window and shows the painter's picture in it by one of two paths, settled in the
 * constructor: a renderer with a streaming texture, or the window's own surface. Afterwards a null
 * renderer_ is what marks the surface path. Drawing runs from BeginDraw, which fits the painter to
 * the current output size and hands out the pixels, through the painter to EndDraw, which sends
 * the changed rectangles to the display. The free functions work out sizes, positions and pixel
 * formats without touching the window's state.
 */
#include "host/sdl/sdl_window.h"

#include <algorithm>
#include <cstring>

#include "host/sdl/window_icon.h"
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

bool DrawsGlInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  // The prefix also matches "opengles" and "opengles2". Other drivers are turned away before the
  // lookup below, which needs the GL context that a GL renderer brings with it.
  if (std::string_view(info.name).substr(0, 6) != "opengl") return false;
  using GetString = const unsigned char* (*)(unsigned);
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!get_string) return false;
  const unsigned char* name = get_string(kGlRenderer);
  if (!name) return false;
  return IsSoftwareGl(info.name, reinterpret_cast<const char*>(name));
}

// A pixel format's layout, through SDL's description of it.
std::optional<PixelLayout> LayoutOfFormat(Uint32 format) {
  SDL_PixelFormat* described = SDL_AllocFormat(format);
  if (!described) return std::nullopt;
  // The layout is copied out by value, so it outlives the description freed on the next line.
  const std::optional<PixelLayout> layout = LayoutOf(*described);
  SDL_FreeFormat(described);
  return layout;
}

}  // namespace

bool IsSoftwareGl(std::string_view renderer_name, std::string_view gl_renderer) {
  if (renderer_name.substr(0, 6) != "opengl") return false;
  for (std::string_view soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
    // A substring is enough, because drivers put further details around the rasteriser's name in
    // GL_RENDERER.
    if (gl_renderer.find(soft) != std::string_view::npos) return true;
  }
  return false;
}

Uint32 TextureFormatFor(const SDL_RendererInfo& info) {
  // The first usable format wins, so the renderer's own order decides. The second bound keeps the
  // index inside SDL's fixed-size array whatever count is reported.
  for (Uint32 i = 0; i < info.num_texture_formats && i < SDL_arraysize(info.texture_formats); ++i) {
    if (LayoutOfFormat(info.texture_formats[i])) return info.texture_formats[i];
  }
  return SDL_PIXELFORMAT_ARGB8888;
}

std::optional<ScaleMode> ScaleModeByName(std::string_view name) {
  if (name.empty() || name == "aspect") return ScaleMode::kAspect;
  if (name == "integer") return ScaleMode::kInteger;
  return std::nullopt;
}

SDL_Rect PictureRect(int output_w, int output_h, ScaleMode mode) {
  // An output with no width or height counts as one pixel, so the sizes computed below stay
  // positive.
  output_w = std::max(output_w, 1);
  output_h = std::max(output_h, 1);
  if (mode == ScaleMode::kInteger) {
    // At least 1, so an output smaller than the picture still gets it at full size, centred with a
    // negative offset: 500 pixels of width give x = (500 - 720) / 2 = -110, which cuts both sides.
    const int n = std::max(1, std::min(output_w / kPictureWidth, output_h / kPictureHeight));
    return Centred(output_w, output_h, kPictureWidth * n, kPictureHeight * n);
  }
  // Width-limited or height-limited, whichever leaves the 4:3 shape inside.
  int w = output_w, h = output_w * kAspectH / kAspectW;
  // For 1000x600 the full width would need 750 rows, so the height limits: h = 600, w = 800, and
  // the picture sits at x = 100, y = 0.
  if (h > output_h) h = output_h, w = output_h * kAspectW / kAspectH;
  return Centred(output_w, output_h, std::max(w, 1), std::max(h, 1));
}

SDL_Point InitialWindowSize(int desktop_w, int desktop_h, ScaleMode mode) {
  if (mode == ScaleMode::kInteger) {
    // A usable area of 1920x1040 gives min(2, 2) = 2 and a window of 1440x800. Larger desktops
    // stop at 2 as well, and smaller ones at 1, even where 720x400 does not fit.
    const int n = std::clamp(std::min(desktop_w / kPictureWidth, desktop_h / kPictureHeight), 1, 2);
    return SDL_Point{kPictureWidth * n, kPictureHeight * n};
  }
  if (kDefaultWindowW <= desktop_w && kDefaultWindowH <= desktop_h) {
    return SDL_Point{kDefaultWindowW, kDefaultWindowH};
  }
  // A usable area of 1280x700 is too low for 720 rows, so the window becomes 933x700.
  const SDL_Rect fit = PictureRect(desktop_w, desktop_h, ScaleMode::kAspect);
  return SDL_Point{fit.w, fit.h};
}

// The program's own icon, the one its menu entry shows (the title names the program).
static void SetWindowIcon(SDL_Window* window, const std::string& program) {
  const std::span<const std::uint8_t> icon = WindowIconOf(program);
  if (icon.empty()) return;
  // The surface borrows the icon's bytes instead of copying them, and SDL takes a non-const
  // pointer, hence the cast. SDL_SetWindowIcon keeps its own copy, so the surface can be freed at
  // once; freeing it leaves the borrowed bytes alone.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.data()), kWindowIconSize,
                                         kWindowIconSize, 32, kWindowIconSize * 4, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

std::optional<PixelLayout> LayoutOf(const SDL_PixelFormat& format) {
  // SDL's loss is the number of bits a channel falls short of 8, so zero means a full 8-bit
  // channel.
  if (format.BytesPerPixel != 4 || format.Rloss != 0 || format.Gloss != 0 || format.Bloss != 0)
    return std::nullopt;
  // A format without alpha has a loss of 8 but a zero mask, and is accepted; its opaque bits are
  // then 0. ARGB8888 gives shifts 16, 8 and 0 with opaque bits 0xFF000000.
  if (format.Aloss != 0 && format.Amask != 0) return std::nullopt;
  return PixelLayout{format.Rshift, format.Gshift, format.Bshift, format.Amask};
}

SdlWindow::SdlWindow(const std::string& title, ScaleMode mode) : mode_(mode) {
  // Preset to the default size, which InitialWindowSize works from if the display query fills
  // nothing in.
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
  // The order matters: the window surface is tried once UseGpuRenderer has failed and left
  // renderer_ empty.
  if (!UseGpuRenderer() && !UseWindowSurface()) {
    error_ = std::string("cannot draw in the window: ") + SDL_GetError();
    return;
  }
  ok_ = true;
  Repaint();  // black until the first frame arrives
}

// A GPU renderer, or one the user chose with SDL_RENDER_DRIVER (kept
// whatever it is), gets the picture as a texture of the output's size.
bool SdlWindow::UseGpuRenderer() {
  const bool chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  renderer_.reset(SDL_CreateRenderer(
      window_.get(), -1,
      chosen ? SDL_RENDERER_PRESENTVSYNC : SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
  if (!renderer_) return false;
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_.get(), &info);
  // The GL test has to follow the renderer's creation, which makes the context it asks. A rejected
  // renderer is destroyed before returning, because SDL does not allow a window surface and a
  // renderer on the same window.
  if (!chosen && ((info.flags & SDL_RENDERER_SOFTWARE) != 0 || DrawsGlInSoftware(renderer_.get()))) {
    renderer_.reset();
    return false;
  }
  texture_format_ = TextureFormatFor(info);
  return true;
}

// Without a GPU the picture goes straight into the window's own memory,
// never through GL once more.
bool SdlWindow::UseWindowSurface() {
  // SDL reads this hint when it first creates the window's framebuffer, so it must be set before
  // SDL_GetWindowSurface. With "0" the surface is not passed through an accelerated texture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  surface_ = SDL_GetWindowSurface(window_.get());
  if (surface_ && LayoutOf(*surface_->format)) return true;
  if (surface_) SDL_SetError("the window's pixel format is not one of 32 bits");
  surface_ = nullptr;
  // An odd window format: SDL's own software renderer converts.
  renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
  // TextureFormatFor is not consulted on this path, so texture_format_ keeps its initial ARGB8888.
  return renderer_ != nullptr;
}

// Returns where to draw and sets the bytes per row, or returns null when there is no output to
// draw on. Each non-null result must be followed by EndDraw, which releases the surface lock taken
// here.
std::uint8_t* SdlWindow::BeginDraw(int* pitch) {
  if (!renderer_) {
    surface_ = SDL_GetWindowSurface(window_.get());  // a new one after a resize
    if (!surface_) return nullptr;
    const std::optional<PixelLayout> layout = LayoutOf(*surface_->format);
    if (!layout) return nullptr;
    if (!painter_.HasOutput() || painter_.output_w() != surface_->w || painter_.output_h() != surface_->h) {
      painter_.SetOutput(surface_->w, surface_->h, PictureRect(surface_->w, surface_->h, mode_), *layout);
    }
    if (SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) != 0) return nullptr;
    *pitch = surface_->pitch;
    return static_cast<std::uint8_t*>(surface_->pixels);
  }
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_.get(), &w, &h);
  w = std::max(w, 1), h = std::max(h, 1);
  if (!texture_ || !painter_.HasOutput() || painter_.output_w() != w || painter_.output_h() != h) {
    texture_.reset(SDL_CreateTexture(renderer_.get(), texture_format_, SDL_TEXTUREACCESS_STREAMING, w, h));
    if (!texture_) return nullptr;
    SDL_SetTextureBlendMode(texture_.get(), SDL_BLENDMODE_NONE);  // opaque: blending would only cost time
    // One 32-bit element a pixel, so a row is w * 4 bytes: a 960x720 output has a pitch of 3840.
    // The painter draws into this memory, and EndDraw uploads the changed parts from it.
    canvas_.assign(static_cast<std::size_t>(w) * h, 0);
    painter_.SetOutput(w, h, PictureRect(w, h, mode_),
                       LayoutOfFormat(texture_format_).value_or(PixelLayout{}));
  }
  *pitch = w * 4;
  return reinterpret_cast<std::uint8_t*>(canvas_.data());
}

void SdlWindow::EndDraw(const std::vector<SDL_Rect>& changed) {
  if (!renderer_) {
    // Unlocking comes before the test for changes, so the lock from BeginDraw is released even
    // when nothing was drawn.
    if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
    if (!changed.empty())
      SDL_UpdateWindowSurfaceRects(window_.get(), changed.data(), static_cast<int>(changed.size()));
    return;
  }
  // Without a present the display keeps the last picture, and the call does not wait for vertical
  // sync.
  if (changed.empty()) return;
  const int pitch = painter_.output_w() * 4;
  const auto* canvas = reinterpret_cast<const std::uint8_t*>(canvas_.data());
  for (const SDL_Rect& r : changed) {
    // The source pointer must address the rectangle's first pixel: at x = 100, y = 10 in a
    // 960-wide output that is byte 10 * 3840 + 400 = 38800.
    SDL_UpdateTexture(texture_.get(), &r, canvas + static_cast<std::ptrdiff_t>(r.y) * pitch + r.x * 4, pitch);
  }
  // The whole texture is copied even for a small change, because SDL leaves the back buffer's
  // contents undefined after a present.
  SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, nullptr);
  SDL_RenderPresent(renderer_.get());
}

// Also returns false when BeginDraw has no output, so false does not prove that the picture was
// unchanged.
bool SdlWindow::Present(const FrameCapture& frame) {
  int pitch = 0;
  std::uint8_t* pixels = BeginDraw(&pitch);
  if (!pixels) return false;
  const std::vector<SDL_Rect> changed = painter_.Paint(frame, pixels, pitch);
  EndDraw(changed);
  return !changed.empty();
}

void SdlWindow::Repaint() {
  int pitch = 0;
  std::uint8_t* pixels = BeginDraw(&pitch);
  if (!pixels) return;
  std::vector<SDL_Rect> changed = painter_.Repaint(pixels, pitch);
  if (changed.empty()) {  // nothing shown yet: black
    // Cleared row by row, because a surface's pitch can be larger than its visible width times 4
    // bytes.
    for (int y = 0; y < painter_.output_h(); ++y) {
      std::memset(pixels + static_cast<std::ptrdiff_t>(y) * pitch, 0,
                  static_cast<std::size_t>(painter_.output_w()) * 4);
    }
    changed = {SDL_Rect{0, 0, painter_.output_w(), painter_.output_h()}};
  }
  EndDraw(changed);
}

std::string SdlWindow::RendererName() const {
  if (!renderer_) return "window surface";
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_.get(), &info) != 0) return "?";
  return info.name;
}

int SdlWindow::RefreshRate() const {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_.get());
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

std::optional<SdlWindow::Output> SdlWindow::ReadOutput() {
  Output out;
  if (!renderer_) {
    surface_ = SDL_GetWindowSurface(window_.get());
    if (!surface_) return std::nullopt;
    out.w = surface_->w, out.h = surface_->h;
    out.rgba.resize(static_cast<std::size_t>(out.w) * out.h * 4);
    if (SDL_ConvertPixels(out.w, out.h, surface_->format->format, surface_->pixels, surface_->pitch,
                          SDL_PIXELFORMAT_RGBA32, out.rgba.data(), out.w * 4) != 0)
      return std::nullopt;
    return out;
  }
  // The texture exists once BeginDraw has succeeded on the renderer path; before that there is no
  // picture to read.
  if (!texture_) return std::nullopt;
  SDL_GetRendererOutputSize(renderer_.get(), &out.w, &out.h);
  out.rgba.resize(static_cast<std::size_t>(out.w) * out.h * 4);
  if (SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, nullptr) != 0 ||
      SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), out.w * 4) != 0)
    return std::nullopt;
  return out;
}

void SdlWindow::ToggleFullscreen() {
  // SDL_WINDOW_FULLSCREEN_DESKTOP contains the plain fullscreen bit too, so either kind of
  // fullscreen counts as full and is switched back to a window.
  const bool full = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace zepa
