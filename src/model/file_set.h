#pragma once
// The files of one writing put in place together, or none of them. A
// writing (the dispatch of a computation's results, the files of the end
// of a sediment run, a File command of the window) writes each of its
// files whole under a temporary name (model/replacing_file.h); while a
// FileSet is open, a finished temporary is handed to it instead of being
// renamed at once. The set's commit then asks every file whether it holds
// a value that is not a number (model/written_values.h), and only when
// none does renames them over their targets, in the order they were
// written. A target replaced is first kept under a temporary name of its
// own; a rename that fails part way puts back every file replaced before
// it, and only when all are in place are the kept ones removed. So a
// restart never meets a "result" of one run beside a "bedres.t" of
// another.
//
// A set opened while another is open on the same thread and model joins
// it: the outer one commits. A set dropped without its commit (the run
// ended on the way) removes its temporaries and replaces nothing.
//
// Temporaries are named ".nivra2.<target>.<process id>-<serial>.tmp", a
// form nobody gives a file of their own; a run that was killed leaves
// them behind, and the next run in the folder removes them
// (removeStaleTemporaries).
#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "model/own_names.h"
#include "model/written_values.h"

namespace nivra {

struct Model;

// The next free name of a numbered series, probed afresh at each call.
using NextName = std::function<OwnName()>;

// A file written whole and closed, waiting to be put in place.
struct PendingFile {
  std::filesystem::path temporary;  // where it was written
  std::filesystem::path target;     // the name it is to have
  NextName next;                    // a numbered series: the next free name
  FileContent content = FileContent::Text;
};

// What putting a file, or a writing's files, in place came to.
struct Placing {
  std::string failed;                    // the file that failed; empty: all in place (or held by the open set)
  std::optional<NotANumber> notANumber;  // the value that kept it out, when it would hold one
  bool whole() const { return failed.empty(); }
};

// Checks every file of `files` for a value that is not a number, then puts
// each in place as above; on a failure none of them is, and every
// temporary is removed. `title`: the case title (titleText), which a file
// may print in its head. The targets of numbered files are those they got.
Placing placeFiles(std::vector<PendingFile>& files, std::string_view title);

class FileSet {
 public:
  // Opens a writing on `m`: the files this thread finishes on `m` until
  // the commit join it (or the outer set's, when one is open).
  explicit FileSet(Model& m);
  // Removes the temporaries not put in place.
  ~FileSet();
  FileSet(const FileSet&) = delete;
  FileSet& operator=(const FileSet&) = delete;

  // The open set that a file finished on this thread joins; null: none.
  static FileSet* openOn(Model& m);
  // Takes a finished temporary into the set (of the outermost set).
  void hold(PendingFile file);
  // A file of the writing that could not be written (`failed` not whole):
  // the writing puts none of its files in place, whatever its writer made
  // of the failure.
  void spoil(const Placing& failed);
  // Puts every file held in place, or none (placeFiles; none either after
  // a spoil, which it returns); a set that joined an outer one does
  // nothing here. The set is empty afterwards.
  Placing commit();

 private:
  Model& m_;
  FileSet* outer_ = nullptr;  // the set this one joined
  std::thread::id thread_;
  std::vector<PendingFile> files_;
  Placing spoiled_;  // the first file that could not be written
};

// While it lives, the files this thread finishes on `m` are put in place
// at once, each alone, outside the writing open on the thread: a file
// that is appended to right after it was written (a diagnostic).
class WritingApart {
 public:
  explicit WritingApart(Model& m);
  ~WritingApart();
  WritingApart(const WritingApart&) = delete;
  WritingApart& operator=(const WritingApart&) = delete;

 private:
  Model& m_;
  FileSet* open_;  // the writing set aside, restored at the end
};

// A fresh temporary name beside `target` (in the folder of `target`).
std::filesystem::path temporaryBeside(const std::filesystem::path& target);

// Removes from folder `dir` the temporaries whose process has ended (a run
// killed while it wrote); those of a process that still lives, this one
// included, stay. Only a temporary of one of the program's own output
// files is removed: ".nivra2.<name>.<pid>-<serial>.tmp" with a name of
// isOwnOutputName and a pid below the system's pid_max. Every other file
// stays: a user's "result.2024-12.tmp", and the "<name>.<pid>-<serial>.tmp"
// an older build of the program left (the user's to delete).
// Returns the number removed.
int removeStaleTemporaries(const std::filesystem::path& dir);

}  // namespace nivra
