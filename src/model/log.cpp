#include "model/log.h"

#include <fstream>
#include <sstream>

#include "model/c_locale.h"
#include "model/fatal.h"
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

FILE* Log::openAppend() {
  FILE* f = std::fopen(path_.c_str(), "a");
  if (!f) {
    warning_.set(CannotOpen);
    throw FatalExit{-3};
  }
  return f;
}

void Log::vwrite(const char* format, va_list ap) {
  CLocaleScope cLocale;
  std::lock_guard<std::mutex> lock(mu_);
  FILE* f = openAppend();
  std::vfprintf(f, format, ap);
  std::fclose(f);
}

void Log::write(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  vwrite(format, ap);
  va_end(ap);
}

void Log::text(const std::string& s) {
  std::lock_guard<std::mutex> lock(mu_);
  FILE* f = openAppend();
  std::fwrite(s.data(), 1, s.size(), f);
  std::fclose(f);
}

std::string Log::contents() const {
  std::ifstream in(path_, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void fatal(Log& log, int code, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  log.vwrite(format, ap);
  va_end(ap);
  throw FatalExit{code};
}

void fatalText(Log& log, int code, const std::string& message) {
  if (!message.empty()) log.text(message);
  throw FatalExit{code};
}

}  // namespace nivra
