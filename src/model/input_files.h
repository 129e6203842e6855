#pragma once
// The input files of a case: every file the program reads from the case
// folder, by its plain name (a partition run of F 308 reads NAME.mpiP in
// its place with the same reader). The readers open them by these names;
// the source walk of tests/layers keeps every name a reader opens on this
// list, and the walk over the input files (tests/cases) reads each row
// empty, under a header line and cut in the middle, and fails on a reader
// that reads such a file in silence. A reader of a new file adds its row.
//
// Every reader that takes a file record by record ends on the one count of
// the number reader (TextFile::recordsRead, model/text_file.h): reading
// stopped is a warning on stderr with its line, and a file of which not
// one record can be read (an empty one too) stops the run with 1.
//
// A reader whose records name places of the grid (the `names` of its row: a
// column, a grid point, a cell) says of each record whether the grid has
// that place (TextFile::onTheGrid), on the same count; the grid has a
// column or grid point when one of its blocks holds it (hasColumn,
// hasGridPoint in grid/columns.h), not when the arrays of G 1 reach it: records the grid has
// no place for are a warning on stderr with their count and the first, and
// a file none of whose records names a place of the grid (a file of another
// grid or numbered from 0) stops the run with 1. The geodata points name
// places by their plan coordinates: the bed interpolation counts the grid
// points that have them on too few sides, by the same rule. A second walk
// over the input files reads every such row with records off the grid,
// beyond the arrays of G 1 and inside them beyond every block.
#include <string_view>

namespace nivra {

struct InputFile {
  std::string_view name;
  std::string_view holds;
  // What each record names of the grid: "column", "grid point", "cell",
  // "column of the inflow section" (of discharge group 1);
  // empty for a file that makes the grid, a series in time, a table of
  // the control values or the cells in their order (sized by the grid).
  std::string_view names;
};

inline constexpr InputFile InputFiles[] = {
    {"control", "the data sets", ""},
    {"koosurf", "the surface grid", ""},
    {"koosurf.nes", "a nested block's surface grid", ""},
    {"koosurf.ne2", "a second nested block's surface grid", ""},
    {"geodata", "bed points E x y z", "grid point"},
    {"geodatk", "numbered bed points", "grid point"},
    {"geodatm", "bed points x,y,z", "grid point"},
    {"timei", "the time series of a transient run", ""},
    {"unstruc", "the unstructured grid of letter H", ""},
    {"koordina", "plan positions and levels of the grid points", "grid point"},
    {"koordina.mpi#.m", "the seam of a partition", "grid point"},
    {"koomink", "the non-erodible bed level, fine form", "grid point"},
    {"koomin", "the non-erodible bed level", "grid point"},
    {"bedangle", "bed angles of F 274", "column"},
    {"cyclic", "the vertical inflow profile of F 174", ""},
    {"inflow", "the inflow table", "column of the inflow section"},
    {"inspace", "inflow concentrations per sediment size", ""},
    {"result", "a flow field to start from", ""},
    {"resultb", "a flow field to start from, binary", ""},
    {"bedres", "a bed to start from", ""},
    {"alldata", "the model-state snapshot of letter J", ""},
    {"compres", "the water-quality components", ""},
    {"con2res", "the suspended sediment", ""},
    {"fracres", "the bed layers", "column"},
    {"bedrough", "the bed roughness of F 90", "column"},
    {"cohesion", "the cohesion of the bed layers of F 385", "column"},
    {"vegdata", "the vegetation of F 115", "column"},
    {"bagger", "the dredging of F 386", "column"},
    {"wlinit", "the groundwater levels to start from", "column"},
    {"interpol", "the points of interres", "cell"},
    {"verify", "measured points the window draws", ""},
    {"weir.txt", "the weirs of the STL export", ""},
    {"alpha1", "the water fraction of F 354", ""},
};

}  // namespace nivra
