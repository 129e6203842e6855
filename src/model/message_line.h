#pragma once
// The message line and the status line: short texts written by any thread
// and shown by the window. Guarded, so a reader never sees a torn string.
#include <mutex>
#include <string>
#include <string_view>

namespace nivra {

class MessageLine {
 public:
  static constexpr size_t Capacity = 200;  // characters, as the window shows them
  void set(std::string_view text) {
    std::lock_guard<std::mutex> lock(mu_);
    text_.assign(text.substr(0, Capacity - 1));
  }
  // Sets the text only when the line is empty: the first of several
  // writers is kept. False when it held a text already.
  bool setIfEmpty(std::string_view text) {
    std::lock_guard<std::mutex> lock(mu_);
    if (!text_.empty()) return false;
    text_.assign(text.substr(0, Capacity - 1));
    return true;
  }
  std::string get() const {
    std::lock_guard<std::mutex> lock(mu_);
    return text_;
  }

 private:
  mutable std::mutex mu_;
  std::string text_;
};

}  // namespace nivra
