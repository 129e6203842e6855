#pragma once
// The picture geometry that a renderer leaves for the click mapping, with
// the print scale: kept over a print or a copy, so a click after it maps
// as on the screen.
#include "model/view_state.h"

namespace nivra::gui {

class KeptPictureGeometry {
 public:
  explicit KeptPictureGeometry(WindowViewState& v) : v_(v), kept_(v) {}
  KeptPictureGeometry(const KeptPictureGeometry&) = delete;
  KeptPictureGeometry& operator=(const KeptPictureGeometry&) = delete;
  ~KeptPictureGeometry() {
    v_.PlotScale = kept_.PlotScale;
    v_.PlotOriginX = kept_.PlotOriginX;
    v_.PlotOriginY = kept_.PlotOriginY;
    v_.DrawWidth = kept_.DrawWidth;
    v_.DrawHeight = kept_.DrawHeight;
    v_.PrintExtent = kept_.PrintExtent;
    v_.MetafileDrawing = kept_.MetafileDrawing;
  }

 private:
  WindowViewState& v_;
  WindowViewState kept_;
};

}  // namespace nivra::gui
