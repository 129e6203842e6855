/*
 * Tests the grid's cell count before a file is written, ending through fatalText at none.
 */
#include "model/cells_to_write.h"

#include "model/log.h"
#include "model/model.h"

namespace nivra {

bool gridHasCells(const Model& m) { return m.grid.NoCells > 0; }

void requireCellsToWrite(Model& m) {
  if (!gridHasCells(m)) fatalText(m.log, 1, NoCellsToWrite);
}

}  // namespace nivra
