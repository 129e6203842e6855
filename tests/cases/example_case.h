#pragma once
// The files of the example case folders (examples/NAME in the source tree),
// read as the case tests copy them into their own folders, and the edits
// the case tests make of their control files.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/test_case_dir.h"

namespace nivra::test {

inline std::string exampleFile(const std::string& example, const std::string& name) {
  std::ifstream in(std::string(NIVRA_SOURCE_DIR) + "/examples/" + example + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The number of times `piece` stands in `text`.
inline size_t occurrences(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

// The text with its first `from` replaced by `to`; "" when there is none
// (the row's edit would not be made: the test says so).
inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at == std::string::npos) return "";
  return text.replace(at, from.size(), to);
}

// Every line of `text` that starts with `lead` left out.
inline std::string withoutLines(const std::string& text, const std::string& lead) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    if (text.compare(at, lead.size(), lead) != 0) out += text.substr(at, end - at);
    at = end;
  }
  return out;
}

// The control file with its F 2 line giving `letters`.
inline std::string withF2(const std::string& control, const std::string& letters) {
  const size_t at = control.find("\nF 2 ");
  if (at == std::string::npos) return "";
  const size_t end = control.find('\n', at + 1);
  return control.substr(0, at) + "\nF 2 " + letters + control.substr(end);
}

// A copy of an example's files in a fresh folder.
inline void copyExample(const std::string& example, const CaseDir& dir) {
  namespace fs = std::filesystem;
  for (const auto& e : fs::directory_iterator(fs::path(NIVRA_SOURCE_DIR) / "examples" / example))
    dir.write(e.path().filename().string(), exampleFile(example, e.path().filename().string()));
}

}  // namespace nivra::test
