/*
 * Moves values between a dialog's fields and the texts of its controls, in the direction fixed
 * when the DataExchange is made. When loading, each call writes its field into the map; when
 * saving, it parses the text and changes the field only if that succeeds. The first refusal is
 * kept and turns every later call of that pass into a no-op.
 */
#include "gui/platform/dialog_exchange.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "model/c_locale.h"
#include "model/text_trim.h"

namespace nivra::gui {

namespace {

// Both marks must be in the text, since replace throws when find has no hit. The bounds -1.1 and
// 100 give "between -1.1 and 100".
std::string replaced(std::string text, const std::string& low, const std::string& high) {
  text.replace(text.find("%1"), 2, low);
  text.replace(text.find("%2"), 2, high);
  return text;
}

}  // namespace

// Fifteen digits show 0.1 as 0.1, where seventeen would give 0.10000000000000001. A value with
// more digits comes back rounded after an OK, even if nobody edited it.
std::string showNumber(double value) { return cformat("%.15g", value); }

// from_chars takes no leading plus, so it is removed first. It also stops quietly at the first
// foreign character: "12.5" would give 12, hence the test that the end was reached. On false,
// value may already be overwritten, so callers parse into a local.
bool parseInteger(const std::string& text, long long& value) {
  std::string t = trimmed(text);
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  if (t.empty()) return false;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  return ec == std::errc() && end == t.data() + t.size();
}

bool parseNumber(const std::string& text, double& value) {
  std::string t = trimmed(text);
  if (!t.empty() && t[0] == '+' && t.size() > 1 && t[1] != '-') t.erase(0, 1);
  if (t.empty()) return false;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // from_chars also reads "inf" and "nan"; isfinite turns those away.
  return ec == std::errc() && end == t.data() + t.size() && std::isfinite(value);
}

// Does nothing while loading or after an earlier refusal. The id must not be 0, because failed()
// takes 0 to mean no refusal.
void DataExchange::fail(int id, std::string text) {
  if (!saving_ || failed()) return;
  failedControl_ = id;
  refusal_ = std::move(text);
}

void DataExchange::text(int id, std::string& field, size_t limit) {
  if (!saving_) {
    controls[id] = field;
    return;
  }
  if (!reading()) return;
  // An id missing from the map reads as empty text, which a number field refuses and a check box
  // takes as 0.
  const std::string& t = controls[id];
  if (limit > 0 && t.size() > limit) {
    std::string message = refusal::TooLong;
    message.replace(message.find("%1"), 2, std::to_string(limit));
    return fail(id, message);
  }
  field = t;
}

void DataExchange::integer(int id, int& field) {
  if (!saving_) {
    controls[id] = std::to_string(field);
    return;
  }
  if (!reading()) return;
  long long v = 0;
  // Parsed as long long first, so 3000000000 is refused instead of wrapping.
  if (!parseInteger(controls[id], v) || v < INT_MIN || v > INT_MAX) return fail(id, refusal::Integer);
  field = static_cast<int>(v);
}

void DataExchange::positive(int id, unsigned& field) {
  if (!saving_) {
    controls[id] = std::to_string(field);
    return;
  }
  if (!reading()) return;
  long long v = 0;
  // Zero passes; a field that needs at least 1 must add a range check.
  if (!parseInteger(controls[id], v) || v < 0 || v > UINT_MAX) return fail(id, refusal::PositiveInteger);
  field = static_cast<unsigned>(v);
}

void DataExchange::number(int id, double& field) {
  if (!saving_) {
    controls[id] = showNumber(field);
    return;
  }
  if (!reading()) return;
  double v = 0.0;
  if (!parseNumber(controls[id], v)) return fail(id, refusal::Number);
  field = v;
}

void DataExchange::check(int id, int& field) {
  if (!saving_) {
    controls[id] = field == 1 ? "1" : "0";
    return;
  }
  if (!reading()) return;
  field = controls[id] == "1" ? 1 : 0;
}

void DataExchange::range(int id, int value, int low, int high) {
  if (reading() && (value < low || value > high))
    fail(id, replaced(refusal::IntegerBetween, std::to_string(low), std::to_string(high)));
}

void DataExchange::range(int id, unsigned value, unsigned low, unsigned high) {
  if (reading() && (value < low || value > high))
    fail(id, replaced(refusal::IntegerBetween, std::to_string(low), std::to_string(high)));
}

void DataExchange::range(int id, double value, double low, double high) {
  // Negating the inside test also refuses a NaN, for which every comparison is false.
  if (reading() && !(value >= low && value <= high))
    fail(id, replaced(refusal::NumberBetween, showNumber(low), showNumber(high)));
}

std::map<int, std::string> loadControls(Dialog& dialog) {
  DataExchange dx(false);
  // Ids up to 2 are labels and buttons. Controls the exchange does not load keep the text set
  // here.
  for (const Control& c : dialog.layout().controls)
    if (c.id > 2) dx.controls[c.id] = c.kind == ControlKind::CheckBox ? "0" : c.text;
  dialog.exchange(dx);
  return dx.controls;
}

// The model is written only by the command after OK, so a refusal part-way
// through leaves the model as it was.
DataExchange saveControls(Dialog& dialog, const std::map<int, std::string>& controls) {
  // A new object for each OK, so an earlier refusal does not block the next try.
  DataExchange dx(true);
  dx.controls = controls;
  dialog.exchange(dx);
  return dx;
}

}  // namespace nivra::gui
