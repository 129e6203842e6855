#pragma once
// The work arrays LineSumA and LineSumB of the line solvers (internal to the
// solvers): the column tridiagonal solves and the line correction of the
// surface equation.
namespace nivra {

struct Model;

// Whether the arrays were made; when not, the computation ends with 1 and a
// message that names `name` and the data sets that make them.
bool lineArraysReady(Model& m, const char* name);

}  // namespace nivra
