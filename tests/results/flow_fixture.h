#pragma once
// A box channel with a flow field for the result-file tests: fields that
// differ from cell to cell in every digit the files keep, a record of the
// fields to compare before and after, and a way to watch a fatal exit.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/model.h"
#include "support/box_channel.h"

namespace nivra::test {

// Velocities, k, epsilon and a hydrostatic pressure in every cell, and
// the face fluxes of the velocities, all with many significant digits.
void fillSyntheticFlow(Model& m);
// Every value the result file carries is set to a value no file holds.
void scrambleFlow(Model& m);

// The fields of cells 1..NoCells and faces 1..NoSurfaces, in one list.
std::vector<double> flowFields(const Model& m);
// The same for the eddy viscosities.
std::vector<double> eddyViscosities(const Model& m);

// The exit code of a fatal exit in fn, or nullopt when fn returned.
std::optional<int> exitCode(const std::function<void()>& fn);

// Lines of a text, without their line ends.
std::vector<std::string> lines(const std::string& text);

}  // namespace nivra::test
