#!/usr/bin/python3
"""Draws the two water-quality components of the example along its reach.

Usage: /usr/bin/python3 plot_quality.py ParaView3U.vtk picture.png

Needs Debian's python3-vtk9 and python3-matplotlib (Debian's own python3:
another python3 first on PATH does not see them). The file must hold the
components as Water_Quality_0 and Water_Quality_1 (G 24 2 q 0 0 q 0 1).
Each cross-section's value is the mean weighted by the velocity along the
reach, what the water carries past it. Beside them the plug-flow answers
with the mean velocity U = Q / (B h): component 0, made at the rate r in
all the water and clear at the inflow, grows as r x / U; component 1,
entering at C0 and decaying at the rate k, falls as C0 exp(-k x / U).
"""
import math
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import vtk  # noqa: E402
from vtk.util.numpy_support import vtk_to_numpy  # noqa: E402

# The example's control file: discharge (m3/s), width and depth (m), the
# values of its Q 1 0 and Q 2 1 1 data sets and of M 1 1.
Q, B, H = 20.0, 20.0, 2.0
P_MADE, P_DECAY, C0 = 0.002, -0.0005, 10.0


def read(path):
    reader = vtk.vtkUnstructuredGridReader()
    reader.SetFileName(path)
    reader.ReadAllScalarsOn()
    reader.Update()
    grid = reader.GetOutput()
    data = grid.GetPointData()
    points = vtk_to_numpy(grid.GetPoints().GetData())
    velocity = vtk_to_numpy(data.GetArray("Velocity"))
    # the component fields in the order of G 24
    named = [data.GetArrayName(k) for k in range(data.GetNumberOfArrays())]
    comps = [vtk_to_numpy(data.GetArray(k)) for k, n in enumerate(named) if n.startswith("Water_Quality")]
    return points, velocity, comps


def main(vtk_file, picture):
    p, u, (made, decaying) = read(vtk_file)
    x = p[:, 0]
    xs = np.unique(np.round(x, 3))

    def carried(c):
        return np.array([(c[s] * u[s, 0]).sum() / u[s, 0].sum() for s in (np.abs(x - xi) < 1e-3 for xi in xs)])

    # A steady run applies a rate p as p / (1 - |p|) per second.
    rate_made = P_MADE / (1.0 - abs(P_MADE))
    k = -P_DECAY / (1.0 - abs(P_DECAY))
    U = Q / (B * H)
    fig, ax = plt.subplots(figsize=(9, 4.2))
    ax.plot(xs, carried(decaying), "o", ms=3, label="component 1 (decaying), computed")
    ax.plot(xs, [C0 * math.exp(-k * xi / U) for xi in xs], "-", label="C0 exp(-k x / U)")
    ax.plot(xs, carried(made), "s", ms=3, label="component 0 (made in the water), computed")
    ax.plot(xs, rate_made * xs / U, "-", label="r x / U")
    ax.set_xlabel("x along the reach (m)")
    ax.set_ylabel("concentration")
    ax.set_title(f"Components along the reach, U = {U:.2f} m/s")
    ax.legend()
    fig.tight_layout()
    fig.savefig(picture, dpi=90)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
