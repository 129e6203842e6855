#pragma once
// Export files read back by VTK's own readers (Debian's python3-vtk9 under
// Debian's /usr/bin/python3, through vtk_read_check.py): the legacy VTK
// reader for the ParaView files, vtkTecplotReader for the Tecplot files.
#include <filesystem>
#include <string>
#include <vector>

namespace nivra::test {

inline const char* const Python = "/usr/bin/python3";

// Whether /usr/bin/python3 can import vtk (the tests skip otherwise).
bool vtkReadable();

// What VTK read: the report lines split at tabs, the values per point and
// per cell (the cell's point count and ids, then its cell data).
struct VtkRead {
  std::vector<std::vector<std::string>> report;
  std::vector<std::vector<double>> values;
  std::vector<std::vector<double>> cellValues;

  // The first report line of `key`; empty when there is none.
  std::vector<std::string> item(const std::string& key) const;
  // The point-data arrays ("array") or cell-data arrays ("cellarray").
  std::vector<std::vector<std::string>> arrays(const std::string& kind = "array") const;
  // The texts of the warnings and errors VTK gave.
  std::vector<std::string> messages() const;
};

enum class VtkReader { Legacy, Tecplot };

// Reads `file` with VTK; the script's files go to `dir`.
VtkRead readWithVtk(const std::filesystem::path& file, const std::filesystem::path& dir,
                    VtkReader reader = VtkReader::Legacy);

}  // namespace nivra::test
