#pragma once
// Water-flow computation: the drivers, boundary conditions and free surface.
namespace nivra {

struct Model;

int ComputeRange(Model& m);
int InitFlow(Model& m);
int SolveShallowWater2D(Model& m);
int MbFlowNew(Model& m);
int WaterSolveFast(Model& m);
int WaterSolveGridLevels(Model& m);
int WaterSolve(Model& m);
int MbFlow2DHystat(Model& m);
int MbFlow2D(Model& m);
int InterpolateBoundary(Model& m);
int SetupMultigrid(Model& m);

}  // namespace nivra
