#pragma once
// The modal dialogs with fields: a dialog is a list of controls (static
// texts, edit fields, check boxes, OK and Cancel) and one exchange routine
// that moves its fields to the controls and back. The same routine runs in
// both directions: loading shows the fields (doubles with 15 significant
// digits, check boxes "1" or "0"), saving reads the controls back with
// their type and range checks in the dialog's own order. The first control
// that fails stops the saving with its standard refusal; the dialog then
// stays open with the focus on that control, and nothing is stored.
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace nivra::gui {

enum class ControlKind { Label, Edit, CheckBox, Button };

// One control; places are in dialog units (x, y, width, height).
struct Control {
  int id = -1;  // -1: a static text nothing reads; 1 OK, 2 Cancel
  ControlKind kind = ControlKind::Label;
  std::string text;  // the initial text (a check box's or button's label)
  int x = 0, y = 0, width = 0, height = 0;
};

struct DialogLayout {
  std::string caption;
  int width = 0, height = 0;
  std::vector<Control> controls;
};

// The standard refusals of the exchange; %1 and %2 are the bounds.
namespace refusal {
inline constexpr const char* Number = "Please enter a number.";
inline constexpr const char* PositiveInteger = "Please enter a positive integer.";
inline constexpr const char* NumberBetween = "Please enter a number between %1 and %2.";
inline constexpr const char* IntegerBetween = "Please enter an integer between %1 and %2.";
}  // namespace refusal

class DataExchange {
 public:
  explicit DataExchange(bool saving) : saving_(saving) {}
  bool saving() const { return saving_; }

  // The contents of the controls by id.
  std::map<int, std::string> controls;

  void positive(int id, unsigned& field);
  void number(int id, double& field);
  // A check box: checked exactly when the field is 1; read back as 1 or 0.
  void check(int id, int& field);
  // Range checks of a field just exchanged (saving only).
  void range(int id, unsigned value, unsigned low, unsigned high);
  void range(int id, double value, double low, double high);
  // A refusal of the dialog's own (saving only; the first failure stays).
  void fail(int id, std::string text);

  bool failed() const { return failedControl_ != 0; }
  int failedControl() const { return failedControl_; }
  const std::string& refusalText() const { return refusal_; }

 private:
  bool reading() const { return saving_ && !failed(); }

  bool saving_;
  int failedControl_ = 0;
  std::string refusal_;
};

class Dialog {
 public:
  virtual ~Dialog() = default;
  virtual const DialogLayout& layout() const = 0;
  virtual void exchange(DataExchange& dx) = 0;
};

// The controls as a freshly loaded dialog shows them: the layout's initial
// texts, then the fields.
std::map<int, std::string> loadControls(Dialog& dialog);
// Reads `controls` back into the fields: the exchange, failed with its
// refusal or not.
DataExchange saveControls(Dialog& dialog, const std::map<int, std::string>& controls);

// Text to number in the C locale, the whole text (blanks around allowed).
bool parseUnsigned(const std::string& text, unsigned& value);
bool parseNumber(const std::string& text, double& value);
// A double as the exchange shows it: 15 significant digits.
std::string showNumber(double value);

// Runs a field dialog modally: loaded, shown, and on OK read back until
// its exchange accepts the controls. True when it ended with OK.
using DialogRunner = std::function<bool(Dialog&)>;

// Answers field dialogs from a script (tests): the texts typed over the
// loaded controls, then OK or Cancel; keeps what each run showed.
class ScriptedDialogs {
 public:
  struct Answer {
    std::map<int, std::string> typed;
    bool ok = true;
  };
  struct Run {
    std::string caption;
    std::map<int, std::string> loaded;
    std::vector<std::pair<int, std::string>> refusals;  // the failing control and the text
    bool ok = false;
  };
  bool run(Dialog& dialog);
  DialogRunner runner() {
    return [this](Dialog& d) { return run(d); };
  }

  std::deque<Answer> answers;  // used up in order; a dialog whose answers run out is cancelled
  std::vector<Run> runs;
};

}  // namespace nivra::gui
