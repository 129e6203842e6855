// The model arrays: which exist after the allocation and with which extents,
// their order of creation, their start values, the memory report and the
// failure paths.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "model/fatal.h"
#include "model/model.h"
#include "runcontrol/runcontrol.h"
#include "support/control_fixture.h"
#include "support/fatal_exit.h"
#include "support/recording_services.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

// ---- the unstructured arrays as the model's documentation lists them ----

// Symbols of the extents, resolved with the capacities of a case.
namespace dim {
// The symbols are negative so that they cannot clash with a literal extent: a row may mix both, as
// in {5, C} or {N, 4, 3}, and Caps::resolve replaces the symbols and passes other numbers through.
// A new symbol needs its own unused negative value and a case in resolve; without the case it
// would be cast to a huge size_t.
constexpr long long C = -1;    // MaxCeller
constexpr long long F = -2;    // MaxFlater
constexpr long long P = -3;    // MaxPoints
constexpr long long N = -4;    // MaxNestedElements
constexpr long long X = -5;    // MaxExtraSurfaces
constexpr long long B = -6;    // (MaxI + 3)(MaxJ + 3) columns
constexpr long long S = -7;    // NoSizes + 1
constexpr long long L = -8;    // NoLayers + 1
constexpr long long Q = -9;    // NoComponents
constexpr long long R = -10;   // TimeiRecordsMax + 1
constexpr long long I = -11;   // MaxI + 2
constexpr long long J = -12;   // MaxJ + 2
constexpr long long K = -13;   // MaxK
constexpr long long K2 = -14;  // MaxK + 2
// The deepest of four level counts sets this extent, so raising one of them changes the array only
// when it overtakes the other three.
constexpr long long LEV = -15; // max(MaxK, MgLevelsRequested, GridLevels, multigrid levels) + 2
constexpr long long M = -16;   // max(MaxI, MaxJ, MaxK) + 2
constexpr long long W = -17;   // F79Value1
constexpr long long VS = -18;  // VegdataSteps
constexpr long long VP1 = -19; // VegdataParam1 + 1
constexpr long long VP2 = -20; // VegdataParam2
constexpr long long VS1 = -21; // VegdataSteps + 1
// With one size 9 * 1 + 1 = 10 falls under the minimum and gives 20; with three sizes it is 28 and
// with five sizes 46.
constexpr long long TS = -22;  // every size of nine inflow groups after entry 0, at least 20
}  // namespace dim

// Capacities a case is expected to run with. The initial values are those of an empty control
// text, so Caps{} describes the default run. A case that changes a capacity in the control text or
// in ControlVars has to change it here as well, or the expected extents no longer belong to that
// run.
struct Caps {
  long long cells = 50000, surfaces = 80000, points = 50000, nested = 10000, extra = 1000;
  long long maxI = 300, maxJ = 300, maxK = 11, sizes = 1, layers = 2, components = 0, records = 200;
  long long mg = 0, levels = 0, f79 = 0, vegP1 = 1, vegP2 = 4, vegSteps = 1;

  // With F 168 the cell map holds every level the multigrid can build on
  // the largest block G 1 allows: trunc(ln(max(MaxI, MaxJ) + 2)) + 3.
  long long multigridLevels() const {
    // Without a multigrid request the term is 0 and cannot win the maximum taken for LEV.
    if (mg <= 0) return 0;
    // The logarithm is taken in float and cut off, not rounded. For MaxI 6 and MaxJ 5, ln(8) =
    // 2.08 gives 2 + 3 = 5, which exceeds MaxK 4, so even a request for one level deepens CellIJK
    // from 6 to 7. For the default 300 x 300, ln(302) = 5.71 gives 8, which stays below MaxK 11.
    return static_cast<long long>(std::log(static_cast<float>(std::max(maxI, maxJ) + 2))) + 3;
  }

  // Turns one entry of a row's dims into a number of elements. It reads the capacities as they are
  // at the moment of the call, so they must be final before an Expected is built from them.
  size_t resolve(long long d) const {
    using namespace dim;
    switch (d) {
      case C: return cells;
      case F: return surfaces;
      case P: return points;
      case N: return nested;
      case X: return extra;
      // Two more slots than cells would need in a direction plus one: MaxI 6 and MaxJ 5 give 9 * 8
      // = 72 columns, the defaults 303 * 303 = 91809.
      case B: return (maxI + 3) * (maxJ + 3);
      case S: return sizes + 1;
      case L: return layers + 1;
      case Q: return components;
      case R: return records + 1;
      case I: return maxI + 2;
      case J: return maxJ + 2;
      case K: return maxK;
      case K2: return maxK + 2;
      // The initializer list needs one common type, which holds because the four members and
      // functions compared are long long.
      case LEV: return std::max({maxK, mg, levels, multigridLevels()}) + 2;
      case M: return std::max({maxI, maxJ, maxK}) + 2;
      case W: return f79;
      case VS: return vegSteps;
      case VP1: return vegP1 + 1;
      case VP2: return vegP2;
      case VS1: return vegSteps + 1;
      case TS: return std::max(20LL, 9 * sizes + 1);
      // Literal extents such as the 13 of Cstress or the 3000 of BVal arrive here and are used
      // unchanged.
      default: return static_cast<size_t>(d);
    }
  }
};

// Capacities of the small cases: F 65 200 300 250 20 10 and G 1 6 5 4 1.
const char* const SmallCase = "F 65 200 300 250 20 10\nG 1 6 5 4 1\n";
// Has to agree with the numbers in SmallCase, since the tests compare one against the other. The
// fifth G number, one size, is already the initial value of Caps and is therefore not set again.
Caps smallCaps() {
  Caps k;
  k.cells = 200, k.surfaces = 300, k.points = 250, k.nested = 20, k.extra = 10;
  k.maxI = 6, k.maxJ = 5, k.maxK = 4;
  return k;
}

// Expected starts from the rows that are not Cond, so Always and Default are treated alike by the
// code; the difference tells the reader which arrays an option can take away again.
enum Kind {
  Always,   // created whatever the control file says
  Default,  // conditional, and the condition holds with default control values
  Cond,     // conditional, off by default
};

// One array of the table. The element type is known to the test by its size alone, and dims may
// hold symbols of namespace dim next to plain numbers, outermost extent first.
struct Row {
  const char* name;
  size_t element;
  std::vector<long long> dims;
  Kind kind;
};

// Every unstructured array in its order of creation.
const std::vector<Row>& unstructuredTable() {
  using namespace dim;
  // The table is a function-local static, built at the first call and kept until the program ends,
  // so the references that rowOf hands out stay valid. The order of the rows matters: the
  // creation-order test allocates under a growing limit and expects the arrays to appear in
  // exactly this sequence.
  const size_t i4 = sizeof(int), d8 = sizeof(double);
  static const std::vector<Row> rows = {
      // 1. cell topology
      {"Csurfe", i4, {C}, Always}, {"Csurfw", i4, {C}, Always}, {"Csurfs", i4, {C}, Always},
      {"Csurfn", i4, {C}, Always}, {"Csurft", i4, {C}, Always}, {"Csurfb", i4, {C}, Always},
      {"Ccelle", i4, {C}, Always}, {"Ccellw", i4, {C}, Always}, {"Ccells", i4, {C}, Always},
      {"Ccelln", i4, {C}, Always}, {"Ccellt", i4, {C}, Always}, {"Ccellb", i4, {C}, Always},
      {"Cpoint1", i4, {C}, Always}, {"Cpoint2", i4, {C}, Always}, {"Cpoint3", i4, {C}, Always},
      {"Cpoint4", i4, {C}, Always}, {"Cpoint5", i4, {C}, Always}, {"Cpoint6", i4, {C}, Always},
      {"Cpoint7", i4, {C}, Always}, {"Cpoint8", i4, {C}, Always}, {"C2Dlayer", i4, {C}, Always},
      {"Csurfupd", i4, {C}, Default}, {"Cnest", i4, {C}, Default},
      {"Cgroup", i4, {C}, Always}, {"Cwallflag", i4, {C}, Always}, {"Ctrekant", i4, {C}, Always},
      {"Clink1", i4, {C}, Cond}, {"Clink2", i4, {C}, Cond}, {"Clink4", i4, {C}, Cond}, {"Clink3", i4, {C}, Cond},
      {"CnoEast", i4, {C}, Cond}, {"CnoWest", i4, {C}, Cond}, {"CnoSouth", i4, {C}, Cond},
      {"CnoNorth", i4, {C}, Cond},
      {"CeastList", i4, {C, K}, Cond}, {"CwestList", i4, {C, K}, Cond}, {"CsouthList", i4, {C, K}, Cond},
      {"CnorthList", i4, {C, K}, Cond},
      // 2. cell geometry and flow variables
      {"Cdxdi", d8, {C}, Always}, {"Cdxdj", d8, {C}, Always}, {"Cdxdk", d8, {C}, Always},
      {"Cdydi", d8, {C}, Always}, {"Cdydj", d8, {C}, Always}, {"Cdydk", d8, {C}, Always},
      {"Cdzdi", d8, {C}, Always}, {"Cdzdj", d8, {C}, Always}, {"Cdzdk", d8, {C}, Always},
      {"Cidist", d8, {C}, Always}, {"Cjdist", d8, {C}, Always}, {"Ckdist", d8, {C}, Always},
      {"Cxcenter", d8, {C}, Always}, {"Cycenter", d8, {C}, Always}, {"Czcenter", d8, {C}, Always},
      {"CinvAp", d8, {C}, Always}, {"Cvol", d8, {C}, Always}, {"Cxvel", d8, {C}, Always},
      {"Cyvel", d8, {C}, Always}, {"Czvel", d8, {C}, Always}, {"Pres", d8, {C}, Always},
      {"Ckinen", d8, {C}, Always}, {"Cepsilon", d8, {C}, Always}, {"CrcCell1", d8, {C}, Always},
      {"CrcCell2", d8, {C}, Always}, {"Cf", d8, {C}, Always}, {"Cf_old", d8, {C}, Always},
      {"Cgamma", d8, {C}, Always}, {"Cgammaz", d8, {C}, Always}, {"Careax", d8, {C}, Always},
      {"Careay", d8, {C}, Always}, {"Careaz", d8, {C}, Always}, {"Croughness", d8, {C}, Always},
      {"Cporosity", d8, {C}, Cond},
      // 3. equation coefficients
      {"Cap", d8, {C}, Always}, {"Cae", d8, {C}, Always}, {"Caw", d8, {C}, Always},
      {"Cas", d8, {C}, Always}, {"Can", d8, {C}, Always}, {"Cat", d8, {C}, Always},
      {"Cab", d8, {C}, Always}, {"CworkSolve", d8, {C}, Always}, {"CinvApSolve", d8, {C}, Always},
      {"Cat_size", d8, {S, C}, Cond}, {"Cab_size", d8, {S, C}, Cond}, {"Cap_size", d8, {S, C}, Cond},
      {"Csource_size", d8, {S, C}, Cond},
      {"CfFast", d8, {5, C}, Cond}, {"CapFast", d8, {5, C}, Cond},
      {"CaeList", d8, {C, K}, Cond}, {"CawList", d8, {C, K}, Cond}, {"CasList", d8, {C, K}, Cond},
      {"CanList", d8, {C, K}, Cond},
      {"CaeList2", d8, {C, K}, Cond}, {"CawList2", d8, {C, K}, Cond}, {"CasList2", d8, {C, K}, Cond},
      {"CanList2", d8, {C, K}, Cond},
      {"Caee", d8, {C}, Cond}, {"Caww", d8, {C}, Cond}, {"Cass", d8, {C}, Cond}, {"Cann", d8, {C}, Cond},
      {"Catt", d8, {C}, Cond}, {"Cabb", d8, {C}, Cond},
      {"Csource", d8, {C}, Always},
      // 4. old values and velocity correction
      {"Cxvel_old", d8, {C}, Cond}, {"Cyvel_old", d8, {C}, Cond}, {"Czvel_old", d8, {C}, Cond},
      {"Pres_old", d8, {C}, Cond}, {"Ckinen_old", d8, {C}, Cond}, {"Cepsilon_old", d8, {C}, Cond},
      {"Cwork3e4", d8, {C}, Cond},
      {"Cwork3ec", d8, {C}, Cond}, {"Cwork3f0", d8, {C}, Cond}, {"Cwork3f4", d8, {C}, Cond},
      {"CinvAp2", d8, {C}, Cond},
      {"Cxvel_pseudo", d8, {C}, Cond}, {"Cyvel_pseudo", d8, {C}, Cond}, {"Czvel_pseudo", d8, {C}, Cond},
      // 5. transported concentrations
      {"Cconc", d8, {S, C}, Always}, {"Cconc_old", d8, {S, C}, Cond},
      {"Cquality", d8, {Q, C}, Cond}, {"Cquality_old", d8, {Q, C}, Cond},
      // 6. residuals (F 153 defaults to 1)
      {"Cxvel_res", d8, {C}, Default}, {"Cyvel_res", d8, {C}, Default}, {"Czvel_res", d8, {C}, Default},
      {"Cpres_res", d8, {C}, Default}, {"Ckinen_res", d8, {C}, Default}, {"Cepsilon_res", d8, {C}, Default},
      // 7. slides, stresses and the two-dimensional solver
      {"Cmark", i4, {C}, Cond}, {"Cdebug", d8, {C}, Cond}, {"Cstress", d8, {13, C}, Cond},
      {"C2Dwork1", d8, {3, C}, Cond}, {"C2Dwork2", d8, {3, C}, Cond}, {"F2Dwork", d8, {3, C}, Cond},
      // 8. surfaces
      {"Fcell1", i4, {F}, Always}, {"Fcell2", i4, {F}, Always}, {"Fcell1back", i4, {F}, Always},
      {"Fcell2back", i4, {F}, Always}, {"Ftype1", i4, {F}, Always}, {"Ftype2", i4, {F}, Always},
      {"Fflagflow", i4, {F}, Always}, {"Fpoint1", i4, {F}, Always}, {"Fpoint2", i4, {F}, Always},
      {"Fpoint3", i4, {F}, Always}, {"Fpoint4", i4, {F}, Always}, {"Fsign", i4, {F}, Always},
      {"Fgroup", i4, {F}, Always},
      {"Fflux", d8, {F}, Always}, {"FrcSurf", d8, {F}, Always}, {"Fdz", d8, {F}, Always},
      {"Farea", d8, {F}, Always}, {"Fdist1", d8, {F}, Always}, {"Fdist2", d8, {F}, Always},
      {"Fareax", d8, {F}, Always}, {"Fareay", d8, {F}, Always}, {"Fareaz", d8, {F}, Always},
      {"Fvec_x", d8, {F}, Always}, {"Fvec_y", d8, {F}, Always}, {"Fvec_z", d8, {F}, Always},
      {"F2Dtable1", d8, {4, F}, Cond}, {"F2Dtable2", d8, {4, F}, Cond},
      // 9. points
      {"Px", d8, {P}, Always}, {"Py", d8, {P}, Always}, {"Pz", d8, {P}, Always},
      {"Plevel", i4, {P}, Always}, {"Pi", i4, {P}, Always}, {"Pj", i4, {P}, Always},
      // 10. nested elements (F 65 value 4 defaults to 10000)
      {"NestDonorCell", i4, {N, 4}, Default}, {"NestInt1", i4, {N}, Default}, {"NestInt2", i4, {N}, Default},
      {"NestCell", i4, {N}, Default}, {"NestInt4", i4, {N}, Default}, {"NestVector", d8, {N, 4, 3}, Default},
      {"NestWeight", d8, {N, 4}, Default}, {"NestFlux", d8, {N}, Default},
      // 11. multigrid maps and grid-generator tables
      {"MgCellMap", i4, {C, 5}, Cond}, {"ExtraSurface", i4, {X, 2}, Always},
      {"NoCellsIJ", i4, {I, J}, Always}, {"NoLevelsIJ", i4, {I, J}, Always},
      {"CellIJK", i4, {I, J, LEV}, Always}, {"PointIJK", i4, {I, J, K2}, Cond},
      {"BlockCorrA", d8, {M}, Always}, {"BlockCorrB", d8, {M}, Always},
      {"LineSumA", d8, {C}, Cond}, {"LineSumB", d8, {C}, Cond},
      // 12. "timei" records of a transient run
      {"TimeiTime", d8, {R}, Cond}, {"TimeiTimeStep", d8, {R}, Cond}, {"TimeiLevel1", d8, {R}, Cond},
      {"TimeiLevel2", d8, {R}, Cond}, {"TimeiSedConc", d8, {R, TS}, Cond}, {"TimeiWind", d8, {R, 3}, Cond},
      {"TimeiWqInput", d8, {R}, Cond}, {"TimeiCompConc", d8, {R}, Cond}, {"TimeiDischarge", d8, {R, 10}, Cond},
      {"TimeiGivenBits", i4, {R}, Cond},
      // 13. column work tables, cell-to-column map (F 147 value 2 defaults to 2)
      {"ColumnFlag1", i4, {I, J}, Always}, {"ColumnFlag2", i4, {I, J}, Always},
      {"ColumnFlag3", i4, {I, J}, Always},
      {"ColumnWork1", i4, {I, J}, Cond}, {"ColumnWork2", i4, {I, J}, Cond}, {"ColumnWork3", i4, {I, J}, Cond},
      {"Cbedcell", i4, {C}, Always}, {"Cwork3e8", d8, {C}, Cond}, {"Cwork404", d8, {C}, Default},
      // 14. columns
      {"Bcellt", i4, {B}, Always}, {"Bcellt_old", i4, {B}, Always}, {"Bwork5d8", i4, {B}, Cond},
      {"SlideColumnMap", i4, {B}, Always}, {"Bnocells", i4, {B}, Always}, {"Bnocells_old", i4, {B}, Always},
      {"Bkooi", i4, {B}, Always}, {"Bkooj", i4, {B}, Always}, {"Bcolmark", i4, {B}, Cond},
      {"Bdepth", d8, {B}, Always}, {"Bdepth_old", d8, {B}, Always}, {"Bdebug", d8, {B}, Always},
      {"Bwork538", d8, {B}, Cond}, {"Bsolidfraction", d8, {L, B}, Cond}, {"Bcohesion", d8, {L, B}, Cond},
      {"BlowestBedLevel", d8, {B}, Cond},
      {"Bformheight", d8, {B}, Always}, {"Broughness", d8, {B}, Always}, {"BedD90", d8, {B}, Always},
      {"Bfroude", d8, {B}, Always}, {"Bedmove", d8, {B}, Always}, {"BgroupFlow", d8, {B}, Always},
      {"Barea", d8, {B}, Always},
      {"Bthixolevel", d8, {B}, Cond}, {"Bwork5d4", d8, {B}, Cond}, {"Bwork5bc", d8, {B}, Cond},
      {"BslideLevel", d8, {B}, Cond},
      {"Bwork5ac", d8, {B}, Cond},
      {"BSedDistrib", d8, {L, S, B}, Always}, {"Bconc", d8, {S, B}, Always},
      {"Bsizework2", d8, {S, B}, Always}, {"Bsizework1", d8, {S, B}, Always},
      {"Bsizework3", d8, {S, B}, Cond}, {"Bcomp", d8, {W, B}, Cond}, {"Bnolayers", i4, {B}, Always},
      {"Bslide", d8, {S, B}, Cond}, {"Bwork5a0", d8, {B}, Cond}, {"Bwork5a4", d8, {B}, Cond},
      {"Bgroundwater", d8, {B}, Cond}, {"BShieldsUp", d8, {B}, Cond}, {"BSandslide", d8, {B}, Cond},
      {"BLimiter", d8, {B}, Cond}, {"BShieldsDown", d8, {B}, Cond}, {"Bdefect", d8, {B}, Cond},
      {"BpathDepthMargin", d8, {B}, Cond}, {"BregionLevel", d8, {B}, Cond}, {"Bgroupflag", i4, {B}, Cond},
      {"BregionDepthMargin", d8, {B}, Cond}, {"Bwork5e8", d8, {B}, Cond}, {"Bwork5ec", d8, {B}, Cond},
      {"Bveg", d8, {B, VS, VP1, VP2}, Cond}, {"Bvegtime", d8, {VS1}, Cond},
      {"Bsizework4", d8, {S, B}, Always},
      // 15. slide zones
      {"BVal", i4, {3000}, Cond}, {"SlideCenter", i4, {3000}, Cond}, {"SlideZoneMeanChange", d8, {3000}, Cond},
  };
  return rows;
}

// Looks a row up by a linear search. A misspelt name in a test case is reported as a failure and
// answered with an empty row, so the test runs on instead of reading through a bad reference.
const Row& rowOf(const std::string& name) {
  for (const Row& r : unstructuredTable())
    if (name == r.name) return r;
  ADD_FAILURE() << "no array " << name << " in the table";
  static const Row none{"", 0, {}, Cond};
  return none;
}

// ---- inventories ----

struct Shape {
  // Size in bytes of one element: 4 for the int arrays and 8 for the double arrays where int and
  // double have their usual sizes.
  size_t element = 0;
  std::vector<size_t> extents;
  // Two shapes are equal when the element size and the whole list of extents agree, so [5][200]
  // and [200][5] differ although their byte counts are the same.
  bool operator==(const Shape&) const = default;
  // Multiplies the element size by the extents: a double array over the 72 small columns takes 8 *
  // 72 = 576 bytes.
  size_t bytes() const {
    size_t n = element;
    for (size_t e : extents) n *= e;
    return n;
  }
};
using Inventory = std::map<std::string, Shape>;

// Written for failure messages, for example "double[5][200]" for Csource_size with the coupled
// solver in the small case.
std::string text(const Shape& s) {
  std::string t = s.element == sizeof(int) ? "int" : "double";
  for (size_t e : s.extents) t += "[" + std::to_string(e) + "]";
  return t;
}

// What the test expects: built from the table, the capacities of the case
// and the arrays its options add or take away.
class Expected {
 public:
  // Resolves the extents at once, while the object is built. A later change to the caller's Caps
  // has no effect, which is why the tests adjust the capacities first and construct Expected
  // afterwards.
  explicit Expected(const Caps& caps) : caps_(caps) {
    for (const Row& r : unstructuredTable())
      if (r.kind != Cond) with(r.name);
  }
  // Adds conditional arrays with the extents of their table rows; returning the object lets calls
  // be chained.
  Expected& with(std::initializer_list<const char*> names) {
    for (const char* n : names) with(n);
    return *this;
  }
  // The table supplies the extents here; the overload below serves the options that create an
  // array with other extents than its row gives.
  Expected& with(const std::string& name) { return with(name, rowOf(name).dims); }
  // The assignment replaces an entry that is already there. Thus MgCellMap can be expected as {C,
  // 2} instead of the {C, 5} of its row, and naming an array a second time does not count its
  // bytes twice.
  Expected& with(const std::string& name, std::vector<long long> dims) {
    Shape s{rowOf(name).element, {}};
    for (long long d : dims) s.extents.push_back(caps_.resolve(d));
    arrays[name] = s;
    return *this;
  }
  // Used for arrays that an option switches off. Erasing a name that is not in the map changes
  // nothing.
  Expected& without(std::initializer_list<const char*> names) {
    for (const char* n : names) arrays.erase(n);
    return *this;
  }
  // Summed in double because the allocation returns its total as a double. The terms are whole
  // numbers and the sums in these tests stay far below 2^53, so no rounding occurs and the tests
  // may compare the totals with EXPECT_EQ.
  double bytes() const {
    double total = 0.0;
    for (const auto& [name, s] : arrays) total += static_cast<double>(s.bytes());
    return total;
  }
  // Public, since the tests read it directly; keyed by name, so the order of creation is lost here
  // and has to be kept separately where it matters.
  Inventory arrays;

 private:
  // A copy, so an Expected returned from a case's lambda does not refer to the local Caps of that
  // lambda.
  Caps caps_;
};

// Takes the inventory of what exists now by visiting the arrays of the model. An array that is
// null is left out instead of being entered with zero extents, so that difference can report it as
// missing.
Inventory allocatedUnstructured(Model& m) {
  Inventory inv;
  forEachUnstructuredArray(m, [&](const char* name, auto& a) {
    if (a.null()) return;
    // The element size comes from the array's own value_type, so an array declared with the wrong
    // type shows up even when its extents are right.
    Shape s{sizeof(typename std::decay_t<decltype(a)>::value_type), {}};
    for (int d = 0; d < a.rank; ++d) s.extents.push_back(a.extent(d));
    inv[name] = s;
  });
  return inv;
}

// The same inventory for the arrays that are made while the control file is read.
Inventory allocatedStructured(Model& m) {
  Inventory inv;
  forEachStructuredArray(m, [&](const char* name, auto& a) {
    if (a.null()) return;
    Shape s{sizeof(typename std::decay_t<decltype(a)>::value_type), {}};
    for (int d = 0; d < a.rank; ++d) s.extents.push_back(a.extent(d));
    inv[name] = s;
  });
  return inv;
}

// The differences of two inventories, one line each; empty when equal.
std::string difference(const Inventory& expected, const Inventory& actual) {
  // Two passes are needed: the first finds arrays that are absent or have another shape, the
  // second those that exist without being expected. Comparing the returned text with "" prints
  // every deviation at once when a test fails.
  std::string out;
  for (const auto& [name, s] : expected) {
    auto it = actual.find(name);
    if (it == actual.end())
      out += "missing " + name + " " + text(s) + "\n";
    else if (!(it->second == s))
      out += name + ": expected " + text(s) + ", got " + text(it->second) + "\n";
  }
  // Names present in both maps were compared above, so this pass looks at the remaining ones only.
  for (const auto& [name, s] : actual)
    if (!expected.count(name)) out += "unexpected " + name + " " + text(s) + "\n";
  return out;
}

// The memory report line for a byte total.
std::string report(double bytes) {
  // Bytes become millions of bytes, not multiples of 1048576, in a field twelve wide with two
  // decimals: 500000 bytes print as 0.50 with eight blanks before it.
  char line[128];
  std::snprintf(line, sizeof line, "Have allocated %12.2lf Mbytes unstructured arrays\n\n", bytes * 1e-6);
  return line;
}

// Reads a control text and allocates the unstructured arrays.
struct Allocated {
  // Keeps the read model together with the return value of the allocation, which is the byte total
  // on success and -1 on failure.
  test::ControlRead read;
  double result = 0.0;
  Model& m() { return *read.model; }
};

// The order of the steps matters. Reading the control text already makes the structured arrays,
// then set changes the control variables directly, and only then are the unstructured arrays made.
// An option applied through set therefore shows in the unstructured arrays but not in the
// structured ones.
Allocated readAndAllocate(const std::string& control, const std::function<void(ControlVars&)>& set = {}) {
  Allocated a;
  a.read = test::readControl(control);
  // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be used in
  // a function that returns an object.
  EXPECT_FALSE(a.read.exited) << a.read.log;
  // The default argument is an empty std::function, and calling that would throw
  // std::bad_function_call.
  if (set) set(a.m().ctl);
  a.result = allocateUnstructuredArrays(a.m());
  return a;
}

// ---- inventory through the control file ----

struct ControlCase {
  // The expectation is a function and not a ready object, so it is built inside the loop under the
  // SCOPED_TRACE of its case, and an unknown array name is reported together with the case it
  // belongs to.
  const char* name;
  std::string control;
  std::function<Expected()> expected;
};

// The eighteen arrays a transient run adds whatever else is set. Cquality_old and the second old
// level are not among them, as they also need components or F 208. The record tables have one row
// more than the record capacity, 201 with the initial Caps.
void addTransient(Expected& e) {
  e.with({"Cxvel_old", "Cyvel_old", "Czvel_old", "Pres_old", "Ckinen_old", "Cepsilon_old", "Cwork3e4",
          "Cconc_old", "TimeiTime", "TimeiTimeStep", "TimeiLevel1", "TimeiLevel2", "TimeiSedConc", "TimeiWind",
          "TimeiWqInput", "TimeiCompConc", "TimeiDischarge", "TimeiGivenBits"});
}

// Goes through the real control text, so the reading of the data sets and the allocation
// conditions are tested together; the next table test sets the variables directly and covers the
// conditions singly.
TEST(ModelArrays, InventoryFollowsTheControlFile) {
  using namespace dim;
  const ControlCase cases[] = {
      {"all defaults", "", [] { return Expected(Caps{}); }},
      {"transient with F 37 3", std::string(SmallCase) + "F 33 10 5\nF 37 3\n",
       [] {
         // The two options simply add up: the eight arrays listed after the transient ones are the
         // same that F 37 3 brings in a steady run.
         Expected e(smallCaps());
         addTransient(e);
         e.with({"Cat_size", "Cab_size", "Cap_size", "Csource_size", "Bwork538", "Bsolidfraction", "Bsizework3",
                 "Bslide"});
         return e;
       }},
      {"F 137 with K 6", std::string(SmallCase) + "F 137 1\nK 6 1 0 0 0 0 0\n",
       [] {
         // A 1 as the first K 6 value adds two groups beyond the unstructured-neighbour lists: the
         // four second-neighbour lists and the six single coefficients Caee to Cabb. The next case
         // has the 1 in second place and must get neither.
         Expected e(smallCaps());
         e.with({"CnoEast", "CnoWest", "CnoSouth", "CnoNorth", "CeastList", "CwestList", "CsouthList",
                 "CnorthList", "CaeList", "CawList", "CasList", "CanList", "CaeList2", "CawList2", "CasList2",
                 "CanList2", "Caee", "Caww", "Cass", "Cann", "Catt", "Cabb"});
         return e;
       }},
      {"F 137 without the 13-point stencil", std::string(SmallCase) + "F 137 1\nK 6 0 1 0 0 0 0\n",
       [] {
         // Twelve arrays remain: the four counts, the four lists of neighbours and the four lists
         // of coefficients, the lists with 4 entries per cell because MaxK is 4.
         Expected e(smallCaps());
         e.with({"CnoEast", "CnoWest", "CnoSouth", "CnoNorth", "CeastList", "CwestList", "CsouthList",
                 "CnorthList", "CaeList", "CawList", "CasList", "CanList"});
         return e;
       }},
      {"F 170 with three sizes", "F 65 200 300 250 20 10\nG 1 6 5 4 3\nF 170 1\n",
       [] {
         // Three sizes give the per-size tables 3 + 1 = 4 rows, while the source table keeps the 5
         // rows of the coupled solver and so needs explicit extents.
         Caps k = smallCaps();
         k.sizes = 3;
         Expected e(k);
         e.with({"Cat_size", "Cab_size", "Cap_size", "CfFast", "CapFast"});
         e.with("Csource_size", {5, C});  // one row per coupled equation
         return e;
       }},
      {"F 170 with five sizes", "F 65 200 300 250 20 10\nG 1 6 5 4 5\nF 170 1\n",
       [] {
         // Here the 5 + 1 = 6 rows for the sizes exceed the 5 of the coupled solver, so the
         // extents of the table row hold for Csource_size again.
         Caps k = smallCaps();
         k.sizes = 5;
         Expected e(k);
         e.with({"Cat_size", "Cab_size", "Cap_size", "Csource_size", "CfFast", "CapFast"});  // 6 rows, 5 rows
         return e;
       }},
      {"F 115 with F 201", std::string(SmallCase) + "F 115 1\nF 201 2 3 2\n",
       [] {
         // From F 201 2 3 2 the expected shape of Bveg is [72][2][3][3]: the columns, two steps, 2
         // + 1 and 3 parameters. Bvegtime gets 2 + 1 = 3 entries.
         Caps k = smallCaps();
         k.vegP1 = 2, k.vegP2 = 3, k.vegSteps = 2;
         Expected e(k);
         e.with({"Cporosity", "Bveg", "Bvegtime"});
         return e;
       }},
  };
  for (const ControlCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh model for each case, as the arrays of one model cannot be allocated twice.
    Allocated a = readAndAllocate(c.control);
    const Expected expected = c.expected();
    EXPECT_EQ(difference(expected.arrays, allocatedUnstructured(a.m())), "");
    // The true byte total of what was created, and the report of it.
    EXPECT_EQ(a.result, expected.bytes());
    // The log holds the total rounded to two decimals, so it could hide a small array; the exact
    // comparison of the return value does not.
    EXPECT_NE(a.m().log.contents().find(report(expected.bytes())), std::string::npos);
  }
}

// A few values worth spelling out for the defaults: per-column arrays have
// (300 + 3) x (300 + 3) slots, level tables 11 + 2, the cell maps 50000.
TEST(ModelArrays, DefaultExtentsSpelledOut) {
  // The numbers are written out as literals and not computed through Caps, so a mistake shared by
  // the allocation and by Caps::resolve cannot cancel out here.
  Allocated a = readAndAllocate("");
  EXPECT_EQ(a.m().Bdepth.size(), 91809u);
  // Two layers plus layer 0 make 3, and one size plus row 0 makes 2.
  EXPECT_EQ(a.m().BSedDistrib.extent(0), 3u);
  EXPECT_EQ(a.m().BSedDistrib.extent(1), 2u);
  EXPECT_EQ(a.m().BSedDistrib.extent(2), 91809u);
  EXPECT_EQ(a.m().CellIJK.extent(2), 13u);
  EXPECT_EQ(a.m().Csurfe.size(), 50000u);
  EXPECT_EQ(a.m().Fcell1.size(), 80000u);
  EXPECT_EQ(a.m().Px.size(), 50000u);
  EXPECT_EQ(a.m().NestVector.extent(0), 10000u);
  EXPECT_EQ(a.m().ExtraSurface.rows(), 1000u);
  EXPECT_EQ(a.m().BlockCorrA.size(), 302u);
  // Null with the defaults because there are no components; the two after it are null because no
  // time step is given.
  EXPECT_TRUE(a.m().Cquality.null());
  EXPECT_TRUE(a.m().Cxvel_old.null());
  EXPECT_TRUE(a.m().TimeiTime.null());
}

// ---- each allocation condition on its own ----

struct ConditionCase {
  // One condition of the allocation. set changes the control variables after the small control
  // text was read, change makes the same change to the expected inventory, and caps is filled in
  // only where an extent depends on the option.
  const char* name;
  std::function<void(ControlVars&)> set;
  std::function<void(Expected&)> change;
  // The empty default allows a case to stop after three members; the loop tests it before calling
  // it.
  std::function<void(Caps&)> caps = {};
};

TEST(ModelArrays, EachConditionAddsItsArrays) {
  using namespace dim;
  // With auto and braces these are std::initializer_list objects, the type Expected::with takes.
  // The lambdas below capture them by reference, which is valid because the lambdas run before the
  // test function ends.
  const auto nestedFamily = {"NestDonorCell", "NestInt1", "NestInt2", "NestCell", "NestInt4", "NestVector",
                             "NestWeight", "NestFlux"};
  const auto stencil13 = {"Caee", "Caww", "Cass", "Cann", "Catt", "Cabb"};
  const auto slideArrays = {"Bthixolevel",    "Bwork5d4", "Bwork5bc",
                            "BslideLevel", "BVal",     "SlideCenter", "SlideZoneMeanChange"};
  // Many conditions appear with the value that triggers them and with a neighbour that does not: F
  // 114 20 and 19, F 36 10 and 11, F 238 3 and 2, F 255 2 and 1. When a threshold changes, both
  // rows have to be reconsidered.
  const ConditionCase cases[] = {
      {"nothing set", [](ControlVars&) {}, [](Expected&) {}},
      {"F 114 20", [](ControlVars& c) { c.PressureGradientMode = 20; },
       [](Expected& e) { e.with({"Clink1", "Clink2", "Clink4", "Clink3"}); }},
      {"F 114 19", [](ControlVars& c) { c.PressureGradientMode = 19; }, [](Expected&) {}},
      {"one nested element", [](ControlVars& c) { c.MaxNestedElements = 1; },
       [](Expected& e) { e.without({"Csurfupd", "Cnest"}); }, [](Caps& k) { k.nested = 1; }},
      {"no nested elements", [](ControlVars& c) { c.MaxNestedElements = 0; },
       [&](Expected& e) {
         // Compare with the case of one element: Csurfupd and Cnest need a capacity above 1,
         // whereas the Nest tables already exist at 1 and disappear only at 0. The nested capacity
         // in Caps need not be changed here, as no expected array uses it any more.
         e.without({"Csurfupd", "Cnest"});
         for (const char* n : nestedFamily) e.without({n});
       }},
      {"three sizes", [](ControlVars& c) { c.NoSizes = 3; },
       [](Expected& e) { e.with({"Cat_size", "Cab_size", "Cap_size", "Csource_size"}); },
       [](Caps& k) { k.sizes = 3; }},
      {"F 170 below 0 with three sizes keeps the per-size source",
       [](ControlVars& c) { c.NoSizes = 3, c.FastSolver = -1; },
       [](Expected& e) { e.with({"Cat_size", "Cab_size", "Cap_size", "Csource_size"}); },
       [](Caps& k) { k.sizes = 3; }},
      {"F 170 with one size", [](ControlVars& c) { c.FastSolver = 1; },
       [](Expected& e) { e.with({"CfFast", "CapFast"}).with("Csource_size", {5, C}); }},
      {"F 63 1", [](ControlVars& c) { c.F63Option = 1; }, [&](Expected& e) { e.with(stencil13); }},
      {"stencil entry 8", [](ControlVars& c) { c.SecondNeighbourStencil[8] = 1; },
       [&](Expected& e) { e.with(stencil13); }},
      {"K 6 for equation 3", [](ControlVars& c) { c.SecondNeighbourStencil[3] = 1; },
       [&](Expected& e) { e.with(stencil13); }},
      {"K 6 for equation 2 only", [](ControlVars& c) { c.SecondNeighbourStencil[2] = 1; }, [](Expected&) {}},
      {"K 6 value 10 for equation 1", [](ControlVars& c) { c.SecondNeighbourStencil[1] = 10; }, [](Expected&) {}},
      {"F 36 7", [](ControlVars& c) { c.FreeSurfaceAlgorithm = 7; }, [&](Expected& e) { e.with(stencil13); }},
      {"F 36 10", [](ControlVars& c) { c.FreeSurfaceAlgorithm = 10; }, [&](Expected& e) { e.with(stencil13); }},
      {"F 36 11", [](ControlVars& c) { c.FreeSurfaceAlgorithm = 11; }, [](Expected&) {}},
      {"time step 1e-8 is steady", [](ControlVars& c) { c.TimeStep = 1e-8; }, [](Expected&) {}},
      {"transient with F 208", [](ControlVars& c) { c.TimeStep = 2.0, c.SecondOldLevel = 1; },
       [](Expected& e) {
         // The second old level needs both settings; F 208 without a time step is expected to add
         // nothing, as the case after this one checks.
         addTransient(e);
         e.with({"Cwork3ec", "Cwork3f0", "Cwork3f4"});
       }},
      {"F 208 alone", [](ControlVars& c) { c.SecondOldLevel = 1; }, [](Expected&) {}},
      {"F 171 1", [](ControlVars& c) { c.F171Option = 1; }, [](Expected& e) { e.with({"CinvAp2"}); }},
      {"F 171 2", [](ControlVars& c) { c.F171Option = 2; },
       [](Expected& e) { e.with({"CinvAp2", "Cxvel_pseudo", "Cyvel_pseudo", "Czvel_pseudo"}); }},
      {"two components, steady", [](ControlVars& c) { c.NoComponents = 2; },
       [](Expected& e) { e.with({"Cquality"}); }, [](Caps& k) { k.components = 2; }},
      {"two components, transient", [](ControlVars& c) { c.NoComponents = 2, c.TimeStep = 1.0; },
       [](Expected& e) {
         // Cquality_old is the one array here that depends on two conditions, a component count
         // and a time step. The case before has the components alone and the case after the time
         // step alone.
         addTransient(e);
         e.with({"Cquality", "Cquality_old"});
       },
       [](Caps& k) { k.components = 2; }},
      {"no components, transient", [](ControlVars& c) { c.TimeStep = 1.0; }, [](Expected& e) { addTransient(e); }},
      {"F 153 0", [](ControlVars& c) { c.ResidualNorm = 0; },
       [](Expected& e) {
         // The residual arrays are on by default, so this condition is visible only through their
         // absence.
         e.without({"Cxvel_res", "Cyvel_res", "Czvel_res", "Cpres_res", "Ckinen_res", "Cepsilon_res"});
       }},
      {"F 236", [](ControlVars& c) { c.SlideMode = 1; },
       [&](Expected& e) {
         // Beyond the slide arrays shared with F 248, this option brings Bwork538 and
         // Bsolidfraction, while F 248 brings Cstress instead.
         e.with({"Cmark", "Cdebug", "Bwork538", "Bsolidfraction"});
         e.with(slideArrays);
       }},
      {"F 248", [](ControlVars& c) { c.StressMode = 1; },
       [&](Expected& e) {
         // Cmark and Cdebug belong to F 236 and to F 248, so either option alone must create them.
         e.with({"Cmark", "Cdebug", "Cstress"});
         e.with(slideArrays);
       }},
      {"F 311", [](ControlVars& c) { c.ShallowWater2D = 1; },
       [](Expected& e) { e.with({"C2Dwork1", "C2Dwork2", "F2Dwork", "F2Dtable1", "F2Dtable2"}); }},
      {"F 152 2", [](ControlVars& c) { c.GridLevels = 2; }, [](Expected& e) { e.with("MgCellMap", {C, 2}); }},
      {"F 152 1", [](ControlVars& c) { c.GridLevels = 1; }, [](Expected& e) { e.with({"MgCellMap"}); }},
      {"F 152 2 with F 168 keeps four children per cell",
       [](ControlVars& c) { c.GridLevels = 2, c.MgLevelsRequested = 1; },
       [](Expected& e) { e.with({"MgCellMap", "CellIJK"}); }, [](Caps& k) { k.mg = 1, k.levels = 2; }},
      {"F 168 above MaxK deepens the cell map", [](ControlVars& c) { c.MgLevelsRequested = 6; },
       [](Expected& e) { e.with({"MgCellMap", "CellIJK"}); }, [](Caps& k) { k.mg = 6; }},
      {"F 152 above MaxK deepens the cell map", [](ControlVars& c) { c.GridLevels = 6; },
       [](Expected& e) { e.with({"MgCellMap", "CellIJK"}); }, [](Caps& k) { k.levels = 6; }},
      {"F 64 14", [](ControlVars& c) { c.GridAlgorithm = 14; }, [](Expected& e) { e.with({"PointIJK"}); }},
      {"F 64 15", [](ControlVars& c) { c.GridAlgorithm = 15; }, [](Expected& e) { e.with({"PointIJK"}); }},
      {"F 64 9", [](ControlVars& c) { c.GridAlgorithm = 9; },
       [](Expected& e) { e.with({"ColumnWork1", "ColumnWork2", "ColumnWork3"}); }},
      {"F 186", [](ControlVars& c) { c.F186Option = 1; }, [](Expected& e) { e.with({"LineSumA", "LineSumB"}); }},
      {"F 261 18", [](ControlVars& c) { c.BlockCouplingMode = 18; },
       [](Expected& e) { e.with({"LineSumA", "LineSumB", "Bcolmark"}); }},
      {"F 261 1", [](ControlVars& c) { c.BlockCouplingMode = 1; }, [](Expected& e) { e.with({"Bcolmark"}); }},
      {"F 343 2", [](ControlVars& c) { c.SurfaceFieldSolver = 2; },
       [](Expected& e) { e.with({"LineSumA", "LineSumB"}); }},
      {"F 147 value 2 = 0", [](ControlVars& c) { c.ExtrapolateMode = 0; },
       [](Expected& e) { e.without({"Cwork404"}).with({"Cwork3e8"}); }},
      {"F 147 value 2 = 1", [](ControlVars& c) { c.ExtrapolateMode = 1; },
       [](Expected& e) { e.without({"Cwork404"}); }},
      {"F 339", [](ControlVars& c) { c.SlideBlockOffset = 1; }, [](Expected& e) { e.with({"Bwork5d8"}); }},
      {"F 238 3", [](ControlVars& c) { c.NestedSurfaceMode = 3; }, [](Expected& e) { e.with({"Bcolmark"}); }},
      {"F 238 2", [](ControlVars& c) { c.NestedSurfaceMode = 2; }, [](Expected&) {}},
      {"F 255 2", [](ControlVars& c) { c.F255Option = 2; },
       [](Expected& e) { e.with({"Bwork538", "Bsolidfraction"}); }},
      {"F 255 1", [](ControlVars& c) { c.F255Option = 1; }, [](Expected&) {}},
      {"F 37 3, steady", [](ControlVars& c) { c.TransientSediment = 3; },
       [](Expected& e) {
         // The list equals the one in the transient control-file case, which shows that these
         // arrays do not depend on a time step.
         e.with({"Cat_size", "Cab_size", "Cap_size", "Csource_size", "Bwork538", "Bsolidfraction", "Bsizework3",
                 "Bslide"});
       }},
      {"F 37 2", [](ControlVars& c) { c.TransientSediment = 2; }, [](Expected&) {}},
      {"F 385 1", [](ControlVars& c) { c.CohesionMode = 1; }, [](Expected& e) { e.with({"Bcohesion"}); }},
      {"F 385 5", [](ControlVars& c) { c.CohesionMode = 5; },
       [](Expected& e) { e.with({"Bcohesion", "BlowestBedLevel"}); }},
      {"F 233 6", [](ControlVars& c) { c.F233Option = 6; }, [](Expected& e) { e.with({"Bwork5ac"}); }},
      {"F 233 7", [](ControlVars& c) { c.F233Option = 7; }, [](Expected& e) { e.with({"Bwork5ac"}); }},
      {"F 36 50", [](ControlVars& c) { c.FreeSurfaceAlgorithm = 50; },
       [](Expected& e) { e.with({"Bwork5a0", "Bwork5a4"}); }},
      {"F 271", [](ControlVars& c) { c.InflowZoneMode = 1; }, [](Expected& e) { e.with({"Bwork5a0"}); }},
      {"F 262", [](ControlVars& c) { c.GroundwaterMode = 1; }, [](Expected& e) { e.with({"Bgroundwater"}); }},
      {"F 274", [](ControlVars& c) { c.BedAngleMode = 1; },
       [](Expected& e) { e.with({"BShieldsUp", "BSandslide", "BLimiter", "BShieldsDown"}); }},
      {"F 277", [](ControlVars& c) { c.F277Option = 1; }, [](Expected& e) { e.with({"Bdefect"}); }},
      {"F 351", [](ControlVars& c) { c.SurfaceField2D = 1; }, [](Expected& e) { e.with({"BpathDepthMargin"}); }},
      {"F 371", [](ControlVars& c) { c.LevelRegions = 1; },
       [](Expected& e) { e.with({"BregionLevel", "BregionDepthMargin"}); }},
      {"F 394", [](ControlVars& c) { c.F394Option = 1; }, [](Expected& e) { e.with({"Bgroupflag"}); }},
      {"F 285 3", [](ControlVars& c) { c.F285Option = 3; },
       [](Expected& e) { e.with({"Bwork5e8", "Bwork5ec"}); }},
      {"F 79 value 1 = 2", [](ControlVars& c) { c.F79Value1 = 2; }, [](Expected& e) { e.with({"Bcomp"}); },
       [](Caps& k) { k.f79 = 2; }},
      {"F 134 4 layers", [](ControlVars& c) { c.NoLayers = 4; }, [](Expected&) {}, [](Caps& k) { k.layers = 4; }},
      {"F 81 capacity of the transient records", [](ControlVars& c) { c.TimeiRecordsMax = 7, c.TimeStep = 1.0; },
       [](Expected& e) { addTransient(e); }, [](Caps& k) { k.records = 7; }},
  };
  for (const ConditionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from the small capacities again for every case, so a change made by one does not
    // reach the next.
    Caps caps = smallCaps();
    // Has to come before Expected is constructed, because the extents are fixed there. For F 134
    // with 4 layers this is the whole test: no array is added, but BSedDistrib must grow from 3 to
    // 5 layers.
    if (c.caps) c.caps(caps);
    Expected expected(caps);
    c.change(expected);
    // The control text is the same for all cases; what differs is what set writes into the control
    // variables.
    Allocated a = readAndAllocate(SmallCase, c.set);
    EXPECT_EQ(difference(expected.arrays, allocatedUnstructured(a.m())), "");
    EXPECT_EQ(a.result, expected.bytes());
  }
}

// ---- order of creation, seen through a memory limit ----

// Every option on that can be on together (F 64 14 rather than 9, F 147
// value 2 = 0 rather than 2; five sizes so that the per-size source table
// is created with the per-size tables).
void everythingOn(ControlVars& c) {
  // Writes the control variables directly. The counts set here, five sizes, two components, two
  // multigrid levels and F79Value1 2, have to match the Caps of the test that calls this function.
  c.PressureGradientMode = 20, c.NestedGrids = 1, c.SecondNeighbourStencil[1] = 1, c.VegetationMode = 1;
  c.NoSizes = 5, c.FastSolver = 1, c.TimeStep = 1.0, c.SecondOldLevel = 1, c.F171Option = 2;
  c.NoComponents = 2, c.SlideMode = 1, c.StressMode = 1, c.ShallowWater2D = 1, c.MgLevelsRequested = 2;
  c.GridAlgorithm = 14, c.F186Option = 1, c.ExtrapolateMode = 0, c.SlideBlockOffset = 1;
  c.BlockCouplingMode = 1, c.CohesionMode = 5, c.F233Option = 6, c.FreeSurfaceAlgorithm = 50;
  c.GroundwaterMode = 1, c.BedAngleMode = 1, c.F277Option = 1, c.SurfaceField2D = 1, c.LevelRegions = 1;
  c.F394Option = 1, c.F285Option = 3, c.F79Value1 = 2, c.TransientSediment = 3;
}

TEST(ModelArrays, CreationFollowsTheTableOrderAndStopsAtTheFirstFailure) {
  Caps caps = smallCaps();
  // The two requested multigrid levels do not decide the depth of CellIJK: multigridLevels gives 5
  // for a 6 x 5 block, so its last extent becomes 7.
  caps.sizes = 5, caps.components = 2, caps.mg = 2, caps.f79 = 2;
  // The table order without the two that this choice of options leaves out.
  std::vector<std::pair<std::string, Shape>> order;
  // Starts with the Always and Default rows; Cwork404 is removed because ExtrapolateMode 0
  // replaces it by Cwork3e8.
  Expected all(caps);
  all.without({"Cwork404"});
  for (const Row& r : unstructuredTable()) {
    const std::string name = r.name;
    // The column work tables belong to grid algorithm 9, which excludes the algorithm 14 chosen
    // for PointIJK.
    if (name == "ColumnWork1" || name == "ColumnWork2" || name == "ColumnWork3" || name == "Cwork404") continue;
    // Adding the name to the map resolves its extents, and the shape is then copied into the
    // ordered list, which the map by itself could not provide.
    all.with(name);
    order.emplace_back(name, all.arrays[name]);
  }
  // A name listed twice in the table would make order longer than the map, and a leftover default
  // array would make it shorter.
  ASSERT_EQ(order.size(), all.arrays.size());

  test::ControlRead read = test::readControl(SmallCase);
  ASSERT_FALSE(read.exited);
  Model& m = *read.model;
  everythingOn(m.ctl);

  // Bytes of the arrays expected so far, which serves as the memory limit of the round. With limit
  // 0 nothing fits; with 800, the 200 ints of Csurfe, exactly that array fits and the next is
  // refused.
  double before = 0.0;
  // Runs one round more than there are arrays: in the last one the limit equals the full total and
  // the allocation has to succeed, so a limit that is reached exactly still counts as enough.
  for (size_t made = 0; made <= order.size(); ++made) {
    SCOPED_TRACE("arrays made: " + std::to_string(made));
    // The same model is used in all rounds. Without clearing it, the second round would end with
    // the error about arrays that are already allocated.
    clearArrayPointers(m);
    m.AllocationLimit = before;
    // The log keeps growing over the rounds, so only the text added by this call is compared.
    const std::string logBefore = m.log.contents();
    const double result = allocateUnstructuredArrays(m);
    const Inventory now = allocatedUnstructured(m);
    // The first made entries of the order, turned into a map so that difference can compare them
    // with what exists.
    Inventory prefix(order.begin(), order.begin() + static_cast<long>(made));
    // ASSERT stops the test at the first round that goes wrong; one array out of place would
    // otherwise make the following rounds fail as well.
    ASSERT_EQ(difference(prefix, now), "");
    const std::string added = m.log.contents().substr(logBefore.size());
    if (made < order.size()) {
      EXPECT_EQ(result, -1.0);
      EXPECT_EQ(m.flags.ArraysReady.load(), 0);
      // Only a table of more than one dimension reports the memory reached.
      char message[96];
      // The amount in the message is what was allocated before the refused array, so it is
      // formatted before that array's bytes are added to the sum below.
      std::snprintf(message, sizeof message, "Allocated %lf Mbyte when out of memory\n", before * 1e-6);
      EXPECT_EQ(added, order[made].second.extents.size() > 1 ? std::string(message) : std::string());
      // Raises the limit by the array that was just refused, so that the next round gets exactly
      // one array further.
      before += static_cast<double>(order[made].second.bytes());
    } else {
      // In the final round the return value, the report line and the ready flag must agree that
      // the allocation is complete.
      EXPECT_EQ(result, all.bytes());
      EXPECT_EQ(added, report(all.bytes()));
      EXPECT_EQ(m.flags.ArraysReady.load(), 1);
    }
  }
}

// ---- failures ----

TEST(ModelArrays, FailureLeavesEarlierArraysAndASecondCallEndsTheProcess) {
  // F 137: 21 + 2 + 3 + 4 one-dimensional int arrays of 200 cells
  // (24000 bytes) come before the first table, CeastList [200][4].
  struct Case {
    // Memory limit in bytes for the unstructured arrays. Zero is a real limit that refuses the
    // first array; a negative value, as in the next test, means no limit.
    double limit;
    const char* lastMade;
    const char* firstMissing;
    const char* message;
  };
  // Each of the thirty arrays takes 200 * 4 = 800 bytes. At 24000 bytes all thirty fit and the
  // table after them fails; one byte less refuses the thirtieth, CnoNorth, which has one dimension
  // and so leaves no message; at 0 nothing is made.
  const Case cases[] = {
      {24000, "CnoNorth", "CeastList", "Allocated 0.024000 Mbyte when out of memory\n"},
      {24000 - 1, "CnoSouth", "CnoNorth", ""},
      {0, nullptr, "Csurfe", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstMissing);
    test::ControlRead read = test::readControl(std::string(SmallCase) + "F 137 1\n");
    ASSERT_FALSE(read.exited);
    Model& m = *read.model;
    m.AllocationLimit = c.limit;
    const std::string logBefore = m.log.contents();
    EXPECT_EQ(allocateUnstructuredArrays(m), -1.0);
    EXPECT_EQ(m.log.contents().substr(logBefore.size()), c.message);
    // The allocation itself leaves its starting text in place on failure. The error text that a
    // user sees afterwards is set by initialRun, as the last test shows.
    EXPECT_EQ(m.WarningText.get(), "Initializing arrays");
    EXPECT_EQ(m.flags.ArraysReady.load(), 0);
    // Turns true at the first array that must be absent and stays so, which checks the whole rest
    // of the list. This relies on forEachUnstructuredArray visiting the arrays in their order of
    // creation.
    bool afterFailure = false;
    forEachUnstructuredArray(m, [&](const char* name, auto& a) {
      if (name == std::string(c.firstMissing)) afterFailure = true;
      if (afterFailure) {
        EXPECT_TRUE(a.null()) << name;
      }
      // lastMade is null in the case where nothing fits, so it has to be tested before a
      // std::string is made from it.
      if (c.lastMade && name == std::string(c.lastMade)) {
        EXPECT_FALSE(a.null()) << name;
      }
    });
    EXPECT_TRUE(m.Cxvel.null());
  }
}

TEST(ModelArrays, SecondAllocationEndsTheProcessWithItsReason) {
  // Once after a complete allocation, once after one that failed part way
  // (the grid readers call it again while Cxvel is null).
  for (double limit : {-1.0, 5000.0}) {
    // Under 5000 bytes six arrays of 800 bytes fit, 4800 in total, and the seventh would need
    // 5600. The first call therefore stops part way and leaves Cxvel null.
    SCOPED_TRACE(limit);
    test::ControlRead read = test::readControl(SmallCase);
    Model& m = *read.model;
    m.AllocationLimit = limit;
    allocateUnstructuredArrays(m);
    // Lifting the limit makes sure that the second call ends because of the arrays that exist
    // already and not for lack of memory.
    m.AllocationLimit = -1.0;
    const std::string logBefore = m.log.contents();
    // In the tests the end of the process arrives as a FatalExit exception, which carries the exit
    // code.
    try {
      allocateUnstructuredArrays(m);
      ADD_FAILURE() << "a second allocation returned";
    } catch (const FatalExit& e) {
      EXPECT_EQ(e.code, -1);
    }
    // Comparing the whole log proves that the refused call added this one line and nothing else.
    EXPECT_EQ(m.log.contents(), logBefore + "Error: the model arrays are already allocated\n");
  }
}

TEST(ModelArrays, ExtentOverflowIsAnAllocationFailureNotAWrappedBlock) {
  // The vegetation table Bveg holds columns x steps x (F 201 value 1 + 1) x
  // F 201 value 2 doubles. A byte count that does not fit in 64 bits must be
  // refused also when its wrapped remainder is zero or small enough to be
  // granted, and a negative extent also when a zero extent before it makes
  // the product 0.
  struct Case {
    // The three numbers go straight into the control variables. Together with the 72 columns of
    // the small case they set the extents of Bveg, where param1 counts one more.
    const char* name;
    int steps, param1, param2;
  };
  // Traced with 72 * 8 = 576 bytes per column entry: the second row multiplies 576 by 2^30 * 2^28
  // = 2^58, which is 9 * 2^64 and leaves 0. The third has 536903681 * 2147352580 = 2^60 + 4, and
  // 576 times that is 36 * 2^64 + 2304. The last row has the product 0 without any overflow.
  const Case cases[] = {
      {"wraps to a block too large to be granted", INT_MAX, 5, INT_MAX},
      {"wraps to no bytes at all", 1, (1 << 30) - 1, 1 << 28},
      {"wraps to 2304 bytes", 1, 536903680, 2147352580},
      {"a negative extent after a zero one", 0, 5, -1},
  };
  // Taken from the table's own rule for columns, so the check below uses the same 72 as the
  // allocation under test.
  const size_t columns = smallCaps().resolve(dim::B);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The row with zero steps is left out: its product is 0, so there is no overflow to confirm,
    // and its negative extent would turn into a large unsigned number.
    if (c.steps > 0) {
      // The row does what its name says: the byte count overflows 64 bits,
      // and what is left after the wrap is as small as the name tells.
      const unsigned __int128 bytes = static_cast<unsigned __int128>(columns * sizeof(double)) * c.steps *
                                      (c.param1 + 1LL) * static_cast<unsigned>(c.param2);
      ASSERT_GT(bytes, static_cast<unsigned __int128>(UINT64_MAX));
      // A step count of 1 marks the two rows whose remainder is small; the remainder of the first
      // row is meant to be large.
      if (c.steps == 1) {
        ASSERT_LE(static_cast<uint64_t>(bytes), 2304u);
      }
    }
    test::ControlRead read = test::readControl(SmallCase);
    Model& m = *read.model;
    // Switches the vegetation table on without a control line, so that extents can be tried which
    // no reading of the control text has looked at.
    m.ctl.VegetationMode = 1;
    m.ctl.VegdataSteps = c.steps, m.ctl.VegdataParam1 = c.param1, m.ctl.VegdataParam2 = c.param2;
    const std::string logBefore = m.log.contents();
    // No memory limit is set here, so the refusal has to come from the size of the table itself.
    EXPECT_EQ(allocateUnstructuredArrays(m), -1.0);
    EXPECT_TRUE(m.Bveg.null());
    // A refused array must not keep the extents that were asked for, otherwise size queries on it
    // would describe memory that does not exist.
    for (int d = 0; d < m.Bveg.rank; ++d) EXPECT_EQ(m.Bveg.extent(d), 0u) << d;
    EXPECT_TRUE(m.Bvegtime.null());
    EXPECT_FALSE(m.Barea.null());      // made before the vegetation table
    EXPECT_TRUE(m.Bsizework4.null());  // the last array, after it
    // Bveg has four dimensions, so its failure leaves the message that one-dimensional arrays do
    // not give.
    EXPECT_NE(m.log.contents().substr(logBefore.size()).find("when out of memory\n"), std::string::npos);
  }
}

// Zero-filled memory is lent lazily, so arrays beyond the machine's memory
// would be made and then fill it. Their bytes are added up first, without
// making them (the sum of the inventory above), and refused with both sizes.
TEST(ModelArrays, ArraysBeyondTheMachinesMemoryAreRefusedBeforeAnyIsMade) {
  struct Capacities {
    const char* name;
    std::string control;
    Caps caps;
  };
  Caps huge;
  // The count stays below INT_MAX, 2147483647, so it can be read as an int; the overflow to be
  // feared lies in the bytes. With the default options one cell, one surface and one point
  // together take 708 bytes, which makes about 850 Gbytes.
  huge.cells = huge.surfaces = huge.points = 1200000000, huge.nested = 2, huge.extra = 2;
  const Capacities counts[] = {
      {"a small case", SmallCase, smallCaps()},
      {"1.2 billion cells, surfaces and points", "F 65 1200000000 1200000000 1200000000 2 2\n", huge},
  };
  for (const Capacities& k : counts) {
    SCOPED_TRACE(k.name);
    test::ControlRead read = test::readControl(k.control);
    ASSERT_FALSE(read.exited) << read.log;
    // Checks the sum that is formed in advance against the table. It has to equal what the
    // allocation would really make, or the refusal would judge by a wrong size.
    EXPECT_EQ(unstructuredArrayBytes(*read.model), Expected(k.caps).bytes());
    // Csurfe is the first array to be created, so if it is null the counting has made nothing.
    EXPECT_TRUE(read.model->Csurfe.null());
  }

  // Sizes passed to the check directly, so the outcome does not depend on the machine the test
  // runs on. Code 0 stands for a run that is allowed to go on.
  struct Refusal {
    double bytes, memory;
    int code;
  };
  const Refusal refusals[] = {
      {2500e6, 1000e6, 1},      // the line names both sizes
      {1000e6, 1000e6, 0},      // exactly the memory: taken
      {1000e6 + 1, 1000e6, 1},  // a byte more: refused
      {2500e6, 0.0, 0},         // memory not known
      {-1.0, 1000e6, 0},        // size not known (an extent beyond 64 bits fails by itself)
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(std::to_string(r.bytes) + " of " + std::to_string(r.memory));
    test::ControlRead read = test::readControl(SmallCase);
    EXPECT_EQ(test::exitCodeOf([&] { refuseArraysBeyondMemory(*read.model, r.bytes, r.memory); }), r.code);
    // The size alone would also match the row with unknown memory, which is not refused and has no
    // fatal message, hence the second condition.
    if (r.bytes == 2500e6 && r.code == 1) {
      EXPECT_EQ(read.model->log.lastFatal().message,
                "Error for F 65 in control: the unstructured arrays would take 2500 Mbytes, more than the 1000 "
                "Mbytes of memory of this machine\n");
    }
  }

  // On this machine: the huge case ends with 1 before any array is made.
  const double memory = static_cast<double>(::sysconf(_SC_PHYS_PAGES)) * static_cast<double>(::sysconf(_SC_PAGE_SIZE));
  // On a machine that has more memory than this the check would rightly let the arrays be made,
  // and the test would then really fill that memory; the part is skipped there.
  if (Expected(huge).bytes() > memory) {
    test::ControlRead read = test::readControl(counts[1].control);
    EXPECT_EQ(test::exitCodeOf([&] { allocateUnstructuredArrays(*read.model); }), 1);
    EXPECT_TRUE(read.model->Csurfe.null());
    // Only the beginning of the message is compared, because the second size in it depends on the
    // machine. rfind with position 0 tests for a prefix.
    EXPECT_EQ(read.model->log.lastFatal().message.rfind("Error for F 65 in control: the unstructured arrays would take ", 0),
              0u);
  }
}

TEST(ModelArrays, LevelLimitOfTheStructuredArrays) {
  // Both sides of the limit: the third extent of Zgrid is MaxK + 2, so 997 levels give 999 and are
  // accepted, while 998 give 1000 and end the run with code -2.
  test::ControlRead ok = test::readControl("G 1 4 4 997 1\n");
  EXPECT_FALSE(ok.exited) << ok.log;
  EXPECT_EQ(ok.model->Zgrid.extent(2), 999u);

  test::ControlRead over = test::readControl("G 1 4 4 998 1\n");
  EXPECT_TRUE(over.exited);
  EXPECT_EQ(over.code, -2);
  EXPECT_TRUE(over.logEndsWith("Error - increase zdistrib array, nz = 1000\n")) << over.log;
  EXPECT_EQ(over.model->Zgrid.extent(2), 1000u);  // created before the check
}

// ---- structured arrays ----

TEST(ModelArrays, StructuredInventory) {
  const size_t d8 = sizeof(double), i4 = sizeof(int);
  struct Case {
    const char* name;
    const char* control;
    Inventory expected;
  };
  // Builds the thirteen arrays that exist in all cases. ni, nj and nk are MaxI, MaxJ and MaxK plus
  // 2; planes is the number of bed planes; a and b are the contour extents. In the cases below a
  // equals ni and b is the larger of nj and nk: 11 for nj 7 and nk 11, but 7 for nj 7 and nk 6.
  auto grid = [&](size_t ni, size_t nj, size_t nk, size_t planes, size_t a, size_t b) {
    return Inventory{{"Xgrid", {d8, {ni, nj}}},          {"Ygrid", {d8, {ni, nj}}},
                     {"Zgrid", {d8, {ni, nj, nk}}},      {"EllipticX", {d8, {ni, nj}}},
                     {"EllipticY", {d8, {ni, nj}}},      {"BedIJ", {d8, {planes, ni, nj}}},
                     {"m_armap", {d8, {ni, nj}}},        {"RoughnessIJ", {d8, {ni, nj}}},
                     {"ContourValue", {d8, {a, b}}},     {"ContourFlag", {i4, {a, b, 3}}},
                     {"BcellIJ", {i4, {ni, nj}}},        {"OutblockedIJ", {i4, {ni, nj}}},
                     {"OldBottomCellIJ", {i4, {ni, nj}}}};
  };
  // Takes the base inventory by value and adds the arrays of an option. insert keeps an entry that
  // is already there, so it can add arrays but not change the shape of one.
  auto with = [](Inventory inv, Inventory more) {
    inv.insert(more.begin(), more.end());
    return inv;
  };
  const Case cases[] = {
      {"defaults", "", grid(302, 302, 13, 5, 302, 302)},
      {"MaxK above MaxI and MaxJ widens the contour tables", "G 1 6 5 9 1\n", grid(8, 7, 11, 5, 8, 11)},
      {"F 236 gives eight bed planes", "G 1 6 5 4 1\nF 236 1 0 0 0.8\n", grid(8, 7, 6, 8, 8, 7)},
      {"F 262 gives eight bed planes for the sediment block's slide levels", "G 1 6 5 4 1\nF 262 1 5.3e-6\n",
       grid(8, 7, 6, 8, 8, 7)},
      {"F 294 3 gives five inspace steps", "G 1 6 5 4 1\nF 294 3\n",
       with(grid(8, 7, 6, 5, 8, 7), {{"InspaceIndex", {d8, {5, MaxSizes + 1, 20}}}, {"InspaceTimes", {d8, {5}}}})},
      {"F 386 2 gives two dredging planes", "G 1 6 5 4 1\nF 386 2\n",
       with(grid(8, 7, 6, 5, 8, 7), {{"DredgeIJ", {d8, {2, 8, 7}}}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No allocation call follows: the structured arrays exist as soon as the control text has been
    // read.
    test::ControlRead r = test::readControl(c.control);
    ASSERT_FALSE(r.exited) << r.log;
    EXPECT_EQ(difference(c.expected, allocatedStructured(*r.model)), "");
  }
}

// ---- start values ----

TEST(ModelArrays, InitialBedComposition) {
  // The expected composition of the bed right after the allocation. The number of fractions also
  // tells the test how many sizes the case has, so the two cannot drift apart.
  struct Case {
    const char* name;
    const char* control;
    bool fracres;                   // an empty "fracres" file lies in the case folder
    std::vector<double> fractions;  // sizes 1..NoSizes of bed layers 0 and 1
  };
  const Case cases[] = {
      {"no N data sets", "G 1 4 4 2 3\nF 134 3\n", false, {1.0, 0.0, 0.0}},
      {"N data sets", "G 1 4 4 2 3\nF 134 3\nN 0 1 0.2\nN 0 2 0.5\nN 0 3 0.3\n", false, {0.2, 0.5, 0.3}},
      {"a fracres file stands in for N", "G 1 4 4 2 3\nF 134 3\n", true, {1.0, 0.0, 0.0}},
      {"no sizes", "G 1 4 4 2 1\nF 134 3\nF 79 0 0\n", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Small capacities for cells, surfaces and points keep the allocation cheap, as only the
    // column tables are examined.
    const std::string control = std::string("F 65 50 60 70 2 2\n") + c.control;
    test::ControlRead r = c.fracres ? test::readControl(control, {{"fracres", ""}}) : test::readControl(control);
    ASSERT_FALSE(r.exited) << r.log;
    Model& m = *r.model;
    // A failed allocation returns -1, and the loops below would then read an array that may not
    // exist.
    ASSERT_GE(allocateUnstructuredArrays(m), 0.0);
    const size_t columns = 7 * 7;  // (4 + 3) x (4 + 3)
    const size_t sizes = c.fractions.size();
    ASSERT_EQ(m.BSedDistrib.extent(0), 4u);  // layers 0..3
    // Row 0 comes before the sizes, so three sizes give 4 rows, and the case without sizes still
    // has this one row.
    ASSERT_EQ(m.BSedDistrib.extent(1), sizes + 1);
    ASSERT_EQ(m.BSedDistrib.extent(2), columns);
    // Visits every element, so a value written one place too far is found. With fractions 0.2, 0.5
    // and 0.3, size 2 expects fractions[1] = 0.5 in layers 0 and 1 and 0 in layers 2 and 3.
    for (size_t l = 0; l < 4; ++l)
      for (size_t s = 0; s <= sizes; ++s)
        for (size_t b = 0; b < columns; ++b) {
          // Slot 0, the thickness row and the layers above 1 stay 0.
          const double want = (b == 0 || s == 0 || l > 1) ? 0.0 : c.fractions[s - 1];
          ASSERT_EQ(m.BSedDistrib(l, s, b), want) << "layer " << l << " size " << s << " column " << b;
        }
  }
}

TEST(ModelArrays, RegionLevelsStartBelowAnyBed) {
  Allocated a = readAndAllocate(SmallCase, [](ControlVars& c) { c.LevelRegions = 1; });
  const Model& m = a.m();
  // (6 + 3) * (5 + 3) columns of the small case.
  ASSERT_EQ(m.BregionLevel.size(), 9u * 8u);
  // Column 0 keeps the zero of fresh memory; the start value is given from column 1 on.
  EXPECT_EQ(m.BregionLevel[0], 0.0);
  for (size_t b = 1; b < m.BregionLevel.size(); ++b) ASSERT_EQ(m.BregionLevel[b], -1000.0) << b;
  // The second array of the same option gets no special start value.
  EXPECT_EQ(m.BregionDepthMargin[1], 0.0);
}

TEST(ModelArrays, SolutionViewsPointAtTheirOwnArrays) {
  Allocated a = readAndAllocate(SmallCase);
  Model& m = a.m();
  // ASSERT, because the lines below write through this pointer.
  ASSERT_NE(m.Cf, nullptr);
  EXPECT_EQ(m.Cf, m.CfStorage.data());
  EXPECT_EQ(m.Cf_old, m.Cf_oldStorage.data());
  // Two views on the same storage would let the new values overwrite the old ones.
  EXPECT_NE(m.Cf, m.Cf_old);
  m.Cf = m.Cxvel.data();  // the equation code re-points the view
  m.Cf[3] = 1.5;
  // The value written through the view has arrived in Cxvel, so the view is a plain pointer to
  // whichever array it was last given.
  EXPECT_EQ(m.Cxvel[3], 1.5);
  clearArrayPointers(m);
  // The view was pointing at Cxvel and not at its own storage, and it still has to be reset;
  // otherwise it would be left pointing at an array that is gone.
  EXPECT_EQ(m.Cf, nullptr);
  EXPECT_EQ(m.Cf_old, nullptr);
  EXPECT_TRUE(m.Csurfe.null());
  EXPECT_EQ(m.flags.ArraysReady.load(), 0);
}

// ---- the initial run ----

TEST(ModelArrays, InitialRunAllocatesAfterTheReadAndBeforeTheLetters) {
  test::CaseDir dir;
  dir.write("control", std::string(SmallCase) + "F 2 W\n");
  Model m(dir.path());
  m.grid.NoCells = 1;  // as after a grid was made: the recording doubles make none
  test::RecordingServices rec;
  // -1 means that no letter has run yet; the flags themselves are 0 or 1, so the value cannot be
  // mistaken for one of them.
  int readyAtFirstLetter = -1, readAtFirstLetter = -1;
  bool cellsAtFirstLetter = false;
  rec.onCall = [&](const std::string&, Model& mm) {
    // Later calls are ignored: the question is what the state was when the first letter started.
    if (readyAtFirstLetter >= 0) return;
    readyAtFirstLetter = mm.flags.ArraysReady.load();
    readAtFirstLetter = mm.flags.ControlFileRead.load();
    cellsAtFirstLetter = !mm.Cxvel.null();
  };
  m.services = rec.services();
  initialRun(m);
  EXPECT_EQ(readyAtFirstLetter, 1);
  EXPECT_EQ(readAtFirstLetter, 1);
  EXPECT_TRUE(cellsAtFirstLetter);
  EXPECT_EQ(m.WarningText.get(), " Initial run finished       ");

  const std::string log = dir.read("boogie");
  const size_t structured = log.find("Mbytes structured arrays\n");
  // The complete report line with its number is searched for, so this also confirms that the
  // initial run made the default set of arrays for the small case.
  const size_t unstructured = log.find(report(Expected(smallCaps()).bytes()));
  ASSERT_NE(structured, std::string::npos) << log;
  ASSERT_NE(unstructured, std::string::npos) << log;
  // The positions in the log show the sequence: the structured arrays are reported during the
  // read, the unstructured ones after it.
  EXPECT_LT(structured, unstructured);
}

TEST(ModelArrays, InitialRunStopsWhenTheAllocationFails) {
  // The structured arrays of G 1 6 5 4 fit in 24000 bytes; the unstructured
  // ones of F 137 fail at their first table (see above).
  test::CaseDir dir;
  dir.write("control", std::string(SmallCase) + "F 137 1\nF 2 W\n");
  Model m(dir.path());
  // Set before the run, so it is in force for the structured arrays too; those of this grid take
  // 9408 bytes. They do not use up the allowance of the unstructured ones, since the message below
  // still reports the full 24000 bytes.
  m.AllocationLimit = 24000;
  test::RecordingServices rec;
  m.services = rec.services();
  initialRun(m);
  // The F 2 letter W must not run without arrays, so no service may have been called.
  EXPECT_TRUE(rec.calls().empty());
  // The read itself went through; the two flags together tell a failed allocation from a failed
  // read.
  EXPECT_EQ(m.flags.ControlFileRead.load(), 1);
  EXPECT_EQ(m.flags.ArraysReady.load(), 0);
  EXPECT_EQ(m.WarningText.get(), " Error in array allocation       ");
  const std::string log = dir.read("boogie");
  const std::string tail =
      "Allocated 0.024000 Mbyte when out of memory\n"
      "Error in allocation of arrays. The array size is probably\n"
      "larger than what is available of memory on your computer\n\n";
  // Guards the subtraction below: with a shorter log the unsigned difference would wrap to a huge
  // position and substr would throw.
  ASSERT_GE(log.size(), tail.size());
  // Compared at the very end of the log, so nothing may be written after the explanation for the
  // user.
  EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
}

}  // namespace
}  // namespace nivra
