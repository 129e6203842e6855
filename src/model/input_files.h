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
#include <string_view>

namespace nivra {

struct InputFile {
  std::string_view name;
  std::string_view holds;
};

inline constexpr InputFile InputFiles[] = {
    {"control", "the data sets"},
    {"koosurf", "the surface grid"},
    {"koosurf.nes", "a nested block's surface grid"},
    {"koosurf.ne2", "a second nested block's surface grid"},
    {"geodata", "bed points E x y z"},
    {"geodatk", "numbered bed points"},
    {"geodatm", "bed points x,y,z"},
    {"timei", "the time series of a transient run"},
    {"unstruc", "the unstructured grid of letter H"},
    {"koordina", "plan positions and levels of the grid points"},
    {"koordina.mpi#.m", "the seam of a partition"},
    {"koomink", "the non-erodible bed level, fine form"},
    {"koomin", "the non-erodible bed level"},
    {"bedangle", "bed angles of F 274"},
    {"cyclic", "the vertical inflow profile of F 174"},
    {"inflow", "the inflow table"},
    {"inspace", "inflow concentrations per sediment size"},
    {"result", "a flow field to start from"},
    {"resultb", "a flow field to start from, binary"},
    {"bedres", "a bed to start from"},
    {"alldata", "the model-state snapshot of letter J"},
    {"compres", "the water-quality components"},
    {"con2res", "the suspended sediment"},
    {"fracres", "the bed layers"},
    {"bedrough", "the bed roughness of F 90"},
    {"cohesion", "the cohesion of the bed layers of F 385"},
    {"vegdata", "the vegetation of F 115"},
    {"bagger", "the dredging of F 386"},
    {"wlinit", "the groundwater levels to start from"},
    {"interpol", "the points of interres"},
    {"verify", "measured points the window draws"},
    {"weir.txt", "the weirs of the STL export"},
    {"alpha1", "the water fraction of F 354"},
};

}  // namespace nivra
