// The time series "timeo": one line per time step of a transient run with
// the values the O records of "timei" ask for, each entry of the record a
// letter and the numbers that locate its value (a cell, a grid point, a
// water-quality component). The line is built whole and appended in one
// write.
//
// Of several O records, the last whose time has been reached applies (the
// first before any has been reached). An entry that names a cell, grid
// point or component outside the grid writes "nan" in its place, so the
// columns of the file stay where they belong.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "model/c_locale.h"
#include "model/fatal.h"
#include "model/model.h"
#include "model/replacing_file.h"
#include "results/points/points.h"
#include "results/restart/result_output.h"

namespace nivra {

namespace {

constexpr double Invalid = std::numeric_limits<double>::quiet_NaN();

const TimeoOutputRequest& recordInForce(const Model& m) {
  const ControlVars& c = m.ctl;
  const int n = std::clamp(c.NoTimeoRequests, 1, ControlVars::TimeoRequestsMax);
  int r = 0;
  for (int k = 1; k < n; ++k)
    if (c.TimeoRequest[static_cast<size_t>(k)].time <= m.flow.stime) r = k;
  return c.TimeoRequest[static_cast<size_t>(r)];
}

// The value of a cell field at cell c, nan outside the grid.
double cellValue(const Model& m, const Array<double>& a, int c) {
  return c >= 1 && c <= m.grid.NoCells && static_cast<size_t>(c) < a.size() ? a[static_cast<size_t>(c)] : Invalid;
}

double qualityValue(const Model& m, int component, int c) {
  const Array2<double>& q = m.Cquality;
  const bool inside = component >= 0 && component < m.ctl.NoComponents && static_cast<size_t>(component) < q.rows() &&
                      c >= 1 && c <= m.grid.NoCells && static_cast<size_t>(c) < q.cols();
  return inside ? q(static_cast<size_t>(component), static_cast<size_t>(c)) : Invalid;
}

// Level k of grid point (i, j), nan outside the grid.
double pointLevel(const Model& m, int i, int j, int k) {
  const Array3<double>& z = m.Zgrid;
  const bool inside = i >= 0 && j >= 0 && static_cast<size_t>(i) < z.extent(0) && static_cast<size_t>(j) < z.extent(1) &&
                      static_cast<size_t>(k) < z.extent(2);
  return inside ? z(static_cast<size_t>(i), static_cast<size_t>(j), static_cast<size_t>(k)) : Invalid;
}

// The reference point of the m entries of a line: the centre of the first
// cell of the last of the surface-source areas 1..7 that feeds the
// component, else (0, 0).
struct Point {
  double x = 0.0, y = 0.0;
};
Point sourcePoint(const Model& m, int component) {
  Point p;
  for (int a = 1; a <= 7; ++a) {
    const SurfaceSourceArea& s = m.flow.SurfaceSource[static_cast<size_t>(a)];
    if (s.component != component) continue;
    const int c = s.cells[0];
    p = {valueAt(m.Cxcenter, c), valueAt(m.Cycenter, c)};
  }
  return p;
}

// Letter m: the largest column average of the component and the plan
// distance of its column from the reference point.
void appendLargestColumn(const Model& m, int component, const Point& ref, std::string& line) {
  if (!(component >= 0 && component < m.ctl.NoComponents && static_cast<size_t>(component) < m.Cquality.rows())) {
    appendf(line, "%10.6e %10.6e ", Invalid, Invalid);
    return;
  }
  const MeshView& v = m.mesh;
  const int last = std::min(m.grid.NoCells, std::min(v.cellSlots, static_cast<int>(m.Cquality.cols())) - 1);
  double largest = 0.0;
  int top = 0;
  for (int c = 1; c <= last; ++c) {
    if (!isTopCell(v, c)) continue;
    double sum = 0.0;
    int n = 0;
    for (int x : cellsDown(v, c)) {
      if (x > last) break;
      sum += m.Cquality(static_cast<size_t>(component), static_cast<size_t>(x));
      ++n;
    }
    const double average = n > 0 ? sum / n : 0.0;
    if (average > largest) largest = average, top = c;
  }
  const double distance = std::hypot(valueAt(m.Cxcenter, top) - ref.x, valueAt(m.Cycenter, top) - ref.y);
  appendf(line, "%10.6e %10.6e ", distance, largest);
}

// Letter a: per discharge group the mean concentration of each size over
// the cells inside its surfaces, weighted by their volumes.
void appendGroupConcentrations(const Model& m, std::string& line) {
  const int sizes = std::min(m.ctl.NoSizes, static_cast<int>(m.Cconc.rows()) - 1);
  for (int g = 1; g <= 9; ++g) {
    const DischargeGroup& G = m.flow.groups[static_cast<size_t>(g)];
    const int n = std::min(G.surfaces, static_cast<int>(G.surfaceList.size()) - 1);
    if (n < 1) continue;
    double volume = 0.0;
    std::array<double, ControlVars::NSizes + 1> mass{};
    for (int k = 1; k <= n; ++k) {
      const int s = G.surfaceList[static_cast<size_t>(k)];
      int c = valueAt(m.Fcell1, s);
      if (c == 0) c = valueAt(m.Fcell2, s);
      if (c < 1 || c > m.grid.NoCells) continue;
      const double vol = valueAt(m.Cvol, c);
      volume += vol;
      for (int z = 0; z <= sizes && z <= ControlVars::NSizes; ++z)
        if (static_cast<size_t>(c) < m.Cconc.cols()) mass[static_cast<size_t>(z)] += vol * m.Cconc(z, c);
    }
    appendf(line, "A %d", g);
    for (int z = 0; z <= m.ctl.NoSizes && z <= ControlVars::NSizes; ++z)
      appendf(line, " %10.6e", mass[static_cast<size_t>(z)] / (volume + 1e-30));
    line += "  ";
  }
}

}  // namespace

int writeTimeo(Model& m) {
  const TimeoOutputRequest& r = recordInForce(m);
  std::string line = cformat("%10.4e ", m.flow.stime);
  bool haveReference = false;
  Point reference;
  const int entries = std::clamp(r.count, 0, TimeoOutputRequest::MaxEntries);
  for (int e = 0; e < entries; ++e) {
    const int cell = r.col1[static_cast<size_t>(e)];
    const int i = r.col2[static_cast<size_t>(e)], j = r.col3[static_cast<size_t>(e)];
    switch (r.letter[static_cast<size_t>(e)]) {
      case 'u': appendf(line, "%10.6e ", cellValue(m, m.Cxvel, cell)); break;
      case 'v': appendf(line, "%10.6e ", cellValue(m, m.Cyvel, cell)); break;
      case 'w': appendf(line, "%10.6e ", cellValue(m, m.Czvel, cell)); break;
      case 'p': appendf(line, "%10.6e ", cellValue(m, m.Pres, cell)); break;
      case 'k': appendf(line, "%10.6e ", cellValue(m, m.Ckinen, cell)); break;
      case 'e': appendf(line, "%10.6e ", cellValue(m, m.Cepsilon, cell)); break;
      case 'd': appendf(line, "%10.6e ", cellValue(m, m.Cgamma, cell)); break;
      case 'q': appendf(line, "%10.6e ", qualityValue(m, r.col5[static_cast<size_t>(e)], cell)); break;
      case 'h': appendf(line, "%10.6e ", pointLevel(m, i, j, m.ctl.MaxK)); break;
      case 'z': appendf(line, "%10.6e ", pointLevel(m, i, j, 1)); break;
      case 'f':
        appendf(line, "Cont: B I O R %10.6e %10.6e %10.6e %10.6e\n", m.sed.SedBedChangeMass, m.sed.SedInflowMass,
                m.sed.SedOutflowMass, m.eq.MaxResidual[4].load());
        break;
      case 'm':
        if (!haveReference) reference = sourcePoint(m, cell), haveReference = true;
        appendLargestColumn(m, cell, reference, line);
        break;
      case 'a': appendGroupConcentrations(m, line); break;
      default: break;
    }
  }
  line += "\n";
  if (!appendFile(m.path("timeo"), line)) cannotWrite(m, "timeo");
  return 0;
}

}  // namespace nivra
