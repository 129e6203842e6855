#pragma once
// A line of text as a message or a dialog shows it: without the white
// space (blanks, tabs, line ends) it begins and ends with.
#include <string>

namespace nivra {

// The text without the white space it begins and ends with.
std::string trimmed(const std::string& text);

}  // namespace nivra
