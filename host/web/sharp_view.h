#pragma once
// The picture as the page shows it: the 720x400 picture scaled sharp (the
// window's own rule, SharpScaler) into a canvas of the shown size in device
// pixels, so that the browser never scales it again. Keeps its own copy of
// the picture, so that a new size is drawn also when no program runs.
#include <cstdint>
#include <optional>
#include <vector>

#include "host/sdl/sharp_scaler.h"

namespace zepa {

class SharpView {
 public:
  SharpView();
  // The view's size in device pixels; the whole view is drawn again.
  void Resize(int width, int height);
  // Lines first..end-1 of `rgba` changed: they are copied and the rows that
  // show them drawn again. Returns those rows (first, end), or nullopt for none.
  std::optional<RowSpan> Update(const std::uint8_t* rgba, int first_line, int end_line);
  // Draws every row from the picture kept.
  void DrawAll();

  bool Sized() const { return scaler_.has_value(); }
  int width() const { return scaler_ ? scaler_->width() : 0; }
  int height() const { return scaler_ ? scaler_->height() : 0; }
  const std::uint8_t* pixels() const { return view_.data(); }

 private:
  std::vector<std::uint8_t> picture_;  // 720x400 RGBA
  std::optional<SharpScaler> scaler_;
  std::vector<std::uint8_t> view_;  // width x height RGBA
};

}  // namespace zepa
