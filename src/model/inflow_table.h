#pragma once
// How the inflow table (the file "inflow", records "D row column five
// values") lies on the inflow section of discharge group 1. The section's
// cells are walked in the order of the group's list, whose columns each
// begin at their top cell. The row count starts at 1 and moves on at each
// top cell, before that cell takes its row: the n-th column of the section
// takes row n + 1 of the table, as the cell at level l of its column (1
// for the bottom cell) takes the table's column l + 1. Rows 0 and 1,
// columns 0 and 1 and the rows after the last column's are taken by no
// cell; stored tables are laid out for this walk. The boundary terms of
// the momentum equations and of the pressure correction ask this one
// walk, the sediment's inflow lets its sand in with the water the walk
// shares, and the geometry counts the section's columns with it.
#include "model/model.h"

namespace nivra {

// The row of the table the n-th column of the section takes (n = 0: the
// entries before the first top cell).
inline int inflowTableRow(int column) { return column + 1; }

// The column of the table the cell at `level` of its column takes.
inline int inflowTableColumn(int level) { return level + 1; }

// The row of the table for the list entries of one inflow section, entry
// by entry: at a top cell a new column of the section begins.
class InflowTableRows {
 public:
  explicit InflowTableRows(const MeshView& v) : mesh_(v) {}
  // The row the entry with cell `cell` behind it takes; the cells of one
  // column take one row.
  int rowOf(int cell) {
    if (isTopCell(mesh_, cell)) ++columns_;
    return inflowTableRow(columns_);
  }
  // The columns begun so far (after the walk: the section's columns).
  int columns() const { return columns_; }

 private:
  const MeshView& mesh_;
  int columns_ = 0;
};

// The water the table lets in through each face of group 1's inflow
// section, as the continuity of the flow shares the group's discharge by
// it: the face's area vector times the table's u and v at the row of its
// column and the column of its level (0 where the table gives the cell
// nothing). The walk takes the list's entries 1..n in order; face(e) gives
// the surface and the cell behind it ({s, 0} passes the entry over), and
// the walk ends after the first cell whose row lies beyond the table's
// last, so the columns after it let no water in. use(e, s, cell, flow).
template <class Face, class Use>
void forInflowTableFlows(const Model& m, int n, Face&& face, Use&& use) {
  const ControlVars& c = m.ctl;
  const DischargeGroup& g = m.flow.groups[1];
  InflowTableRows rows(m.mesh);
  for (int e = 1; e <= n; ++e) {
    const auto [s, cell] = face(e);
    if (cell <= 0) continue;
    const int row = rows.rowOf(cell);
    const int l = inflowTableColumn(e < static_cast<int>(g.surfaceLevel.size()) ? g.surfaceLevel[e] : 0);
    double flow = 0.0;
    if (l >= 0 && l <= c.InflowDim2 && row < ControlsLetters::InflowRows) {
      const int at = ControlsLetters::inflowIndex(row, l);
      flow = m.Fareax[s] * c.InflowD1[at] + m.Fareay[s] * c.InflowD2[at];
    }
    use(e, s, cell, flow);
    if (row > c.InflowDim1) break;
  }
}

// The table's water through the entries 1..n together (forInflowTableFlows):
// the total by which group 1's discharge is shared over them.
template <class Face>
double inflowTableTotal(const Model& m, int n, Face&& face) {
  double total = 0.0;
  forInflowTableFlows(m, n, face, [&total](int, int, int, double flow) { total += flow; });
  return total;
}

}  // namespace nivra
