#pragma once
// A straight reach computed in-process as nivra2-batch computes a case: the
// grid from "koosurf" (letter Y), written and read back as "unstruc" with an
// inflow group on the first and an outflow group on the last cross-section
// (H, U with F 314 and the discharge of F 237), then the steady flow with
// the k-epsilon model and a fixed water surface (W). Tests of the flow, the result files and the
// exports use it for converged flow on a real grid.
#include <memory>
#include <string>

#include "model/model.h"
#include "support/test_case_dir.h"

namespace nivra::test {

struct Reach {
  static constexpr int PointsI = 5, PointsJ = 4;  // grid points; cell columns i = 2..5, j = 2..4
  static constexpr double Discharge = 1.5;         // m3/s
  static constexpr double Slope = 0.01;            // bed slope along x; the water surface is flat at 10 m
};

struct ReachRun {
  CaseDir dir;
  std::unique_ptr<Model> m;
  int code = 0;  // exit code of a fatal exit, 0 when the run returned
  std::string log;
};

// A straight reach of PointsI x PointsJ grid points, point (i, j) at x = Dx
// i, y = Dy j, the bed at Bed - BedSlope x, the water at Water - WaterSlope x.
struct StraightReach {
  int PointsI, PointsJ;
  double Dx, Dy, Bed, Water, BedSlope, WaterSlope;
};
// Its "koosurf": one line "i j x y bed water" per grid point.
std::string straightKoosurf(const StraightReach& r);
// "koosurf" of the reach: grid points 10 m apart along x, 5 m across, the
// bed at 8 m - `slope` x, the water at 10 m.
std::string reachKoosurf(double slope = Reach::Slope);
// The control file: title, G 1, F 2 `letters`, the groups and their
// discharge, 3000 outer iterations at most, F 206 `threads`, then `extra`
// (whole data-set lines).
std::string reachControl(const std::string& letters, int threads, const std::string& extra = "");
// Runs the initial run with `control` in the run's case folder (NoWindow,
// the real services), keeping the model, the exit code and "boogie".
void runCase(ReachRun& r, const std::string& control);
// A fresh folder, the reach's koosurf, letters YHUW.
std::unique_ptr<ReachRun> computeReach(int threads, const std::string& extra = "");
// The same up to the flow: letters YHU on one thread, the grid and the
// groups read, no flow computed (a test calls a driver itself).
std::unique_ptr<ReachRun> reachWithoutFlow(const std::string& extra = "");
// The discharge (m3/s) through the west faces of cell columns i from the
// face fluxes (kg/s). The groups bring the water in and take it out through
// their boundary cells, so only the interior cross-sections i = 3..PointsI
// carry it in the faces.
// `lastJ`: the last cell column across (2..lastJ), the reach's by default.
double sectionDischarge(const Model& m, int i, int lastJ = Reach::PointsJ);
// Expects the flow of run `b` to be that of run `a` on the reach: the
// discharge through every interior cross-section within 0.1 % of the
// reach's, and in a's, and U, V and W of every cell within 1 % of a's
// largest |U|.
void expectSameReachFlow(const Model& a, const Model& b);

}  // namespace nivra::test
