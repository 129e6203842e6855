#pragma once
// A file of the grid, or of a field on its cells, is written only from a
// grid that has cells. A case whose grid was never generated or read, or
// whose last generation made none, would otherwise replace the user's file
// by an empty grid ("U 0 0 0 0 0 0", "POINTS 0", a roughness file of no
// line) that no reader takes back. The result dispatcher and every File
// writer of the window ask this one check before they open a file.
namespace nivra {

struct Model;

// The reason a writing of no cells is refused, as "boogie" and the window
// get it.
inline constexpr const char* NoCellsToWrite =
    "Error: the grid has no cells, so no file is written; generate a grid or read one first\n";

// Whether the grid holds cells (a generation or a read made some).
bool gridHasCells(const Model& m);
// Ends the writing before any file is opened when the grid has no cells:
// NoCellsToWrite in "boogie", exit code 1 (the window tells it and goes
// on).
void requireCellsToWrite(Model& m);

}  // namespace nivra
