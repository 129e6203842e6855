#include "quality_column.h"

#include <gtest/gtest.h>

#include "discretisation/equation/equation.h"
#include "model/equation_state.h"

namespace nivra::test {

QualityColumn::QualityColumn()
    : BoxChannel(boxShape(1, 1, 3, 2.0, 1.0, 3.0, [](ControlVars& c) { c.NoComponents = Components; })) {
  // The bed cell of the one column, then upwards.
  int c = 1;
  while (m.Ccellb[c] != 0) c = m.Ccellb[c];
  for (int level = 0; level < 3; ++level, c = m.Ccellt[c]) cells[static_cast<size_t>(level)] = c;
  for (int k = 0; k < Components; ++k)
    for (int level = 0; level < 3; ++level) m.Cquality(k, cells[static_cast<size_t>(level)]) = value(k, level);
}

void QualityColumn::assemble(int c, double cap) {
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
  m.timei.NoTimei = 2;
  m.TimeiTime[0] = 0.0, m.TimeiTime[1] = 100.0;
  m.TimeiWqInput[0] = 200.0, m.TimeiWqInput[1] = 400.0;
}

}  // namespace nivra::test
