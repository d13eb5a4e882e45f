/*
 * Parses a rule text into a field name and checks, then applies them to one value of a taxpayer
 * record. Verify cuts the rule with Split, finds the value through FieldOf and asks Holds about
 * each check. The pieces are views into the caller's rule, so they last only as long as that
 * string. CheckZZLXWithGJ is independent of rule texts and consults the pairs that Allow has
 * stored.
 */
#include "rh_VerifyRules.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

namespace tarnwick::refhost {
namespace {

std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.remove_suffix(1);
  return s;
}

// Empty parts are kept and at least one part is returned, even for empty input, so Verify can read
// clauses[0] without a size check.
std::vector<std::u16string_view> Split(std::u16string_view s, char16_t sep) {
  std::vector<std::u16string_view> parts;
  for (;;) {
    const size_t at = s.find(sep);
    parts.push_back(Trim(s.substr(0, at)));
    if (at == std::u16string_view::npos) return parts;
    s.remove_prefix(at + 1);
  }
}

// Characters, not UTF-16 units: a character outside the basic plane counts once.
size_t CharCount(std::u16string_view s) {
  // Skips low surrogates, so a pair counts through its high half: D842 DFB7 gives 1.
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char16_t c) { return c < 0xDC00 || c > 0xDFFF; }));
}

std::optional<size_t> Number(std::u16string_view s) {
  if (s.empty()) return std::nullopt;
  size_t n = 0;
  for (char16_t c : s) {
    if (c < u'0' || c > u'9') return std::nullopt;
    n = n * 10 + static_cast<size_t>(c - u'0');
  }
  return n;
}

const WideString* FieldOf(const TNsrData& record, std::u16string_view name) {
  if (SameText(name, u"XM")) return &record.XM;
  if (SameText(name, u"ZZLX")) return &record.ZZLX;
  if (SameText(name, u"ZZHM")) return &record.ZZHM;
  if (SameText(name, u"GJ")) return &record.GJ;
  return nullptr;
}

// One check on a value: true when it holds, nullopt when the check is not known.
std::optional<bool> Holds(std::u16string_view check, const WideString& value) {
  // Only the first "=" splits, so "nochars==" forbids the equals sign itself.
  const size_t eq = check.find(u'=');
  const std::u16string_view name = Trim(check.substr(0, eq));
  const std::u16string_view arg = eq == std::u16string_view::npos ? std::u16string_view() : Trim(check.substr(eq + 1));
  // Separates "required" from "required=": the latter matches no branch and ends as not known.
  const bool hasArg = eq != std::u16string_view::npos;
  if (SameText(name, u"required") && !hasArg) return !value.empty();
  if (SameText(name, u"digits") && !hasArg)
    return std::all_of(value.begin(), value.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
  if (SameText(name, u"alnum") && !hasArg)
    return std::all_of(value.begin(), value.end(), [](char16_t c) {
      return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    });
  if (SameText(name, u"oneof") && hasArg) {
    if (value.empty()) return true;
    const auto options = Split(arg, u',');
    return std::find(options.begin(), options.end(), std::u16string_view(value)) != options.end();
  }
  // A comma in the argument is one of the forbidden characters here, not a separator as in oneof.
  if (SameText(name, u"nochars") && hasArg) return value.find_first_of(arg) == WideString::npos;
  if (SameText(name, u"len") || SameText(name, u"minlen") || SameText(name, u"maxlen")) {
    // The number is read before the empty-value shortcut, because Verify probes checks with an
    // empty value; in the other order "len=x" would count as known.
    const std::optional<size_t> n = Number(arg);
    if (!n) return std::nullopt;
    if (value.empty()) return true;
    const size_t count = CharCount(value);
    if (SameText(name, u"len")) return count == *n;
    if (SameText(name, u"minlen")) return count >= *n;
    return count <= *n;
  }
  return std::nullopt;
}

}  // namespace

std::shared_ptr<TVerifyRules> TVerifyRules::WithCommonPairs() {
  auto rules = std::make_shared<TVerifyRules>();
  rules->Allow(u"201", u"156").Allow(u"227", u"156");
  rules->Allow(u"210", u"344").Allow(u"210", u"446");
  rules->Allow(u"213", u"158");
  return rules;
}

TVerifyRules& TVerifyRules::Allow(const WideString& zzlx, const WideString& gj) {
  // The first pair for a type creates its entry, and from then on that type is restricted.
  allowed_[zzlx].insert(gj);
  return *this;
}

// Returns 0 or -1; message is written only with -1.
int32_t TVerifyRules::Verify(const TNsrData& record, const WideString& rule, WideString& message) {
  const std::u16string_view text = Trim(rule);
  if (text.empty()) return 0;
  const auto clauses = Split(text, u';');
  auto unknown = [&] {
    message = u"无法识别的校验规则：" + rule;
    return -1;
  };
  const WideString* value = FieldOf(record, clauses[0]);
  if (!value) return unknown();

  std::optional<WideString> custom;
  std::vector<std::u16string_view> checks;
  for (size_t i = 1; i < clauses.size(); ++i) {
    const std::u16string_view c = clauses[i];
    if (c.empty()) continue;
    if (c.size() >= 4 && SameText(c.substr(0, 4), u"msg=")) {
      // A later msg= replaces an earlier one, and an empty one still suppresses the default
      // message.
      custom = WideString(c.substr(4));
      continue;
    }
    checks.push_back(c);
  }
  // Every check is read before any is applied, so that a misspelt one is found even behind a
  // check that fails first.
  for (std::u16string_view c : checks)
    if (!Holds(c, WideString()).has_value()) return unknown();
  for (std::u16string_view c : checks) {
    // The dereference relies on the loop above: whether a check is known does not depend on the
    // value.
    if (*Holds(c, *value)) continue;
    message = custom ? *custom : u"[" + WideString(clauses[0]) + u"]不符合校验规则：" + WideString(c);
    return -1;
  }
  return 0;
}

int32_t TVerifyRules::CheckZZLXWithGJ(const WideString& zzlx, const WideString& gj) {
  const auto found = allowed_.find(zzlx);
  // With the common pairs, 210 with 156 gives -1, while an unlisted type gives 0.
  if (found == allowed_.end()) return 0;
  return found->second.count(gj) ? 0 : -1;
}

}  // namespace tarnwick::refhost
