#pragma once
// An output file that appears whole or not at all. It is written under a
// temporary name beside its target and renamed over the target only when
// everything has been written and flushed to disk, so a failure part way
// (a full disk, a fatal error of the writer, a crash) never leaves a
// half-written file where a later run would read it; the target keeps its
// previous contents, or stays absent.
//
// A file of a numbered series ("alldata.3", "result.0007") is given a
// chooser of names: it never replaces a file of the series that appeared
// while it was written, but moves on to the next free name.
//
// Before it is put in place, every file is asked whether it holds a value
// that is not a number (model/written_values.h): one that does is never
// put in place, and the commit says so to its caller, which ends the run
// (model/write_failure.h). Every file written whole passes here, so every
// writer has the check. While a writing's FileSet is open on this thread,
// the commit hands the finished file to the set instead, which checks and
// puts in place all its files together (model/file_set.h).
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "model/file_set.h"

namespace nivra {

struct Model;

class ReplacingFile {
 public:
  // Creates the temporary file for `name` in the case folder of `m`; test
  // with operator bool (false too for a refused name). With `next`, the
  // name is the first of a numbered series and the commit replaces no file
  // (see commit). `content`: how the check reads the values (8-byte
  // numbers for a binary file).
  ReplacingFile(Model& m, const OwnName& name, NextName next = {}, FileContent content = FileContent::Text);
  // Removes the temporary file unless it was committed.
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  explicit operator bool() const { return fp_ != nullptr; }
  // The stream to write to (null when the temporary could not be created).
  FILE* get() const { return fp_; }
  // Flushes, syncs and closes the temporary. While a FileSet is open on
  // this thread, hands it to the set (whole: held). Otherwise puts it in
  // place alone, as a set of one (placeFiles): not whole when a step
  // failed or it would hold a value that is not a number (the target
  // untouched, the temporary removed).
  [[nodiscard]] Placing commit();
  // The name the file has (or is to have): after a commit alone of a
  // numbered file, the name it was given.
  const std::filesystem::path& target() const { return target_; }

 private:
  void discard();
  // Flushes, syncs and closes the temporary; false (the temporary removed)
  // when a step failed.
  bool finish();
  Model& m_;
  FileContent content_;
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  NextName next_;
  FILE* fp_ = nullptr;
};

// Writes a whole text as file `name` of the case folder of `m` through a
// ReplacingFile and commits it (nothing replaced when not whole). With
// `next`, as a file of a numbered series.
[[nodiscard]] Placing replaceFile(Model& m, const OwnName& name, const std::string& text, NextName next = {});
// Appends a whole text to the end of `target` (created when missing) in one
// write; false when the file could not be opened or the text not written.
bool appendFile(const std::filesystem::path& target, const std::string& text);

}  // namespace nivra
