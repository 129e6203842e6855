/*
 * Runs kread on a freshly written case folder and turns a FatalExit into fields of the result.
 */
#include "model/model.h"
#include "support/control_fixture.h"

#include "model/fatal.h"
#include "runcontrol/runcontrol.h"

namespace nivra::test {

ControlRead readControl(const std::string& control,
                        std::initializer_list<std::pair<std::string, std::string>> files) {
  ControlRead r;
  r.dir = std::make_unique<CaseDir>();
  r.dir->write("control", control);
  for (const auto& [name, text] : files) r.dir->write(name, text);
  r.model = std::make_unique<Model>(r.dir->path());
  try {
    kread(*r.model);
  } catch (const FatalExit& e) {
    r.exited = true;
    r.code = e.code;
  }
  // Read after the catch, so a stopped run delivers its log as well.
  r.log = r.dir->read("boogie");
  return r;
}

}  // namespace nivra::test
