#pragma once
// The keys of the window: an ordered table of (key, command). A key is
// written as Qt's portable key text ("Ctrl+M", "Alt+PgUp", "Shift+Home").
// Where the table holds one key twice the first entry wins.
#include <string>
#include <utility>
#include <vector>

namespace nivra::gui {

struct Accelerator {
  std::string key;
  int id = 0;
};

class AcceleratorTable {
 public:
  AcceleratorTable() = default;
  explicit AcceleratorTable(std::vector<Accelerator> entries) : entries_(std::move(entries)) {}
  const std::vector<Accelerator>& entries() const { return entries_; }
  // One entry per key, the first of the table for each key, in table order.
  std::vector<Accelerator> bindings() const {
    std::vector<Accelerator> out;
    for (const Accelerator& a : entries_) {
      bool seen = false;
      for (const Accelerator& b : out) seen = seen || b.key == a.key;
      if (!seen) out.push_back(a);
    }
    return out;
  }

 private:
  std::vector<Accelerator> entries_;
};

}  // namespace nivra::gui
