"""Reads a legacy VTK file (or with --tecplot a Tecplot ASCII data file)
with VTK's own reader and writes down what it got.

Usage: vtk_read_check.py [--tecplot] FILE REPORT VALUES [CELLVALUES]

REPORT gets one line per item, fields separated by tabs:
  messages  N            warnings and errors VTK reported while reading
  message   TEXT         one line per message, its text on one line
  title     TEXT         the data set title of a Tecplot file
  zone      TEXT         the name of its first zone (the one read)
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


def observe(reader, messages):
    """Every warning or error of the reader goes to `messages` with its text."""
    @vtk.calldata_type(vtk.VTK_STRING)
    def keep(obj, event, text):
        messages.append(" ".join(str(text or event).split()))
    for event in ("WarningEvent", "ErrorEvent"):
        reader.AddObserver(event, keep)


def read_legacy(path, messages):
    reader = vtk.vtkDataSetReader()
    observe(reader, messages)
    reader.SetFileName(path)
    reader.ReadAllScalarsOn()
    reader.ReadAllVectorsOn()
    reader.Update()
    return reader.GetOutput(), []


def read_tecplot(path, messages):
    reader = vtk.vtkTecplotReader()
    observe(reader, messages)
    reader.SetFileName(path)
    reader.Update()
    blocks = reader.GetOutput()
    grid = blocks.GetBlock(0) if blocks is not None and blocks.GetNumberOfBlocks() > 0 else None
    zone = reader.GetBlockName(0) if reader.GetNumberOfBlocks() > 0 else ""
    return grid, [("title", reader.GetDataTitle() or ""), ("zone", zone or "")]


def main(path, report_path, values_path, cell_values_path=None, tecplot=False):
    # Every warning or error goes to this window or to the observers.
    window = vtk.vtkStringOutputWindow()
    vtk.vtkOutputWindow.SetInstance(window)
    messages = []
    grid, items = (read_tecplot if tecplot else read_legacy)(path, messages)
    if window.GetOutput().strip():
        messages.append(" ".join(window.GetOutput().split()))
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
            out.write("message\t%s\n" % m)
        for key, text in items:
            out.write("%s\t%s\n" % (key, text))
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
    args = sys.argv[1:]
    tecplot = bool(args) and args[0] == "--tecplot"
    if tecplot:
        args = args[1:]
    if len(args) not in (3, 4):
        sys.stderr.write(__doc__)
        sys.exit(1)
    sys.exit(main(*args, tecplot=tecplot) if len(args) == 4 else main(*args, None, tecplot=tecplot))
