// The families of unstructured model arrays, created in their fixed order
// with the capacities of the control file, and their start values. The
// conditions are taken once, at the call, from the control variables as
// read; an array whose condition does not hold stays null.
#include "runcontrol/unstructured_allocation.h"

#include <algorithm>
#include <initializer_list>

#include "model/array_allocator.h"
#include "model/grid_algorithms.h"
#include "model/model.h"
#include "model/transient.h"

namespace nivra {

namespace {

// Extents of the families, taken from the capacities in force at the call.
struct Extents {
  long long cells, surfaces, points, columns, nested, extraSurfaces;
  long long sizes;       // NoSizes + 1 rows: row 0 the total or the thickness
  long long layers;      // NoLayers + 1 planes
  long long components;  // NoComponents rows
  long long records;     // TimeiRecordsMax + 1 "timei" records
  long long ni, nj;      // structured positions MaxI + 2 by MaxJ + 2
  long long levels;      // MaxK: slots of a neighbour list
};

// The sums with 1LL and 2LL are done in long long, so a capacity near the int limit does not
// overflow. The result is a snapshot of numbers; the family functions still read their conditions
// from the control variables themselves.
Extents extentsOf(const ControlVars& c) {
  Extents e{};
  e.cells = c.MaxCeller;
  e.surfaces = c.MaxFlater;
  e.points = c.MaxPoints;
  e.columns = MaxBedCells(c);
  e.nested = c.MaxNestedElements;
  e.extraSurfaces = c.MaxExtraSurfaces;
  // Three sizes give four rows, 0 to 3, so a size number is used directly as the row index. Layers
  // and "timei" records get their extra slot in the same way.
  e.sizes = c.NoSizes + 1LL;
  e.layers = c.NoLayers + 1LL;
  // No extra row here: component rows run from 0 to NoComponents - 1, unlike the size rows, which
  // start with a row 0 of another meaning.
  e.components = c.NoComponents;
  e.records = c.TimeiRecordsMax + 1LL;
  // MaxI = 10 gives 12 positions, 0 to 11, which leaves one position beyond the range 1 to MaxI at
  // either end.
  e.ni = c.MaxI + 2LL;
  e.nj = c.MaxJ + 2LL;
  e.levels = c.MaxK;
  return e;
}

// Creates one-dimensional arrays of one length in the order given.
template <class T>
bool makeAll(ArrayAllocator& a, long long n, std::initializer_list<Array<T>*> arrays) {
  // Stops at the first array that cannot be had: those before it in the list stay created, those
  // after it are not tried. The list order is therefore the order of creation.
  for (Array<T>* array : arrays)
    if (!a.make(*array, n)) return false;
  return true;
}

// Creates two-dimensional tables of one shape in the order given.
template <class T>
bool makeAll(ArrayAllocator& a, long long n1, long long n2, std::initializer_list<Array2<T>*> arrays) {
  // The overload is chosen by the second extent and the Array2 pointers. The caller decides which
  // index comes first: neighbour lists are cell by slot, size tables are size by cell.
  for (Array2<T>* array : arrays)
    if (!a.make(*array, n1, n2)) return false;
  return true;
}

// The 13-point stencil with second neighbours: K 6 for a horizontal
// velocity component, F 63 1, or the stencil entry 8 that F 63 also sets.
bool secondNeighbours(const ControlVars& c) {
  // Any one of the four switches is enough. equationCoefficients asks twice, for the second set of
  // neighbour lists and for the six single coefficients, so both follow the same rule.
  return c.SecondNeighbourStencil[1] == 1 || c.SecondNeighbourStencil[3] == 1 || c.F63Option == 1 ||
         c.SecondNeighbourStencil[8] == 1;
}

bool cellTopology(Model& m, ArrayAllocator& a, const ControlVars& c, const Extents& e) {
  const long long n = e.cells;
  // Csurfe has been made first; the others follow in table order.
  if (!makeAll<int>(a, n, {&m.Csurfw, &m.Csurfs, &m.Csurfn, &m.Csurft, &m.Csurfb, &m.Ccelle, &m.Ccellw,
                           &m.Ccells, &m.Ccelln, &m.Ccellt, &m.Ccellb, &m.Cpoint1, &m.Cpoint2, &m.Cpoint3,
                           &m.Cpoint4, &m.Cpoint5, &m.Cpoint6, &m.Cpoint7, &m.Cpoint8, &m.C2Dlayer}))
    return false;
  // These two need a capacity of at least 2, while nestedElements creates its tables from 1
  // upwards. Code that uses them has to test for the same bound or for null.
  if (c.MaxNestedElements > 1 && !makeAll<int>(a, n, {&m.Csurfupd, &m.Cnest})) return false;
  if (!makeAll<int>(a, n, {&m.Cgroup, &m.Cwallflag, &m.Ctrekant})) return false;
  if (c.PressureGradientMode == 20 && !makeAll<int>(a, n, {&m.Clink1, &m.Clink2, &m.Clink4, &m.Clink3}))
    return false;
  // Every cell gets MaxK slots in each of the four directions. The coefficient lists made in
  // equationCoefficients have the same shape and the same condition, so a change to the shape here
  // has to be made there too.
  if (c.NestedGrids > 0) {
    if (!makeAll<int>(a, n, {&m.CnoEast, &m.CnoWest, &m.CnoSouth, &m.CnoNorth})) return false;
    if (!makeAll<int>(a, n, e.levels, {&m.CeastList, &m.CwestList, &m.CsouthList, &m.CnorthList})) return false;
  }
  return true;
}

bool cellGeometryAndFlow(Model& m, ArrayAllocator& a, const ControlVars& c, const Extents& e) {
  const long long n = e.cells;
  if (!makeAll<double>(a, n, {&m.Cdxdi, &m.Cdxdj, &m.Cdxdk, &m.Cdydi, &m.Cdydj, &m.Cdydk, &m.Cdzdi,
                              &m.Cdzdj, &m.Cdzdk, &m.Cidist, &m.Cjdist, &m.Ckdist, &m.Cxcenter, &m.Cycenter,
                              &m.Czcenter, &m.CinvAp, &m.Cvol, &m.Cxvel, &m.Cyvel, &m.Czvel, &m.Pres,
                              &m.Ckinen, &m.Cepsilon, &m.CrcCell1, &m.CrcCell2}))
    return false;
  if (!makeAll<double>(a, n, {&m.CfStorage, &m.Cf_oldStorage})) return false;
  // Cf and Cf_old point into the two storages, so they can be set only after both have been
  // created. Should either storage be created again, its pointer has to be taken anew.
  m.Cf = m.CfStorage.data();
  m.Cf_old = m.Cf_oldStorage.data();
  if (!makeAll<double>(a, n, {&m.Cgamma, &m.Cgammaz, &m.Careax, &m.Careay, &m.Careaz, &m.Croughness}))
    return false;
  if (c.VegetationMode > 0 && !a.make(m.Cporosity, n)) return false;
  return true;
}

bool equationCoefficients(Model& m, ArrayAllocator& a, const ControlVars& c, const Extents& e) {
  const long long n = e.cells;
  if (!makeAll<double>(a, n, {&m.Cap, &m.Cae, &m.Caw, &m.Cas, &m.Can, &m.Cat, &m.Cab, &m.CworkSolve,
                              &m.CinvApSolve}))
    return false;
  // The coupled solver's five-row source table replaces the per-size one
  // when there are fewer than five sizes.
  const bool fastSource = c.FastSolver > 0 && c.NoSizes < 5;
  // Csource_size is created at most once, here or in the FastSolver block below. With FastSolver 1
  // and three sizes, fastSource holds, so the coefficient tables get 4 rows here and the source
  // table gets 5 rows below. With five sizes it does not hold, and the source table gets 6 rows
  // here.
  if (c.NoSizes > 1 || c.TransientSediment == 3) {
    if (!makeAll<double>(a, e.sizes, n, {&m.Cat_size, &m.Cab_size, &m.Cap_size})) return false;
    if (!fastSource && !a.make(m.Csource_size, e.sizes, n)) return false;
  }
  if (c.FastSolver > 0) {
    if (!makeAll<double>(a, 5, n, {&m.CfFast, &m.CapFast})) return false;
    // This does not depend on the condition of the per-size block: with FastSolver on, a single
    // size and TransientSediment other than 3, the source table exists although the per-size
    // coefficient tables stay null.
    if (fastSource && !a.make(m.Csource_size, 5, n)) return false;
  }
  if (c.NestedGrids > 0) {
    if (!makeAll<double>(a, n, e.levels, {&m.CaeList, &m.CawList, &m.CasList, &m.CanList})) return false;
    if (secondNeighbours(c) &&
        !makeAll<double>(a, n, e.levels, {&m.CaeList2, &m.CawList2, &m.CasList2, &m.CanList2}))
      return false;
  }
  const bool stencilSurface = c.FreeSurfaceAlgorithm >= 7 && c.FreeSurfaceAlgorithm <= 10;
  // Either reason is enough, and nested grids are not required: free-surface algorithms 7 to 10
  // get these six arrays even when no stencil switch is set.
  if ((secondNeighbours(c) || stencilSurface) &&
      !makeAll<double>(a, n, {&m.Caee, &m.Caww, &m.Cass, &m.Cann, &m.Catt, &m.Cabb}))
    return false;
  return a.make(m.Csource, n);
}

bool oldValues(Model& m, ArrayAllocator& a, const ControlVars& c, const Extents& e) {
  const long long n = e.cells;
  // In a steady run none of the old values exist. The second old level lies inside this block, so
  // SecondOldLevel has no effect on its own.
  if (isTransient(c)) {
    if (!makeAll<double>(a, n, {&m.Cxvel_old, &m.Cyvel_old, &m.Czvel_old, &m.Pres_old, &m.Ckinen_old,
                                &m.Cepsilon_old, &m.Cwork3e4}))
      return false;
    if (c.SecondOldLevel > 0 && !makeAll<double>(a, n, {&m.Cwork3ec, &m.Cwork3f0, &m.Cwork3f4})) return false;
  }
  // The option is cumulative: 1 creates CinvAp2 alone, 2 or more adds the three pseudo velocities.
  if (c.F171Option > 0 && !a.make(m.CinvAp2, n)) return false;
  if (c.F171Option > 1 && !makeAll<double>(a, n, {&m.Cxvel_pseudo, &m.Cyvel_pseudo, &m.Czvel_pseudo})) return false;
  return true;
}

bool concentrations(Model& m, ArrayAllocator& a, const ControlVars& c, const Extents& e) {
  const long long n = e.cells;
  if (!a.make(m.Cconc, e.sizes, n)) return false;
  // The old table has the shape of the current one, so one size and cell index pair fits both; in
  // a steady run it stays null.
  if (isTransient(c) && !a.make(m.Cconc_old, e.sizes, n)) return false;
  if (c.NoComponents > 0) {
    if (!a.make(m.Cquality, e.components, n)) return false;
    if (isTransient(c) && !a.make(m.Cquality_old, e.components, n)) return false;
  }
  return true;
}

bool residuals(Model& m, ArrayAllocator& a, const ControlVars& c, const Extents& e) {
  // A family that is not wanted reports success; returning false would end the chain in
  // createUnstructuredArrays as a failed allocation.
  if (c.ResidualNorm != 1) return true;
  return makeAll<double>(a, e.cells,
                         {&m.Cxvel_res, &m.Cyvel_res, &m.Czvel_res, &m.Cpres_res, &m.Ckinen_res, &m.Cepsilon_res});
}

bool slidesStressesAnd2D(Model& m, ArrayAllocator& a, const ControlVars& c, const Extents& e) {
  const long long n = e.cells;
  // Either mode is enough for the two marker arrays, whereas Cstress below depends on StressMode
  // alone. The same pair of modes governs four column arrays in columns and the zone tables in
  // slideZones, so the three tests have to stay in step.
  if ((c.SlideMode > 0 || c.StressMode > 0) && !(a.make(m.Cmark, n) && a.make(m.Cdebug, n))) return false;
  if (c.StressMode > 0 && !a.make(m.Cstress, 13, n)) return false;
  if (c.ShallowWater2D > 0 && !makeAll<double>(a, 3, n, {&m.C2Dwork1, &m.C2Dwork2, &m.F2Dwork})) return false;
  return true;
}

bool surfaces(Model& m, ArrayAllocator& a, const ControlVars& c, const Extents& e) {
  const long long n = e.surfaces;
  if (!makeAll<int>(a, n, {&m.Fcell1, &m.Fcell2, &m.Fcell1back, &m.Fcell2back, &m.Ftype1, &m.Ftype2,
                           &m.Fflagflow, &m.Fpoint1, &m.Fpoint2, &m.Fpoint3, &m.Fpoint4, &m.Fsign, &m.Fgroup}))
    return false;
  if (!makeAll<double>(a, n, {&m.Fflux, &m.FrcSurf, &m.Fdz, &m.Farea, &m.Fdist1, &m.Fdist2, &m.Fareax,
                              &m.Fareay, &m.Fareaz, &m.Fvec_x, &m.Fvec_y, &m.Fvec_z}))
    return false;
  if (c.ShallowWater2D > 0 && !makeAll<double>(a, 4, n, {&m.F2Dtable1, &m.F2Dtable2})) return false;
  return true;
}

bool points(Model& m, ArrayAllocator& a, const Extents& e) {
  return makeAll<double>(a, e.points, {&m.Px, &m.Py, &m.Pz}) &&
         makeAll<int>(a, e.points, {&m.Plevel, &m.Pi, &m.Pj});
}

bool nestedElements(Model& m, ArrayAllocator& a, const ControlVars& c, const Extents& e) {
  if (c.MaxNestedElements <= 0) return true;
  const long long n = e.nested;
  // NestDonorCell, NestWeight and NestVector share the extents n by 4, so one index pair addresses
  // matching entries in all three; NestVector adds a third index of 3.
  return a.make(m.NestDonorCell, n, 4) && makeAll<int>(a, n, {&m.NestInt1, &m.NestInt2, &m.NestCell, &m.NestInt4}) &&
         a.make(m.NestVector, n, 4, 3) && a.make(m.NestWeight, n, 4) && a.make(m.NestFlux, n);
}

bool gridTables(Model& m, ArrayAllocator& a, const ControlVars& c, const Extents& e) {
  if (c.GridLevels > 0 || c.MgLevelsRequested > 0) {
    // Zero-filled at creation: every map entry starts at 0. The multigrid
    // keeps four children per coarse cell, so F 168 needs the full rows
    // even beside F 152 = 2.
    const int width = c.GridLevels == 2 && c.MgLevelsRequested <= 0 ? 2 : 5;
    // The width is 2 only for GridLevels 2 without a multigrid request. GridLevels 3, or
    // GridLevels 2 together with a request of 3, gives 5.
    if (!a.make(m.MgCellMap, e.cells, width)) return false;
  }
  if (!a.make(m.ExtraSurface, e.extraSurfaces, 2)) return false;
  if (!makeAll<int>(a, e.ni, e.nj, {&m.NoCellsIJ, &m.NoLevelsIJ})) return false;
  // Level L of the coarse grid levels (F 152) is held in plane L - 1; the
  // multigrid (F 168) keeps level L of its hierarchy in layer L, and its
  // level count grows with the largest block, which G 1 bounds.
  const int mgLevels = c.MgLevelsRequested > 0 ? multigridLevelsFor(std::max(c.MaxI, c.MaxJ) + 2) : 0;
  // The plane count covers the largest user of the table. MaxK 11 with no grid levels and no
  // multigrid gives 13 planes; with multigrid, a level count above MaxK raises it, so that the top
  // level still has its plane. Counting only MaxK would let a deep hierarchy on a shallow grid
  // index past the end.
  const long long cellLevels = std::max({c.MaxK, c.MgLevelsRequested, c.GridLevels, mgLevels}) + 2LL;
  if (!a.make(m.CellIJK, e.ni, e.nj, cellLevels)) return false;
  // The point table holds no coarse levels, so MaxK + 2 planes are enough, and it exists only for
  // the grid algorithms that sharedPointColumns accepts.
  if (sharedPointColumns(c.GridAlgorithm) && !a.make(m.PointIJK, e.ni, e.nj, c.MaxK + 2LL))
    return false;
  // One length serves lines in all three directions: MaxI 50, MaxJ 20 and MaxK 11 give 52 entries.
  const long long corrLength = std::max({c.MaxI, c.MaxJ, c.MaxK}) + 2LL;
  if (!makeAll<double>(a, corrLength, {&m.BlockCorrA, &m.BlockCorrB})) return false;
  if ((c.F186Option > 0 || c.BlockCouplingMode == 18 || c.BlockCouplingMode == 19 || c.SurfaceFieldSolver == 2) &&
      !makeAll<double>(a, e.cells, {&m.LineSumA, &m.LineSumB}))
    return false;
  return true;
}

bool timeSeries(Model& m, ArrayAllocator& a, const ControlVars& c, const Extents& e) {
  // Steady runs keep no time series, so all of these tables stay null and the family still counts
  // as successful.
  if (!isTransient(c)) return true;
  const long long r = e.records;
  return makeAll<double>(a, r, {&m.TimeiTime, &m.TimeiTimeStep, &m.TimeiLevel1, &m.TimeiLevel2}) &&
         a.make(m.TimeiSedConc, r, TimeiState::sedConcEntries(c.NoSizes, c.NoMDataSets)) && a.make(m.TimeiWind, r, 3) &&
         makeAll<double>(a, r, {&m.TimeiWqInput, &m.TimeiCompConc}) && a.make(m.TimeiDischarge, r, 10) &&
         a.make(m.TimeiGivenBits, r);
}

bool columnWorkTables(Model& m, ArrayAllocator& a, const ControlVars& c, const Extents& e) {
  if (!makeAll<int>(a, e.ni, e.nj, {&m.ColumnFlag1, &m.ColumnFlag2, &m.ColumnFlag3})) return false;
  if (slopeMarkedColumns(c.GridAlgorithm) &&
      !makeAll<int>(a, e.ni, e.nj, {&m.ColumnWork1, &m.ColumnWork2, &m.ColumnWork3}))
    return false;
  if (!a.make(m.Cbedcell, e.cells)) return false;
  // Modes 0 and 2 exclude each other, so at most one of the two work arrays exists; any other mode
  // creates neither.
  if (c.ExtrapolateMode == 0 && !a.make(m.Cwork3e8, e.cells)) return false;
  if (c.ExtrapolateMode == 2 && !a.make(m.Cwork404, e.cells)) return false;
  return true;
}

bool columns(Model& m, ArrayAllocator& a, const ControlVars& c, const Extents& e) {
  // Several conditions below are tested more than once, for instance LevelRegions and
  // TransientSediment, because the arrays keep their fixed order of creation. Grouping them by
  // condition would change that order.
  const long long b = e.columns;
  if (!makeAll<int>(a, b, {&m.Bcellt, &m.Bcellt_old})) return false;
  if (c.SlideBlockOffset > 0 && !a.make(m.Bwork5d8, b)) return false;
  if (!makeAll<int>(a, b, {&m.SlideColumnMap, &m.Bnocells, &m.Bnocells_old, &m.Bkooi, &m.Bkooj})) return false;
  if ((c.BlockCouplingMode > 0 || c.NestedSurfaceMode > 2) && !a.make(m.Bcolmark, b)) return false;
  if (!makeAll<double>(a, b, {&m.Bdepth, &m.Bdepth_old, &m.Bdebug})) return false;
  // Bsolidfraction, the packing per layer and column, exists only under these three conditions,
  // while BSedDistrib is created in every run. Code that reads the packing has to check for it
  // first.
  if ((c.F255Option > 1 || c.TransientSediment == 3 || c.SlideMode > 0) &&
      !(a.make(m.Bwork538, b) && a.make(m.Bsolidfraction, e.layers, b)))
    return false;
  if (c.CohesionMode > 0 && !a.make(m.Bcohesion, e.layers, b)) return false;
  if (c.CohesionMode == 5 && !a.make(m.BlowestBedLevel, b)) return false;
  if (!makeAll<double>(a, b, {&m.Bformheight, &m.Broughness, &m.BedD90, &m.Bfroude, &m.Bedmove, &m.BgroupFlow,
                              &m.Barea}))
    return false;
  if ((c.SlideMode > 0 || c.StressMode > 0) &&
      !makeAll<double>(a, b, {&m.Bthixolevel, &m.Bwork5d4, &m.Bwork5bc, &m.BslideLevel}))
    return false;
  if ((c.F233Option == 6 || c.F233Option == 7) && !a.make(m.Bwork5ac, b)) return false;
  // Indexed layer, size, column. NoLayers 3 and NoSizes 2 give 4 by 3 by the column count, with
  // row 0 of the size index holding the layer thickness.
  if (!a.make(m.BSedDistrib, e.layers, e.sizes, b)) return false;
  if (!makeAll<double>(a, e.sizes, b, {&m.Bconc, &m.Bsizework2, &m.Bsizework1})) return false;
  if (c.TransientSediment == 3 && !a.make(m.Bsizework3, e.sizes, b)) return false;
  // F79Value1 is both the switch and the number of rows.
  if (c.F79Value1 > 0 && !a.make(m.Bcomp, c.F79Value1, b)) return false;
  if (!a.make(m.Bnolayers, b)) return false;
  if (c.TransientSediment == 3 && !a.make(m.Bslide, e.sizes, b)) return false;
  if ((c.FreeSurfaceAlgorithm == 50 || c.InflowZoneMode > 0) && !a.make(m.Bwork5a0, b)) return false;
  if (c.FreeSurfaceAlgorithm == 50 && !a.make(m.Bwork5a4, b)) return false;
  if (c.GroundwaterMode > 0 && !a.make(m.Bgroundwater, b)) return false;
  if (c.BedAngleMode > 0 && !makeAll<double>(a, b, {&m.BShieldsUp, &m.BSandslide, &m.BLimiter, &m.BShieldsDown}))
    return false;
  if (c.F277Option > 0 && !a.make(m.Bdefect, b)) return false;
  if (c.SurfaceField2D > 0 && !a.make(m.BpathDepthMargin, b)) return false;
  if (c.LevelRegions > 0 && !a.make(m.BregionLevel, b)) return false;
  if (c.F394Option > 0 && !a.make(m.Bgroupflag, b)) return false;
  if (c.LevelRegions > 0 && !a.make(m.BregionDepthMargin, b)) return false;
  if (c.F285Option == 3 && !makeAll<double>(a, b, {&m.Bwork5e8, &m.Bwork5ec})) return false;
  if (c.VegetationMode > 0) {
    if (!a.make(m.Bveg, b, c.VegdataSteps, c.VegdataParam1 + 1LL, c.VegdataParam2)) return false;
    // The time array has one entry more than Bveg has steps, so the two must not be looped over
    // with the same bound.
    if (!a.make(m.Bvegtime, c.VegdataSteps + 1LL)) return false;
  }
  return a.make(m.Bsizework4, e.sizes, b);
}

// The list of slide zones and its per-zone tables, for the slide and
// stress computations.
bool slideZones(Model& m, ArrayAllocator& a, const ControlVars& c) {
  // The zone tables have the fixed length SlideZonesMax, independent of the capacities of the
  // control file.
  if (c.SlideMode <= 0 && c.StressMode <= 0) return true;
  return makeAll<int>(a, SlideZonesMax, {&m.BVal, &m.SlideCenter}) && a.make(m.SlideZoneMeanChange, SlideZonesMax);
}

}  // namespace

// The control variables must be final before this call, as extents and conditions are both read
// from them here. After a failure the arrays already made stay in the model, so Csurfe being
// present does not prove that the rest exists; only the return value tells that.
bool createUnstructuredArrays(Model& m, ArrayAllocator& a) {
  const ControlVars& c = m.ctl;
  const Extents e = extentsOf(c);
  // Csurfe comes first: while it exists the allocation has run.
  if (!a.make(m.Csurfe, e.cells)) return false;
  // The && chain runs from left to right and ends at the first false, so the order of the calls is
  // the order in which the families are created.
  return cellTopology(m, a, c, e) && cellGeometryAndFlow(m, a, c, e) && equationCoefficients(m, a, c, e) &&
         oldValues(m, a, c, e) && concentrations(m, a, c, e) && residuals(m, a, c, e) &&
         slidesStressesAnd2D(m, a, c, e) && surfaces(m, a, c, e) && points(m, a, e) &&
         nestedElements(m, a, c, e) && gridTables(m, a, c, e) && timeSeries(m, a, c, e) &&
         columnWorkTables(m, a, c, e) && columns(m, a, c, e) && slideZones(m, a, c);
}

// To be called after createUnstructuredArrays. Column slot 0 and the thickness row 0 of the bed
// composition are not written here.
void initialiseUnstructuredArrays(Model& m) {
  const ControlVars& c = m.ctl;
  // Initial bed composition of bed layers 0 and 1 of every column slot:
  // grain-size distribution 0 of the N data sets, or all of size 1.
  if (!m.BSedDistrib.null()) {
    // The bounds come from the array itself, so the loops stay inside it whatever the control
    // variables say.
    const long long columns = static_cast<long long>(m.BSedDistrib.extent(2));
    // With NoLayers = 0 the table has a single layer, and only layer 0 is filled.
    const int layers = std::min<int>(2, static_cast<int>(m.BSedDistrib.extent(0)));
    // One is taken off because row 0 holds the thickness: four rows allow sizes 1 to 3.
    const int sizes = std::min<int>(c.NoSizes, static_cast<int>(m.BSedDistrib.extent(1)) - 1);
    for (int l = 0; l < layers; ++l)
      for (int s = 1; s <= sizes; ++s) {
        // Without N data sets and with three sizes the fractions become 1, 0 and 0, which add up
        // to 1. With data sets, a size number at or beyond NSizes gets 0 instead of being looked
        // up outside the range of the fractions.
        double fraction = 0.0;
        if (c.NoNDataSets > 0)
          fraction = s < ControlVars::NSizes ? c.fraction(0, s) : 0.0;
        else
          fraction = s == 1 ? 1.0 : 0.0;
        for (long long b = 1; b < columns; ++b) m.BSedDistrib(l, s, b) = fraction;
      }
  }
  if (!m.BregionLevel.null())
    for (size_t b = 1; b < m.BregionLevel.size(); ++b) m.BregionLevel[b] = -1000.0;
}

}  // namespace nivra
