#pragma once
// The modal dialogs with fields: a dialog is a list of controls (static
// texts, edit fields, check boxes, OK and Cancel) and one exchange routine
// that moves its fields to the controls and back. The same routine runs in
// both directions: loading shows the fields (numbers of type double with 15
// significant digits), saving reads the controls back with their type and
// range checks in the dialog's own order. The first control that fails
// stops the saving with its standard refusal; the dialog then stays open
// with the focus on that control, and nothing is stored.
#include <map>
#include <string>
#include <vector>

namespace nivra::gui {

enum class ControlKind { Label, Edit, CheckBox, Button };

// One control; places are in dialog units (x, y, width, height).
struct Control {
  int id = -1;  // -1: a static text nothing reads; 1 OK, 2 Cancel
  ControlKind kind = ControlKind::Label;
  std::string text;  // the initial text (a check box's label)
  int x = 0, y = 0, width = 0, height = 0;
};

struct DialogLayout {
  std::string caption;
  int width = 0, height = 0;
  std::vector<Control> controls;
};

// The standard refusals of the exchange.
namespace refusal {
inline constexpr const char* Number = "Please enter a number.";
inline constexpr const char* Integer = "Please enter an integer.";
inline constexpr const char* PositiveInteger = "Please enter a positive integer.";
inline constexpr const char* NumberBetween = "Please enter a number between %1 and %2.";
inline constexpr const char* IntegerBetween = "Please enter an integer between %1 and %2.";
inline constexpr const char* TooLong = "Please enter no more than %1 characters.";
}  // namespace refusal

class DataExchange {
 public:
  explicit DataExchange(bool saving) : saving_(saving) {}
  bool saving() const { return saving_; }

  // The contents of the controls by id (check boxes "1" or "0").
  std::map<int, std::string> controls;

  // A text field; `limit` > 0 refuses a longer text.
  void text(int id, std::string& field, size_t limit = 0);
  void integer(int id, int& field);
  void positive(int id, unsigned& field);
  void number(int id, double& field);
  void check(int id, int& field);
  // Range checks of a field just exchanged (saving only).
  void range(int id, int value, int low, int high);
  void range(int id, unsigned value, unsigned low, unsigned high);
  void range(int id, double value, double low, double high);

  bool failed() const { return failedControl_ != 0; }
  int failedControl() const { return failedControl_; }
  const std::string& refusalText() const { return refusal_; }

 private:
  bool reading() const { return saving_ && !failed(); }
  void fail(int id, std::string text);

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
bool parseInteger(const std::string& text, long long& value);
bool parseNumber(const std::string& text, double& value);

}  // namespace nivra::gui
