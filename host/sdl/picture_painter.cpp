/*
 * Keeps the last picture as pixel runs for each source line and draws only the lines whose runs
 * differ. Paint has candidate lines rendered into Keep, which stores the runs and sets the marks
 * in changed_; Draw then scales the marked lines into the output. SetOutput must come first, as
 * without a scaler Paint and Repaint draw nothing. While full_ is set, the next drawing covers all
 * lines and the borders.
 */
#include "host/sdl/picture_painter.h"

#include <algorithm>
#include <cstring>

#include "platform/frame_view.h"
#include "platform/renderer.h"

namespace zepa {

namespace {

bool Inside(const SDL_Rect& r, int w, int h) {
  return r.x >= 0 && r.y >= 0 && r.x + r.w <= w && r.y + r.h <= h;
}

void FillRows(std::uint8_t* pixels, int pitch, int x, int y, int w, int h) {
  for (int row = y; row < y + h; ++row) {
    std::memset(pixels + static_cast<std::ptrdiff_t>(row) * pitch + static_cast<std::ptrdiff_t>(x) * 4, 0,
                static_cast<std::size_t>(w) * 4);
  }
}

}  // namespace

void PicturePainter::SetOutput(int output_w, int output_h, SDL_Rect picture, PixelLayout layout) {
  output_w_ = std::max(output_w, 1);
  output_h_ = std::max(output_h, 1);
  picture_ = picture;
  scaler_.emplace(kPictureWidth, kPictureHeight, picture.w, picture.h, layout);
  // Sized here because Keep and Draw index it by source line.
  changed_.assign(kPictureHeight, 1);
  if (Inside(picture_, output_w_, output_h_)) {
    // An empty cropped_ is also the sign by which Draw scales straight into the output.
    cropped_.clear();
  } else {
    cropped_.assign(static_cast<std::size_t>(picture.w) * picture.h, 0);
  }
  full_ = true;
}

void PicturePainter::Keep(int line, std::span<const PixelRun> runs) {
  std::vector<PixelRun>& shown = shown_[static_cast<std::size_t>(line)];
  const bool changed = !std::equal(runs.begin(), runs.end(), shown.begin(), shown.end());
  if (changed) shown.assign(runs.begin(), runs.end());
  changed_[static_cast<std::size_t>(line)] = changed;
}

std::vector<SDL_Rect> PicturePainter::Paint(const FrameCapture& frame, std::uint8_t* pixels, int pitch) {
  if (!scaler_) return {};
  auto keep = [this](int line, std::span<const PixelRun> runs) { Keep(line, runs); };
  if (full_ || !last_frame_) {
    // Must precede the rendering, as Keep indexes shown_ by line.
    shown_.resize(kPictureHeight);
    RenderLineRuns(frame, LineSet().set(), keep);
    // Keep has just cleared the mark of each line whose runs stayed the same, but a full drawing
    // needs those lines too, so this has to follow the rendering.
    std::fill(changed_.begin(), changed_.end(), 1);
    last_frame_ = frame;  // keeps the vectors' storage once warmed up
  } else {
    // Of the lines that may have changed only the ones whose pixels did are
    // scaled and sent (a palette write that moves a band marks many lines
    // that end up the same).
    const LineSet lines = ChangedLines(*last_frame_, frame);
    if (lines.none()) return {};
    // Keep sets marks only for the lines it is handed; marks left from an earlier paint would get
    // other lines drawn again.
    std::fill(changed_.begin(), changed_.end(), 0);
    RenderLineRuns(frame, lines, keep);
    last_frame_ = frame;
    if (std::find(changed_.begin(), changed_.end(), 1) == changed_.end()) return {};
  }
  return Draw(pixels, pitch);
}

// Works from the stored runs without rendering the frame again. They are in source lines, so they
// stay valid after SetOutput changes the size.
std::vector<SDL_Rect> PicturePainter::Repaint(std::uint8_t* pixels, int pitch) {
  if (!scaler_ || !last_frame_) return {};
  full_ = true;
  std::fill(changed_.begin(), changed_.end(), 1);
  return Draw(pixels, pitch);
}

std::vector<std::uint8_t> PicturePainter::Picture() const {
  if (!last_frame_) return {};
  return RenderFrame(*last_frame_);
}

// Clamping gives a border of zero size where the picture reaches past an edge: with x -50 and
// width 900 in an 800 wide output, left is 0 and right is 800, so neither side is filled.
void PicturePainter::FillBorders(std::uint8_t* pixels, int pitch) const {
  const int top = std::clamp(picture_.y, 0, output_h_);
  const int bottom = std::clamp(picture_.y + picture_.h, top, output_h_);
  const int left = std::clamp(picture_.x, 0, output_w_);
  const int right = std::clamp(picture_.x + picture_.w, left, output_w_);
  FillRows(pixels, pitch, 0, 0, output_w_, top);
  FillRows(pixels, pitch, 0, bottom, output_w_, output_h_ - bottom);
  FillRows(pixels, pitch, 0, top, left, bottom - top);
  FillRows(pixels, pitch, right, top, output_w_ - right, bottom - top);
}

// Draws the lines of shown_ marked in changed_.
std::vector<SDL_Rect> PicturePainter::Draw(std::uint8_t* pixels, int pitch) {
  std::vector<SDL_Rect> rects;
  const bool full = full_;
  full_ = false;
  if (full) FillBorders(pixels, pitch);
  auto source = [this](int line) {
    return std::span<const PixelRun>(shown_[static_cast<std::size_t>(line)]);
  };
  if (cropped_.empty()) {
    std::uint8_t* origin = pixels + static_cast<std::ptrdiff_t>(picture_.y) * pitch +
                           static_cast<std::ptrdiff_t>(picture_.x) * 4;
    for (const RowSpan& span : scaler_->Scale(source, changed_, origin, pitch)) {
      rects.push_back({picture_.x, picture_.y + span.first, picture_.w, span.count});
    }
  } else {
    // Scaled whole, then the part inside the output copied out.
    const int left = std::max(picture_.x, 0), right = std::min(picture_.x + picture_.w, output_w_);
    const int cropped_pitch = picture_.w * 4;
    auto* scaled = reinterpret_cast<std::uint8_t*>(cropped_.data());
    for (const RowSpan& span : scaler_->Scale(source, changed_, scaled, cropped_pitch)) {
      // With the picture at y -20, a span of 30 rows from row 10 covers output rows -10 to 19;
      // rows 0 to 19 are copied, from scaled rows 20 to 39.
      const int first = std::max(picture_.y + span.first, 0);
      const int last = std::min(picture_.y + span.first + span.count, output_h_);
      for (int y = first; y < last; ++y) {
        std::memcpy(pixels + static_cast<std::ptrdiff_t>(y) * pitch + static_cast<std::ptrdiff_t>(left) * 4,
                    scaled + static_cast<std::ptrdiff_t>(y - picture_.y) * cropped_pitch +
                        static_cast<std::ptrdiff_t>(left - picture_.x) * 4,
                    static_cast<std::size_t>(right - left) * 4);
      }
      if (last > first && right > left) rects.push_back({left, first, right - left, last - first});
    }
  }
  // The borders were filled as well, so one rectangle for the whole output replaces those of the
  // spans.
  if (full) rects = {SDL_Rect{0, 0, output_w_, output_h_}};
  return rects;
}

}  // namespace zepa
