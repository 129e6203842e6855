#pragma once
// README as its words run, for tests that find a sentence of it: every run
// of blanks and line ends one blank, so a sentence matches however the
// paragraph is wrapped.
#include <filesystem>
#include <fstream>
#include <string>

namespace nivra::test {

inline std::string readmeWords(const std::filesystem::path& sourceDir) {
  std::ifstream in(sourceDir / "README.md");
  std::string words, word;
  while (in >> word) words += (words.empty() ? "" : " ") + word;
  return words;
}

}  // namespace nivra::test
