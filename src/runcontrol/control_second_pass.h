#pragma once
// The second pass over the control file (block data sets B) and the
// companion files "cyclic", "inflow" and "inspace".
namespace nivra {

struct Model;
class ControlReader;

void readBlockDataSets(ControlReader& r);
void readCompanionFiles(Model& m);

}  // namespace nivra
