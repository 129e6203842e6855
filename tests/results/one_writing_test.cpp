// The files of one writing are put in place together or not at all: a
// restart never reads a result of one state beside a bed result or a
// concentration file of another. For each writing, its files are found by
// writing it once, and then a failure is planted at each of them in turn
// (Model::WriteFaultAfter, as a full disk at that file): the run ends with
// -3 naming a file, and the folder, the user's files of every name the
// writing writes included, is byte for byte what it was.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "flow_fixture.h"
#include "model/model.h"
#include "model/write_failure.h"
#include "results/results.h"
#include "support/test_case_dir.h"
#include "written_channel.h"

namespace nivra {
namespace {

using test::WrittenChannel;

struct Writing {
  const char* name;
  std::function<void(Model&)> controls;
  std::function<void(Model&)> write;
};

// Every writer of the dispatch's result files switched on by its value of
// F 329; its diagnostics (values 13 to 15) append to the files they write
// and are put in place one by one, after the result files.
void everyResultFile(Model& m) {
  for (int& value : m.ctl.F329List) value = 1;
  for (int diagnostic : {13, 14, 15}) m.ctl.F329List[static_cast<size_t>(diagnostic - 1)] = 0;
}

// A number of files no writing reaches.
constexpr int Unreached = 1 << 20;

// The files `w` writes on the channel, by name, and how many it finished.
std::map<std::string, std::string> filesOf(const Writing& w, int& finished) {
  WrittenChannel box;
  w.controls(box.m);
  box.m.WriteFaultAfter = Unreached;
  EXPECT_EQ(test::exitCode([&] { w.write(box.m); }), std::nullopt) << box.log();
  finished = Unreached - box.m.WriteFaultAfter.load();
  return test::folderFiles(box.dir.path());
}

TEST(OneWriting, AFailureAtAnyFileLeavesEveryFileOfTheWritingAsItWas) {
  const Writing writings[] = {
      {"the dispatch of every result file", everyResultFile, [](Model& m) { writeResultFiles(m); }},
      {"the grid file and its companions", [](Model&) {}, [](Model& m) { writeUnstruc(m); }},
  };
  for (const Writing& w : writings) {
    SCOPED_TRACE(w.name);
    int finished = 0;
    const std::map<std::string, std::string> written = filesOf(w, finished);
    ASSERT_GT(finished, 1);
    for (int failing = 0; failing < finished; ++failing) {
      SCOPED_TRACE("the failure planted at file " + std::to_string(failing + 1) + " of " +
                   std::to_string(finished));
      WrittenChannel box;
      w.controls(box.m);
      // The user's files of every name the writing writes.
      for (const auto& [name, text] : written) box.dir.write(name, "the user's " + name + "\n");
      const std::map<std::string, std::string> before = test::folderFiles(box.dir.path());
      box.m.WriteFaultAfter = failing;
      EXPECT_EQ(test::exitCode([&] { w.write(box.m); }), CannotWriteCode);
      EXPECT_EQ(box.m.log.lastFatal().message.find("cannot write file '"), 0u) << box.m.log.lastFatal().message;
      EXPECT_EQ(test::folderFiles(box.dir.path()), before);
    }
  }
}

}  // namespace
}  // namespace nivra
