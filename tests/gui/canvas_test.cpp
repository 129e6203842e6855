// The device coordinates of the pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gui/platform/to_pixel.h"

namespace nivra::gui {
namespace {

// Fractions are cut toward zero, so -2.7 gives -2, and huge values, positive infinity included,
// stop at a billion of their own sign.
TEST(ToPixel, TruncatesTowardZeroClampsAndRefusesNaN) {
  struct Case {
    double value;
    int pixel;
  } cases[] = {{2.7, 2},
               {-2.7, -2},
               {0.0, 0},
               {-0.5, 0},
               {1e20, 1000000000},
               {-1e300, -1000000000},
               {std::numeric_limits<double>::infinity(), 1000000000},
               {123456.999, 123456}};
  for (const Case& c : cases) {
    // Asserted first, since the next line dereferences the result.
    ASSERT_TRUE(toPixel(c.value).has_value()) << c.value;
    EXPECT_EQ(*toPixel(c.value), c.pixel) << c.value;
  }
  // NaN gives an empty result, where infinity still gives a pixel.
  EXPECT_FALSE(toPixel(std::nan("")).has_value());
}

}  // namespace
}  // namespace nivra::gui
