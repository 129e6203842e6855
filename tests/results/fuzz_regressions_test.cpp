// Grid files that once made the grid reader or the completion after it
// misbehave (an index outside the arrays), each read as its fuzz target
// reads it: the read must end with the reader's own message and exit code.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "grid_file_case.h"
#include "results/results.h"
#include "support/control_fixture.h"
#include "wiring/wiring.h"

namespace nivra {
namespace {

std::string corpusFile(const std::string& name) {
  std::ifstream in(std::string(NIVRA_SOURCE_DIR) + "/fuzz/corpus/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Block 1 ends at i = -10: the outflow group of F 314 would have taken its
// polyline from grid line -10.
TEST(FuzzRegressions, GridFileBlockEndingBeforeItStarts) {
  const std::string input = corpusFile("unstruc_groups/regression-block-ends-before-start");
  ASSERT_FALSE(input.empty());
  auto r = test::readControl("G 1 12 12 5 1\nF 65 400 800 600 20 20\nF 314 1 1\nF 237 1 1.5\nF 237 2 1.5\n",
                             {{"unstruc", input}});
  ASSERT_FALSE(r.exited) << r.log;
  wireServices(*r.model);
  const test::Outcome o = test::outcomeOf([&] { return ReadUnstructure(*r.model); });
  EXPECT_TRUE(o.exited);
  EXPECT_EQ(o.code, -1);
  EXPECT_NE(r.model->log.contents().find("Error in reading the 'unstruc' file, line 2: the iend of block 1 is -10; "
                                         "it must lie between 1 and 11\n"),
            std::string::npos)
      << r.model->log.contents();
}

}  // namespace
}  // namespace nivra
