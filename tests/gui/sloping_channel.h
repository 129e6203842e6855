#pragma once
// A sloping channel for the profile pictures: grid columns i = 2..4 by
// j = 2..nj, its bed falling along j, its surface level, and the transform
// of its profile along the middle J line worked out by hand.
#include <cmath>

#include "gui/platform/recording_canvas.h"
#include "gui/views/profile_view.h"
#include "support/generated_channel.h"

namespace nivra::test {

constexpr double Dy = 10.0, Surface = 2.0;
inline double bedLevel(double, double y) { return 1.0 - 0.005 * y; }

// Grid columns i = 2..4 by j = 2..nj: plan extent max(2 x 2, 10 (nj - 2)).
struct SlopingChannel : Channel {
  explicit SlopingChannel(int nj = 12) : Channel(4, nj, 5, 2.0, Dy, bedLevel, Surface) {
    generate();
    m.exitProcess = [](int) {};
    m.view.PlotVariable = 'g';
    m.view.ProfileVScale = 20.0;
    m.ctl.ProfileDirection = 1;
    m.ctl.ProfileIndex = middleCell();
  }
  // A cell of the middle column i = 3 (its bottom-cell number in Zgrid).
  int middleCell() const { return static_cast<int>(m.Zgrid(3, 5, 0)); }
  gui::RecordingCanvas draw(gui::Size client = {800, 600}) {
    gui::RecordingCanvas c(client);
    gui::drawProfile(m, c);
    return c;
  }
};

// The transform worked here: S = W / extent per metre along the line, the
// vertical scale 20 times that, z0 the lowest bed point of the block.
struct Expected {
  double S, Sv, z0;
  Expected(double W, double extent, double z0_) : S(W / extent), Sv(20.0 * W / extent), z0(z0_) {}
  int y(double z) const { return -static_cast<int>(std::trunc((z - z0) * Sv)); }
  int x(int columnsBefore) const { return static_cast<int>(std::trunc(columnsBefore * S * Dy)); }
};

}  // namespace nivra::test
