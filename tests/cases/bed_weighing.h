#pragma once
// Weighing the bed of a sediment run on the generated reach
// (support/reach_case.h), with or without a trench dredged across it,
// against what the water left:
//   the water's side   the continuity tables of "boogie": per size the
//                      inflow, the outflow and what is still suspended;
//   the bed's side     the grid's bed levels (moved with the bed, or the
//                      bed-change record of a run without grid movement)
//                      over the plan areas of the grid points, and the
//                      solids of the layer stacks of the columns, per size.
// The sand of a run is one of a few gradings, in one table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "model/model.h"
#include "support/reach_case.h"

namespace nivra::test {

// The per-size line of a continuity table: inflow, outflow, suspension,
// bed layers, bed change (kg).
struct SizeBalance {
  double in = 0, out = 0, susp = 0, layers = 0, change = 0;
  bool found = false;
};

inline const std::string TableHead = "Size  Inflow (kg)";

// The line of size `size` under the table head at `at` (with F 37 3 each
// size's line is followed by its "Bvolleft" line).
inline void readSizeLine(const std::string& log, size_t at, SizeBalance& b, int size = 1) {
  size_t line = log.find('\n', at) + 1;
  for (int k = 0; k < 2 * size && line != 0; ++k, line = log.find('\n', line) + 1) {
    int s = 0;
    b.found = std::sscanf(log.c_str() + line, "%d %lg %lg %lg %lg %lg", &s, &b.in, &b.out, &b.susp, &b.layers,
                          &b.change) == 6 && s == size;
    if (b.found) return;
  }
}

inline SizeBalance lastBalance(const std::string& log, int size) {
  SizeBalance b;
  const size_t at = log.rfind(TableHead);
  if (at != std::string::npos) readSizeLine(log, at, b, size);
  return b;
}

// The size-1 line of every continuity table of the log (one per step with
// F 1 E), in order.
inline std::vector<SizeBalance> everyBalance(const std::string& log) {
  std::vector<SizeBalance> tables;
  for (size_t at = log.find(TableHead); at != std::string::npos; at = log.find(TableHead, at + 1)) {
    tables.emplace_back();
    readSizeLine(log, at, tables.back());
  }
  return tables;
}

// The number after `key` in the last line of the log holding it.
inline double lastLogValue(const std::string& log, const std::string& key) {
  const size_t at = log.rfind(key);
  return at == std::string::npos ? std::nan("") : std::strtod(log.c_str() + at + key.size(), nullptr);
}

// A record of "koosurf": grid point (i, j), its place, bed and water level.
struct KoosurfRecord {
  int i = 0, j = 0;
  double x = 0, y = 0, bed = 0, water = 0;
};

// Calls fn(record) for every record of a koosurf text, up to the first line
// that is none.
template <class Fn>
void forEachKoosurfRecord(const std::string& koosurf, Fn&& fn) {
  std::istringstream in(koosurf);
  std::string line;
  KoosurfRecord r;
  while (std::getline(in, line) &&
         std::sscanf(line.c_str(), "%d %d %lf %lf %lf %lf", &r.i, &r.j, &r.x, &r.y, &r.bed, &r.water) == 6)
    fn(r);
}

// A "koomin" record: grid point (i, j) of a koosurf record at level z.
inline std::string koominLine(const KoosurfRecord& r, double z) {
  char out[120];
  std::snprintf(out, sizeof out, "%d %d %lf %lf %lf\n", r.i, r.j, r.x, r.y, z);
  return out;
}

// "koomin" of the reach: the non-erodible level `depth` metres under the
// bed of its koosurf.
inline std::string koominUnderTheBed(const std::string& koosurf, double depth) {
  std::string text;
  forEachKoosurfRecord(koosurf, [&](const KoosurfRecord& r) { text += koominLine(r, r.bed - depth); });
  return text;
}

// A grid-point line of "bedres.t": i, j, the bottom cell, the bed level,
// the water level (14 decimals), the non-erodible level, the record.
struct PointLine {
  double bed = 0.0, record = 0.0;
};
using Points = std::map<std::pair<int, int>, PointLine>;

// The grid-point lines of a "bedres.t" text (the column lines after them
// give their values with 6 decimals), the first of each (i, j).
inline Points bedresPoints(const std::string& text) {
  Points points;
  std::istringstream in(text);
  std::string line;
  for (int n = 0; std::getline(in, line); ++n) {
    if (n < 2) continue;  // the title and the K line
    int i, j;
    double cell, bed, hard, record;
    char water[40];
    if (std::sscanf(line.c_str(), "%d %d %lf %lf %39s %lf %lf", &i, &j, &cell, &bed, water, &hard, &record) != 7)
      break;
    const char* dot = std::strchr(water, '.');
    if (!dot || std::strlen(dot + 1) != 14) break;
    points.emplace(std::make_pair(i, j), PointLine{bed, record});
  }
  return points;
}

// The reach: grid points 10 m x 5 m apart, 4 x 3 cell columns of 50 m2.
inline constexpr double ColumnArea = 10.0 * 5.0;
inline constexpr double SolidKg = 1000.0 * 2.65;  // a cubic metre of solids

// The reach's grid points along x: 10 m apart, or stretched as
// examples/sediment stretched to x (1 + x/400) over its 200 m, so that the
// columns grow to about twice their length from the inflow to the outflow
// (x (1 + x/40) over the reach's 50 m: columns of 17.5 to 32.5 m). The
// flow over the longer columns needs F 33 20 400 to carry its water from
// the first step (with 100 inner iterations it loses 0.2 % of the sand
// while it spins up).
inline double reachX(int i, bool stretched = false) {
  const double x = 10.0 * i;
  return stretched ? x * (1.0 + x / 40.0) : x;
}

// The plan area of cell column i (between grid points i - 1 and i), any j.
inline double columnArea(int i, bool stretched = false) {
  return (reachX(i, stretched) - reachX(i - 1, stretched)) * 5.0;
}

// The plan area of the reach's 4 x 3 columns.
inline double reachArea(bool stretched = false) {
  double a = 0.0;
  for (int i = 2; i <= Reach::PointsI; ++i) a += 3.0 * columnArea(i, stretched);
  return a;
}

// The plan area of grid point (i, j): a quarter of each cell column around
// it, so the reach's edge points count at half and its corners at a quarter.
inline double pointArea(int i, int j, bool stretched = false) {
  const double across = j > 1 && j < Reach::PointsJ ? 1.0 : 0.5;
  double along = 0.0;
  if (i > 1) along += 0.5 * columnArea(i, stretched);
  if (i < Reach::PointsI) along += 0.5 * columnArea(i + 1, stretched);
  return across * along;
}

// The grid-point line of the trench across the reach.
inline constexpr int TrenchI = 3;

// The bed level of the reach's koosurf at grid point i, with a trench of
// depth `trench` at i = TrenchI.
inline double startBed(int i, double trench) { return 8.0 - Reach::Slope * 10.0 * i - (i == TrenchI ? trench : 0.0); }

// The reach's koosurf with the trench (its columns stretched or not).
inline std::string trenchKoosurf(double trench, bool stretched = false) {
  std::string text;
  for (int i = 1; i <= Reach::PointsI; ++i)
    for (int j = 1; j <= Reach::PointsJ; ++j) {
      char line[120];
      std::snprintf(line, sizeof line, "%d %d %lf %lf %lf %lf\n", i, j, reachX(i, stretched), 5.0 * j,
                    startBed(i, trench), 10.0);
      text += line;
    }
  return text;
}

// The bed's change in volume (m3): the grid's levels when they move with
// the bed, else the bed-change record of the grid points.
inline double bedVolume(const Model& m, bool gridMoves, double trench, bool stretched = false) {
  double v = 0.0;
  for (int i = 1; i <= Reach::PointsI; ++i)
    for (int j = 1; j <= Reach::PointsJ; ++j)
      v += pointArea(i, j, stretched) * (gridMoves ? m.Zgrid(i, j, 1) - startBed(i, trench) : m.BedIJ(1, i, j));
  return v;
}

// The layer stacks of the columns of the reach (m3), the slide block's
// columns under its bed left out: the solids of size s or of all sizes
// (s = 0), or with `bulk` their bulk volume; the columns are to cover
// `area0`. With F 37 3 every layer has
// its own packing; the two layers of F 37 1 and 2 are packed by F 26.
inline double layerSolids(const Model& m, int s = 0, bool bulk = false, double area0 = 12 * ColumnArea) {
  const bool ownPacking = m.ctl.TransientSediment == 3 && !m.Bsolidfraction.null();
  double v = 0.0, area = 0.0;
  for (int k = 1; k <= m.grid.NoBlocks; ++k) {
    const Block& blk = m.grid.blocks[k];
    if (blk.extra != 0) continue;
    for (int b = blk.bedstart; b <= blk.bedend; ++b) {
      area += m.Barea[b];
      for (int l = 0; l <= m.Bnolayers[b]; ++l) {
        const double packing = bulk ? 1.0 : ownPacking ? m.Bsolidfraction(l, b) : m.ctl.F26Value;
        v += m.Barea[b] * m.BSedDistrib(l, 0, b) * packing * (s > 0 ? m.BSedDistrib(l, s, b) : 1.0);
      }
    }
  }
  EXPECT_NEAR(area, area0, 1e-9);
  return v;
}

// The bed's change in volume (m3), weighed column by column over the
// columns of every block that hold water: each column's plan area times
// the mean change of its four corners (a point shared by blocks is weighed
// once for each column around it), from the
// grid of `start` to that of `end`.
inline double bedVolumeChange(const Model& end, const Model& start) {
  double v = 0.0;
  for (int b = 1; b <= end.grid.NoColumns; ++b) {
    if (end.Bcellt[b] <= 0) continue;
    const int i = end.Bkooi[b], j = end.Bkooj[b];
    double dz = 0.0;
    for (auto [a, e] : {std::pair{i, j}, {i - 1, j}, {i, j - 1}, {i - 1, j - 1}})
      dz += end.Zgrid(a, e, 1) - start.Zgrid(a, e, 1);
    v += end.Barea[b] * 0.25 * dz;
  }
  return v;
}

// The sand of a run: one fine sand; a coarser and a finer one (60 % and 40 %
// of the bed); three; or the fine sand as two identical halves.
enum class Sand { One, Two, Three, Halves };

inline int sizesOf(Sand s) { return s == Sand::One ? 1 : s == Sand::Three ? 3 : 2; }

// The share of size s in the bed at the start.
inline double startShare(Sand sand, int s) {
  switch (sand) {
    case Sand::One: return 1.0;
    case Sand::Two: return s == 1 ? 0.6 : 0.4;
    case Sand::Three: return s == 1 ? 0.4 : 0.3;
    case Sand::Halves: return 0.5;
  }
  return 0.0;
}

// G 1 (room for the reach and the sizes), N and S, and the M data sets of
// a loaded inflow.
inline std::string sandDataSets(Sand s, bool loaded = true) {
  std::string text;
  switch (s) {
    case Sand::One: text = "G 1 10 20 11 1\nN 0 1 1.0\nS 1 0.0002 0.02\nM 1 1 0.0005\n"; break;
    case Sand::Two:
      text = "G 1 10 20 11 2\nN 0 1 0.6\nN 0 2 0.4\nS 1 0.0004 0.05\nS 2 0.0002 0.02\nM 1 1 0.0002\nM 1 2 0.0003\n";
      break;
    case Sand::Three:
      text = "G 1 10 20 11 3\nN 0 1 0.4\nN 0 2 0.3\nN 0 3 0.3\nS 1 0.0004 0.05\nS 2 0.0002 0.02\n"
             "S 3 0.0001 0.008\nM 1 1 0.0002\nM 1 2 0.0002\nM 1 3 0.0001\n";
      break;
    case Sand::Halves:
      text = "G 1 10 20 11 2\nN 0 1 0.5\nN 0 2 0.5\nS 1 0.0002 0.02\nS 2 0.0002 0.02\nM 1 1 0.00025\n"
             "M 1 2 0.00025\n";
      break;
  }
  return loaded ? text : text.substr(0, text.find("M 1 "));
}

// The packing F 264 -1 gives a bed of the sand's grading at the start:
// 0.64 and 0.06 per unit variance of log2 of the diameter (the diameters
// of its S data sets, the shares of startShare).
inline double gradedPacking(Sand sand) {
  std::istringstream in(sandDataSets(sand, false));
  std::vector<double> log2d;
  std::string line;
  while (std::getline(in, line)) {
    int s;
    double d, w;
    if (std::sscanf(line.c_str(), "S %d %lf %lf", &s, &d, &w) == 3) log2d.push_back(std::log2(d));
  }
  double mean = 0.0, var = 0.0;
  for (size_t k = 0; k < log2d.size(); ++k) mean += startShare(sand, static_cast<int>(k) + 1) * log2d[k];
  for (size_t k = 0; k < log2d.size(); ++k)
    var += startShare(sand, static_cast<int>(k) + 1) * (log2d[k] - mean) * (log2d[k] - mean);
  return 0.64 + 0.06 * var;
}

}  // namespace nivra::test
