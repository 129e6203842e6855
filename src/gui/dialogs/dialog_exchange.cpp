// The data exchange of the field dialogs: show, read back, check.
#include "gui/dialogs/dialog_exchange.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "model/c_locale.h"

namespace nivra::gui {

namespace {

std::string trimmed(const std::string& text) {
  // Text of blanks only gives an empty string, which both parsers refuse.
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// A refusal text with its bounds filled in.
std::string between(const char* pattern, const std::string& low, const std::string& high) {
  // The pattern must hold both marks: replace throws when find returns npos.
  std::string s = pattern;
  s.replace(s.find("%1"), 2, low);
  s.replace(s.find("%2"), 2, high);
  return s;
}

}  // namespace

bool parseUnsigned(const std::string& text, unsigned& value) {
  const std::string t = trimmed(text);
  // The digits are checked first because strtoull takes a sign and would turn "-1" into a huge
  // number; "+5" is refused as well, while "0" passes.
  if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) return false;
  // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
  // refuse a good number.
  errno = 0;
  const unsigned long long v = std::strtoull(t.c_str(), nullptr, 10);
  // 4294967295 is the largest value accepted; a refusal leaves `value` untouched.
  if (errno == ERANGE || v > 0xffffffffULL) return false;
  value = static_cast<unsigned>(v);
  return true;
}

bool parseNumber(const std::string& text, double& value) {
  const std::string t = trimmed(text);
  if (t.empty()) return false;
  // strtod takes the decimal separator from the locale, so the scope must be open before the call.
  CLocaleScope cLocale;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  // "1.5abc" stops before the end of the text and is refused; "inf", "nan" and an overflow such as
  // "1e999" fail the finite test.
  if (end != t.c_str() + t.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

std::string showNumber(double value) { return cformat("%.15g", value); }

void DataExchange::fail(int id, std::string text) {
  // Only the first failure is kept. Control id 0 cannot carry one, since failed() tests the id
  // against 0.
  if (!saving_ || failed()) return;
  failedControl_ = id;
  refusal_ = std::move(text);
}

void DataExchange::positive(int id, unsigned& field) {
  if (!saving_) {
    controls[id] = std::to_string(field);
    return;
  }
  // After a failure the later fields keep their old values, but those read before it have already
  // been changed.
  if (!reading()) return;
  unsigned v = 0;
  if (parseUnsigned(controls[id], v))
    field = v;
  else
    fail(id, refusal::PositiveInteger);
}

void DataExchange::number(int id, double& field) {
  if (!saving_) {
    controls[id] = showNumber(field);
    return;
  }
  if (!reading()) return;
  double v = 0.0;
  if (parseNumber(controls[id], v))
    field = v;
  else
    fail(id, refusal::Number);
}

void DataExchange::check(int id, int& field) {
  if (!saving_) {
    controls[id] = field == 1 ? "1" : "0";
    return;
  }
  if (reading()) field = controls[id] == "1" ? 1 : 0;
}

void DataExchange::range(int id, unsigned value, unsigned low, unsigned high) {
  if (reading() && (value < low || value > high))
    fail(id, between(refusal::IntegerBetween, std::to_string(low), std::to_string(high)));
}

void DataExchange::range(int id, double value, double low, double high) {
  // Written as a negated test so that NaN, for which both comparisons are false, is refused too.
  if (reading() && !(value >= low && value <= high))
    fail(id, between(refusal::NumberBetween, showNumber(low), showNumber(high)));
}

std::map<int, std::string> loadControls(Dialog& dialog) {
  DataExchange dx(false);
  for (const Control& c : dialog.layout().controls)
    if (c.id >= 0 && c.kind != ControlKind::Button) dx.controls[c.id] = c.text;
  // A check box's text is its caption, so its state must be set to "0" before the exchange; a box
  // the exchange skips would otherwise hold the caption as its content.
  for (const Control& c : dialog.layout().controls)
    if (c.kind == ControlKind::CheckBox) dx.controls[c.id] = "0";
  dialog.exchange(dx);
  return dx.controls;
}

DataExchange saveControls(Dialog& dialog, const std::map<int, std::string>& controls) {
  DataExchange dx(true);
  dx.controls = controls;
  dialog.exchange(dx);
  return dx;
}

bool ScriptedDialogs::run(Dialog& dialog) {
  Run r{dialog.layout().caption, loadControls(dialog), {}, false};
  std::map<int, std::string> controls = r.loaded;
  // One run uses up answers until one is accepted, one cancels or none are left.
  while (!answers.empty() && !r.ok) {
    Answer a = answers.front();
    answers.pop_front();
    if (!a.ok) break;
    // Typed texts pile up over the tries, so after a refusal the next answer needs to name only
    // the controls it corrects.
    for (const auto& [id, text] : a.typed) controls[id] = text;
    const DataExchange dx = saveControls(dialog, controls);
    if (dx.failed())
      r.refusals.emplace_back(dx.failedControl(), dx.refusalText());
    else
      r.ok = true;
  }
  runs.push_back(r);
  return r.ok;
}

}  // namespace nivra::gui
