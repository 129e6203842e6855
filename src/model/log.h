#pragma once
// The log "boogie" in the case folder. The control-file reader creates it
// afresh; every other writer appends. Each message group opens the file in
// append mode, writes and closes it, so a crash never leaves lines unwritten.
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

namespace nivra {

class MessageLine;

class Log {
 public:
  // The file name the log is known by.
  static constexpr const char* FileName = "boogie";

  Log(std::filesystem::path path, MessageLine& warning) : path_(std::move(path)), warning_(warning) {}

  // Empties or creates the log; false when it cannot be created.
  bool create();
  // Appends one formatted message group. When the log cannot be opened the
  // message line becomes "cannot open file 'boogie' " and FatalExit{-3} is
  // thrown (never call it inside an OpenMP region).
  void write(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void vwrite(const char* format, va_list ap);
  // Appends a text as it stands (no format).
  void text(const std::string& s);
  // The whole log, for tests and the text view.
  std::string contents() const;
  const std::filesystem::path& path() const { return path_; }

 private:
  FILE* openAppend();
  std::filesystem::path path_;
  MessageLine& warning_;
  std::mutex mu_;
};

// Appends the message to the log and ends the process with the error site's
// code (throws FatalExit{code}).
[[noreturn]] void fatal(Log& log, int code, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The same with the message already formatted (or empty: nothing appended).
[[noreturn]] void fatalText(Log& log, int code, const std::string& message);

}  // namespace nivra
