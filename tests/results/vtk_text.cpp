/*
 * Picks the tables of a legacy VTK text out by their keywords. parseVtk moves one position forward
 * through points, cells and cell types, then looks for the point fields from there. A missing
 * section leaves the position where it was, so a grid without cells still gets its fields read.
 */
#include "vtk_text.h"

#include <cmath>
#include <sstream>

namespace nivra::test {

namespace {

// The number after `keyword` at the start of a line, from `at` on; the
// position after that line is left in `at`. -1 when there is none.
long countAfter(const std::string& text, const std::string& keyword, size_t& at) {
  const size_t k = text.find(keyword, at);
  if (k == std::string::npos) return -1;
  at = text.find('\n', k);
  at = at == std::string::npos ? text.size() : at + 1;
  // stol stops at the first character after the number: "CELLS 6 54" gives 6.
  return std::stol(text.substr(k + keyword.size()));
}

}  // namespace

VtkText parseVtk(const std::string& text) {
  VtkText v;
  size_t at = 0;
  const long points = countAfter(text, "POINTS ", at);
  std::istringstream in(text.substr(at));
  for (long p = 0; p < points; ++p) {
    std::array<double, 3> xyz{};
    if (!(in >> xyz[0] >> xyz[1] >> xyz[2])) break;
    v.points.push_back(xyz);
  }
  const long cells = countAfter(text, "CELLS ", at);
  // str() replaces the text but keeps the error flags, so a read that hit the end would make the
  // next ones fail without clear().
  in.clear();
  in.str(text.substr(at));
  for (long c = 0; c < cells; ++c) {
    int n = 0;
    if (!(in >> n)) break;
    std::vector<int> ids(static_cast<size_t>(n));
    for (int& id : ids) in >> id;
    v.cells.push_back(ids);
  }
  const long types = countAfter(text, "CELL_TYPES ", at);
  in.clear();
  in.str(text.substr(at));
  for (long c = 0, t = 0; c < types && in >> t; ++c) v.cellTypes.push_back(static_cast<int>(t));
  // The position is not moved here, so VECTORS and SCALARS may come in either order.
  const size_t vectors = text.find("VECTORS ", at);
  if (vectors != std::string::npos) {
    in.clear();
    in.str(text.substr(text.find('\n', vectors) + 1));
    for (long p = 0; p < points; ++p) {
      std::array<double, 3> u{};
      if (!(in >> u[0] >> u[1] >> u[2])) break;
      v.velocity.push_back(u);
    }
  }
  for (size_t s = text.find("\nSCALARS ", at); s != std::string::npos; s = text.find("\nSCALARS ", s + 1)) {
    const size_t end = text.find('\n', s + 1);
    // Drops both line ends: with s = 10 and end = 30 it takes 19 characters from 11 on.
    v.fieldLines.push_back(text.substr(s + 1, end - s - 1));
    const size_t table = text.find('\n', end + 1);  // after "LOOKUP_TABLE default"
    in.clear();
    in.str(text.substr(table + 1));
    std::vector<double> values;
    for (long p = 0; p < points; ++p) {
      double x;
      if (!(in >> x)) break;
      values.push_back(x);
    }
    // Stored even when short, so fields[i] stays with fieldLines[i].
    v.fields.push_back(values);
  }
  return v;
}

// Each coordinate is compared by itself, limits included, and the lowest id wins among coinciding
// points.
int pointAt(const VtkText& vtk, double x, double y, double z, double tolerance) {
  for (size_t p = 0; p < vtk.points.size(); ++p) {
    const auto& q = vtk.points[p];
    if (std::fabs(q[0] - x) <= tolerance && std::fabs(q[1] - y) <= tolerance && std::fabs(q[2] - z) <= tolerance)
      return static_cast<int>(p);
  }
  return -1;
}

}  // namespace nivra::test
