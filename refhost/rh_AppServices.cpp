/*
 * Supplies the small services a plug-in expects from its host: temporary files, text files, dates,
 * decimal rounding, verify rules and JSON members, along with the template folder and the
 * withholding agent. Lookups and conversions answer bad or missing input with an empty text or 0,
 * while file and fixture trouble raises an exception that names the path or folder. The fixture
 * loaders build on each other: the agent is read from JSON, which is parsed from the bytes of a
 * whole file.
 */
#include "rh_AppServices.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../src/platform/p_DateTime.h"
#include "../src/platform/p_FloatText.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>

#include "../src/platform/p_Exceptions.h"

namespace tarnwick::refhost {

namespace {
// An object without operations: the application context the host hands out.
class TContext final : public TInterfacedImpl<IAppService> {
 public:
  void ReportError(const WideString&, int32_t) override {}
  // The context hands out no further context, so a caller that follows the chain ends at nil.
  void GetContext(IInterface** out) override { *out = nullptr; }
};
}  // namespace

void TBaseFuncs::GetTempFileName(const WideString& extension, WideString& out) {
  // The failure switch is tested before the queue, so names already queued stay there for later
  // calls while it is on.
  if (tempNameFails_) throw Exception("No temporary file can be made");
  if (!tempNames_.empty()) {
    out = tempNames_.front();
    tempNames_.erase(tempNames_.begin());
    return;
  }
  const char* dir = std::getenv("TMPDIR");
  std::string name = std::string(dir && *dir ? dir : "/tmp") + "/tarnwick-XXXXXX" + ToAnsi(extension);
  // mkstemps overwrites the six X in place, so it needs a writable, terminated buffer. It also
  // needs the suffix length in bytes, because the X must stand directly before the suffix.
  std::vector<char> buf(name.begin(), name.end());
  buf.push_back('\0');
  const int fd = ::mkstemps(buf.data(), static_cast<int>(ToAnsi(extension).size()));
  if (fd < 0) throw Exception("Cannot create a temporary file in " + std::string(dir && *dir ? dir : "/tmp"));
  ::close(fd);
  out = ToWide(buf.data());
}

void TBaseFuncs::SaveTextToFile(const AnsiString& text, const WideString& fileName) {
  const std::string name = ToAnsi(fileName);
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw Exception("Cannot create file \"" + name + "\": " + std::strerror(errno));
  size_t done = 0;
  int failure = 0;
  // A write may take only part of the bytes, so the loop goes on from `done`. An interrupted call
  // is repeated, and a write of zero bytes counts as an I/O error, which keeps the loop from
  // running forever.
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failure = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // Closing can report a delayed write error. It counts only when nothing failed earlier, so the
  // first cause is the one reported; a file that failed is then removed rather than left half
  // written.
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure != 0) {
    ::unlink(name.c_str());
    throw Exception("Cannot write file \"" + name + "\": " + std::strerror(failure));
  }
}

double TBaseFuncs::StrToDateTime(const WideString& text) {
  int y = 0, m = 0, d = 0;
  char tail = 0;
  // The extra %c catches trailing text: "2024-01-01" converts three items and passes,
  // "2024-01-01x" converts four and gives 0.
  if (std::sscanf(ToAnsi(text).c_str(), "%d-%d-%d%c", &y, &m, &d, &tail) != 3) return 0;
  double v = 0;
  return TryEncodeDate(y, m, d, v) ? v : 0;
}

void TBaseFuncs::FloatToText(double value, int32_t digits, WideString& out) {
  out = ToWide(FloatToFixed(value, digits));
}

void TBaseFuncs::GetVerifyRule(const WideString& section, const WideString& name, WideString& out) {
  // Both keys are upper-cased here and in SetVerifyRule, which makes the lookup independent of
  // case.
  auto it = rules_.find({UpperCase(section), UpperCase(name)});
  out = it == rules_.end() ? WideString() : it->second;
}

void TBaseFuncs::SetVerifyRule(const WideString& section, const WideString& name, const WideString& rule) {
  rules_[{UpperCase(section), UpperCase(name)}] = rule;
}

bool TBaseFuncs::IsAlphaNumeric(const AnsiString& text) {
  // An empty text passes, here and in IsDigits, as no character breaks the rule.
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

bool TBaseFuncs::IsDigits(const WideString& text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

TAppService::TAppService() : context_(MakeObject<TContext>()) {}

TAppPaths::TAppPaths(const std::string& templateDir) { SetTemplateDir(templateDir); }

void TAppPaths::SetTemplateDir(const std::string& dir) {
  std::string d = dir;
  // An empty folder stays empty; adding the slash would turn it into the root folder.
  if (!d.empty() && d.back() != '/') d.push_back('/');
  templateDir_ = ToWide(d);
}

double TBaseFuncs::RoundTo(double value, int32_t digits) {
  if (!std::isfinite(value)) return value;
  // Negative zero compares equal to 0 too, so it leaves as +0.
  if (value == 0) return 0.0;

  // The shortest text that reads back as this double, as d.ddd...e±x.
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view text(buffer, static_cast<size_t>(written.ptr - buffer));
  const size_t e = text.find('e');
  std::string mantissa;  // the significant digits; digit i stands at 10^(exponent - i)
  for (char c : text.substr(0, e)) {
    if (c >= '0' && c <= '9') mantissa += c;
  }
  std::string_view exponentText = text.substr(e + 1);
  const bool exponentNegative = exponentText.front() == '-';
  // from_chars accepts no leading plus sign, so the sign is taken off first and applied
  // afterwards.
  if (exponentText.front() == '+' || exponentText.front() == '-') exponentText.remove_prefix(1);
  int exponent = 0;
  std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
  if (exponentNegative) exponent = -exponent;

  // Digits kept: those standing at 10^-digits or above.
  const int64_t keep = static_cast<int64_t>(exponent) + digits + 1;
  // With 2.675 and two digits the mantissa is "2675" and the exponent 0, so keep is 3. The digit
  // after the kept "267" is 5, which makes it "268", read back as 2.68.
  if (keep >= static_cast<int64_t>(mantissa.size())) return value;  // nothing to drop
  if (keep < 0) return 0.0;                                         // below half a unit

  std::string kept = mantissa.substr(0, static_cast<size_t>(keep));
  int resultExponent = exponent;
  if (mantissa[static_cast<size_t>(keep)] >= '5') {  // a half or more: away from zero
    size_t i = kept.size();
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    // The carry ran through every kept digit. 9.995 to two digits keeps "999", which becomes "000"
    // and then "1000" with exponent 1, so 10. With nothing kept, 0.006 becomes "1" with exponent
    // -2, so 0.01.
    if (i == 0) {
      kept.insert(kept.begin(), '1');
      ++resultExponent;
    } else {
      ++kept[i - 1];
    }
  }
  // Nothing was kept and the first dropped digit was below 5, as for 0.004 to two digits.
  if (kept.empty()) return 0.0;

  std::string rounded(1, kept[0]);
  if (kept.size() > 1) rounded += "." + kept.substr(1);
  rounded += "e" + std::to_string(resultExponent);
  double result = 0;
  std::from_chars(rounded.data(), rounded.data() + rounded.size(), result);
  // The digits were gathered without the sign, so -2.675 rounds to -2.68, just as far from zero as
  // its positive twin.
  return value < 0 ? -result : result;
}

void TBaseFuncs::GetJsonStr(ISuperObject* json, const WideString& key, WideString& out) {
  out.clear();
  if (!json) return;
  if (ComPtr<ISuperObject> member = json->Get(key)) out = member->AsString();
}

std::string ReadFixtureFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Exception("Cannot read fixture file \"" + path + "\"");
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reaching the end of the file is normal; only bad() tells a read error from it, so that a
  // partial content is not returned.
  if (in.bad()) throw Exception("Cannot read fixture file \"" + path + "\"");
  return content;
}

ComPtr<ISuperObject> ReadJsonFixture(const std::string& path) {
  const std::string content = ReadFixtureFile(path);
  ComPtr<ISuperObject> json = ParseJson(std::string_view(content));
  if (!json) throw Exception("Fixture file \"" + path + "\" holds no JSON");
  return json;
}

ComPtr<TKjywrInfo> TKjywrInfo::LoadFromFile(const std::string& path) {
  ComPtr<ISuperObject> json = ReadJsonFixture(path);
  ComPtr<ISuperObject> id = json->Get(u"KJYWRID");
  const AnsiString text = id && (id->DataType() == TJsonType::Number || id->DataType() == TJsonType::String)
                              ? ToAnsi(id->AsString())
                              : AnsiString();
  int32_t value = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed: "12a" stops early and a number beyond 32 bits sets an error,
  // and both are refused.
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) {
    throw Exception("Fixture file \"" + path + "\" has no integer KJYWRID");
  }
  auto agent = MakeObject<TKjywrInfo>(value);
  const auto member = [&](const char16_t* key) {
    ComPtr<ISuperObject> v = json->Get(key);
    return v ? v->AsString() : WideString();
  };
  TData& d = agent->Data();
  d.Djxh = member(u"DJXH");
  d.ZgswjgDm = member(u"ZGSWJGDM");
  d.Name = member(u"NAME");
  d.FormText32 = member(u"FORMTEXT32");
  d.Kzztdjlx = member(u"KZZTDJLX");
  d.RegTypeCode = member(u"REGTYPECODE");
  d.Shxydm = member(u"SHXYDM");
  return agent;
}

}  // namespace tarnwick::refhost
