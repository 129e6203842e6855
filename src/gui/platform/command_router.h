#pragma once
// Where a command of the menus and keys goes: four tables, tried in the
// order view, document, frame, application; the first table with an entry
// for the command's number runs it, and within a table the first entry for
// a number wins. An entry without a handler swallows its command. Every
// handler runs through the router's runner, which marks the window thread
// and catches what a command must not let escape; the runner is told the
// command's number and whether its entry keeps the case itself (a table of
// commands that run through keptOrTold, commands/kept_command.h).
#include <array>
#include <functional>
#include <map>

namespace nivra::gui {

enum class CommandTarget { View = 0, Document, Frame, Application };

class CommandRouter {
 public:
  using Handler = std::function<void()>;
  using Runner = std::function<void(int id, bool keepsItself, const Handler&)>;

  // Adds an entry unless the table has one for `id` already.
  void add(CommandTarget target, int id, Handler handler);
  // The same for a handler that keeps the case itself.
  void addKept(CommandTarget target, int id, Handler handler);
  // An entry that does nothing.
  void addNoOp(CommandTarget target, int id) { add(target, id, Handler{}); }
  void setRunner(Runner runner) { runner_ = std::move(runner); }
  // Sees every command first; a filter that answers false holds it back
  // (tests watch the keys and menus with it).
  using Filter = std::function<bool(int)>;
  void setFilter(Filter filter) { filter_ = std::move(filter); }
  // Runs the command; false when no table has an entry for it.
  bool dispatch(int id) const;
  bool handles(int id) const;

 private:
  struct Entry {
    Handler handler;
    bool keepsItself = false;
  };
  const Entry* find(int id) const;
  std::array<std::map<int, Entry>, 4> tables_;
  Runner runner_;
  Filter filter_;
};

}  // namespace nivra::gui
