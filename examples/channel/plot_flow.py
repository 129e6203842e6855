#!/usr/bin/python3
"""Draws the flow of the example reach from its 3-D ParaView file.

Usage: /usr/bin/python3 plot_flow.py ParaView3U.vtk picture.png

Needs Debian's python3-vtk9 and python3-matplotlib (Debian's own python3:
another python3 first on PATH does not see them). Left: the speed at the
water surface in plan. Right: the velocity profile in the middle of the
reach against the logarithmic law over the roughness of the Strickler
coefficient, u = u*/kappa ln(30 z / ks), ks = (26 / M)^6.
"""
import math
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import vtk  # noqa: E402
from vtk.util.numpy_support import vtk_to_numpy  # noqa: E402

STRICKLER, DEPTH, WIDTH, DISCHARGE, KAPPA = 40.0, 2.0, 60.0, 180.0, 0.4


def read(path):
    reader = vtk.vtkUnstructuredGridReader()
    reader.SetFileName(path)
    reader.Update()
    grid = reader.GetOutput()
    points = vtk_to_numpy(grid.GetPoints().GetData())
    velocity = vtk_to_numpy(grid.GetPointData().GetArray("Velocity"))
    return points, velocity


def main(vtk_file, picture):
    p, u = read(vtk_file)
    x, y, z = p[:, 0], p[:, 1], p[:, 2]
    speed = np.linalg.norm(u, axis=1)
    fig, (plan, profile) = plt.subplots(1, 2, figsize=(12, 4.2), gridspec_kw={"width_ratios": [2.2, 1]})

    # The highest point of every (x, y) is on the water surface.
    top = {}
    for k in range(len(x)):
        key = (round(x[k], 3), round(y[k], 3))
        if key not in top or z[k] > z[top[key]]:
            top[key] = k
    ids = np.array(list(top.values()))
    shown = plan.tricontourf(x[ids], y[ids], speed[ids], levels=20, cmap="viridis")
    fig.colorbar(shown, ax=plan, label="speed at the surface (m/s)")
    plan.set_xlabel("x along the reach (m)")
    plan.set_ylabel("y across (m)")
    plan.set_aspect("equal")
    plan.set_title("Water surface")

    # The profile at the grid line nearest the middle of the reach.
    xm = x[np.argmin(np.abs(x - 0.5 * x.max()))]
    ym = y[np.argmin(np.abs(y - 0.5 * y.max()))]
    line = np.where((np.abs(x - xm) < 1e-6) & (np.abs(y - ym) < 1e-6))[0]
    line = line[np.argsort(z[line])]
    zb = z[line[0]]
    height = z[line] - zb
    profile.plot(u[line, 0], height, "o-", label="computed")

    # The log law with u* of the shear a uniform flow puts on the bed and
    # banks, rho g R S, S from Manning-Strickler for this discharge and depth.
    area, radius = WIDTH * DEPTH, WIDTH * DEPTH / (WIDTH + 2 * DEPTH)
    slope = (DISCHARGE / (area * STRICKLER * radius ** (2.0 / 3.0))) ** 2
    u_star = math.sqrt(9.81 * radius * slope)
    ks = (26.0 / STRICKLER) ** 6
    zz = np.linspace(0.05 * DEPTH, DEPTH, 100)
    profile.plot(u_star / KAPPA * np.log(30 * zz / ks), zz, "--", label="log law, ks = (26/M)^6")
    profile.set_xlabel("u (m/s)")
    profile.set_ylabel("height above the bed (m)")
    profile.set_title(f"Middle of the reach, x = {xm:.0f} m")
    profile.legend()
    fig.tight_layout()
    fig.savefig(picture, dpi=90)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
