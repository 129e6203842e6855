#pragma once
// Points and profiles read from the small point files of a case: the
// measuring points of "interpol" (results are interpolated to them, kept
// for the whole process) and the measured profiles of "verify" (drawn by
// the map view). The count of the "interpol" points is
// ViewState::InterpolCount (-1 not read yet, -2 no file, else the last
// point's index).
#include <array>
#include <vector>

namespace nivra {

struct InterpolPoints {
  static constexpr int MaxPoints = 10000;       // points one file may give
  static constexpr long long MaxCharacters = 300000;  // characters one read scans
  std::vector<double> x, y;         // point p = 0..count-1, in file order
  std::vector<int> InterpolLineEnd; // 1 for the last point of a line (a C followed it)
  std::vector<int> InterpolTopCell; // top cell found for each point by the section pass
};

struct VerifyTable {
  static constexpr int MaxRecords = 2000;   // records kept
  static constexpr int MaxValues = 40;      // values kept per record
  static constexpr int MaxProfileLines = 31;
  static constexpr int MaxSteps = 5999;     // characters and records one read takes
  struct Record {
    double x = 0.0, y = 0.0;                // VerifyXY
    int lines = 0;                          // profile lines of a P record (0 for Q)
    std::array<double, MaxValues> VerifyProfile{};
  };
  std::vector<Record> records;              // NoVerify = records.size()
  int VerifyLoaded = 0;                     // 1 once a character or record was taken
  int NoVerify() const { return static_cast<int>(records.size()); }
};

struct PointFilesState {
  InterpolPoints interpol;
  VerifyTable verify;
};

}  // namespace nivra
