#pragma once
// An output file that appears whole or not at all. It is written under a
// temporary name beside its target and renamed over the target only when
// everything has been written and flushed to disk, so a failure part way
// (a full disk, a fatal error of the writer, a crash) never leaves a
// half-written file where a later run would read it; the target keeps its
// previous contents, or stays absent.
//
// The temporary is named ".nivra2.<target>.<process id>-<serial>.tmp", a
// form nobody gives a file of their own; a run that was killed leaves it
// behind, and the next run in the folder removes it
// (removeStaleTemporaries). The target's name is an OwnName
// (model/own_names.h): one the cleaner knows.
//
// A file of a numbered series ("alldata.3", "result.0007") is given a
// chooser of names: it never replaces a file of the series that appeared
// while it was written, but moves on to the next free name.
//
// Before it is put in place, every file is asked whether it holds a value
// that is not a number (model/written_values.h): one that does is never
// put in place, and the run ends with 1 naming the file, the value and
// where it stands (notANumberWritten, model/write_failure.h). Every file
// written whole passes here, so every writer has the check.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "model/own_names.h"
#include "model/written_values.h"

namespace nivra {

struct Model;

// The next free name of a numbered series, probed afresh at each call.
using NextName = std::function<OwnName()>;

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
  // Flushes the temporary and reads its values back: one that is not a
  // number removes the temporary and ends the run (notANumberWritten; the
  // target untouched). Then syncs and closes the temporary and renames it
  // over the target; false when any step failed (the target untouched,
  // the temporary removed). A file of a numbered series takes its name only
  // while no file has it, else the chooser's next name, and so on; only
  // when the chooser offers the taken name again (the series is full, or
  // the file there cannot be read) is that file replaced.
  bool commit();
  // The name the file has (or is to have): after a commit of a numbered
  // file, the name it was given.
  const std::filesystem::path& target() const { return target_; }

 private:
  void discard();
  bool giveName();
  void refuseNotANumber();
  Model& m_;
  FileContent content_;
  std::filesystem::path folder_;
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  NextName next_;
  FILE* fp_ = nullptr;
};

// Writes a whole text as file `name` of the case folder of `m` through a
// ReplacingFile; false when it could not be written (nothing replaced).
// With `next`, as a file of a numbered series.
bool replaceFile(Model& m, const OwnName& name, const std::string& text, NextName next = {});
// Appends a whole text to the end of `target` (created when missing) in one
// write; false when the file could not be opened or the text not written.
bool appendFile(const std::filesystem::path& target, const std::string& text);

// Removes from folder `dir` the temporaries of ReplacingFile whose process
// has ended (a run killed while it wrote); those of a process that still
// lives, this one included, stay. Only a temporary of one of the program's
// own output files is removed: ".nivra2.<name>.<pid>-<serial>.tmp" with a
// name of isOwnOutputName and a pid below the system's pid_max. Every other
// file stays: a user's "result.2024-12.tmp", and the "<name>.<pid>-<serial>.tmp"
// an older build of the program left (the user's to delete).
// Returns the number removed.
int removeStaleTemporaries(const std::filesystem::path& dir);

}  // namespace nivra
