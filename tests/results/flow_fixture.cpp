/*
 * Fills, overwrites and lists the flow arrays of a model, so that a test can compare the lists
 * taken before and after a file is read back. Both lists keep a fixed order, so equal positions
 * mean the same cell or face.
 */
#include "flow_fixture.h"

#include <cmath>
#include <sstream>

#include "model/fatal.h"

namespace nivra::test {

void fillSyntheticFlow(Model& m) {
  const double level = 1.0;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    m.Cxvel[c] = 0.4 + 0.0123456789 * std::sin(1.7 * c);
    m.Cyvel[c] = 0.0234567891 * std::cos(0.9 * c);
    m.Czvel[c] = -0.00345678912 * std::sin(2.3 * c);
    // The factors 0.5 and 0.3 stay below 1, so k and epsilon are positive in every cell.
    m.Ckinen[c] = 1.23456789e-3 * (1.0 + 0.5 * std::sin(c));
    m.Cepsilon[c] = 2.3456789e-4 * (1.0 + 0.3 * std::cos(c));
    m.Pres[c] = 9810.0 * (level - m.Czcenter[c]) + 0.123456789 * c;
  }
  // The flux comes from the uniform velocity (0.4, 0.01), not from the cell values above; the term
  // 1e-6 * s separates faces of equal area.
  for (int s = 1; s <= m.grid.NoSurfaces; ++s)
    m.Fflux[s] = 1000.0 * (0.4 * m.Fareax[s] + 0.01 * m.Fareay[s]) + 1e-6 * s;
}

void scrambleFlow(Model& m) {
  for (Array<double>* a : {&m.Cxvel, &m.Cyvel, &m.Czvel, &m.Ckinen, &m.Cepsilon, &m.Pres, &m.Cgamma, &m.Cgammaz})
    for (int c = 1; c <= m.grid.NoCells; ++c) (*a)[c] = -999.0;
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = -999.0;
}

std::vector<double> flowFields(const Model& m) {
  std::vector<double> out;
  for (const Array<double>* a : {&m.Cxvel, &m.Cyvel, &m.Czvel, &m.Ckinen, &m.Cepsilon, &m.Pres})
    for (int c = 1; c <= m.grid.NoCells; ++c) out.push_back((*a)[c]);
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) out.push_back(m.Fflux[s]);
  return out;
}

std::vector<double> eddyViscosities(const Model& m) {
  std::vector<double> out;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    out.push_back(m.Cgamma[c]);
    out.push_back(m.Cgammaz[c]);
  }
  return out;
}

// Only FatalExit is caught; another exception passes through to the caller.
std::optional<int> exitCode(const std::function<void()>& fn) {
  try {
    fn();
    return std::nullopt;
  } catch (const FatalExit& e) {
    return e.code;
  }
}

// A final line end adds no empty line, and an empty text gives an empty list.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace nivra::test
