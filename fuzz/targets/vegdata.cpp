// The vegetation file "vegdata", read onto the grid of a small channel with
// three time records of tables of two parameter sets and four levels, then
// the drag of the plants in the U equation.
#include "flow/flow.h"
#include "fuzz_case.h"
#include "model/model.h"

NIVRA_READER_TARGET("vegdata", "G 1 9 8 5 1\nF 65 400 1600 1200 2 2\nF 115 1\nF 201 2 4 3\n", [](nivra::Model& m) {
  if (!nivra::fuzz::makeChannelGrid(m, 6, 4)) return;
  m.eq.Equation = 1;
  nivra::ReadVegdata(m);
})
