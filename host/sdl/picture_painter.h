#pragma once
// Draws frames into a window-sized 32-bit output: the picture scaled sharp
// into its place, black around it, and after the first frame only the lines
// whose pixels changed since the frame drawn before (of those whose text
// row, glyph rows, colours at their start, cursor or blink changed).
#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "host/sdl/sharp_scaler.h"
#include "platform/frame.h"

namespace zepa {

class PicturePainter {
 public:
  // The output's size, where the picture goes in it (it may reach past the
  // edges) and its pixel layout. The next Paint draws everything.
  void SetOutput(int output_w, int output_h, SDL_Rect picture, PixelLayout layout);
  // The output's pixels were lost: the next Paint draws everything.
  void Invalidate() { full_ = true; }
  bool HasOutput() const { return scaler_.has_value(); }
  int output_w() const { return output_w_; }
  int output_h() const { return output_h_; }

  // Draws `frame` into `pixels` (pitch bytes a row); returns the rectangles
  // of the output that changed, none when the picture is the same.
  std::vector<SDL_Rect> Paint(const FrameCapture& frame, std::uint8_t* pixels, int pitch);
  // Draws the last painted picture again, everything.
  std::vector<SDL_Rect> Repaint(std::uint8_t* pixels, int pitch);

  // The last painted picture, 720x400 RGBA; empty before the first Paint.
  std::vector<std::uint8_t> Picture() const;
  SDL_Rect picture_rect() const { return picture_; }

 private:
  std::vector<SDL_Rect> Draw(std::uint8_t* pixels, int pitch);
  void FillBorders(std::uint8_t* pixels, int pitch) const;
  // Keeps the line's runs and marks it changed when they differ from those shown.
  void Keep(int line, std::span<const PixelRun> runs);

  int output_w_ = 0, output_h_ = 0;
  SDL_Rect picture_{};
  std::optional<SharpScaler> scaler_;
  bool full_ = true;
  // The picture drawn last, a line as its runs (a few dozen, not 720 pixels).
  std::vector<std::vector<PixelRun>> shown_;
  std::optional<FrameCapture> last_frame_;  // the frame shown_ was drawn from
  std::vector<std::uint8_t> changed_;       // one a source line
  std::vector<std::uint32_t> cropped_;      // the whole scaled picture, when it reaches past the output
};

}  // namespace zepa
