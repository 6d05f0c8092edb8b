/*
 * Keeps a full copy of the picture and a scaled view drawn from it. Update copies changed lines
 * into the picture and rescales the view rows that show them; Resize builds a new scaler and
 * redraws the view from the copy. Until the first Resize there is no scaler, so lines are stored
 * but nothing is drawn.
 */
#include "host/web/sharp_view.h"

#include <algorithm>
#include <cstring>

#include "platform/renderer.h"

namespace zepa {

namespace {
constexpr std::size_t kLineBytes = std::size_t{kPictureWidth} * 4;
}  // namespace

SharpView::SharpView() : picture_(kLineBytes * kPictureHeight) {
  for (std::size_t i = 3; i < picture_.size(); i += 4) picture_[i] = 0xFF;  // black, opaque
}

void SharpView::Resize(int width, int height) {
  scaler_.emplace(kPictureWidth, kPictureHeight, std::max(width, 1), std::max(height, 1), PixelLayout{});
  view_.assign(std::size_t(scaler_->width()) * scaler_->height() * 4, 0);
  DrawAll();
}

void SharpView::DrawAll() {
  if (scaler_) scaler_->ScaleAll(picture_.data(), view_.data(), scaler_->width() * 4);
}

std::optional<RowSpan> SharpView::Update(const std::uint8_t* rgba, int first_line, int end_line) {
  first_line = std::clamp(first_line, 0, kPictureHeight);
  // A reversed range comes out empty: 300..200 becomes 300..300.
  end_line = std::clamp(end_line, first_line, kPictureHeight);
  if (end_line == first_line) return std::nullopt;
  const std::size_t offset = kLineBytes * first_line;
  std::memcpy(picture_.data() + offset, rgba + offset, kLineBytes * (end_line - first_line));
  if (!scaler_) return std::nullopt;
  std::vector<std::uint8_t> changed(kPictureHeight, 0);
  std::fill(changed.begin() + first_line, changed.begin() + end_line, 1);
  const std::vector<RowSpan> rows =
      scaler_->Scale(picture_.data(), changed, view_.data(), scaler_->width() * 4);
  if (rows.empty()) return std::nullopt;
  // One span covers first to last, gaps included: 5 rows at 10 and 4 at 20 give first 10, count
  // 14.
  return RowSpan{rows.front().first, rows.back().first + rows.back().count - rows.front().first};
}

}  // namespace zepa
