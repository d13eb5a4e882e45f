// JSON values, shared by the library and the host (the host's base functions read members of
// the library's own values). Reading is lenient; writing is compact and escapes only what the
// remote service requires.
//
// Values are counted and shared, not copied: a value put into an object or array is held by
// reference, so changing it later changes every container that holds it (Clone makes a deep
// copy). A value must never be put into itself or into one of its own members.
#pragma once

#include <cstdint>
#include <string_view>

#include "p_Currency.h"
#include "p_Object.h"

namespace tarnwick {

enum class TJsonType : int32_t { Null, Boolean, Number, String, Array, Object };

struct ISuperObject : IInterface {
  static constexpr TGUID IID = GuidFromText("{6A2C7E51-9B34-4D18-A0F2-5E7C3B19D846}");
  using Parent = IInterface;

  virtual TJsonType DataType() = 0;

  // ---- Scalars ----
  // Texts as they are; numbers as their exact digits; true/false; null as "".
  // Arrays and objects as their compact JSON text.
  virtual WideString AsString() = 0;
  // Numbers, and texts that read as numbers, by value; anything else 0 (false).
  // AsInteger: an integer text that fits 64 bits exactly; any other number through its double,
  // truncated toward zero and held to the 64-bit range (NaN gives 0). Texts are read after
  // trimming blanks, with an optional sign, fraction and exponent. AsBoolean is true for true,
  // a number other than 0, a text "true" (letter case ignored) or a text reading as such a
  // number.
  virtual int64_t AsInteger() = 0;
  virtual double AsDouble() = 0;
  virtual bool AsBoolean() = 0;
  // The compact JSON text of the value. A tree that nests deeper than the reader takes
  // (kJsonMaxDepth) raises tarnwick::Exception, here and in AsString.
  virtual WideString AsJSon() = 0;

  // ---- Object members (insertion order kept; a key put again replaces) ----
  // Keys are compared exactly (letter case counts). A key put again keeps its place in the
  // order and takes the new value; a text read with a key twice keeps the last value at the
  // place of the first. Put of nil stores a JSON null. Put and Delete on a value that is no
  // object raise tarnwick::Exception; Get, Has, MemberCount and MemberName answer nil, false, 0
  // and "" there.
  // Nil when the value is no object or has no such member.
  virtual ComPtr<ISuperObject> Get(const WideString& key) = 0;
  virtual bool Has(const WideString& key) = 0;
  virtual void Put(const WideString& key, ISuperObject* value) = 0;
  virtual void Delete(const WideString& key) = 0;
  virtual int32_t MemberCount() = 0;
  // "" out of range.
  virtual WideString MemberName(int32_t index) = 0;

  // ---- Array elements ----
  // 0 for a value that is no array.
  virtual int32_t Length() = 0;
  // Nil out of range.
  virtual ComPtr<ISuperObject> At(int32_t index) = 0;
  // Appends; nil appends a JSON null. Raises tarnwick::Exception on a value that is no array.
  virtual void Add(ISuperObject* value) = 0;

  virtual ComPtr<ISuperObject> Clone() = 0;
};

// Reads a JSON text leniently: a leading byte-order mark, blanks around the value, // and /* */
// comments, trailing commas in arrays and objects, NaN and Infinity, and control characters
// written as they are inside texts (as the writer below writes them) are accepted. Any value
// may stand at the top. Numbers keep their exact digits, however long, as long as their value
// lies within the double range (beyond it, as in 1e400, the text is refused). Ill-formed UTF-8
// inside texts becomes U+FFFD. Nil when the text is no JSON (a \u escape of a lone surrogate
// counts as such), when anything but blanks follows the value, or when arrays and objects nest
// deeper than kJsonMaxDepth.
inline constexpr int kJsonMaxDepth = 512;
ComPtr<ISuperObject> ParseJson(std::u16string_view text);
ComPtr<ISuperObject> ParseJson(std::string_view utf8);

ComPtr<ISuperObject> NewJsonObject();
ComPtr<ISuperObject> NewJsonArray();
ComPtr<ISuperObject> NewJsonNull();
ComPtr<ISuperObject> NewJsonBoolean(bool v);
ComPtr<ISuperObject> NewJsonString(const WideString& v);
ComPtr<ISuperObject> NewJsonInteger(int64_t v);
// A number written with exactly these characters; nil when they are no JSON number (strict
// grammar: optional "-", no leading zero, optional fraction and exponent).
ComPtr<ISuperObject> NewJsonNumber(const AnsiString& digits);
// The text of an amount in JSON: "0.00" for zero, two decimals for whole amounts, otherwise
// only the significant decimals (one to four), "-" before negative amounts
// (1 -> "1.00", 1.5 -> "1.5", 0.0005 -> "0.0005", -12.3 -> "-12.3").
WideString JsonAmountText(Currency v);
// An amount as a JSON number written in that text.
ComPtr<ISuperObject> NewJsonAmount(Currency v);

// A text as it stands inside a JSON string literal, quotation marks included: only the
// quotation mark, the backslash and the slash are escaped, NUL becomes \u0000, every other
// character is written as it is.
WideString JsonQuote(std::u16string_view text);

// A person's file number as an element of a person list. A text of ASCII digits only, without
// a leading zero (or exactly "0"), becomes a JSON number written with exactly those digits,
// however many (no digit may change, so it is never taken through a binary integer or double).
// Anything else (a leading zero as in "0123", a sign, a decimal point or exponent, letters,
// blanks anywhere, full-width digits, the empty text) becomes a JSON text of the file number as
// it stands, so that the remote service sees every character the register holds.
ComPtr<ISuperObject> JsonFileNumber(const WideString& zrrdah);

}  // namespace tarnwick
