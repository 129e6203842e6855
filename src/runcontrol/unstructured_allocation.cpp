#include "runcontrol/unstructured_allocation.h"

#include "model/array_allocator.h"

namespace nivra {

bool createUnstructuredArrays(Model&, ArrayAllocator&) { return true; }

void initialiseUnstructuredArrays(Model&) {}

}  // namespace nivra
