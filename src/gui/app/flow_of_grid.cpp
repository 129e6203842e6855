#include "gui/app/flow_of_grid.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "model/model.h"

namespace nivra::gui {

namespace {

// FNV-1a of 64 bits, a word of eight bytes at a time (a grid of a million
// cells is weighed in milliseconds).
struct Fingerprint {
  std::uint64_t h = 14695981039346656037ull;
  void word(std::uint64_t w) { h = (h ^ w) * 1099511628211ull; }
  void bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    std::size_t k = 0;
    for (; k + 8 <= n; k += 8) {
      std::uint64_t w;
      std::memcpy(&w, b + k, 8);
      word(w);
    }
    for (; k < n; ++k) word(b[k]);
  }
  template <class T>
  void value(const T& v) {
    bytes(&v, sizeof v);
  }
  // Entries 1..n of a per-cell or per-point array, as far as it holds them.
  template <class T>
  void cells(const Array<T>& a, int n) {
    const std::size_t held = a.size() > 0 ? std::min<std::size_t>(a.size() - 1, n > 0 ? n : 0) : 0;
    value(held);
    if (held > 0) bytes(a.data() + 1, held * sizeof(T));
  }
};

}  // namespace

std::uint64_t gridFingerprint(const Model& m) {
  const GridState& g = m.grid;
  Fingerprint f;
  for (int v : {g.NoCells, g.NoSurfaces, g.NoPoints}) f.value(v);
  for (const Array<int>* corner : {&m.Cpoint1, &m.Cpoint2, &m.Cpoint3, &m.Cpoint4, &m.Cpoint5, &m.Cpoint6,
                                   &m.Cpoint7, &m.Cpoint8})
    f.cells(*corner, g.NoCells);
  for (const Array<double>* coordinate : {&m.Px, &m.Py, &m.Pz}) f.cells(*coordinate, g.NoPoints);
  return f.h;
}

void endFlowOfOldGrid(Model& m) {
  for (Array<double>* a : {&m.Cxvel, &m.Cyvel, &m.Czvel, &m.Pres, &m.Ckinen, &m.Cepsilon, &m.CinvAp, &m.Cxvel_old,
                           &m.Cyvel_old, &m.Czvel_old, &m.Pres_old, &m.Ckinen_old, &m.Cepsilon_old, &m.CinvApSolve,
                           &m.CinvAp2, &m.Fflux})
    if (!a->null()) std::fill(a->data(), a->data() + a->size(), 0.0);
  // The concentrations were carried by the old cells' water too.
  for (Array2<double>* a : {&m.Cconc, &m.Cconc_old, &m.Cquality, &m.Cquality_old})
    if (!a->null()) std::fill(a->row(0), a->row(0) + a->rows() * a->cols(), 0.0);
  // the values a run starts from, each from its one definition
  const FlowState start{};
  FlowState& f = m.flow;
  f.HaveFlowField = start.HaveFlowField;
  f.ResultFileRead = start.ResultFileRead;
  f.AlldataRead = start.AlldataRead;
  f.VelocitiesSolved = start.VelocitiesSolved;
  f.Iter = start.Iter;
  f.ZRef = start.ZRef;
  f.ZRef2 = start.ZRef2;
  f.ZRef2Group = start.ZRef2Group;
  f.PRef = start.PRef;
  f.PRef2 = start.PRef2;
  f.OutflowGroup = start.OutflowGroup;
  f.SurfaceRefState = start.SurfaceRefState;
  f.SurfaceVolumeChange = start.SurfaceVolumeChange;
  f.FlushCount = start.FlushCount;
  f.ResMax = start.ResMax;
  f.ResMaxOld = start.ResMaxOld;
  const EquationState fresh{};
  EquationState& e = m.eq;
  e.MaxResidual = fresh.MaxResidual;
  e.ResidualRef = fresh.ResidualRef;
  e.ContinuityDefect = fresh.ContinuityDefect;
  e.DefMax = fresh.DefMax;
  e.DefectCell = fresh.DefectCell;
  m.flags.FlowGiven = 0;
}

}  // namespace nivra::gui
