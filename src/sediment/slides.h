#pragma once
// The slide block and the groundwater block: the extra last block of the
// grid that carries the soil of a slope or the groundwater under the banks.
namespace nivra {

struct Model;
class TextFile;

// The last block marked extra (Block.extra = 1), 0 when there is none.
int lastExtraBlock(const Model& m);

// ---- groundwater (groundwater.cpp) ----
// Reads the start levels "i j level" of "wlinit" into Bgroundwater of the
// column (i, j) (any block); a record outside 0 < i < MaxI, 0 < j < MaxJ
// or without a column is skipped, the first record that does not parse
// ends the reading. At most 5 NoCells records. Returns the records used.
int readWlinitRecords(Model& m, TextFile& in);
// Darcy storage equation of the groundwater block in Cap, Cae..Cas and
// Csource at its bottom cells, with the level of a wet main-grid partner
// imposed and a dry bank capped at its ground. Ends the run with -8 when
// the grid has no extra block.
void groundwaterCoefficients(Model& m);
// The same for groundwater block k, whatever its extra mark says now.
void assembleGroundwater(Model& m, int k);

// ---- the slide block's flow (slide_block.cpp) ----
// The flow of the slide block with its own time step and inner
// iterations, its free surface, then groundwater and slide stability.
// 0, or -1 without a slide block or after an error break of the flow.
int computeSlideBlockFlow(Model& m);

}  // namespace nivra
