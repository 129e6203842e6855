// Every data set and file that takes a sediment size number takes the
// largest size G 1 accepts, and its value lands in that size's own slot:
// nothing else of its table changes, neither another size's entry nor
// another group's (the tables were once shorter than the sizes G 1 let in,
// and a size past their end read or wrote a neighbour's value).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/sediment_sizes.h"
#include "support/control_fixture.h"

namespace nivra {
namespace {

using test::readControl;
using test::repeat;

const std::string Largest = std::to_string(MaxSizes);
const std::string Sizes = "G 1 10 10 4 " + Largest + "\n";

// A view of one table of the control variables, entry by entry.
using TableView = std::function<std::vector<double>(const ControlVars&)>;

template <class Array>
std::vector<double> entries(const Array& a) {
  return {a.begin(), a.end()};
}

struct SizeReader {
  std::string name;
  std::string lines;                                          // after G 1 with the most sizes
  std::vector<std::pair<std::string, std::string>> files;     // further files of the case
  TableView table;
  std::vector<std::pair<size_t, double>> changed;             // slot -> value; every other slot as before
};

TEST(SedimentSizeReaders, TheLargestSizeLandsInItsOwnSlotAndNowhereElse) {
  const size_t M = ControlVars::MEntries;
  const size_t P = ControlVars::InspacePoints;
  const std::vector<SizeReader> readers = {
      {"F 131 cohesion", "F 131 " + Largest + " 2.5\n", {},
       [](const ControlVars& c) { return entries(c.CohesionPerSize); }, {{MaxSizes, 2.5}}},
      {"G 31 inflow factor", "G 31 " + Largest + " 0.5\n", {},
       [](const ControlVars& c) { return entries(c.InflowConcFactor); }, {{MaxSizes, 0.5}}},
      {"M of group 1", "M 1 " + Largest + " 0.5\n", {},
       [](const ControlVars& c) { return entries(c.MInflowConc); }, {{1 * M + MaxSizes, 0.5}}},
      {"M of group 9", "M 9 " + Largest + " 0.5\n", {},
       [](const ControlVars& c) { return entries(c.MInflowConc); }, {{9 * M + MaxSizes, 0.5}}},
      {"M gives its order", "M 1 " + Largest + " 0.5\nM 2 0 0.25\n", {},
       [](const ControlVars& c) {
         std::vector<double> v(c.MGiven.begin(), c.MGiven.end());
         return v;
       },
       {{1 * M + MaxSizes, 0.0}, {2 * M + 0, 1.0}}},
      {"I inflow value", "I " + Largest + " 0.5\n", {},
       [](const ControlVars& c) { return entries(c.IValues); }, {{MaxSizes, 0.5}}},
      {"N fraction", "N 0 1 0.5\nN 0 " + Largest + " 0.5\n", {},
       [](const ControlVars& c) { return entries(c.NFractions); }, {{1, 0.5}, {MaxSizes, 0.5}}},
      {"S one beyond the sizes", "F 260 1\nS " + std::to_string(MaxSizes + 1) + " 0.0001 0.01\n", {},
       [](const ControlVars& c) { return entries(c.SedDiameter); }, {{MaxSizes + 1, 0.0001}}},
      {"G 4 value per size", "G 4 1 1 1 " + repeat("0 ", MaxSizes - 1) + "0.5\n", {},
       [](const ControlVars& c) { return entries(c.G5SizeValues); }, {{MaxSizes, 0.5}}},
      {"G 12 fraction per size", "G 12 1 " + repeat("0 ", MaxSizes - 1) + "0.5\n", {},
       [](const ControlVars& c) { return entries(c.G12Record[1].fraction); }, {{MaxSizes, 0.5}}},
      {"inspace B record", "", {{"inspace", "A 2\nB " + Largest + " 1 2 3 4 5 6 7 8 9 10\n"}},
       [](const ControlVars& c) { return entries(c.InspaceSizeValues); },
       {{MaxSizes * P + 1, 1.0}, {MaxSizes * P + 2, 2.0}, {MaxSizes * P + 3, 3.0}, {MaxSizes * P + 4, 4.0},
        {MaxSizes * P + 5, 5.0}, {MaxSizes * P + 6, 6.0}, {MaxSizes * P + 7, 7.0}, {MaxSizes * P + 8, 8.0},
        {MaxSizes * P + 9, 9.0}, {MaxSizes * P + 10, 10.0}}},
  };
  const auto base = readControl(Sizes);
  ASSERT_FALSE(base.exited) << base.log;
  for (const SizeReader& r : readers) {
    SCOPED_TRACE(r.name);
    auto read = r.files.empty() ? readControl(Sizes + r.lines) : readControl(Sizes + r.lines, {r.files.front()});
    ASSERT_FALSE(read.exited) << read.log.substr(read.log.size() > 400 ? read.log.size() - 400 : 0);
    std::vector<double> expected = r.table(base.model->ctl);
    for (const auto& [slot, value] : r.changed) {
      ASSERT_LT(slot, expected.size());
      expected[slot] = value;
    }
    const std::vector<double> got = r.table(read.model->ctl);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t k = 0; k < got.size(); ++k) EXPECT_EQ(got[k], expected[k]) << "slot " << k;
  }
}

// One size more than G 1 accepts is refused where it is read, naming the
// data set, and F 79 (which also sets the sizes) keeps the same limit.
TEST(SedimentSizeReaders, OneSizeBeyondTheLimitIsRefused) {
  const std::string beyond = std::to_string(MaxSizes + 1);
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"G 1 10 10 4 " + beyond + "\n", "Input error for G 1 in control"},
      {"F 79 0 " + beyond + "\n", "Error for F 79 in control"},
      {Sizes + "F 131 " + beyond + " 1.0\n", "Error for F 131 in control - index\n"},
      {Sizes + "G 31 " + beyond + " 0.5\n", "Input error for G 31 in control - first parameter"},
      {Sizes + "I " + beyond + " 0.5\n", "Input error for I in control"},
      {Sizes + "S " + std::to_string(MaxSizes + 2) + " 0.0 0.01\n",
       "Input error for S in control: incorrect first integer\n"},
  };
  for (const auto& [control, tail] : refused) {
    SCOPED_TRACE(control);
    auto r = readControl(control);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.logEndsWith(tail)) << r.log.substr(r.log.size() > 300 ? r.log.size() - 300 : 0);
  }
}

}  // namespace
}  // namespace nivra
