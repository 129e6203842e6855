#include "model/log.h"

#include <fstream>
#include <sstream>

#include "model/c_locale.h"
#include "model/fatal.h"
#include "model/fatal_message.h"
#include "model/message_line.h"

namespace nivra {

namespace {
constexpr const char* CannotOpen = "cannot open file 'boogie' ";
}

bool Log::create() {
  std::lock_guard<std::mutex> lock(mu_);
  FILE* f = std::fopen(path_.c_str(), "w");
  if (!f) return false;
  std::fclose(f);
  return true;
}

bool Log::append(const std::string& s) {
  std::lock_guard<std::mutex> lock(mu_);
  FILE* f = std::fopen(path_.c_str(), "a");
  if (!f) return false;
  std::fwrite(s.data(), 1, s.size(), f);
  std::fclose(f);
  return true;
}

void Log::text(const std::string& s) {
  if (append(s)) return;
  warning_.set(CannotOpen);
  throw FatalExit{-3};
}

void Log::vwrite(const char* format, va_list ap) { text(vcformat(format, ap)); }

void Log::write(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string s = vcformat(format, ap);
  va_end(ap);
  text(s);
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

std::string Log::contents() const {
  std::ifstream in(path_, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

namespace {
thread_local std::string latestFatal;
}  // namespace

void noteFatalMessage(const std::string& message) { latestFatal = message; }
std::string fatalMessageOfThisThread() { return latestFatal; }
void forgetFatalMessage() { latestFatal.clear(); }

void fatal(Log& log, int code, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string message = vcformat(format, ap);
  va_end(ap);
  fatalText(log, code, message);
}

void fatalText(Log& log, int code, const std::string& message) {
  if (!message.empty()) log.text(message);
  noteFatalMessage(message);
  throw FatalExit{code};
}

}  // namespace nivra
