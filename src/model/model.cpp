#include "model/model.h"

#include <cstdlib>

namespace nivra {

Model::Model(std::filesystem::path caseDir)
    : dir(std::move(caseDir)),
      log(dir / Log::FileName, WarningText),
      exitProcess([](int code) { std::_Exit(code); }) {}

}  // namespace nivra
