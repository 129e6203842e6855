/*
 * Sets up a model that reads a grid file under control values taken from elsewhere, and turns what
 * the read stored into one flat list of numbers. A test can take that list before and after a read
 * and compare the two as plain vectors. The values carry no labels, so two lists match up only
 * because every call walks the model in the same order.
 */
#include "grid_file_case.h"

#include <gtest/gtest.h>

#include "results/results.h"
#include "runcontrol/runcontrol.h"
#include "wiring/wiring.h"

namespace nivra::test {

BoxChannelShape gridFileChannel() {
  BoxChannelShape s;
  s.columnsX = 4;
  s.columnsY = 3;
  s.cellsPerColumn = 2;
  s.dx = 2.5;
  s.dy = 1.0;
  // A slope of 0.04 over dx = 2.5 gives the bed its fall of 0.1 per grid line.
  s.bedSlope = 0.04;
  s.waterLevel = 1.5;
  return s;
}

// The folder is declared before the model, so its path exists when the model is built. The control
// values go in before the arrays are allocated. A constructor cannot use ASSERT_EQ, so a failed
// allocation is recorded and the test runs on.
ReadingCase::ReadingCase(const ControlVars& ctl) : model(std::make_unique<Model>(dir.path())), m(*model) {
  wireServices(m);
  m.ctl = ctl;
  m.log.create();
  EXPECT_EQ(allocateStructuredArrays(m), 0);
}

Outcome ReadingCase::read() {
  return outcomeOf([&] { return ReadUnstructure(m); });
}

namespace {

template <class A>
void append(std::vector<double>& out, const A& a) {
  for (size_t k = 0; k < a.size(); ++k) out.push_back(static_cast<double>(a[k]));
}

}  // namespace

// A NaN in the list makes even two copies of an unchanged model compare unequal.
std::vector<double> gridState(const Model& m) {
  std::vector<double> s;
  const GridState& g = m.grid;
  for (int v : {g.NoCells, g.NoSurfaces, g.NoPoints, g.NoBlocks, g.NoConnections, g.NoExtraSurfaces, g.NoNestedElements,
                g.NoCellsBase, g.SavedNoSurfaces, g.SavedNoBlocks, g.SavedNoConnections, g.SavedNoExtraSurfaces,
                g.UnstrucVersion, g.NoColumns})
    s.push_back(v);
  // The casts are needed because a braced list of double refuses a non-constant int.
  for (const Block& b : g.blocks)
    for (double v :
         {double(b.istart),    double(b.iend),    double(b.jstart),    double(b.jend),    double(b.level),
          double(b.kstart),    double(b.kend),    double(b.option1),   double(b.option2), double(b.option3),
          double(b.cellstart), double(b.cellend), double(b.surfstart), double(b.surfend), double(b.pointstart),
          double(b.pointend),  double(b.skip),    b.thickness,         b.zhigh,           double(b.active)})
      s.push_back(v);
  for (const Connection& c : g.connections)
    for (int v : {c.i1, c.j1, c.i2, c.j2}) s.push_back(v);
  for (const DischargeGroup& d : m.flow.groups) {
    for (double v : {double(d.inflow), double(d.zeroGradient), double(d.component), double(d.levelFrom),
                     double(d.levelTo), double(d.surfaces), double(d.xyno), d.discharge, d.concentration})
      s.push_back(v);
    append(s, d.surfaceList);
    append(s, d.xPoint);
    append(s, d.yPoint);
  }
  for (const SurfaceSource& src : m.SurfaceSources) {
    for (double v : {double(src.component), double(src.noCells), src.value}) s.push_back(v);
    append(s, src.cells);
  }
  // Pointers keep the arrays from being copied; one list takes a single element type, hence the
  // separate loop below.
  for (const auto* a :
       {&m.Csurfe,  &m.Csurfw,  &m.Csurfs,   &m.Csurfn,   &m.Csurft,   &m.Csurfb,  &m.Ccelle,  &m.Ccellw,
        &m.Ccells,  &m.Ccelln,  &m.Ccellt,   &m.Ccellb,   &m.Cpoint1,  &m.Cpoint2, &m.Cpoint3, &m.Cpoint4,
        &m.Cpoint5, &m.Cpoint6, &m.Cpoint7,  &m.Cpoint8,  &m.Fpoint1,  &m.Fpoint2, &m.Fpoint3, &m.Fpoint4,
        &m.Fcell1,  &m.Fcell2,  &m.NestInt1, &m.NestInt2, &m.NestCell, &m.NestInt4})
    append(s, *a);
  for (const auto* a : {&m.Px, &m.Py, &m.Pz, &m.NestFlux}) append(s, *a);
  // The extents of Zgrid bound the other tables here too, so those must be at least as large in i
  // and j.
  for (size_t i = 0; i < m.Zgrid.extent(0); ++i)
    for (size_t j = 0; j < m.Zgrid.extent(1); ++j) {
      s.push_back(m.Xgrid(i, j));
      s.push_back(m.Ygrid(i, j));
      for (size_t k = 0; k < m.Zgrid.extent(2); ++k) s.push_back(m.Zgrid(i, j, k));
      // Only planes 0 and 3 are taken; a change in another plane does not show.
      s.push_back(m.BedIJ(0, i, j));
      s.push_back(m.BedIJ(3, i, j));
    }
  for (size_t e = 0; e < m.ExtraSurface.rows(); ++e) {
    s.push_back(m.ExtraSurface(e, 0));
    s.push_back(m.ExtraSurface(e, 1));
  }
  return s;
}

// "a" and "b" give "a\nb\n"; no lines give an empty text.
std::string joinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

}  // namespace nivra::test
