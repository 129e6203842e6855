#pragma once
// The grid editor's click records: what the mouse editors collect between
// clicks and the commands that read it (new-block corners, surface points,
// picked geodata points, the drag start, the last circle-sector answer).
// Window thread only; nothing here is saved to a file.
#include <array>

namespace nivra {

struct EditorRecords {
  static constexpr int MaxSurfacePoints = 98;  // surface points 1..98

  struct WorldPoint {
    double x = 0.0, y = 0.0;  // m
  };
  struct SurfacePoint {
    double x = 0.0, y = 0.0, level = 0.0;  // m
  };

  // ---- new block: corners 0..3 in the order the sizing commands put them on grid lines ----
  std::array<WorldPoint, 4> BlockCorners{};
  // ---- water-surface points 1..SurfacePointCount (the count is display state) ----
  std::array<SurfacePoint, MaxSurfacePoints + 1> SurfacePoints{};
  // ---- geodata picks ----
  int PickedGeodataPoint = 0;  // the point whose level the info state shows
  int FirstGeodataPick = 0;    // the two ends of the five-point insertion
  int SecondGeodataPick = 0;
  // ---- side discharge: surface of the boundary side picked last, 0 none ----
  int PickedSideSurface = 0;
  // ---- the button-down point of a drag, client pixels, y from the top ----
  int DragStartX = 0, DragStartY = 0;
  // ---- the last circle-sector answer ----
  double SectorRadius = 0.0;   // m
  int SectorFixedPoints = 0;   // 1: the arc points become fixed points
  // ---- roughness editor: its missing-array message was shown since the page was entered ----
  int RoughnessMessageShown = 0;
  // ---- the largest j the Add-block reader took from a partition grid file ----
  int PartitionMaxJ = 0;
};

}  // namespace nivra
