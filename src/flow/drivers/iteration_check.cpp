// The check at the end of every inner iteration of the three-dimensional
// drivers: serves a pending export of the user interface, finds the largest
// of the six flow residuals, writes the residual lines, and decides whether
// the run has converged, must be flushed, has diverged, has lost water
// (continuity) or stops for debugging.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "flow/drivers/drivers.h"
#include "flow/field/field.h"
#include "grid/geometry.h"
#include "model/c_locale.h"
#include "model/fatal.h"
#include "model/model.h"
#include "model/run_file.h"
#include "model/transient.h"
#include "model/stop_reason.h"

namespace nivra {
namespace {

// Residuals below this count as exactly zero.
constexpr double NegligibleResidual = 1e-90;
// The largest residual under which a run has converged.
constexpr double ConvergedResidual = 0.001;
// The largest residual over which a rising run is flushed.
constexpr double FlushResidual = 5e8;
// The relative continuity defect that stops a run with a fixed surface.
constexpr double ContinuityLimit = 1e-6;

// A writing the window asked for is the user's, not the computation's: one
// that fails (a full disk) has put none of its files in place
// (model/file_set.h) and ends nothing; its reason is left for the window
// to tell, and the computation goes on.
void writeAsked(Model& m, int request) {
  try {
    m.services.writeRequestedExport(m, request);
  } catch (const FatalExit&) {
    m.AskedWriteFailure.set(stopReason(m));
    m.log.forgetFatal();
    m.flags.AskedWritesFailed.fetch_add(1);
  }
}

// One pending export per call; values above the menu's are dropped, zero
// and negative values are left alone. A request the window stores while
// the export is written is kept for the next call.
void serveWriteRequest(Model& m) {
  int request = m.flags.WriteRequest.load();
  if (request <= 0) return;
  if (request < static_cast<int>(ExportRequest::End)) writeAsked(m, request);
  m.flags.WriteRequest.compare_exchange_strong(request, 0);
}

bool printsResidualLine(const Model& m, int innerIteration) {
  const ControlVars& c = m.ctl;
  if (m.flow.FlagPrint != 0) return false;
  return innerIteration == c.InnerIterations ||
         (isTransient(c) && m.flow.ResMax < c.F54Value && c.MpiBlocks == 0);
}

// The time and the discharges of groups 1 and 2, then of groups 3..9 up to
// the first without water.
std::string timeAndDischarges(const Model& m) {
  std::string s = cformat("Time: %lf seconds\n", m.flow.stime);
  for (int k = 1; k <= 9; ++k) {
    const double q = m.flow.GroupDischarge[k];
    if (k > 2 && !(q > 0.0)) break;
    appendf(s, "Water discharge (l/s), group %d: %lf\n", k, q);
  }
  return s;
}

// The line of the residual log; a log that cannot be opened is skipped
// without a word, as is a line it cannot take: the residuals are in
// "boogie" as well.
void appendResidualLog(const Model& m) {
  FILE* f = openRunFile(m.path("reslog"), "a");
  if (!f) return;
  const auto r = m.eq.residuals();
  const std::string line =
      cformat("%d %lf %lf %lf %lf %lf %lf\n", m.flow.Iter, r[1], r[2], r[3], r[4], r[5], r[6]);
  std::fwrite(line.data(), 1, line.size(), f);
  std::fclose(f);
}

// The residual line of a printing iteration and what follows it.
void residualLines(Model& m, int innerIteration, std::string& log) {
  const ControlVars& c = m.ctl;
  const bool debug = c.RunLetter == 'D';
  log += residualLine(m);
  if (debug) {
    log += defectLine(m);
    if (isTransient(c) && m.timei.NoTimei > 0) log += timeAndDischarges(m);
  }
  if (c.F293Option == 1) appendResidualLog(m);
  if (debug)
    appendf(log, "NoCells = %d, NoSurfaces = %d, NoPoints = %d, InnerIter = %d\n", m.grid.NoCells,
            m.grid.NoSurfaces, m.grid.NoPoints, innerIteration);
  if (c.RunLetter == 'P') {
    const auto& t = m.flow.OmpTime;
    for (int k = 1; k <= 32; ++k) appendf(log, "OpenMP %d = %.16g, %16lf\n", k, t[k + 1] - t[1], t[k + 1] - t[k]);
  }
  log += summaryLine(m);
}

// The velocity, k and epsilon of the cells of the range set back, and the
// pressure to 0: with coarse grid levels to rest, otherwise to the values
// of the previous time step with the velocities clipped. A steady run has
// no previous time step: its velocities are clipped where they stand and
// its k and epsilon kept.
void resetFlowField(Model& m) {
  const int first = m.grid.FirstCell, last = m.grid.LastCell;
  if (m.ctl.MgLevelsRequested > 1) {
    for (int i = first; i <= last; ++i) {
      m.Pres[i] = m.Cxvel[i] = m.Cyvel[i] = m.Czvel[i] = 0.0;
      m.Ckinen[i] = m.Cepsilon[i] = 1e-4;
    }
    return;
  }
  auto from = [](Array<double>& old, Array<double>& now) -> const Array<double>& {
    return old.null() ? now : old;
  };
  const Array<double>& u = from(m.Cxvel_old, m.Cxvel);
  const Array<double>& v = from(m.Cyvel_old, m.Cyvel);
  const Array<double>& w = from(m.Czvel_old, m.Czvel);
  const Array<double>& k = from(m.Ckinen_old, m.Ckinen);
  const Array<double>& e = from(m.Cepsilon_old, m.Cepsilon);
  for (int i = first; i <= last; ++i) {
    m.Cxvel[i] = std::clamp(u[i], -1.0, 1.0);
    m.Cyvel[i] = std::clamp(v[i], -1.0, 1.0);
    m.Czvel[i] = std::clamp(w[i], -0.1, 0.1);
    m.Ckinen[i] = k[i];
    m.Cepsilon[i] = e[i];
    m.Pres[i] = 0.0;
  }
}

// The escalation of the n-th flush: wet and dry columns and grid checks,
// the face-flux option, the coarse levels, else halved relaxation.
void escalateFlush(Model& m, int flushes) {
  ControlVars& c = m.ctl;
  if (flushes == 2) {
    if (c.WetDryColumnMode == 0) c.WetDryColumnMode = 9;
    if (c.GridCheckMode == 0) c.GridCheckMode = 5;
  } else if (flushes == 3) {
    c.F113Option = c.F113Option == 0 ? 7 : 0;
  } else if (flushes == 4 && c.MgLevelsRequested > 1) {
    c.MgLevelsRequested = 1;
  } else {
    EquationState& q = m.eq;
    q.PressureRelax *= 0.5;
    q.VelocityRelax *= 0.5;
    q.KinEnergyRelax *= 0.5;
    q.EpsilonRelax *= 0.5;
    q.VelocityRelaxInverse *= 2.0;
  }
}

void flush(Model& m, int innerIteration, std::string& log) {
  FlowState& f = m.flow;
  ++f.FlushCount;
  appendf(log, "Solution flushed at Iter=%d, InnerIter=%d, Residual=%lf, relax = %lf\n", f.Iter, innerIteration,
          f.ResMax, m.eq.PressureRelax);
  if (f.FlushCount == 1) metric(m);
  resetFlowField(m);
  escalateFlush(m, f.FlushCount);
}

void divergenceLines(Model& m, int innerIteration, std::string& log) {
  const std::string first =
      cformat("Solution diverged after %d inner and %d outer iterations", innerIteration, m.flow.Iter);
  noteFlowFailure(m, first);
  log += first + "\n";
  appendf(log, "Max residual is %le\n", m.flow.ResMax);
  if (m.ctl.RunLetter == 'D') {
    const int c = m.eq.DefectCell;
    appendf(log, "Max. water defect in cell %d\n", c);
    double h[5] = {};
    if (m.mesh.isCell(c) && m.mesh.pz)
      for (int k = 1; k <= 4; ++k) {
        const int lower = m.mesh.corner[k][c], upper = m.mesh.corner[k + 4][c];
        if (m.mesh.isPoint(lower) && m.mesh.isPoint(upper)) h[k] = m.mesh.pz[upper] - m.mesh.pz[lower];
      }
    appendf(log, "Corner heights (1-4): %lf %lf %lf %lf\n\n", h[1], h[2], h[3], h[4]);
  }
  if (m.grid.UnstrucVersion < 2) {
    log += "A possible reason is that an older version of the unstruc file is used\n";
    log += "and the corresponding koordina file is not read or the G 1 data set is changed\n\n";
  }
}

// A stop of the run: the stop text, the flags, the log closed.
void stop(Model& m, const char* text, std::string& log, bool failure) {
  m.WarningText.set(text);
  if (failure) errorBreak(m, text);
  m.flags.WaterFlowActive = 0;
  m.log.text(log);
}

}  // namespace

void noteFlowFailure(Model& m, const std::string& firstLine) {
  if (m.flags.FlowFailed.exchange(1) == 0) m.FlowFailure.set(firstLine);
}

int largestFlowResidual(Model& m, double& resMax) {
  resMax = 0.0;
  int equation = 0;
  for (int k = 1; k <= FlowEquations; ++k) {
    double r = m.eq.MaxResidual[k];
    if (std::isfinite(r) && r < NegligibleResidual) m.eq.MaxResidual[k] = r = 0.0;
    if (!std::isfinite(r)) {
      if (std::isfinite(resMax)) equation = k;
      resMax = INFINITY;
    } else if (r > resMax) {
      resMax = r;
      equation = k;
    }
  }
  return equation;
}

std::string summaryLine(const Model& m) {
  const ControlVars& c = m.ctl;
  const int first = m.grid.FirstCell, last = m.grid.LastCell;
  switch (m.ctl.PrintType) {
    case 1: {
      if (c.NoComponents < 2) return {};
      double amount = 0.0;
      for (int i = first; i <= last; ++i) amount += m.Cquality(1, i) * m.Cvol[i];
      return cformat("Amount: %e\n", amount);
    }
    case 2: {
      if (c.NoComponents <= 0) return {};
      double mass = 0.0, volume = 0.0;
      for (int i = first; i <= last; ++i)
        if (isTopCell(m.mesh, i)) mass += m.Cquality(0, i) * m.Cvol[i], volume += m.Cvol[i];
      return cformat("Average surface conc.: %e\n", mass / volume);
    }
    case 3: {
      double u = 0.0, v = 0.0;
      int n = 0;
      for (int i = first; i <= last; ++i)
        if (isTopCell(m.mesh, i)) u += m.Cxvel[i], v += m.Cyvel[i], ++n;
      return cformat("Average top velocity: %e\n", std::sqrt((u / n) * (u / n) + (v / n) * (v / n)));
    }
    case 4:
      return cformat("Number of cells: %d, surfaces: %d, points: %d\n", m.grid.NoCells, m.grid.NoSurfaces,
                     m.grid.NoPoints);
    default:
      return {};
  }
}

std::string residualLine(const Model& m) {
  const auto r = m.eq.residuals();
  return cformat("Iter: %d, Resid: %8.2le %8.2le %8.2le %8.2le %8.2le %8.2le\n", m.flow.Iter, r[1], r[2], r[3], r[4],
                 r[5], r[6]);
}

std::string defectLine(const Model& m) {
  const int c = m.eq.DefectCell;
  return cformat("Cont: %14.8e, DefMax: %4.8e, U,V,W(%d): %14.8e %14.8e %14.8e\n", m.eq.ContinuityDefect,
                 m.eq.DefMax, c, valueAt(m.Cxvel, c), valueAt(m.Cyvel, c), valueAt(m.Czvel, c));
}

int CheckWaterIteration(Model& m, int innerIteration) {
  const ControlVars& c = m.ctl;
  FlowState& f = m.flow;
  m.flags.noteStepComputed(Computed::WaterFlow);  // the iteration's equations are solved
  f.ResMaxOld = f.ResMax;
  const int equation = largestFlowResidual(m, f.ResMax);
  const bool broken = !std::isfinite(f.ResMax);
  serveWriteRequest(m);
  m.log.text("");  // the log must open, as for every check
  std::string log;
  if (printsResidualLine(m, innerIteration)) residualLines(m, innerIteration, log);
  m.WarningText.set(cformat("%d ResMax: %8.2e for eq: %d", f.Iter, f.ResMax, equation));

  if (f.ResMax < ConvergedResidual && c.MpiBlocks == 0 && (!isTransient(c) || c.F221Option == 1)) {
    log += "Solution converged\n";
    stop(m, "Solution converged  ", log, false);
    m.ResultLabel = "Written from watersolver due to convergence";
    m.services.writeResultFiles(m);
    return 1;
  }
  const bool flushes = !broken && c.F219Option > 0 && f.ResMax > FlushResidual && f.ResMax > f.ResMaxOld &&
                       f.FlushCount < c.F219Option;
  if (flushes) {
    flush(m, innerIteration, log);
  } else if (broken || (f.ResMax > c.F301Value && f.FlushCount >= c.F219Option)) {
    divergenceLines(m, innerIteration, log);
    stop(m, "Solution diverged  ", log, true);
    ReportDivergence(m);
    return 1;
  }
  if (std::fabs(m.eq.ContinuityDefect / m.eq.ResidualRef[4]) > ContinuityLimit && c.FreeSurfaceAlgorithm == 0 &&
      c.F85Option == 0) {
    const std::string first = cformat("Error in continuity, WaterSolve. Defect = %lf l/s", m.eq.ContinuityDefect);
    noteFlowFailure(m, first);
    log += first + "\n";
    stop(m, "Error in continuity  ", log, true);
    return 1;
  }
  if (c.PressureDebugMode == 99) {
    m.WarningText.set("Stopped for debug info    ");
    m.log.text(log);
    m.services.writeResultFiles(m);
    m.flags.WaterFlowActive = 0;
    errorBreak(m, "Stopped for debug info    ");
    return 1;
  }
  m.log.text(log);
  return 0;
}

}  // namespace nivra
