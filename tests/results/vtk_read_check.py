"""Reads a legacy VTK file with VTK's own reader and writes down what it got.

Usage: vtk_read_check.py FILE REPORT VALUES [CELLVALUES]

REPORT gets one line per item, fields separated by tabs:
  messages  N            warnings and errors VTK reported while reading
  dataset   CLASS        the kind of data set read (vtkUnstructuredGrid, ...)
  dimensions NX NY NZ    the point dimensions of a structured grid
  points    N
  cells     N
  celltypes T ...        the distinct cell types
  array     NAME COMPONENTS TUPLES    one line per point-data array, in order
  cellarray NAME COMPONENTS TUPLES    one line per cell-data array, in order
VALUES gets one line per point: x y z, then the components of every
point-data array in the order of REPORT. CELLVALUES, when given, gets one
line per cell: the number of its points and their ids, then the components
of every cell-data array in the order of REPORT.

Exit code 0 when the file was read and the files written, 1 otherwise;
2 when VTK cannot be imported (the test then skips).
"""
import sys

try:
    import vtk
except ImportError:
    sys.exit(2)


def arrays_of(data):
    return [data.GetArray(a) for a in range(data.GetNumberOfArrays())]


def main(path, report_path, values_path, cell_values_path=None):
    # Every warning or error goes to this window or to the observers below.
    window = vtk.vtkStringOutputWindow()
    vtk.vtkOutputWindow.SetInstance(window)
    messages = []
    reader = vtk.vtkDataSetReader()
    for event in ("WarningEvent", "ErrorEvent"):
        reader.AddObserver(event, lambda obj, name: messages.append(name))
    reader.SetFileName(path)
    reader.ReadAllScalarsOn()
    reader.ReadAllVectorsOn()
    reader.Update()
    if window.GetOutput().strip():
        messages.append(window.GetOutput().strip())
    grid = reader.GetOutput()
    if grid is None:
        sys.stderr.write("VTK read no data set from %s\n" % path)
        return 1
    points = arrays_of(grid.GetPointData())
    cells = arrays_of(grid.GetCellData())
    types = sorted({grid.GetCellType(c) for c in range(grid.GetNumberOfCells())})
    with open(report_path, "w") as out:
        out.write("messages\t%d\n" % len(messages))
        for m in messages:
            sys.stderr.write("VTK: %s\n" % m)
        out.write("dataset\t%s\n" % grid.GetClassName())
        if grid.IsA("vtkStructuredGrid"):
            out.write("dimensions\t%s\n" % "\t".join(str(d) for d in grid.GetDimensions()))
        out.write("points\t%d\n" % grid.GetNumberOfPoints())
        out.write("cells\t%d\n" % grid.GetNumberOfCells())
        out.write("celltypes\t%s\n" % " ".join(str(t) for t in types))
        for a in points:
            out.write("array\t%s\t%d\t%d\n" % (a.GetName(), a.GetNumberOfComponents(), a.GetNumberOfTuples()))
        for a in cells:
            out.write("cellarray\t%s\t%d\t%d\n" % (a.GetName(), a.GetNumberOfComponents(), a.GetNumberOfTuples()))
    with open(values_path, "w") as out:
        for p in range(grid.GetNumberOfPoints()):
            row = ["%.9g" % x for x in grid.GetPoint(p)]
            for a in points:
                row += ["%.9g" % x for x in a.GetTuple(p)]
            out.write(" ".join(row) + "\n")
    if cell_values_path:
        ids = vtk.vtkIdList()
        with open(cell_values_path, "w") as out:
            for c in range(grid.GetNumberOfCells()):
                grid.GetCellPoints(c, ids)
                row = [str(ids.GetNumberOfIds())] + [str(ids.GetId(k)) for k in range(ids.GetNumberOfIds())]
                for a in cells:
                    row += ["%.9g" % x for x in a.GetTuple(c)]
                out.write(" ".join(row) + "\n")
    return 0


if __name__ == "__main__":
    if len(sys.argv) not in (4, 5):
        sys.stderr.write(__doc__)
        sys.exit(1)
    sys.exit(main(*sys.argv[1:]))
