// One move of the water surface on a generated channel with its real grid
// regeneration: the trace file, the pause points around the grid update,
// and the faults at the reference (a pressure that is not a number, no
// reference cell) after which no level may move.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>

#include "flow/free_surface/free_surface.h"
#include "grid/grid.h"
#include "model/model.h"
#include "model/pause_point.h"
#include "support/box_channel.h"
#include "support/fatal_exit.h"
#include "support/wait_until.h"

namespace nivra {
namespace {

// A still pool of 4 x 3 columns of 3 cells, 2 m by 2 m, 1.5 m deep, the
// reference column at (3, 2); F 36 = 3 moves the surface without the
// level equations.
struct Pool : test::BoxChannel {
  explicit Pool(char runLetter = 'N')
      : BoxChannel(test::boxShape(4, 3, 3, 2.0, 2.0, 1.5, [runLetter](ControlVars& c) {
          c.FreeSurfaceAlgorithm = 3;
          c.RunLetter = runLetter;
          c.iPres = 3, c.jPres = 2;
        })) {
    m.flags.NoWindow = 1;
  }
  int levels() const { return m.ctl.MaxK; }
  // Whether every grid point of the block has the water at `z` (to 1e-12 m).
  bool flatAt(double z) const {
    const Block& b = m.grid.blocks[1];
    for (int i = b.istart - 1; i <= b.iend; ++i)
      for (int j = b.jstart - 1; j <= b.jend; ++j)
        if (!(std::fabs(m.Zgrid(i, j, levels()) - z) <= 1e-12)) return false;
    return true;
  }
  int topOfReference() const { return columnTop(m.mesh, bottomCell(m, 3, 2)); }
  size_t count(const std::string& text, const std::string& what) const {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

// A still pool: the pressure above the hydrostatic one is the same in
// every cell, so no point has water above or below the reference level.
// Whatever the algorithm and the route, the surface stays flat at the
// level the reference column holds, and the grid is made anew under it.
TEST(SurfaceComputation, AStillPoolStaysFlatAtTheReferenceLevel) {
  for (int algorithm : {0, 2, 3})
    for (int route : {0, 1}) {
      Pool p;
      Model& m = p.m;
      m.ctl.FreeSurfaceAlgorithm = algorithm;
      m.ctl.F323Option = route;
      m.ctl.RefLevel = 1.0;  // the whole way to the level the pressure asks for
      for (int c = 1; c <= m.grid.NoCells; ++c) m.Pres[c] = 5000.0;
      const int cells = m.grid.NoCells;
      EXPECT_EQ(surfaceComputation(m), 0) << p.log();
      EXPECT_DOUBLE_EQ(m.flow.ZRef, 1.5) << "F 36 " << algorithm;
      EXPECT_TRUE(p.flatAt(1.5)) << "F 36 " << algorithm << ", F 323 " << route;
      EXPECT_EQ(m.flags.GridUpdated, 1);
      EXPECT_EQ(m.grid.NoCells, cells);
      EXPECT_EQ(m.StatusText.get(), " Surface ");
    }
}

TEST(SurfaceComputation, TheTraceFileGetsItsHeaderOncePerProcessAndALinePerCall) {
  Pool p('C');
  Model& m = p.m;
  ASSERT_EQ(surfaceComputation(m), 0) << p.log();
  ASSERT_EQ(surfaceComputation(m), 0) << p.log();
  const std::string trace = p.dir.read("boogie-t");
  const std::string header = "Time     dh    Czcenter   Ckdist   iSurfLocal  iPres  jPres   zval   GlobZRef GlobPresRef\n";
  EXPECT_EQ(trace.rfind(header, 0), 0u) << trace;
  EXPECT_EQ(p.count(trace, header), 1u);
  EXPECT_EQ(p.count(trace, "\n"), 3u) << trace;
  // no progress lines in "boogie" for the letter C
  EXPECT_EQ(p.log().find("In start of surface computation"), std::string::npos);
  // the line names the reference cell and its column
  const int R = bottomCell(m, 3, 2);
  EXPECT_NE(trace.find(" " + std::to_string(R) + " 3 2 "), std::string::npos) << trace;
}

TEST(SurfaceComputation, ATraceFileThatCannotBeOpenedCostsTheLineNotTheRun) {
  Pool p('E');
  std::filesystem::create_directory(p.dir / "boogie-t");
  EXPECT_EQ(surfaceComputation(p.m), 0) << p.log();
  EXPECT_EQ(p.m.flow.TraceHeaderWritten, 0);
  EXPECT_EQ(p.m.flags.GridUpdated, 1);
}

TEST(SurfaceComputation, TheDebugLetterLogsTheProgress) {
  Pool p('D');
  ASSERT_EQ(surfaceComputation(p.m), 0) << p.log();
  const std::string log = p.log();
  const size_t start = log.find("In start of surface computation\n");
  const size_t tail = log.find("In surface computation - before tail\n");
  const size_t end = log.find("In end of surface computation\n");
  ASSERT_NE(start, std::string::npos) << log;
  EXPECT_LT(start, tail);
  EXPECT_LT(tail, end);
  EXPECT_NE(end, std::string::npos);
}

struct PauseCase {
  int point;
  int f323;
  bool passed;  // the batch run says it passed the point without a window
};

TEST(SurfaceComputation, PausePoints303And304LieAroundTheGridUpdateOfTheOwnRouteOnly) {
  for (const PauseCase& c : {PauseCase{303, 0, true}, PauseCase{304, 0, true}, PauseCase{303, 1, false},
                             PauseCase{304, 1, false}}) {
    Pool p;
    p.m.ctl.F323Option = c.f323;
    p.m.flags.PauseFlag = c.point;
    EXPECT_EQ(surfaceComputation(p.m), 0) << p.log();
    const std::string line = "PauseFlag = " + std::to_string(c.point) + ": no window to continue from";
    EXPECT_EQ(p.log().find(line) != std::string::npos, c.passed) << c.point << " with F 323 " << c.f323;
    EXPECT_EQ(p.m.flags.GridUpdated, 1);
  }
}

// F 36 = 10 on a still pool, on either route: the reference level less the
// pressure head of the reference column is carried to every column, and
// the points add the head of their own columns back (with the algorithm's
// own factor, 0.0001019 instead of 0.000101937, a few tenths of a
// millimetre lower at 5000 Pa). A second move leaves the pool where it is.
TEST(SurfaceComputation, AStillPoolStaysStillUnderAlgorithm10OnEitherRoute) {
  for (int route : {0, 1}) {
    Pool p;
    Model& m = p.m;
    m.ctl.FreeSurfaceAlgorithm = 10;
    m.ctl.F323Option = route;
    m.ctl.RefLevel = 1.0;
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Pres[c] = 5000.0;
    const double flat = 1.5 - 5000.0 * 0.000101937 + 5000.0 * 0.0001019;
    for (int move = 1; move <= 2; ++move) {
      ASSERT_EQ(surfaceComputation(m), 0) << p.log();
      EXPECT_DOUBLE_EQ(m.flow.ZRef, 1.5) << "F 323 " << route << ", move " << move;
      EXPECT_TRUE(p.flatAt(flat)) << "F 323 " << route << ", move " << move << ": "
                                  << m.Zgrid(2, 2, p.levels()) - flat;
      EXPECT_EQ(m.flags.GridUpdated, 1);
    }
  }
}

// A reference pressure that is not a number: the top cell of the reference
// column holds one, so the reference takes it.
void poisonReference(Pool& p) {
  p.m.Pres[p.topOfReference()] = std::numeric_limits<double>::quiet_NaN();
  p.m.flow.PRef = std::numeric_limits<double>::quiet_NaN();
}

TEST(SurfaceComputation, ANanReferencePressureEndsABatchRun) {
  Pool p;
  poisonReference(p);
  EXPECT_EQ(test::exitCodeOf([&] { surfaceComputation(p.m); }), 1);
  const std::string log = p.log();
  EXPECT_NE(log.find("Stopped after 0.000000 seconds due to NAN value for pressure reference\n\n"), std::string::npos)
      << log;
  EXPECT_EQ(p.m.log.lastFatal().message, "Stopped after 0.000000 seconds due to NAN value for pressure reference\n\n");
  EXPECT_EQ(log.find("no window"), std::string::npos) << log;
  EXPECT_EQ(p.m.flags.GridUpdated, 0);
}

TEST(SurfaceComputation, AfterGoOnANanReferenceTheLevelsKeepTheirValues) {
  Pool p;
  Model& m = p.m;
  m.flags.NoWindow = 0;
  m.flow.ZRef = 1.7;
  poisonReference(p);
  int result = -99;
  std::thread worker([&] { result = surfaceComputation(m); });
  EXPECT_TRUE(test::waitUntil([&] { return m.flags.PauseFlag == 311 && m.WarningText.get() == "PauseFlag = 311"; }));
  pauseGo(m);
  worker.join();
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(p.flatAt(1.5));
  EXPECT_EQ(m.flags.GridUpdated, 0);
}

TEST(SurfaceComputation, WithoutAReferenceCellNoLevelMovesAndTheCallCompletes) {
  Pool p;
  Model& m = p.m;
  m.ctl.iPres = 1, m.ctl.jPres = 1;  // the grid-point row outside the block: no cells
  m.flow.ZRef = 1.7;
  EXPECT_EQ(surfaceComputation(m), 0) << p.log();
  EXPECT_NE(p.log().find("Error 9 in surface computation, reference cell is zero. iPres=1, jPres=1, i=0\n\n\n"),
            std::string::npos)
      << p.log();
  EXPECT_TRUE(p.flatAt(1.5));
  EXPECT_EQ(m.flags.GridUpdated, 0);
}

}  // namespace
}  // namespace nivra
