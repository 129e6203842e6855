#pragma once
// The log "boogie" in the case folder. The control-file reader creates it
// afresh; every other writer appends. Each message group opens the file in
// append mode, writes and closes it, so a crash never leaves lines unwritten,
// and groups of different threads never interleave. Numbers are formatted in
// the C locale, whatever locale the calling thread has.
//
// A message group of several lines is built as a text with appendf or
// cformat (model/c_locale.h) and appended whole with text() or tryText().
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>

namespace nivra {

class MessageLine;

// What a non-throwing append does when the log cannot be opened.
enum class IfUnopened {
  Tell,  // the message line says "cannot open file 'boogie' "
  Drop,  // nothing is said: the lines were only hints
};

class Log {
 public:
  // The file name the log is known by.
  static constexpr const char* FileName = "boogie";

  Log(std::filesystem::path path, MessageLine& warning) : path_(std::move(path)), warning_(warning) {}

  // Empties or creates the log; false when it cannot be created.
  bool create();

  // ---- appends that end the run when the log cannot be opened ----
  // The message line becomes "cannot open file 'boogie' " and FatalExit{-3}
  // is thrown (never call them inside an OpenMP region).
  void write(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void vwrite(const char* format, va_list ap);
  // Appends a text as it stands (no format).
  void text(const std::string& s);
  // Ends the run because the log cannot be opened: the message line says
  // so, the fatal note keeps `lost` (the text it could not take; empty:
  // the note is "cannot open file 'boogie' " itself), FatalExit{-3}.
  [[noreturn]] void unopened(const std::string& lost);

  // ---- appends for places that must go on ----
  // The same without throwing: false when the log cannot be opened. An
  // empty text appends nothing and only tells whether the log opens.
  bool tryWrite(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool tryText(const std::string& s, IfUnopened ifUnopened = IfUnopened::Tell);

  // ---- warnings: a value not used as it was typed ----
  // Appends the warning once per run (a text already given since create()
  // is not repeated) and prints it on the echo stream too, when there is
  // one. Ends the run as write() does when the log cannot be opened.
  void warning(const std::string& text);
  // The stream each warning is also printed on (nivra2-batch: stderr, so a
  // user who never opens the log hears of it); nullptr: none.
  void echoWarnings(FILE* to) { echo_ = to; }

  // The whole log, for tests and the text view (logText).
  std::string contents() const;

  // ---- what was appended ----
  // The number of groups holding text appended since create(), and the
  // last of them: a caller that counts before and after a piece of work
  // knows whether the work told the log anything, and its last words.
  struct Appended {
    unsigned long groups = 0;
    std::string last;
  };
  Appended appended() const;

  // ---- the message of a fatal end ----
  // What fatal and fatalText appended last (when they append nothing, the
  // last group appended before), or a group that could not be appended at
  // all, which ends the run with -3: a program without a window tells its
  // terminal with it. Empty message: no fatal end has left one.
  struct FatalNote {
    std::string message;
    bool written = true;  // false: "boogie" could not take it
  };
  FatalNote lastFatal() const;
  // Marks `message` (empty: the last group appended) as the fatal end's.
  void noteFatal(const std::string& message);
  // Forgets the note of a fatal end the window recovered from (a command
  // that changed nothing): a later end must not name it.
  void forgetFatal();
  const std::filesystem::path& path() const { return path_; }

  // ---- reads and the record count ----
  // Each read of a file (TextFile::open, read from and let go), by name:
  // whether it ended on the record count (TextFile::recordsRead). Kept,
  // not told.
  void noteRead(const std::string& name, bool counted);
  // The files that one read ended on the count and another did not: a
  // second scan that could take the file in part without a word, a fault
  // of the program that the walk over the input files asks for.
  std::set<std::string> partlyCountedReads() const;

 private:
  bool append(const std::string& s);
  std::filesystem::path path_;
  MessageLine& warning_;
  mutable std::mutex mu_;
  std::string last_;    // the last group appended
  unsigned long groups_ = 0;  // the groups holding text appended since create()
  std::set<std::string> warned_;  // the warnings given since create()
  std::set<std::string> countedReads_, uncountedReads_;  // see noteRead
  FILE* echo_ = nullptr;          // see echoWarnings
  FatalNote fatal_;
};

// What a log file of the case holds ("boogie", "boogie.bed"), byte for
// byte; empty when it cannot be read.
std::string logText(const std::filesystem::path& file);

// Appends the message to the log and ends the process with the error site's
// code (throws FatalExit{code}).
[[noreturn]] void fatal(Log& log, int code, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The same with the message already formatted (or empty: nothing appended).
[[noreturn]] void fatalText(Log& log, int code, const std::string& message);
// Ends the process with the error site's code when its message is already
// in the log (other lines may have followed it): `message` is the fatal
// note, the reason a terminal is told.
[[noreturn]] void fatalLogged(Log& log, int code, const std::string& message);

}  // namespace nivra
