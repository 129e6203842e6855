/*
 * Holds tables of sediment options with the data-set lines that ask for them, and checks that a
 * test's rows cover the values they must. The labels to cover come either from the options marked
 * as moving the bed or from the block-walking table. Both checks end in missingOf, which returns
 * one line of text per complaint, so an empty string means full coverage. Labels tie the parts
 * together: they are compared whole between row and table, and by their first three words against
 * data-set lines.
 */
#include "support/sediment_options.h"

#include <algorithm>
#include <sstream>

namespace nivra::test {

// The order of values matters: bedMovingLabels passes over the first one of each option. An empty
// string adds no line, which also serves values that data sets here do not express, such as the
// number of sizes or the trench depth. The closing true marks an option as moving the bed.
const std::vector<SedimentOption>& sedimentOptions() {
  static const std::vector<SedimentOption> table = {
      {"sizes", {{"1 size", ""}, {"2 sizes", ""}, {"3 sizes", ""}}},
      {"F 37", {{"F 37 1", "F 37 1\n"}, {"F 37 2", "F 37 2\n"}, {"F 37 3", "F 37 3\n"}}},
      {"F 134", {{"F 134 2", "F 134 2\n"}, {"F 134 3", "F 134 3\n"}, {"F 134 4", "F 134 4\n"}, {"F 134 5", "F 134 5\n"}}},
      {"F 264", {{"F 264 0", "F 264 0\n"}, {"F 264 -1", "F 264 -1\n"}}},
      {"F 412", {{"F 412 1", "F 412 1\n"}, {"F 412 2", "F 412 2\n"}}},
      {"F 202", {{"F 202 0", ""}, {"F 202 1", "F 202 1 0.05\n"}}},
      {"grid",
       {{"F 255 0 (grid moves)", "F 255 0\n"},
        {"F 255 1 (grid moves)", "F 255 1\n"},
        {"F 255 2 (fixed grid)", "F 255 2\n"},
        {"F 68 2 (fixed grid, flow given)", "F 68 2\n"},
        {"F 255 3 (grid moves)", "F 255 3\n"},
        {"F 255 4 (grid moves)", "F 255 4\n"}},
       true},
      {"F 160", {{"F 160 0", ""}, {"F 160 1", "F 160 1\n"}}},
      {"F 106", {{"F 106 -1", ""}, {"F 106 0.02", "F 106 0.02\n"}}},
      {"F 78", {{"F 78 0", ""}, {"F 78 1", "F 78 1 0.6\n"}}},
      {"slides",
       {{"no slide", ""},
        {"F 270 1", "F 270 1 0.05 0.05\n"},
        {"F 270 5", "F 270 5 0.05 0.05\n"},
        {"F 270 200", "F 270 200 0.05 0.05\n"},
        {"F 270 204", "F 270 204 0.05 0.05\n"},
        {"F 270 201", "F 270 201 0.05 0.05\n"},
        {"F 56 204", "F 56 204 0.05\n"},
        {"F 198 1", "F 198 1\n"},
        {"F 56 5", "F 56 5 0.05\n"},
        {"F 236 1 (block 1 slides)", "F 236 1 0 0 0.8\n"},
        {"F 236 2 (slide block)", "F 236 2 0 0 0.8\n"},
        {"F 236 3 (slide block)", "F 236 3 0 0 0.8\n"}},
       true},
      {"inflow", {{"loaded inflow", ""}, {"clear inflow", ""}}},
      {"bed", {{"bed 0.5 m", ""}, {"bed 1 cm, runs out", ""}}},
      {"trench", {{"trench 1 m", ""}, {"trench 1.5 m", ""}}},
      {"F 222", {{"F 222 0", "F 222 0\n"}, {"F 222 1", ""}, {"F 222 2", "F 222 2\n"}, {"F 222 3", "F 222 3\n"}}, true},
      {"F 144",
       {{"F 144 0", ""}, {"F 144 1", "F 144 1 0.5\n"}, {"F 144 3", "F 144 3 0.5\n"}, {"F 144 5", "F 144 5 0.5\n"},
        {"F 144 6", "F 144 6 0\n"}, {"F 144 9", "F 144 9 0.5\n"}, {"F 144 10", "F 144 10 0.5\n"},
        {"F 144 11", "F 144 11 0.2\n"}, {"F 144 12", "F 144 12 0.0001\n"}},
       true},
      {"corners",
       {{"F 205 0", ""}, {"F 205 1", "F 205 1 2\n"}, {"F 205 2", "F 205 2 2\n"}, {"F 205 3", "F 205 3 2\n"},
        {"F 205 4", "F 205 4 2\n"}, {"F 205 5", "F 205 5 2\n"}, {"F 205 6", "F 205 6 2\n"}, {"F 205 9", "F 205 9 2\n"},
        {"F 205 11", "F 205 11 2\n"}, {"F 396 1", "F 396 1\n"}, {"F 163 1", "F 163 1\n"}, {"F 163 2", "F 163 2\n"},
        {"F 242 1", "F 242 1\n"}},
       true},
      {"F 266", {{"F 266 0", ""}, {"F 266 1", "F 266 1 0.65 0\n"}}, true},
      {"F 99", {{"F 99 1", ""}, {"F 99 3", "F 99 3\n"}}},
      {"columns", {{"equal columns", ""}, {"stretched columns", "F 33 20 400\n"}}},
  };
  return table;
}

std::vector<std::string> bedMovingLabels() {
  std::vector<std::string> labels;
  for (const SedimentOption& o : sedimentOptions())
    if (o.movesBed)
      for (size_t v = 1; v < o.values.size(); ++v) labels.emplace_back(o.values[v].label);
  return labels;
}

namespace {

// The first three words of a label: the letter, the data set's number and
// the option's value.
std::string dataSetOf(const std::string& label) {
  // "F 255 3 (grid moves)" becomes "F 255 3", so the remark in brackets plays no part in the
  // match.
  std::istringstream in(label);
  std::string letter, number, value;
  in >> letter >> number >> value;
  return letter + " " + number + " " + value;
}

}  // namespace

// True when some line is the label's data set, alone or followed by further values. The match is
// on text, so a line must use single blanks and start with the letter.
bool asksFor(const std::string& dataSets, const std::string& label) {
  const std::string set = dataSetOf(label);
  std::istringstream in(dataSets);
  for (std::string line; std::getline(in, line);)
    if (line == set || line.rfind(set + " ", 0) == 0) return true;
  return false;
}

// A value may need other data sets beside its own, as F 414 does; asksFor looks at every line, so
// the order within the text is free. The label that starts with "the ring" names no data set, so a
// row for it passes only with empty data sets.
const std::vector<OptionValue>& blockWalkingOptions() {
  static const std::vector<OptionValue> table = {
      {"F 385 3", "F 385 3 1000\n"},
      {"F 385 5", "F 385 5 1000\n"},
      {"F 414 1", "F 37 3\nF 134 3\nF 255 2\nF 414 1\n"},
      {"F 414 2", "F 37 3\nF 134 3\nF 255 2\nF 414 2\n"},
      {"the ring of a column on the non-erodible level (F 255 0)", ""},
      {"F 255 3 (erosion passed on)", "F 255 3\n"},
      {"G 29 2 (deposited volume)", "G 29 2 41 2 13\n"},
      {"F 236 2 (slide block)", "F 236 2 0 0 0.8\n"},
      {"F 368 2 (braiding index)", "F 368 2 0.001 0.1 0.2 0.3 1\n"},
      {"F 360 3 (cross-section flux balance)", "F 360 3 1.1\n"},
  };
  return table;
}

namespace {

// Checks both ways: each label needs a row, and each row must name a known label. Several rows may
// share one label.
std::string missingOf(const std::vector<NamedRow>& rows, const std::vector<std::string>& labels) {
  std::string missing;
  for (const std::string& label : labels)
    if (std::none_of(rows.begin(), rows.end(), [&](const NamedRow& r) { return r.value == label; }))
      missing += "the bed-moving value \"" + label + "\" has no row\n";
  for (const NamedRow& r : rows) {
    // A row with an unknown name gets only that complaint. A row without data sets is accepted on
    // its name alone, since there is no line to search.
    if (std::find(labels.begin(), labels.end(), r.value) == labels.end())
      missing += "a row names \"" + r.value + "\", which is no bed-moving value of the table\n";
    else if (!r.dataSets.empty() && !asksFor(r.dataSets, r.value))
      missing += "the row of \"" + r.value + "\" does not ask for it: " + r.dataSets + "\n";
  }
  return missing;
}

}  // namespace

std::string rowsMissing(const std::vector<NamedRow>& rows) { return missingOf(rows, bedMovingLabels()); }

std::string blockWalkRowsMissing(const std::vector<NamedRow>& rows) {
  std::vector<std::string> labels;
  // Every value counts here, the first included, unlike in bedMovingLabels.
  for (const OptionValue& v : blockWalkingOptions()) labels.emplace_back(v.label);
  return missingOf(rows, labels);
}

}  // namespace nivra::test
