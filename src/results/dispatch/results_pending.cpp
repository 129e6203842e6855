// Services of this subsystem that this build does not have yet.
#include <filesystem>

#include "model/model.h"
#include "model/not_available.h"

namespace nivra {

}  // namespace nivra
