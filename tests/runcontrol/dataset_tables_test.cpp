// The data-set tables as a whole: every row carries the letter of its table
// and a number inside the table's range, no letter and number is given
// twice, every row reads something and asks for no more values than it
// has, and the reader finds every row. The checker is shown to catch each
// fault on small tables made wrong on purpose.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "runcontrol/dataset_table.h"

namespace nivra {
namespace {

std::string name(char letter, int number) {
  return number == 0 ? std::string(1, letter) : std::string(1, letter) + " " + std::to_string(number);
}

bool isOneOf(char letter, const char* letters) { return letter != '\0' && std::strchr(letters, letter) != nullptr; }

// What is wrong with a set of tables, one line per fault; empty when nothing.
std::vector<std::string> tableFaults(const std::vector<const DataSetTable*>& tables) {
  std::vector<std::string> faults;
  std::map<std::pair<char, int>, int> seen;
  for (const DataSetTable* t : tables) {
    const bool numbered = t->letter != '\0';
    if (numbered && !isOneOf(t->letter, NumberedLetters))
      faults.push_back(std::string("table of '") + t->letter + "': no numbered letter");
    if (numbered ? t->first < 1 || t->first > t->last : t->first != 0 || t->last != 0)
      faults.push_back(name(t->letter ? t->letter : '-', t->first) + ": range to " + std::to_string(t->last));
    for (const DataSet& ds : t->rows) {
      const std::string row = name(ds.letter, ds.number);
      if (numbered && ds.letter != t->letter)
        faults.push_back(row + ": row in the table of " + std::string(1, t->letter));
      if (!numbered && !isOneOf(ds.letter, UnnumberedLetters))
        faults.push_back(row + ": no unnumbered letter");
      if (numbered ? ds.number < t->first || ds.number > t->last : ds.number != 0)
        faults.push_back(row + ": number outside the table");
      if (ds.fields.empty() && !ds.read) faults.push_back(row + ": reads nothing");
      if (ds.required < 0 || ds.required > static_cast<int>(ds.fields.size()))
        faults.push_back(row + ": requires " + std::to_string(ds.required) + " of " +
                         std::to_string(ds.fields.size()) + " values");
      if (++seen[{ds.letter, ds.number}] == 2) faults.push_back(row + ": given twice");
    }
  }
  // Two tables of one letter must not share numbers: the reader would look
  // in the first one only.
  for (size_t a = 0; a < tables.size(); ++a)
    for (size_t b = a + 1; b < tables.size(); ++b) {
      const DataSetTable& x = *tables[a];
      const DataSetTable& y = *tables[b];
      if (x.letter == y.letter && x.first <= y.last && y.first <= x.last)
        faults.push_back(name(x.letter ? x.letter : '-', x.first) + ": tables overlap");
    }
  return faults;
}

// A field reference keeps its variable's type: an int field cannot be
// pointed at a double or a character (the table would not compile).
template <class Ref>
concept IntField = requires(Ref r) { intValue(r); };
template <class Ref>
concept RealField = requires(Ref r) { realValue(r); };
static_assert(IntField<decltype(NV_REF(MaxI))> && !RealField<decltype(NV_REF(MaxI))>);
static_assert(RealField<decltype(NV_REF(F3Value))> && !IntField<decltype(NV_REF(F3Value))>);
static_assert(!IntField<decltype(NV_REF(RunLetter))> && !RealField<decltype(NV_REF(RunLetter))>);
static_assert(IntField<decltype(NV_RECORD(G14Record, NoG14Records, type))>);

std::string noMessage(int) { return ""; }
void readNothing(ControlReader&) {}

TEST(DataSetTables, AllTablesAreConsistent) {
  EXPECT_EQ(tableFaults(allDataSetTables()), std::vector<std::string>{});
}

TEST(DataSetTables, TheReaderFindsEveryRow) {
  int rows = 0;
  for (const DataSetTable* t : allDataSetTables())
    for (const DataSet& ds : t->rows) {
      EXPECT_EQ(findDataSet(ds.letter, ds.number), &ds) << name(ds.letter, ds.number);
      ++rows;
    }
  EXPECT_GT(rows, 400);
  EXPECT_EQ(findDataSet('G', 8), nullptr);  // a number no row gives is skipped as text
  EXPECT_EQ(findDataSet('F', 0), nullptr);
}

TEST(DataSetTables, TheTableStampsItsLetterAndCountsAllValues) {
  const DataSetTable t('G', 1, 9, noMessage,
                       {{.number = 2, .fields = {intValue(NV_REF(MaxI)), intValue(NV_REF(MaxJ))},
                         .required = AllValues},
                        {.number = 3, .fields = {intValue(NV_REF(MaxK))}, .required = 0}});
  EXPECT_EQ(t.rows[0].letter, 'G');
  EXPECT_EQ(t.rows[0].required, 2);
  EXPECT_EQ(t.rows[1].letter, 'G');
  EXPECT_EQ(t.rows[1].required, 0);
  EXPECT_EQ(tableFaults({&t}), std::vector<std::string>{});
}

TEST(DataSetTables, TheCheckerFindsEachFault) {
  // A G row that names the letter F would never be read in the G table.
  const DataSetTable letters('G', 1, 9, noMessage,
                             {{.letter = 'F', .number = 2, .read = readNothing},
                              {.number = 12, .read = readNothing},
                              {.number = 4},
                              {.number = 5, .fields = {intValue(NV_REF(MaxI))}, .required = 2},
                              {.number = 6, .read = readNothing},
                              {.number = 6, .read = readNothing}});
  EXPECT_EQ(tableFaults({&letters}), (std::vector<std::string>{
                                         "F 2: row in the table of G",
                                         "G 12: number outside the table",
                                         "G 4: reads nothing",
                                         "G 5: requires 2 of 1 values",
                                         "G 6: given twice",
                                     }));

  const DataSetTable low('F', 1, 100, noMessage, {{.number = 50, .read = readNothing}});
  const DataSetTable high('F', 90, 200, noMessage, {{.number = 50, .read = readNothing}});
  EXPECT_EQ(tableFaults({&low, &high}), (std::vector<std::string>{
                                            "F 50: number outside the table",
                                            "F 50: given twice",
                                            "F 1: tables overlap",
                                        }));

  const DataSetTable wrongLetter('H', 1, 0, noMessage, {});
  const DataSetTable unnumbered(
      '\0', 0, 0, noMessage, {{.letter = 'F', .read = readNothing}, {.letter = 'Q', .number = 3, .read = readNothing}});
  EXPECT_EQ(tableFaults({&wrongLetter, &unnumbered}), (std::vector<std::string>{
                                                          "table of 'H': no numbered letter",
                                                          "H 1: range to 0",
                                                          "F: no unnumbered letter",
                                                          "Q 3: number outside the table",
                                                      }));
}

}  // namespace
}  // namespace nivra
