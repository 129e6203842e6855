#pragma once
// The sediment options, one row per option, each with the values a test
// computes: the sweep of tests/cases/sediment_sweep_test.cpp combines them,
// and the tests that hold a move of the bed against a reference (two joined
// blocks against one, the refined window against the reach without it)
// walk the rows that move the bed, so that a value added here without a
// row there fails with its name. The first value of every row is the run
// without the option: the measure the others are held against.
#include <string>
#include <vector>

namespace nivra::test {

// One value of an option: its label and the data sets it adds.
struct OptionValue {
  const char* label;
  const char* dataSets;
};

// The rows. Options whose value shapes the set-up beyond data sets (the
// sizes, the inflow, the bed, the grid path) are read by their row index.
enum OptionRow { Sizes, Mode, Layers, Packing, Removal, Profile, GridPath, Average, MixingDepth, SlopeTransfer, Slides,
                 Inflow, BedDepth, Trench, BlockEdge, BedAdjust, Corners, Bank, Regeneration, Shape, RowCount };

struct SedimentOption {
  const char* name;
  std::vector<OptionValue> values;
  // The values but the first move the grid's bed levels beyond the bed
  // change of the water's exchange: the bed-change drivers, the slides,
  // the block edges, the bed adjustments, the corner weights and the bank
  // stability.
  bool movesBed = false;
};

const std::vector<SedimentOption>& sedimentOptions();

// The labels of every value of the rows that move the bed, but each row's
// first.
std::vector<std::string> bedMovingLabels();

// The data sets `dataSets` ask for the value labelled `label`: they hold
// its first three words ("F 255 3" of "F 255 3 (grid moves)") as a data
// set of their own.
bool asksFor(const std::string& dataSets, const std::string& label);

// What a table of rows lacks, each row naming the value it computes by
// its label: every bed-moving value that no row names, and every row's
// name that is no bed-moving value (or whose data sets do not ask for it),
// one line each; "" when the rows cover the table.
struct NamedRow {
  std::string value;     // the label of the table's value
  std::string dataSets;  // what the row adds to its control ("" where the row is refused by other means)
};
std::string rowsMissing(const std::vector<NamedRow>& rows);

// The options whose steps walk the grid's columns or points by a loop of
// their own, besides the bed's moves: the cohesion of the top layer
// (F 385 3 and 5), the bed's steps against its layers (F 414), the erosion
// passed on where a column's corners reach the non-erodible level (to the
// ring of points around the column in the bed change of F 255 0, to the
// columns around the point in that of F 255 3), the deposited volume of
// G 29, the slide block's surface over its bed (F 236 2), and the walks
// over the river's cross-sections of the braiding index (F 368) and of
// the cross-section flux balance (F 360 3). Each value
// names its data set in its first three words where it has one. Not part
// of the sweep: the tests that hold joined blocks against one walk them.
const std::vector<OptionValue>& blockWalkingOptions();

// The same as rowsMissing for the values of blockWalkingOptions.
std::string blockWalkRowsMissing(const std::vector<NamedRow>& rows);

}  // namespace nivra::test
