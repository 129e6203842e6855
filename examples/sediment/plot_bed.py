#!/usr/bin/python3
"""Draws the bed change and the suspended sand of the sediment example.

Usage: /usr/bin/python3 plot_bed.py ParaView3U.vtk picture.png

Needs Debian's python3-vtk9 and python3-matplotlib (Debian's own python3:
another python3 first on PATH does not see them). The file must hold the
fields Bed_movement and Sediment_conc_size_1 (G 24 2 s 0 0 c 0 1).
Left: the bed change along the reach, the mean over the width at every
cross-section, beside the layer that pure settling would leave: sand
spread evenly over the depth at the inflow, falling at w through water
moving at U, reaches the bed within L = U h / w of the inflow, so it would
lie there as an even layer Q C T / (B L F26) thick. Right: the suspended
sand in a section along the middle of the reach.
"""
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import vtk  # noqa: E402
from vtk.util.numpy_support import vtk_to_numpy  # noqa: E402

# The example's control file: discharge (m3/s), inflow concentration
# (volume fraction of solids), steps x step length (s), width and depth (m),
# fall velocity (m/s), solid fraction of the bed (F 26), relative density.
Q, C, T, B, H, W, F26, DENSITY = 10.0, 0.001, 60 * 30.0, 20.0, 1.5, 0.02, 0.5, 2.65


def read(path):
    reader = vtk.vtkUnstructuredGridReader()
    reader.SetFileName(path)
    reader.ReadAllScalarsOn()
    reader.Update()
    grid = reader.GetOutput()
    data = grid.GetPointData()
    points = vtk_to_numpy(grid.GetPoints().GetData())
    change = vtk_to_numpy(data.GetArray("Bed_movement"))
    conc = vtk_to_numpy(data.GetArray("Sediment_conc_size_1"))
    return points, change, conc


def main(vtk_file, picture):
    p, change, conc = read(vtk_file)
    x, y, z = p[:, 0], p[:, 1], p[:, 2]
    fig, (along, section) = plt.subplots(1, 2, figsize=(12, 4.2), gridspec_kw={"width_ratios": [1, 1.4]})

    xs = np.unique(np.round(x, 3))
    mean = np.array([change[np.abs(x - xi) < 1e-3].mean() for xi in xs])
    along.plot(xs, 1000 * mean, "o-", ms=3, label="computed")
    U = Q / (B * H)
    L = U * H / W
    layer = Q * C * T / (B * L * F26)
    along.plot([0, L, L, xs.max()], [1000 * layer, 1000 * layer, 0, 0], "--",
               label=f"settling alone: {1000 * layer:.0f} mm over L = Uh/w = {L:.0f} m")
    along.set_xlabel("x along the reach (m)")
    along.set_ylabel("bed change (mm)")
    along.set_title(f"Bed change after {T / 60:.0f} minutes")
    along.legend(loc="upper right")

    ym = y[np.argmin(np.abs(y - 0.5 * y.max()))]
    mid = np.abs(y - ym) < 1e-3
    shown = section.tricontourf(x[mid], z[mid], 1000 * DENSITY * conc[mid], levels=20, cmap="viridis")
    fig.colorbar(shown, ax=section, label="suspended sand (kg/m3)")
    section.set_xlabel("x along the reach (m)")
    section.set_ylabel("level (m)")
    section.set_title(f"Suspended sand along the middle, y = {ym:.0f} m")
    fig.tight_layout()
    fig.savefig(picture, dpi=90)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
