// The rows of the inflow table against the columns of the inflow section
// of group 1: the rule of every file whose records name places of the
// grid, for the table's rows, which name the section's columns.
#include <string>

#include "grid/geometry.h"
#include "model/c_locale.h"
#include "model/fatal.h"
#include "model/inflow_table.h"
#include "model/model.h"

namespace nivra {

namespace {

// The columns of group 1's inflow section: the walk of the boundary terms
// over its list.
int inflowSectionColumns(const Model& m) {
  const DischargeGroup& g = m.flow.groups[1];
  const MeshView& v = m.mesh;
  InflowTableRows rows(v);
  const int n = g.listedSurfaces();
  for (int e = 1; e <= n; ++e) {
    const int s = g.surfaceList[e];
    if (!v.isSurface(s) || !v.fcell1 || !v.fcell2) continue;
    const int c = v.fcell1[s] != 0 ? v.fcell1[s] : v.fcell2[s];
    if (v.isCell(c)) rows.rowOf(c);
  }
  return rows.columns();
}

}  // namespace

void tellInflowTableRows(Model& m) {
  const ControlVars& c = m.ctl;
  const DischargeGroup& g = m.flow.groups[1];
  if (c.InflowDim1 <= 0 && c.InflowRowRecords[0] == 0) return;  // no table
  if (g.inflow != 1 || g.listedSurfaces() < 1) return;
  const int columns = inflowSectionColumns(m);
  if (columns == 0) return;
  const int firstRow = inflowTableRow(1), lastRow = inflowTableRow(columns);
  long long records = 0, off = 0;
  int firstOff = -1;
  for (int r = 0; r < ControlVars::InflowRows; ++r) {
    const int n = c.InflowRowRecords[r];
    if (n == 0) continue;
    records += n;
    if (r >= firstRow && r <= lastRow) continue;
    off += n;
    if (firstOff < 0) firstOff = r;
  }
  if (records == 0) return;
  if (off == records)
    fatal(m.log, 1,
          "Error: no record of inflow names a column of the inflow section of group 1 (%lld records read): its %d "
          "columns take the rows %d to %d, the first record's row is %d\n",
          records, columns, firstRow, lastRow, firstOff);
  if (off > 0)
    m.log.warning(cformat("Warning: %lld of %lld records of inflow name no column of the inflow section of group 1 "
                          "and give it nothing (its %d columns take the rows %d to %d); the first of row %d\n",
                          off, records, columns, firstRow, lastRow, firstOff));
  int without = 0, firstWithout = 0;
  for (int col = 1; col <= columns; ++col)
    if (const int row = inflowTableRow(col); row >= ControlVars::InflowRows || c.InflowRowRecords[row] == 0) {
      if (without++ == 0) firstWithout = col;
    }
  if (without > 0)
    m.log.warning(cformat("Warning: %d of the %d columns of the inflow section of group 1 get no row of inflow and "
                          "take no inflow; the first is column %d, which takes row %d\n",
                          without, columns, firstWithout, inflowTableRow(firstWithout)));
}

}  // namespace nivra
