/*
 * Files handlers by target and number, then finds and runs them on dispatch. Tables are searched
 * in enum order, so a View entry hides an Application entry with the same number; emplace leaves
 * an existing entry untouched.
 */
#include "gui/platform/command_router.h"

namespace nivra::gui {

void CommandRouter::add(CommandTarget target, int id, Handler handler) {
  tables_[static_cast<size_t>(target)].emplace(id, Entry{std::move(handler), false});
}

void CommandRouter::addKept(CommandTarget target, int id, Handler handler) {
  tables_[static_cast<size_t>(target)].emplace(id, Entry{std::move(handler), true});
}

const CommandRouter::Entry* CommandRouter::find(int id) const {
  for (const auto& table : tables_) {
    auto it = table.find(id);
    if (it != table.end()) return &it->second;
  }
  return nullptr;
}

bool CommandRouter::dispatch(int id) const {
  // A held-back command still counts as handled; false is reserved for numbers no table knows.
  if (filter_ && !filter_(id)) return true;
  const Entry* entry = find(id);
  if (!entry) return false;
  if (!entry->handler) return true;
  if (runner_)
    runner_(id, entry->keepsItself, entry->handler);
  else
    entry->handler();
  return true;
}

bool CommandRouter::handles(int id) const { return find(id) != nullptr; }

}  // namespace nivra::gui
