// Text types and the one place where 8-bit and wide text are converted.
// Wide text is UTF-16; 8-bit text is the system code page, which on this platform is UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

using WideString = std::u16string;
using AnsiString = std::string;

// Ill-formed sequences become U+FFFD rather than failing: text from the host or a
// remote reply must never make a conversion throw.
WideString ToWide(std::string_view ansi);
AnsiString ToAnsi(std::u16string_view wide);

// Bytes in the GBK code page, for the files that users open with legacy tools.
// Characters GBK cannot hold become '?'.
std::string ToGBK(std::u16string_view wide);

// Letter case folding of ASCII letters only: every name compared this way
// (property names, service names, type names) is ASCII.
WideString UpperCase(std::u16string_view s);
bool SameText(std::u16string_view a, std::u16string_view b);

WideString IntToWide(long long v);

}  // namespace tarnwick
