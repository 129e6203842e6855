#include "model/log.h"

#include <fstream>
#include <sstream>

#include "model/c_locale.h"
#include "model/fatal.h"
#include "model/message_line.h"
#include "model/run_file.h"

namespace nivra {

namespace {
constexpr const char* CannotOpen = "cannot open file 'boogie' ";
}

bool Log::create() {
  std::lock_guard<std::mutex> lock(mu_);
  // A new run has not ended yet, even one whose log cannot be made: its end
  // must not be told with the reason of the run before.
  last_.clear();
  groups_ = 0;
  warned_.clear();
  fatal_ = {};
  FILE* f = openRunFile(path_, "w");
  if (!f) return false;
  std::fclose(f);
  return true;
}

bool Log::append(const std::string& s) {
  std::lock_guard<std::mutex> lock(mu_);
  FILE* f = openRunFile(path_, "a");
  if (!f) return false;
  std::fwrite(s.data(), 1, s.size(), f);
  std::fclose(f);
  if (!s.empty()) {
    last_ = s;
    ++groups_;
  }
  return true;
}

Log::Appended Log::appended() const {
  std::lock_guard<std::mutex> lock(mu_);
  return {groups_, last_};
}

void Log::text(const std::string& s) {
  if (!append(s)) unopened(s);
}

void Log::unopened(const std::string& lost) {
  warning_.set(CannotOpen);
  {
    std::lock_guard<std::mutex> lock(mu_);
    // The log that cannot be opened is the reason, with the message it could not take.
    fatal_ = lost.empty() ? FatalNote{CannotOpen, true} : FatalNote{lost, false};
  }
  throw FatalExit{-3};
}

void Log::noteFatal(const std::string& message) {
  std::lock_guard<std::mutex> lock(mu_);
  fatal_ = {message.empty() ? last_ : message, true};
}

void Log::forgetFatal() {
  std::lock_guard<std::mutex> lock(mu_);
  fatal_ = {};
}

Log::FatalNote Log::lastFatal() const {
  std::lock_guard<std::mutex> lock(mu_);
  return fatal_;
}

void Log::vwrite(const char* format, va_list ap) { text(vcformat(format, ap)); }

void Log::write(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string s = vcformat(format, ap);
  va_end(ap);
  text(s);
}

void Log::warning(const std::string& s) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (!warned_.insert(s).second) return;
  }
  text(s);
  if (!echo_) return;
  std::lock_guard<std::mutex> lock(mu_);
  std::fputs(s.c_str(), echo_);
  std::fflush(echo_);
}

bool Log::tryText(const std::string& s, IfUnopened ifUnopened) {
  if (append(s)) return true;
  if (ifUnopened == IfUnopened::Tell) warning_.set(CannotOpen);
  return false;
}

bool Log::tryWrite(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string s = vcformat(format, ap);
  va_end(ap);
  return tryText(s);
}

std::string Log::contents() const { return logText(path_); }

void Log::noteRead(const std::string& name, bool counted) {
  std::lock_guard<std::mutex> lock(mu_);
  (counted ? countedReads_ : uncountedReads_).insert(name);
}

std::set<std::string> Log::partlyCountedReads() const {
  std::lock_guard<std::mutex> lock(mu_);
  std::set<std::string> both;
  for (const std::string& name : countedReads_)
    if (uncountedReads_.contains(name)) both.insert(name);
  return both;
}

std::string logText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void fatal(Log& log, int code, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string message = vcformat(format, ap);
  va_end(ap);
  fatalText(log, code, message);
}

void fatalLogged(Log& log, int code, const std::string& message) {
  log.noteFatal(message);
  throw FatalExit{code};
}

namespace {

// The fatal note and the log's line of an end; when even the line fails,
// the note says so and the log's own end (-3) is thrown instead.
void noteAndAppend(Log& log, const std::string& message) {
  log.noteFatal(message);
  if (!message.empty()) log.text(message);
}

}  // namespace

void fatalText(Log& log, int code, const std::string& message) {
  noteAndAppend(log, message);
  throw FatalExit{code};
}

}  // namespace nivra
