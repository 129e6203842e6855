#pragma once
// The geodata points: scattered bed points read from "geodata" (or "geodatk",
// "geodatm", a partition file "geodata.mpi%d"), from which the bed levels of
// the structured grid are interpolated. Also the display window of an S
// record and the removal triangle of the grid editor.
#include <array>

#include "model/arrays.h"

namespace nivra {

struct GeodataState {
  // Spare entries behind the points read, used by the editor's add-point
  // commands (which raise NoGeodataPoints within them).
  static constexpr int SparePoints = 5002;

  // ---- the points, numbered 0..NoGeodataPoints - 1 ----
  int NoGeodataPoints = 0;     // 0 = none loaded (or the last read failed)
  Array<double> GeodataX;      // x (m); room for the points read + SparePoints
  Array<double> GeodataY;      // y (m)
  Array<double> GeodataZ;      // bed level (m)
  Array<int> GeodataFlag;      // 0 in use, 1 removed by delGeodataValues

  // ---- display window of an S record ----
  std::array<double, 4> GeodataS{};  // minimum x, minimum y, maximum x, maximum y
  int GeodataSFlag = 0;        // 1 when the last file read gave a complete, ordered window
  int ShowGeodata = 0;         // 1 while the points are loaded and shown

  // ---- removal triangle: corners 1..3 from three clicks, corner 4 closes it ----
  struct Triangle {
    std::array<double, 5> x{};  // slots 1..4 (slot 0 unused)
    std::array<double, 5> y{};
  };
  Triangle GeodataBox;

  // Most characters of a "geodata" file, or records of a "geodatk" or
  // "geodatm" file, one pass reads (tests lower it).
  long long GeodataReadLimit = 500000000;

  // Points the arrays have room for (read + spare).
  long long capacity() const { return static_cast<long long>(GeodataX.size()); }
};

}  // namespace nivra
