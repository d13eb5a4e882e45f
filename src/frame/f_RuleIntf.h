// Checks and the parameters they apply: the one answer of a check that stops at its first
// failing rule, and parameters that change from a given date on, kept as data beside the rule.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "../platform/p_String.h"

namespace tarnwick {

// The answer of a check that stops at the first failing rule: nothing when every rule passes,
// otherwise the failing rule's message, as the user is to read it.
using TRuleResult = std::optional<WideString>;

inline TRuleResult Passes() { return std::nullopt; }
inline TRuleResult FailsWith(WideString message) { return TRuleResult(std::move(message)); }

// One version of a parameter: in force from the date `From` ("yyyy-mm-dd"; the earliest entry
// may give "" for "always") until the next entry's date.
template <class T>
struct TDatedValue {
  std::u16string_view From;
  T Value;
};

// The version in force on `date` ("yyyy-mm-dd", or any text that compares like it, such as a
// year "2022" against entries of years): the last entry whose From is not after the date. The
// entries stand in order of their dates. Nothing when the date is before every entry.
template <class T>
std::optional<T> ValueOn(std::span<const TDatedValue<T>> versions, std::u16string_view date) {
  std::optional<T> found;
  for (const TDatedValue<T>& v : versions)
    if (v.From <= date) found = v.Value;
  return found;
}

// Whether `code` is one of `codes`: for category lists that a rule names (relief codes, kinds).
inline bool IsOneOf(std::u16string_view code, std::span<const std::u16string_view> codes) {
  for (std::u16string_view c : codes)
    if (c == code) return true;
  return false;
}

}  // namespace tarnwick
