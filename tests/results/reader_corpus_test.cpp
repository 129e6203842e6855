// The seeds and findings of the fuzz targets of the result readers, read
// through the ordinary build onto the same channel grid the targets use:
// every input ends with the reader's own result or exit code, and the
// seeds written by the writers themselves are read whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "flow_fixture.h"
#include "model/model.h"
#include "results/results.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

namespace fs = std::filesystem;

TEST(ResultReaderCorpus, EveryInputEndsWithTheReadersOwnOutcome) {
  struct Target {
    const char* folder;
    const char* file;
    int F48;
    int channelResult;  // of the seed the writers wrote (a bed file has no result file beside it)
  };
  const fs::path corpus = fs::path(NIVRA_SOURCE_DIR) / "fuzz" / "corpus";
  int inputs = 0;
  for (const Target& t : {Target{"result", "result", 0, 0}, Target{"resultb", "resultb", 15, 0},
                          Target{"bedres", "bedres", 0, 1}}) {
    ASSERT_TRUE(fs::is_directory(corpus / t.folder)) << t.folder;
    for (const auto& entry : fs::directory_iterator(corpus / t.folder)) {
      SCOPED_TRACE(entry.path().string());
      test::BoxChannel r;  // the grid of the fuzz targets: 6 x 4 columns of 3 cells, G 1 9 8 5 1
      r.m.ctl.ResultFormat = t.F48;
      fs::copy_file(entry.path(), r.dir / t.file);
      int result = 1;
      const std::optional<int> code = test::exitCode([&] { result = readres(r.m); });
      if (code) {
        EXPECT_TRUE(*code == -3 || *code == -4) << *code;
      } else {
        EXPECT_TRUE(result == 0 || result == -1 || result == 1) << result;
      }
      if (entry.path().filename() == "channel") {
        EXPECT_FALSE(code) << r.log();
        EXPECT_EQ(result, t.channelResult) << r.log();
        EXPECT_EQ(r.log().find("Error"), std::string::npos) << r.log();
      }
      ++inputs;
    }
  }
  EXPECT_GE(inputs, 3);
}

}  // namespace
}  // namespace nivra
