// JSON values, shared by the library and the host (the host's base functions read members of
// the library's own values). Reading is lenient; writing is compact and escapes only what the
// remote service requires.
#pragma once

#include <cstdint>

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
  virtual int64_t AsInteger() = 0;
  virtual double AsDouble() = 0;
  virtual bool AsBoolean() = 0;
  // The compact JSON text of the value.
  virtual WideString AsJSon() = 0;

  // ---- Object members (insertion order kept; a key put again replaces) ----
  // Nil when the value is no object or has no such member.
  virtual ComPtr<ISuperObject> Get(const WideString& key) = 0;
  virtual bool Has(const WideString& key) = 0;
  virtual void Put(const WideString& key, ISuperObject* value) = 0;
  virtual void Delete(const WideString& key) = 0;
  virtual int32_t MemberCount() = 0;
  virtual WideString MemberName(int32_t index) = 0;

  // ---- Array elements ----
  virtual int32_t Length() = 0;
  // Nil out of range.
  virtual ComPtr<ISuperObject> At(int32_t index) = 0;
  virtual void Add(ISuperObject* value) = 0;

  virtual ComPtr<ISuperObject> Clone() = 0;
};

// Reads a JSON text leniently: blanks and a byte-order mark around it, comments and trailing
// commas are accepted. Numbers keep their exact digits, however long. Nil when the text is no
// JSON.
ComPtr<ISuperObject> ParseJson(std::u16string_view text);
ComPtr<ISuperObject> ParseJson(std::string_view utf8);

ComPtr<ISuperObject> NewJsonObject();
ComPtr<ISuperObject> NewJsonArray();
ComPtr<ISuperObject> NewJsonNull();
ComPtr<ISuperObject> NewJsonBoolean(bool v);
ComPtr<ISuperObject> NewJsonString(const WideString& v);
ComPtr<ISuperObject> NewJsonInteger(int64_t v);
// A number written with exactly these characters; nil when they are no JSON number.
ComPtr<ISuperObject> NewJsonNumber(const AnsiString& digits);
// The text of an amount in JSON: "0.00" for zero, two decimals for whole amounts, otherwise
// only the significant decimals (one to four), "-" before negative amounts.
WideString JsonAmountText(Currency v);
// An amount as a JSON number written in that text.
ComPtr<ISuperObject> NewJsonAmount(Currency v);

// A text as it stands inside a JSON string literal, quotation marks included: only the
// quotation mark, the backslash and the slash are escaped, NUL becomes \u0000, every other
// character is written as it is.
WideString JsonQuote(std::u16string_view text);

}  // namespace tarnwick
