// Services of this subsystem that this build does not have yet.
#include "results/results.h"
#include "model/not_available.h"

namespace nivra {

int ReadUnstructure(Model& m) { return notAvailable(m, "ReadUnstructure"); }
int readAlldata(Model& m) { return notAvailable(m, "readAlldata"); }
int readres(Model& m) { return notAvailable(m, "readres"); }
int readCompresCon2resFracres(Model& m) { return notAvailable(m, "readCompresCon2resFracres"); }
int writeKoosurfMpi(Model& m) { return notAvailable(m, "writeKoosurfMpi"); }
int writeCompres(Model& m) { return notAvailable(m, "writeCompres"); }
int writeCon2res(Model& m) { return notAvailable(m, "writeCon2res"); }
int writeUnstruc(Model& m) { return notAvailable(m, "writeUnstruc"); }
int writeAlldata(Model& m) { return notAvailable(m, "writeAlldata"); }
int writeResult(Model& m) { return notAvailable(m, "writeResult"); }
int writeBedroughNew(Model& m) { return notAvailable(m, "writeBedroughNew"); }
int writeResultFiles(Model& m) { return notAvailable(m, "writeResultFiles"); }
int writeTimeo(Model& m) { return notAvailable(m, "writeTimeo"); }

}  // namespace nivra
