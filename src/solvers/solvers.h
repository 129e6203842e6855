#pragma once
// Equation solvers: point-iterative, multigrid and tridiagonal solvers of an
// assembled cell equation. None of them is part of this build yet.
namespace nivra {

struct Model;

}  // namespace nivra
