#pragma once
// The files of the example case folders (examples/NAME in the source tree),
// read as the case tests copy them into their own folders.
#include <fstream>
#include <sstream>
#include <string>

namespace nivra::test {

inline std::string exampleFile(const std::string& example, const std::string& name) {
  std::ifstream in(std::string(NIVRA_SOURCE_DIR) + "/examples/" + example + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace nivra::test
