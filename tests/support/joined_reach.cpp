#include "support/joined_reach.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "flow/boundaries/boundaries.h"
#include "grid/geometry.h"
#include "grid/grid.h"
#include "grid/structured_grid.h"
#include "model/model.h"
#include "results/grid_files/grid_files.h"
#include "support/reach_case.h"

namespace nivra::test {

namespace {

namespace fs = std::filesystem;
using R = JoinedReach;

// The parts of a cut: the point ranges of each block, in the example's
// numbering.
struct Part {
  int i0, i1, j0, j1;
};
std::vector<Part> partsOf(Cut cut) {
  switch (cut) {
    case Cut::None:
    case Cut::Backwards: return {{1, R::PointsI, 1, R::PointsJ}};
    case Cut::Across: return {{1, R::CutI, 1, R::PointsJ}, {R::CutI, R::PointsI, 1, R::PointsJ}};
    case Cut::Along: return {{1, R::PointsI, 1, R::CutJ}, {1, R::PointsI, R::CutJ, R::PointsJ}};
    case Cut::Tee:
      return {{1, R::TeeI, 1, R::PointsJ}, {R::TeeI, R::PointsI, 1, R::CutJ}, {R::TeeI, R::PointsI, R::CutJ, R::PointsJ}};
  }
  return {};
}

// The point lines of a part as its block numbers them: the cut's own
// numbering, or for the one block numbered backwards each point (i, j)
// as (PointsI + 1 - i, PointsJ + 1 - j).
std::string numberedAs(Cut cut, const std::string& text) {
  if (cut != Cut::Backwards) return text;
  std::string out;
  for (const ReachPointLine& p : reachPointLines(text)) {
    char line[160];
    const int i = R::PointsI + 1 - p.i, j = R::PointsJ + 1 - p.j;
    if (p.values == 6) std::snprintf(line, sizeof line, "%d %d %lf %lf %lf %lf\n", i, j, p.x, p.y, p.level, p.water);
    else std::snprintf(line, sizeof line, "%d %d %lf %lf %lf\n", i, j, p.x, p.y, p.level);
    out += line;
  }
  return out;
}

// The koomin of the grid: each part's lines renumbered as its block's
// points are.
std::string koominOf(const fs::path& example, Cut cut, const ReachShape& shape) {
  const std::string koomin = readWholeFile(example / "koomin");
  std::string out;
  int shift = 0;
  for (const Part& p : partsOf(cut)) {
    for (ReachPointLine q : reachPointLines(numberedAs(cut, reachPart(koomin, p.i0, p.i1, p.j0, p.j1, shape, true)))) {
      char line[160];
      std::snprintf(line, sizeof line, "%d %d %lf %lf %lf\n", q.i, q.j + shift, q.x, q.y, q.level);
      out += line;
    }
    shift += p.j1 - p.j0 + 1;
  }
  return out;
}


}  // namespace

bool edgeGroup(Model& m, int g, double x, bool inflow) {
  DischargeGroup& grp = m.flow.groups[g];
  grp = DischargeGroup{};
  grp.levelFrom = 1, grp.levelTo = 170, grp.inflow = inflow ? 1 : 0;
  grp.xPoint.assign(1, 0.0), grp.yPoint.assign(1, 0.0);
  for (int k = 1; k <= m.grid.NoBlocks; ++k) {
    const Block& b = m.grid.blocks[k];
    for (int ie : {b.istart - 1, b.iend}) {
      if (std::fabs(m.Xgrid(ie, b.jstart) - x) > 1e-6) continue;
      for (int j = b.jstart; j <= b.jend; ++j) {
        grp.xPoint.push_back(0.5 * (m.Xgrid(ie, j - 1) + m.Xgrid(ie, j)));
        grp.yPoint.push_back(0.5 * (m.Ygrid(ie, j - 1) + m.Ygrid(ie, j)));
      }
    }
  }
  grp.xyno = static_cast<int>(grp.xPoint.size()) - 1;
  return FindGroupSurfaces(m, g) >= 0 && grp.surfaces > 0;
}

std::string readWholeFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<ReachPointLine> reachPointLines(const std::string& text) {
  std::vector<ReachPointLine> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    ReachPointLine p{};
    p.values = std::sscanf(line.c_str(), "%d %d %lf %lf %lf %lf", &p.i, &p.j, &p.x, &p.y, &p.level, &p.water);
    if (p.values >= 5) lines.push_back(p);
  }
  return lines;
}

namespace {

// The bump's height at the example's point (i, j): the bump on the point
// where the joins cross, half its height down on the four points beside it.
double bumpAt(const ReachShape& shape, int i, int j) {
  const int di = std::abs(i - R::CutI), dj = std::abs(j - R::CutJ);
  if (di == 0 && dj == 0) return shape.bump;
  return di + dj == 1 ? -0.5 * shape.bump : 0.0;
}

}  // namespace

std::string reachPart(const std::string& text, int i0, int i1, int j0, int j1, const ReachShape& shape, bool rock) {
  std::string out;
  for (const ReachPointLine& p : reachPointLines(text)) {
    if (p.i < i0 || p.i > i1 || p.j < j0 || p.j > j1) continue;
    const bool inTrench = (shape.trench == TrenchAt::Across && p.i == R::CutI) ||
                          (shape.trench == TrenchAt::Along && p.j == R::CutJ);
    char line[160];
    double level = p.level - (inTrench ? R::Trench : 0.0);
    if (rock) level -= shape.deeperRock;
    else if (p.i == R::PointsI) level += shape.outflowSill;
    if (!rock) level += bumpAt(shape, p.i, p.j);
    if (p.values == 6)
      std::snprintf(line, sizeof line, "%d %d %lf %lf %lf %lf\n", p.i - i0 + 1, p.j - j0 + 1, p.x, p.y, level, p.water);
    else
      std::snprintf(line, sizeof line, "%d %d %lf %lf %lf\n", p.i - i0 + 1, p.j - j0 + 1, p.x, p.y, level);
    out += line;
  }
  return out;
}

// Each block after the first lies beside the one before it in the arrays:
// its grid lines j follow that block's last (Add block from koosurf).
std::vector<ReachCopy> joinedPoints(Cut cut) {
  std::vector<ReachCopy> pairs;
  if (cut == Cut::Across)
    for (int j = 1; j <= R::PointsJ; ++j) pairs.push_back({{R::CutI, j}, {1, j + R::PointsJ}});
  if (cut == Cut::Along)
    for (int i = 1; i <= R::PointsI; ++i) pairs.push_back({{i, R::CutJ}, {i, R::CutJ + 1}});
  if (cut == Cut::Tee) {
    // Block 2 from j = PointsJ + 1, block 3 from j = PointsJ + CutJ + 1:
    // block 1's last line joined to the first line of both, the two joined
    // along; point (TeeI, CutJ) has a copy in each.
    const int second = R::PointsJ, third = R::PointsJ + R::CutJ;
    for (int j = 1; j <= R::CutJ; ++j) pairs.push_back({{R::TeeI, j}, {1, second + j}});
    for (int j = R::CutJ; j <= R::PointsJ; ++j) pairs.push_back({{R::TeeI, j}, {1, third + j - R::CutJ + 1}});
    for (int i = 1; i <= R::PointsI - R::TeeI + 1; ++i) pairs.push_back({{i, second + R::CutJ}, {i, third + 1}});
  }
  return pairs;
}

const char* cutName(Cut cut) {
  switch (cut) {
    case Cut::None: return "one block";
    case Cut::Across: return "joined across";
    case Cut::Along: return "joined along";
    case Cut::Tee: return "joined in a T";
    case Cut::Backwards: return "one block numbered backwards";
  }
  return "";
}

ReachPoint examplePoint(Cut cut, int i, int j) {
  if (cut == Cut::Backwards) {
    const ReachPoint at{R::PointsI + 1 - i, R::PointsJ + 1 - j};
    return at.i >= 1 && at.i <= R::PointsI && at.j >= 1 && at.j <= R::PointsJ ? at : ReachPoint{0, 0};
  }
  int shift = 0;
  for (const Part& p : partsOf(cut)) {
    const int width = p.j1 - p.j0 + 1;
    if (j > shift && j <= shift + width) {
      const ReachPoint at{i + p.i0 - 1, j - shift + p.j0 - 1};
      return at.i >= p.i0 && at.i <= p.i1 ? at : ReachPoint{0, 0};
    }
    shift += width;
  }
  return {0, 0};
}

std::string makeJoinedGrid(const fs::path& example, const CaseDir& dir, Cut cut, const ReachShape& shape, int sizes,
                           bool connect) {
  ReachRun r;
  runCase(r, "T joined blocks\nG 1 45 16 11 " + std::to_string(sizes) + "\nF 2 X\n");
  if (r.code != 0) return "the empty case: " + r.log;
  Model& m = *r.m;
  const std::string koosurf = readWholeFile(example / "koosurf");
  for (const Part& p : partsOf(cut)) {
    r.dir.write("koosurf", numberedAs(cut, reachPart(koosurf, p.i0, p.i1, p.j0, p.j1, shape, false)));
    if (addBlockFromKoosurf(m) <= 0) return "Add block from koosurf";
  }
  for (const ReachCopy& c : connect ? joinedPoints(cut) : std::vector<ReachCopy>{})
    if (connectPoints(m, c.a.i, c.a.j, c.b.i, c.b.j) < 0) return "Connect points";
  if (Unstructure(m) != 1) return "Generate > 3D Grid: " + r.dir.read("boogie");
  if (metric(m) != 0) return "the grid's geometry";
  if (!edgeGroup(m, 1, 0.0, true) || !edgeGroup(m, 2, 200.0, false)) return "the discharge groups";
  if (writeUnstruc(m) != 0) return "File > Write unstruc";
  dir.write("unstruc", r.dir.read("unstruc"));
  dir.write("koomin", koominOf(example, cut, shape));
  return "";
}

}  // namespace nivra::test
