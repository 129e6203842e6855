#pragma once
// Reads a control text through the real reader in a fresh case folder and
// reports how the read ended, without ending the test process.
#include <algorithm>
#include <memory>
#include <string>

#include "model/model.h"
#include "support/test_case_dir.h"

namespace nivra::test {

struct ControlRead {
  std::unique_ptr<CaseDir> dir;
  std::unique_ptr<Model> model;
  bool exited = false;  // the read ended the process (FatalExit)
  int code = 0;         // its exit code
  std::string log;      // the whole of "boogie" afterwards
  bool logEndsWith(const std::string& tail) const {
    return log.size() >= tail.size() && log.compare(log.size() - tail.size(), tail.size(), tail) == 0;
  }
};

// A line written `times` times (long lists and tables in fixtures).
inline std::string repeat(const std::string& line, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += line;
  return out;
}

// A title of the words that print like values that are not numbers, as a
// user may type it after the T: the files that print it are written.
inline const std::string TitleOfNumberWords = " nan inf NaN -inf infinity";

// Stores `text` as the T data set stores a title: the text after the
// letter, a blank, a zero.
inline void storeTitle(ControlVars& c, const std::string& text) {
  c.Title.fill('\0');
  text.copy(c.Title.data() + 1, c.Title.size() - 3);
  c.Title[std::min(text.size(), c.Title.size() - 3) + 1] = ' ';
}

// Writes `control` (and any further files as name/text pairs) and runs kread.
ControlRead readControl(const std::string& control,
                        std::initializer_list<std::pair<std::string, std::string>> files = {});

}  // namespace nivra::test
