#pragma once
// A device coordinate from a double: truncated toward zero and clamped to
// plus or minus 1e9, so no value outside the int range reaches a
// conversion; a NaN gives no coordinate and the caller skips the point.
#include <cmath>
#include <optional>

namespace nivra::gui {

inline constexpr double PixelLimit = 1e9;

inline std::optional<int> toPixel(double value) {
  if (std::isnan(value)) return std::nullopt;
  const double clamped = std::fmax(-PixelLimit, std::fmin(PixelLimit, value));
  return static_cast<int>(std::trunc(clamped));
}

}  // namespace nivra::gui
