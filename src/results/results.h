#pragma once
// Result files and exports: grid and model-state readers and writers.
namespace nivra {

struct Model;

int ReadUnstructure(Model& m);
int readAlldata(Model& m);
int readKoosurf(Model& m);
int readres(Model& m);
int readCompresCon2resFracres(Model& m);
int writeKoosurfMpi(Model& m);
int writeCompres(Model& m);
int writeCon2res(Model& m);
int writeUnstruc(Model& m);
int writeAlldata(Model& m);
int writeResult(Model& m);
int writeBedroughNew(Model& m);
int writeResultFiles(Model& m);
// Appends one line of the requested time-series values to "timeo".
int writeTimeo(Model& m);

}  // namespace nivra
