#pragma once
// The geometry of the cells and faces (metric) and the links of nested
// blocks to their parent level that it makes.

namespace nivra {

struct Model;

int metric(Model& m);

// ---- cell and face geometry (geometry.cpp) ----
// metric (declared above) recomputes from the points and links of the grid:
// per cell the mean edge vectors Cdxdi..Cdzdk, the half sizes Cidist,
// Cjdist, Ckdist, the centre, Careax, Careay, Careaz and Cvol; per surface
// Farea, the area vector and unit normal, Fdz, the side codes Ftype1/2 with
// their back cells and half sizes, Fflagflow (F 70, F 193) and Fsign; then
// the options of F 235, F 137, F 230, the extra surface pairs, F 308,
// F 159 value 5, the nested elements, the discharge-group surfaces (no
// walls; with F 174 or an "inflow" file the level of each inflow
// surface's cell from the bed), the donors of the nested elements and the
// parent cells of nested blocks, and F 212. A cell of no volume (or
// with corners 1 to 4 running clockwise) or with leaning side edges ends
// the run with -1 after "alldata" is written; a cell upside down is logged
// and waits at pause point 10073 when asked. A grid bigger than its arrays
// ends the run with -1. Result: 0.

// The cell check that metric starts with, on its own, for a grid before it is written or computed
// on: the geometry of every cell, and the end of the run (-1, "alldata"
// written) at the first cell of no volume, with leaning side edges or a
// corner outside the point arrays, exactly as metric ends it. A cell upside
// down is left for metric to log. Result: 0.
int checkCells(Model& m);

// The cells first..last that lie upside down (their top below their
// bottom: the cells metric logs one by one), counted on the geometry that
// checkCells computes, so a caller can tell them once before metric runs.
// A fault that ends the run in checkCells ends it here alike.
int upsideDownCells(Model& m, int first, int last);

// ---- the inflow table on the inflow section (inflow_section.cpp) ----
// The records of "inflow" against the columns of group 1's inflow section
// (model/inflow_table.h), once the group's list has cells: records of a
// row no column takes are a warning on stderr with their count and the
// first row, a table none of whose rows a column takes ends the run with
// 1, and the columns the table gives no row (which take no inflow) are a
// warning with their count and the first. Nothing without a table or
// before the section has cells.
void tellInflowTableRows(Model& m);

// ---- nested blocks and their parent level (nested_links.cpp, nested_columns.cpp) ----
// A nested block (level 1, or 2 inside a nested block) lies over part of
// a block one nesting level lower, its parent level. Every link below
// points into the parent level only: blocks of the coarse grid levels and
// skipped blocks are never linked.

// Step of metric (NoNestedElements > 1, F 126 below 1): the four donor
// cells of every nested element and the unit vectors from its face centre
// to them. Donors are found anew each time: the top cells of block 1
// nearest in plan on the outer side of the face, each moved down its
// column to the cell nearest the face's level; with F 241 a top face has
// one donor, the cell of block 1 nearest in three dimensions above it. A
// slot with no such cell holds 0 and a zero vector.
void nestedElementDonors(Model& m);
// Cnest of every cell of a nested block: the nearest cell of the parent
// level. Before the column tables exist (or without Bcolmark) by a search
// over the parent blocks' cells within the cell's search radius (serial
// with a tenfold vertical weight when F 206 is 0 or F 269 value 2 is 1,
// else one parallel loop per nested block); with them through the parent
// column (Bcolmark) or its north, east or north-east neighbour, whichever
// lies nearest in plan, the cell nearest in level. Cells without a parent
// keep what they hold (metric clears Cnest first).
void computeCinterpolnest(Model& m);
// The parallel search of one nested block (plain vertical weight).
void computeCinterpolnestBody(Model& m, int block);
// With the column tables: Bcolmark of every column of a nested block, the
// nearest wet column of the parent level within the radius of its block;
// ColumnPairIJ of every grid point of a level-0 or level-1 block whose
// centre column is wet, the nearest grid point of the next finer level.
// Nothing before the columns are numbered.
void linkNestedColumns(Model& m);
// After a grid file is read or the surface moved (F 238 3 or 5; with 5 the
// links are made first): the grid points of every nested block take the
// level of the top of the parent column linked to the cell column at or
// next to them, then their inner points are smoothed, forward and back.
// Fewer than two blocks: nothing changes.
void setNestedSurfaceLevels(Model& m);

}  // namespace nivra
