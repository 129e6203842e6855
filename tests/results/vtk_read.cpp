/*
 * Has a Python script open an export file with VTK and loads the text files it leaves into a
 * VtkRead. readWithVtk starts the script, splits its report at tabs and takes the two value tables
 * through numberRows. The lookups then scan that report by its first field.
 */
#include "vtk_read.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/test_case_dir.h"

namespace nivra::test {

namespace {

// Each line gives a row, a blank one an empty row, so row indexes match line indexes. A row ends
// at its first token that is no number.
std::vector<std::vector<double>> numberRows(const std::filesystem::path& file) {
  std::vector<std::vector<double>> rows;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::istringstream numbers(line);
    std::vector<double> row;
    for (double x; numbers >> x;) row.push_back(x);
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

// The path is tested first, so no program is started where the interpreter is absent.
bool vtkReadable() { return std::filesystem::exists(Python) && runProgram(Python, {"-c", "import vtk"}) == 0; }

std::vector<std::string> VtkRead::item(const std::string& key) const {
  for (const auto& r : report)
    if (!r.empty() && r[0] == key) return r;
  return {};
}

std::vector<std::vector<std::string>> VtkRead::arrays(const std::string& kind) const {
  std::vector<std::vector<std::string>> out;
  for (const auto& r : report)
    if (r.size() == 4 && r[0] == kind) out.push_back(r);
  return out;
}

std::vector<std::string> VtkRead::messages() const {
  std::vector<std::string> out;
  for (const auto& r : report)
    if (r.size() == 2 && r[0] == "message") out.push_back(r[1]);
  return out;
}

VtkRead readWithVtk(const std::filesystem::path& file, const std::filesystem::path& dir, VtkReader reader) {
  const std::string script = std::string(NIVRA_SOURCE_DIR) + "/tests/results/vtk_read_check.py";
  const std::filesystem::path report = dir / "vtk.report", values = dir / "vtk.values", cells = dir / "vtk.cells";
  std::vector<std::string> arguments{script};
  if (reader == VtkReader::Tecplot) arguments.push_back("--tecplot");
  for (const auto& path : {file, report, values, cells}) arguments.push_back(path.string());
  VtkRead r;
  // A failed run marks the test but does not end it; whatever was written is still loaded.
  EXPECT_EQ(runProgram(Python, arguments), 0) << file;
  std::ifstream in(report);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    // An empty last field is lost: "message" and a tab give one field, which messages() passes
    // over.
    for (std::string f; std::getline(split, f, '\t');) fields.push_back(f);
    r.report.push_back(fields);
  }
  r.values = numberRows(values);
  r.cellValues = numberRows(cells);
  return r;
}

}  // namespace nivra::test
