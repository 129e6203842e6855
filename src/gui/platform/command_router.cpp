#include "gui/platform/command_router.h"

namespace nivra::gui {

void CommandRouter::add(CommandTarget target, int id, Handler handler) {
  tables_[static_cast<size_t>(target)].emplace(id, std::move(handler));
}

const CommandRouter::Handler* CommandRouter::find(int id, bool& found) const {
  for (const auto& table : tables_) {
    auto it = table.find(id);
    if (it != table.end()) {
      found = true;
      return &it->second;
    }
  }
  found = false;
  return nullptr;
}

bool CommandRouter::dispatch(int id) const {
  if (filter_ && !filter_(id)) return true;
  bool found = false;
  const Handler* handler = find(id, found);
  if (!found) return false;
  if (!*handler) return true;
  if (runner_)
    runner_(*handler);
  else
    (*handler)();
  return true;
}

bool CommandRouter::handles(int id) const {
  bool found = false;
  find(id, found);
  return found;
}

}  // namespace nivra::gui
