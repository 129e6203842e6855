#pragma once
// An output file that the run writes whole and cannot write ends the run:
// the message line and "boogie" say "cannot open file 'NAME' " when it
// cannot be created (a folder the run may not write) or "cannot write file
// 'NAME' " when its data or its renaming into place failed (a full disk, a
// file-size limit, an immutable file, a folder of that name), and the run
// ends with -3 (253 to a shell). A file that would hold a value that is
// not a number ends it with 1 and says which value and where. The file of
// that name keeps what it held: these writers write through ReplacingFile,
// and the other files of the same writing (model/file_set.h) keep theirs.
// Of the files the run appends to line by line, "timeo", the dispatcher's
// files and the control file a block import extends end here too; how
// each of the others ends is listed once, in docs/DEVELOPING.md (Reading a
// case folder, and the exit codes).
#include <string>

#include "model/file_set.h"
#include "model/replacing_file.h"

namespace nivra {

struct Model;

// How a writer's output file failed: it could not be created (Open), or
// its data could not be written or the finished file not put in place
// (Write).
enum class WriteFailure { Open, Write };
// The code of the run's end for an output file it cannot write.
inline constexpr int CannotWriteCode = -3;
// "cannot open file '<shown>' " or "cannot write file '<shown>' ".
std::string cannotWriteText(const std::string& shown, WriteFailure how);
// Ends the run for an output file that cannot be created or completed: the
// message line says cannotWriteText, the log says the same and the run
// ends with `code` (-3 but for the window's own point files).
[[noreturn]] void cannotWrite(Model& m, const std::string& shown, WriteFailure how = WriteFailure::Open,
                              int code = CannotWriteCode);

// The code of the run's end for an output file that would hold a value
// that is not a number.
inline constexpr int NotANumberCode = 1;
// Ends the run for an output file that would hold a value that is not a
// number (which was not put in place): the message line and the log say
// notANumberText, and the run ends with NotANumberCode.
[[noreturn]] void notANumberWritten(Model& m, const std::string& shown, const NotANumber& found);

// ---- the usual shapes of a writer, ending the run on a failure ----
// Ends the run when `f` could not be created.
void requireCreated(Model& m, const ReplacingFile& f, const std::string& shown);
// Commits `f`: ends the run when it would hold a value that is not a
// number (notANumberWritten); false when it could not be put in place.
[[nodiscard]] bool committedOrRefused(Model& m, ReplacingFile& f);
// Puts `f` in place (or into the open writing), or ends the run: `shown`
// names it when it cannot be created or put in place, with `code`.
void commitOrEnd(Model& m, ReplacingFile& f, const std::string& shown, int code = CannotWriteCode);
// Writes a whole text as file `name` of the case folder (replaceFile), or
// ends the run.
void replaceOrEnd(Model& m, const OwnName& name, const std::string& text, NextName next = {});

// ---- a writing of several files ----
// Puts every file of the writing `set` in place, or ends the run naming
// the file that failed (notANumberWritten, or cannotWrite with "cannot
// write file"); then no file of the set has been replaced.
void placeOrEnd(Model& m, FileSet& set);

}  // namespace nivra
