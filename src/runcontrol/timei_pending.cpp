// The "timei" reader is not part of this build yet: a transient run that
// needs it is refused, with a line in "boogie" and the message line.
#include "model/not_available.h"
#include "runcontrol/runcontrol.h"

namespace nivra {

int readTimei(Model& m) {
  notAvailable(m, "readTimei");
  m.WarningText.set(" Error reading timei file ");
  return 1;
}

}  // namespace nivra
