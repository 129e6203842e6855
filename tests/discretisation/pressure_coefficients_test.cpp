// Coefficients of the pressure-correction equation and the top-cell
// conditions, on the generated box channel.
#include <gtest/gtest.h>

#include <cmath>

#include "discretisation/discretisation.h"
#include "pressure_test_support.h"

namespace nivra {
namespace {

// The coefficient a face gives its cell c1 and its cell c2 (side slots).
double slot1(Model& m, int s) { return sideCoefficients(m, m.Ftype1[s])[m.Fcell1[s]]; }
double slot2(Model& m, int s) { return sideCoefficients(m, m.Ftype2[s])[m.Fcell2[s]]; }
// The distance-weighted inverse of the U equation at face s.
double faceInverse(const Model& m, int s) {
  const double d1 = m.Fdist1[s], d2 = m.Fdist2[s];
  // The weights are crossed: each cell's inverse is multiplied by the other cell's distance, so
  // the nearer cell counts more. With d1 = 1 and d2 = 3 the result is (3 I1 + I2) / 4.
  return (d2 * m.CinvAp[m.Fcell1[s]] + d1 * m.CinvAp[m.Fcell2[s]]) / (d1 + d2);
}

// The inverses differ from cell to cell, because with equal ones any weighting in faceInverse
// would give the same answer. The -7 put in the six side slots makes a skipped face show, since
// neither a zero nor a positive coefficient can be mistaken for it.
struct Channel : test::RangedBox {
  explicit Channel(const test::BoxChannelShape& shape = {}) : RangedBox(shape) {
    test::randomInverseAp(m, 21, 1e-3, 4e-3);
    // Stale values that every face must overwrite.
    for (int d = 1; d <= 6; ++d)
      for (int c = 1; c <= m.grid.NoCells; ++c) sideCoefficients(m, d)[c] = -7.0;
  }
};

test::BoxChannelShape slopingBed() {
  test::BoxChannelShape s;
  s.bedSlope = 0.08;
  return s;
}

TEST(PressureCoefficients, FaceCoefficientIsTheMassFluxPerPascal) {
  Channel ch(slopingBed());
  Model& m = ch.m;
  pressure_coeff(m);
  int interiorFaces = 0;
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
    if (!isInteriorFace(m.mesh, s)) {
      // The one cell of a boundary face has nothing on that side.
      const int c = test::cellBehind(m, s);
      // Cell number 0 stands for no cell, so the side type must come from whichever end of the
      // face holds one.
      const int side = m.Fcell1[s] > 0 ? m.Ftype1[s] : m.Ftype2[s];
      ASSERT_EQ(sideCoefficients(m, side)[c], 0.0) << s;
      continue;
    }
    ++interiorFaces;
    // The area enters squared. For A = 0.5 and an inverse of 0.002, a = 1000 * 0.25 * 0.002 = 0.5.
    const double a = 1000.0 * m.Farea[s] * m.Farea[s] * faceInverse(m, s);
    ASSERT_NEAR(slot1(m, s), a, 1e-12 * a) << s;
    // Compared exactly, not within a tolerance: both cells must receive the same number, or the
    // correction would take a different flux from one cell than it gives the other.
    ASSERT_EQ(slot1(m, s), slot2(m, s)) << s;
  }
  // Guards against a pass in which hardly any face reached the checks above.
  EXPECT_GT(interiorFaces, 50);
}

TEST(PressureCoefficients, FaceForms) {
  struct Form {
    const char* name;
    int f184, f271;
  };
  // The last case sets both switches, and the storage form must win; the expected value below
  // therefore tests f271 before f184.
  for (const Form& f : {Form{"larger inverse", 3, 0}, Form{"area floor", 1, 0}, Form{"top-area floor", 5, 0},
                        Form{"storage", 0, 1}, Form{"storage beats F 184", 3, 1}}) {
    SCOPED_TRACE(f.name);
    Channel ch(slopingBed());
    Model& m = ch.m;
    m.ctl.F184Option = f.f184, m.ctl.InflowZoneMode = f.f271, m.ctl.TimeStep = 2.0;
    // One small lateral face for the area floor.
    const int c = test::cellAt(m, 2, 1, 1), small = m.Csurfe[c];
    double lateral = 0.0;
    int count = 0;
    // The small face is left out here because its old area is still stored; it joins the mean
    // below with its new 0.01. Four other faces of area 1 would give a floor of 0.2 * 4.01 / 5 =
    // 0.1604, which lifts the small face.
    for (int s = 1; s <= m.grid.NoSurfaces; ++s)
      if (isInteriorFace(m.mesh, s) && (m.Ftype1[s] == 2 || m.Ftype1[s] == 3) && s != small) lateral += m.Farea[s], ++count;
    m.Farea[small] = 0.01;
    const double floor = 0.2 * (lateral + 0.01) / (count + 1);
    pressure_coeff(m);
    for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
      if (!isInteriorFace(m.mesh, s)) continue;
      const int c1 = m.Fcell1[s], c2 = m.Fcell2[s];
      double A = m.Farea[s], g = faceInverse(m, s), extra = 0.0;
      if (f.f271 == 1) {
        // Storage goes on lateral faces only; a face between a cell and the one above it gets
        // none. The 2.0 in the divisor is the TimeStep set above. Two top faces of area 1 and a
        // column of 3 cells give 2 * 0.125 / 19.62 / 3 = 0.00425.
        if (m.Ccellt[c1] != c2)
          extra = (m.Farea[m.Csurft[c1]] + m.Farea[m.Csurft[c2]]) * 0.125 / (9.81 * 2.0) / m.Bnocells[m.Cbedcell[c1]];
      } else if (f.f184 == 3) {
        g = std::max(m.CinvAp[c1], m.CinvAp[c2]);
      } else if (f.f184 == 1) {
        A = std::max(A, floor);
      } else if (f.f184 == 5) {
        // Only the top face of c2 sets this floor, yet both slots must still receive the same
        // coefficient.
        A = std::max(A, 0.3 * m.Farea[m.Csurft[c2]]);
      }
      const double a = 1000.0 * A * A * g + extra;
      ASSERT_NEAR(slot1(m, s), a, 1e-12 * a) << s;
      ASSERT_EQ(slot2(m, s), slot1(m, s)) << s;
    }
  }
}

TEST(PressureCoefficients, ShallowFloorOnOneCellColumns) {
  test::BoxChannelShape shape;
  shape.cellsPerColumn = 1;
  shape.waterLevel = 0.1;
  Channel ch(shape);
  Model& m = ch.m;
  m.ctl.F184Option = 2;
  test::randomInverseAp(m, 5, 1e-6, 4e-5);  // a slow momentum response: the floor holds
  pressure_coeff(m);
  int floored = 0;
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
    if (!isInteriorFace(m.mesh, s)) continue;
    const double plain = 1000.0 * m.Farea[s] * m.Farea[s] * faceInverse(m, s);
    // For A = 0.1 and Fdz = 0.1 the floor is 0.1 / sqrt(981) = 0.0032, while an inverse of 2e-5
    // gives a plain coefficient of only 0.0002.
    const double wave = m.Farea[s] / std::sqrt(9810.0 * m.Fdz[s]);
    ASSERT_NEAR(slot1(m, s), std::max(plain, wave), 1e-12 * plain) << s;
    floored += wave > plain;
  }
  EXPECT_GT(floored, 0);
}

TEST(PressureCoefficients, AreaFloorWithoutLateralFacesIsNoFloor) {
  Channel ch;
  Model& m = ch.m;
  m.ctl.F184Option = 1;
  // A range of vertical faces only.
  int s = 1;
  while (!(isInteriorFace(m.mesh, s) && m.Ftype1[s] == 6)) ++s;
  // With the range cut to one vertical face, the mean lateral area has no faces to divide by; the
  // coefficient must come out with the plain area.
  m.grid.FirstSurface = m.grid.LastSurface = s;
  pressure_coeff(m);
  EXPECT_NEAR(slot1(m, s), 1000.0 * m.Farea[s] * m.Farea[s] * faceInverse(m, s), 1e-15);
}

TEST(PressureCoefficients, CellWithThreeEastNeighbours) {
  Channel ch;
  Model& m = ch.m;
  test::makeNeighbourLists(m);
  // Column (1, 1) takes the three cells of column (2, 1) as its east
  // neighbours (as a coarse cell would on a nested grid).
  const int c = test::cellAt(m, 1, 1, 0), first = test::cellAt(m, 2, 1, 0);
  m.CnoEast[c] = 3;
  // Only the first neighbour is stored. The other two are taken as first + 1 and first + 2, which
  // relies on the cells of a column being numbered consecutively.
  m.CeastList(c, 0) = first;
  pressure_coeff(m);
  EXPECT_EQ(m.Cae[c], 0.0);
  for (int k = 0; k < 3; ++k) {
    const int n = first + k, s = m.Csurfw[n];
    // Written out instead of calling faceInverse, which would read the face's own Fcell1; for the
    // upper two faces that is not c. Here c takes the place of the first cell and n that of the
    // second.
    const double a =
        1000.0 * m.Farea[s] * m.Farea[s] * (m.CinvAp[n] * m.Fdist1[s] + m.CinvAp[c] * m.Fdist2[s]) /
        (m.Fdist1[s] + m.Fdist2[s]);
    EXPECT_NEAR(m.CaeList(c, k), a, 1e-12 * a) << k;
    EXPECT_EQ(m.Caw[n], m.CaeList(c, k)) << k;
  }
}

// ---- top-cell conditions ----

struct Column : test::RangedBox {
  explicit Column(int cells, double depth = 1.0) : RangedBox(shape(cells, depth)) {
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      // The source differs in every cell, so a source moved or cleared in the wrong cell is
      // noticed.
      m.Cap[c] = 10.0, m.Cab[c] = 1.0, m.Csource[c] = 0.5 + c;
      m.Pres[c] = 9810.0 * (depth - m.Czcenter[c]);
    }
  }
  // Static because the constructor calls it to build the base class, before the object's own
  // members exist.
  static test::BoxChannelShape shape(int cells, double depth) {
    test::BoxChannelShape s;
    s.columnsX = 2, s.columnsY = 1, s.cellsPerColumn = cells, s.waterLevel = depth;
    return s;
  }
  std::vector<int> column() const { return RangedBox::column(1); }
};

TEST(TopCellConditions, ModesOnATwoCellColumn) {
  struct Case {
    int mode;
    bool tied;
    double topSource, bedSource;  // NaN: unchanged
  };
  // NaN compares unequal even to itself, so the checks below need isnan. A bedSource of -1 is a
  // marker too: the bed cell must end with its own source plus the top cell's.
  const double same = std::nan("");
  for (const Case& k : {Case{-1, false, same, same}, Case{0, true, same, same}, Case{1, true, 0.0, same},
                        Case{2, true, same, 0.0}, Case{-3, true, same, -1.0}, Case{-5, false, same, same}}) {
    SCOPED_TRACE(k.mode);
    Column col(2);
    Model& m = col.m;
    m.ctl.F357Value1 = k.mode;
    const auto cells = col.column();
    const int bed = cells[0], top = cells[1];
    const double topSource = m.Csource[top], bedSource = m.Csource[bed];
    fixTopCellPressure(m, 1, m.grid.NoCells);
    if (k.tied) {
      // A centre coefficient this large swamps the source and any other term, which leaves top
      // correction = Cab / Cap times the bed cell's. With depth 1 the centres lie 0.25 and 0.75
      // below the surface, hence 0.25 / 0.75 = 1/3.
      EXPECT_EQ(m.Cap[top], 1e20);
      // Equal cells: the top correction is a third of the bed cell's.
      const double h = m.Ckdist[top], hb = m.Ckdist[bed];
      EXPECT_DOUBLE_EQ(m.Cab[top] / m.Cap[top], h / (2.0 * h + hb));
      EXPECT_NEAR(m.Cab[top] / m.Cap[top], 1.0 / 3.0, 1e-9);
    } else {
      EXPECT_EQ(m.Cap[top], 10.0);
      EXPECT_EQ(m.Cab[top], 1.0);
    }
    EXPECT_EQ(m.Csource[top], std::isnan(k.topSource) ? topSource : k.topSource);
    EXPECT_EQ(m.Csource[bed], std::isnan(k.bedSource) ? bedSource : k.bedSource == -1.0 ? bedSource + topSource
                                                                                       : k.bedSource);
    EXPECT_EQ(m.Cap[bed], 10.0);
  }
}

TEST(TopCellConditions, OneCellColumns) {
  // A single cell is top and bed at once, so there is nothing to tie it to and its coefficients
  // stay. Modes 1 and 2 both clear its source, and -3 must not add the source to itself.
  for (int mode : {0, -3, 1, 2}) {
    SCOPED_TRACE(mode);
    Column col(1, 0.3);
    Model& m = col.m;
    m.ctl.F357Value1 = mode;
    const int c = col.column()[0];
    const double source = m.Csource[c];
    fixTopCellPressure(m, 1, m.grid.NoCells);
    EXPECT_EQ(m.Cap[c], 10.0);
    EXPECT_EQ(m.Cab[c], 1.0);
    EXPECT_EQ(m.Csource[c], mode == 1 || mode == 2 ? 0.0 : source);
  }
}

TEST(TopCellConditions, PressureWeightedPull) {
  Column col(3, 1.5);
  Model& m = col.m;
  m.ctl.F357Value1 = -2, m.ctl.F357Value2 = 0.5;
  const int top = col.column()[2];
  const double r = m.Pres[top] / (9810.0 * m.Ckdist[top]);  // 1: hydrostatic
  fixTopCellPressure(m, 1, m.grid.NoCells);
  // With r = 1 this is 10 * 1.5 = 15. The neighbour coefficient then builds on the raised value,
  // not on the old 10: 1 + 0.5 * 15 / 3 = 3.5.
  const double cap = 10.0 * (1.0 + 0.5 * std::pow(r, 4));
  EXPECT_NEAR(m.Cap[top], cap, 1e-12);
  EXPECT_NEAR(m.Cab[top], 1.0 + 0.3333333333 * 0.5 * cap * std::pow(r, 4), 1e-12);
}

TEST(TopCellConditions, PullTowardALinearProfile) {
  // With the default weight the pull is a constraint: each upper cell
  // holds the correction of the line through zero at the water surface.
  for (int mode : {3, 9}) {
    SCOPED_TRACE(mode);
    Column col(6, 3.0);
    Model& m = col.m;
    m.ctl.F357Value1 = mode;
    fixTopCellPressure(m, 1, m.grid.NoCells);
    const auto cells = col.column();
    // The mode is the number of cells to pull, limited to the column's 6 cells less 2: mode 3
    // pulls three and mode 9 pulls four. The ratios run 1/3, 3/5, 5/7 and 7/9 downwards.
    const int pulled = std::min(mode, 4);  // never the bed cell or the cell above it
    for (int k = 0; k < 6; ++k) {
      const int x = cells[5 - k];  // k-th from the top
      if (k < pulled) {
        // Depths of the centres: h, 3h, 5h, ... below the surface.
        EXPECT_NEAR(m.Cab[x] / m.Cap[x], (2.0 * k + 1.0) / (2.0 * k + 3.0), 1e-12) << k;
      } else {
        EXPECT_EQ(m.Cap[x], 10.0) << k;
      }
    }
  }
}

TEST(TopCellConditions, ColumnStorageOfTransientFreeSurfaceRuns) {
  Column col(3, 1.5);
  Model& m = col.m;
  m.ctl.TimeStep = 5.0, m.ctl.FreeSurfaceAlgorithm = 2, m.ctl.InnerIterations = 4, m.eq.PressureRelax = 0.25;
  for (int c = 1; c <= m.grid.NoCells; ++c) m.CinvAp[c] = 0.002;
  struct Case {
    int option;
    double added;
  };
  const double area = m.Barea[1];
  // For a plan area of 1, option 1 adds 4 * 0.25 / (9.81 * 5 * 3) = 0.0068 to each of the 3 cells,
  // and option 3 adds 1000 * 0.002 = 2.
  for (const Case& k : {Case{1, 4 * 0.25 * area / (9.81 * 5.0 * 3)}, Case{2, 0.0}, Case{3, 1000.0 * area * area * 0.002}}) {
    SCOPED_TRACE(k.option);
    // addColumnStorage adds to what is there, so without this reset the amounts of earlier options
    // would pile up.
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Cap[c] = 10.0;
    m.ctl.F284Option = k.option;
    addColumnStorage(m, 1, m.grid.NoCells);
    for (int c = 1; c <= m.grid.NoCells; ++c) EXPECT_NEAR(m.Cap[c], 10.0 + k.added, 1e-12) << c;
  }
  // Steady runs have no storage.
  m.ctl.TimeStep = 1e-20;
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cap[c] = 10.0;
  // F284Option is still 3 from the loop. That amount does not depend on the time step, so Cap
  // stays at 10 only if the steady run is recognised as such.
  addColumnStorage(m, 1, m.grid.NoCells);
  EXPECT_EQ(m.Cap[1], 10.0);
}

}  // namespace
}  // namespace nivra
