#pragma once
// A model in its own temporary case folder with its capacities set and its
// arrays made: the start of the tests that work on the grid arrays.
#include <functional>
#include <memory>
#include <string>

#include "model/model.h"
#include "support/test_case_dir.h"

namespace nivra::test {

// The capacities of a test model: the structured grid of G 1 (grid lines
// in i and j, levels in k) and the room for cells, surfaces and points of
// the unstructured grid (0 keeps the control file's default).
struct ModelSizes {
  int maxI = 0, maxJ = 0, maxK = 0;
  int cells = 0, surfaces = 0, points = 0;
};

// The arrays the fixture makes.
enum class Arrays {
  None,        // none: the test makes what it needs
  Structured,  // the structured arrays (the grid generator makes the rest)
  All,         // the structured and the unstructured arrays
};

// Fixtures derive from it and use `dir` and `m`.
struct SizedModel {
  // `setup` runs after the capacities are set and before the arrays are
  // made: further control values, or "boogie" made afresh so that it holds
  // the allocation lines.
  SizedModel(const ModelSizes& sizes, Arrays arrays, const std::function<void(Model&)>& setup = {});

  // The whole of "boogie" ("" when there is none).
  std::string log() const { return m.log.contents(); }

  CaseDir dir;
  std::unique_ptr<Model> model;  // on the heap: a Model is over a megabyte
  Model& m;
};

}  // namespace nivra::test
