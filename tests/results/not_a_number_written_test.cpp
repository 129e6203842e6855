// No value that is not a number reaches a result file: every writer of
// the files a run leaves for a later run or for viewing (the result file
// in its text and binary forms, the bed result, the state files of the
// transported quantities, the ParaView and Tecplot exports), given a
// channel on which it writes its file, writes it; with a value that is not
// a number planted in a quantity it writes, it ends the run with 1 naming
// the file, and the user's file of that name keeps what it held. The case
// title holds the words "nan" and "inf" throughout: the files that print
// it are written all the same, and the planted value is still refused.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "flow_fixture.h"
#include "written_channel.h"
#include "model/model.h"
#include "results/exports/exports.h"
#include "results/results.h"

namespace nivra {
namespace {

using test::WrittenChannel;

constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double Infinite = std::numeric_limits<double>::infinity();

struct Writer {
  const char* file;
  std::function<void(Model&)> plant;  // a value that is not a number in a quantity of the file
  std::function<void(Model&)> write;
  std::function<void(Model&)> controls = {};
};

// The velocity of every cell: the plan files show the cells of one level.
void everyVelocity(Model& m) {
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = NotANumber;
}

// The column of cell 3 of the channel.
int column3(const Model& m) { return m.Cbedcell[3] > 0 ? m.Cbedcell[3] : 1; }

TEST(NotANumberWritten, EveryWriterOfAResultFileKeepsTheUsersFile) {
  const Writer writers[] = {
      {"result", [](Model& m) { m.Cxvel[3] = NotANumber; }, [](Model& m) { writeResult(m, 0); }},
      {"resultb", [](Model& m) { m.Cepsilon[5] = -Infinite; }, [](Model& m) { writeResult(m, 0); },
       [](Model& m) { m.ctl.ResultFormat = 15; }},
      {"bedres.t", [](Model& m) { m.Broughness[column3(m)] = NotANumber; }, [](Model& m) { writeBedResult(m); }},
      {"compres", [](Model& m) { m.Cquality(1, 3) = NotANumber; }, [](Model& m) { writeCompres(m); }},
      {"con2res.new", [](Model& m) { m.Cconc(2, 3) = Infinite; }, [](Model& m) { writeCon2res(m); }},
      {"fracres.new", [](Model& m) { m.BSedDistrib(1, 1, column3(m)) = NotANumber; },
       [](Model& m) { writeFracresNew(m, 0); }},
      {"ParaView3U.vtk", [](Model& m) { m.Cxvel[3] = NotANumber; }, [](Model& m) { writeParaView3D(m, 0); }},
      {"ParaView2.vtk", everyVelocity, [](Model& m) { writeParaView2D(m, 0, 0); }},
      {"ParaBed2D.vtk", [](Model& m) { m.BSedDistrib(0, 1, column3(m)) = NotANumber; },
       [](Model& m) { writeParaBed2D(m, 1); }},
      {"tecplfe.dat", [](Model& m) { m.Cxvel[3] = NotANumber; }, [](Model& m) { writeTecplotFE(m, 0); }},
      {"tecplot2.dat", everyVelocity, [](Model& m) { writeTecplot2D(m, 0, 0); }},
  };
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.file);
    // The writer writes its file on the channel as it is.
    {
      WrittenChannel good;
      if (w.controls) w.controls(good.m);
      ASSERT_EQ(test::exitCode([&] { w.write(good.m); }), std::nullopt) << good.log();
      ASSERT_TRUE(good.dir.exists(w.file));
    }
    WrittenChannel box;
    if (w.controls) w.controls(box.m);
    box.dir.write(w.file, "the user's file\n");
    w.plant(box.m);
    EXPECT_EQ(test::exitCode([&] { w.write(box.m); }), 1);
    EXPECT_EQ(box.dir.read(w.file), "the user's file\n");
    const std::string said = box.m.log.lastFatal().message;
    EXPECT_EQ(said.find(std::string("Error: '") + w.file + "' would hold a value that is not a number: "), 0u)
        << said;
  }
}

}  // namespace
}  // namespace nivra
