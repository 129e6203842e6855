#pragma once
// The question every file written whole is asked before it replaces the
// user's file (ReplacingFile::commit): does it hold a value that is not a
// number? A field that diverged, an inflow of 1e308 that made a
// concentration infinite, a division by a zero volume: whatever made it,
// a "nan" or "inf" in a result file is a start no later run can compute
// from, and the user's good file would be lost to it.
//
// A text file is read as the writers print: values separated by blanks
// (or by , ; = : and brackets), a value that is not a number printed as
// "nan", "inf" or "infinity", lower or upper case, with or without a sign.
// A file of 8-byte numbers (the binary result file) is read as such.
//
// Only the values are asked, never the text around them: the writers' own
// words and headings, and the user's title, which a file prints in its
// head (the lines before its first line of values and no words): there
// the first place where the whole title stands is text, so a case titled
// "nan and inf in the weir pool" writes its files like any other, while a
// value below the head that merely looks like the title is still a value.
//
// What was found is named by the file's own labels: the line and the
// place of the value on it (a cell's line, "C 17", a column's "i j"), and
// the heading it stands under (a line of words without a number: the
// column names of the result file, "SCALARS Water_Quality_1 float" of a
// ParaView file), with the count of values since that heading (the point
// or cell of a ParaView field).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nivra {

// What a file holds, for the check.
enum class FileContent {
  Text,     // printed values
  Doubles,  // 8-byte numbers, the machine's own form
};

// The first value of a file that is not a number, and where it stands.
struct NotANumber {
  std::string value;      // as printed ("-nan", "inf"); for 8-byte numbers "nan" or "inf"
  long long line = 0;     // 1-based line of a text file; 0 for 8-byte numbers
  long long place = 0;    // 1-based place of the value on its line, or in a file of 8-byte numbers
  std::string lineText;   // the start of its line (at most 80 characters)
  std::string heading;    // the first line of the heading it stands under; empty: none
  long long underHeading = 0;  // values since that heading, this one included
};

// The first value of the file at `path` that is not a number; none when
// every value is one (or the file cannot be read). `title`: the case title
// (titleText), the user's text the file may print in its head.
std::optional<NotANumber> firstNotANumber(const std::filesystem::path& path, FileContent content,
                                          std::string_view title = {});

// "Error: 'NAME' would hold a value that is not a number: ...; the run
// stops and 'NAME' keeps what it held\n".
std::string notANumberText(const std::string& shown, const NotANumber& found);

}  // namespace nivra
