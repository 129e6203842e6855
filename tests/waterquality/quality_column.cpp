/*
 * Builds small box-channel models for water-quality tests and sets by hand the state they need.
 * One fixture prepares a single column for evaluating source terms, with concentrations filled on
 * construction and the equation and irradiance set on request. The other advances a pool in time,
 * its concentrations, clock and iteration count carrying over from one step to the next.
 */
#include "quality_column.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "discretisation/equation/equation.h"
#include "model/equation_state.h"
#include "waterquality/waterquality.h"
#include "support/timei_series.h"

namespace nivra::test {

QualityColumn::QualityColumn()
    : BoxChannel(boxShape(1, 1, 3, 2.0, 1.0, 3.0, [](ControlVars& c) { c.NoComponents = Components; })) {
  // The bed cell of the one column, then upwards.
  int c = 1;
  while (m.Ccellb[c] != 0) c = m.Ccellb[c];
  for (int level = 0; level < 3; ++level, c = m.Ccellt[c]) cells[static_cast<size_t>(level)] = c;
  // Values differ by level and component, so a mix-up shows: component 1 gets 1.1, 2.1 and 3.1
  // from the bed up.
  for (int k = 0; k < Components; ++k)
    for (int level = 0; level < 3; ++level) m.Cquality(k, cells[static_cast<size_t>(level)]) = value(k, level);
}

void QualityColumn::assemble(int c, double cap) {
  // If the selection fails, the assertion returns here and Cap and Csource keep their earlier
  // contents.
  ASSERT_TRUE(selectEquation(m, FirstQualityEquation + c));
  for (int i = 1; i <= m.grid.NoCells; ++i) {
    m.Cap[i] = cap;
    m.Csource[i] = 0.0;
  }
}

void QualityColumn::irradianceSeries() {
  for (Array<double>* a : {&m.TimeiTime, &m.TimeiWqInput})
    if (a->null()) {
      ASSERT_TRUE(a->allocate(4));
    }
  markSeries(m, 2, {TimeiQuantity::WqInput});
  // Linear interpolation between these records gives 300 at 50 s.
  m.TimeiTime[0] = 0.0, m.TimeiTime[1] = 100.0;
  m.TimeiWqInput[0] = 200.0, m.TimeiWqInput[1] = 400.0;
}

}  // namespace nivra::test

namespace nivra::test {

QualityPool::QualityPool(int columnsX, int columnsY, int cells, double depth, double dt, int components,
                         std::function<void(ControlVars&)> controls)
    : BoxChannel(boxShape(columnsX, columnsY, cells, 2.0, 1.0, depth, [=](ControlVars& c) {
        c.NoComponents = components;
        c.TimeStep = dt;
        c.F62Option = 1;
        if (controls) controls(c);
      })) {
  GridTopology& g = m.grid;
  g.FirstCell = 1, g.LastCell = g.NoCells;
  g.FirstSurface = 1, g.LastSurface = g.NoSurfaces;
  m.flow.Iter = 0;
}

int QualityPool::step() {
  const size_t cells = static_cast<size_t>(m.grid.NoCells) + 1;
  // The old values must be saved before the solve changes Cquality. Cells count from 1, hence the
  // extra element per row.
  for (int k = 0; k < m.ctl.NoComponents; ++k)
    std::copy_n(m.Cquality.row(static_cast<size_t>(k)), cells, m.Cquality_old.row(static_cast<size_t>(k)));
  m.flow.stime += m.ctl.TimeStep;
  ++m.flow.Iter;
  return solveComponentsStep(m);
}

void QualityPool::weather(double Ta, double Is, double W) {
  for (Array<double>* a : {&m.TimeiTime, &m.TimeiWqInput, &m.TimeiCompConc})
    if (a->null()) {
      ASSERT_TRUE(a->allocate(4));
    }
  if (m.TimeiWind.null()) {
    ASSERT_TRUE(m.TimeiWind.allocate(4, 3));
  }
  markSeries(m, 2, {TimeiQuantity::WqInput, TimeiQuantity::CompConc, TimeiQuantity::Wind});
  // Equal values in both records keep the weather constant at times between 0 and 1e9 s.
  for (int r = 0; r < 2; ++r) {
    m.TimeiTime[r] = r * 1e9;
    m.TimeiWqInput[r] = Is;
    m.TimeiCompConc[r] = Ta;
    m.TimeiWind(r, 0) = W;
  }
}

double QualityPool::mean(int k) const {
  double cv = 0.0, v = 0.0;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    // Volumes of 1 and 3 m3 holding 2 and 6 give 20 / 4 = 5, not the plain average 4.
    cv += m.Cquality(static_cast<size_t>(k), static_cast<size_t>(c)) * m.Cvol[c];
    v += m.Cvol[c];
  }
  return cv / v;
}

}  // namespace nivra::test
