#include "p_FormatSettings.h"

#include <ctime>

#include "p_DateTime.h"

namespace tarnwick {

TFormatSettings DefaultLocaleFormatSettings() { return TFormatSettings{}; }

TFormatSettings& ProcessFormatSettings() {
  static TFormatSettings settings = DefaultLocaleFormatSettings();
  return settings;
}

namespace {

enum class DatePart { Year, Month, Day };

// The order of year, month and day as their letters first appear in the short date format.
// A format that lacks one of them reads month, day, year, the runtime's fallback.
void DateOrder(const WideString& format, DatePart order[3]) {
  int n = 0;
  bool seenY = false, seenM = false, seenD = false;
  for (char16_t c : format) {
    if (n == 3) break;
    if ((c == u'y' || c == u'Y') && !seenY)
      seenY = true, order[n++] = DatePart::Year;
    else if ((c == u'm' || c == u'M') && !seenM)
      seenM = true, order[n++] = DatePart::Month;
    else if ((c == u'd' || c == u'D') && !seenD)
      seenD = true, order[n++] = DatePart::Day;
  }
  if (n != 3) {
    order[0] = DatePart::Month;
    order[1] = DatePart::Day;
    order[2] = DatePart::Year;
  }
}

int CurrentYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

// Cursor over the trimmed text.
class Scanner {
 public:
  Scanner(const WideString& s, size_t b, size_t e) : s_(s), pos_(b), end_(e) {}

  bool AtEnd() const { return pos_ == end_; }
  size_t Pos() const { return pos_; }
  void Seek(size_t p) { pos_ = p; }

  // An unsigned number of one to maxDigits digits; `digits` receives how many there were.
  bool Number(int maxDigits, int& value, int* digits = nullptr) {
    size_t p = pos_;
    int v = 0, n = 0;
    while (p < end_ && s_[p] >= u'0' && s_[p] <= u'9') {
      if (++n > maxDigits) return false;
      v = v * 10 + (s_[p] - u'0');
      ++p;
    }
    if (n == 0) return false;
    pos_ = p;
    value = v;
    if (digits) *digits = n;
    return true;
  }
  bool Char(char16_t c) {
    if (pos_ < end_ && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // Skips blanks; true when there was at least one.
  bool Blanks() {
    const size_t p = pos_;
    while (pos_ < end_ && IsBlank(s_[pos_])) ++pos_;
    return pos_ != p;
  }
  // A marker text, ASCII letter case ignored.
  bool Text(const WideString& t) {
    if (t.empty() || end_ - pos_ < t.size()) return false;
    if (!SameText(std::u16string_view(s_).substr(pos_, t.size()), t)) return false;
    pos_ += t.size();
    return true;
  }

  static bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

 private:
  const WideString& s_;
  size_t pos_, end_;
};

// A date in the settings' order: three parts, or month and day of the current year.
bool ScanDate(Scanner& sc, const TFormatSettings& fs, double& out) {
  int values[3] = {};
  int digits[3] = {};
  int n = 0;
  if (!sc.Number(4, values[0], &digits[0])) return false;
  n = 1;
  while (n < 3) {
    const size_t mark = sc.Pos();
    if (!sc.Char(fs.DateSeparator)) break;
    if (!sc.Number(4, values[n], &digits[n])) {
      sc.Seek(mark);
      break;
    }
    ++n;
  }
  if (n < 2) return false;

  DatePart order[3];
  DateOrder(fs.ShortDateFormat, order);
  int year = 0, month = 0, day = 0, yearDigits = 0;
  if (n == 3) {
    for (int i = 0; i < 3; ++i) {
      switch (order[i]) {
        case DatePart::Year:
          year = values[i], yearDigits = digits[i];
          break;
        case DatePart::Month:
          month = values[i];
          break;
        case DatePart::Day:
          day = values[i];
          break;
      }
    }
  } else {
    // Month and day in the order the format has them.
    int k = 0;
    for (DatePart p : order) {
      if (p == DatePart::Month)
        month = values[k++];
      else if (p == DatePart::Day)
        day = values[k++];
    }
    year = CurrentYear();
    yearDigits = 4;
  }
  if (yearDigits <= 2) {
    // The century window: base year = this year less the window; a short year lands in the
    // hundred years from the base.
    const int base = CurrentYear() - fs.TwoDigitYearCenturyWindow;
    year += base / 100 * 100;
    if (fs.TwoDigitYearCenturyWindow > 0 && year < base) year += 100;
  }
  return TryEncodeDate(year, month, day, out);
}

// "h:m[:s[.zzz]]" with an optional AM or PM marker after optional blanks.
bool ScanTime(Scanner& sc, const TFormatSettings& fs, double& out) {
  int hour = 0, minute = 0, second = 0, msec = 0;
  if (!sc.Number(2, hour) || !sc.Char(fs.TimeSeparator) || !sc.Number(2, minute)) return false;
  if (sc.Char(fs.TimeSeparator)) {
    if (!sc.Number(2, second)) return false;
    if (sc.Char(u'.') && !sc.Number(3, msec)) return false;
  }
  const size_t mark = sc.Pos();
  sc.Blanks();
  const bool am = sc.Text(fs.TimeAMString);
  const bool pm = !am && sc.Text(fs.TimePMString);
  if (am || pm) {
    if (hour > 12) return false;
    if (am && hour == 12) hour = 0;
    if (pm && hour < 12) hour += 12;
  } else {
    sc.Seek(mark);
  }
  return TryEncodeTime(hour, minute, second, msec, out);
}

}  // namespace

bool TryStrToDateTime(const WideString& text, double& out, const TFormatSettings& fs) {
  size_t b = 0, e = text.size();
  while (b < e && Scanner::IsBlank(text[b])) ++b;
  while (e > b && Scanner::IsBlank(text[e - 1])) --e;
  if (b == e) return false;

  Scanner sc(text, b, e);
  double date = 0, time = 0;
  if (ScanDate(sc, fs, date)) {
    if (!sc.AtEnd()) {
      // The trailing blanks are trimmed, so a blank here is followed by something: a time.
      if (!sc.Blanks() || !ScanTime(sc, fs, time) || !sc.AtEnd()) return false;
    }
    // Before day 0 the fraction counts away from zero: the integer part is the day, the
    // absolute fraction the time.
    out = date < 0 ? date - time : date + time;
    return true;
  }
  sc.Seek(b);
  if (!ScanTime(sc, fs, time) || !sc.AtEnd()) return false;
  out = time;
  return true;
}

}  // namespace tarnwick
