// JSON values: one counted node type for all six kinds, a lenient reader on RapidJSON's SAX
// reader, and our own compact writer.
#include "p_Json.h"

#include <rapidjson/reader.h>
#include <rapidjson/stream.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "p_Exceptions.h"

namespace tarnwick {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// ---- Numbers ----

// The strict JSON grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool IsJsonNumberText(std::string_view s) {
  size_t i = 0;
  const size_t n = s.size();
  if (i < n && s[i] == '-') ++i;
  if (i >= n) return false;
  if (s[i] == '0') {
    // No further digit is taken after a leading zero, so "01" stops at i = 1 and fails the final i
    // == n test.
    ++i;
  } else if (s[i] >= '1' && s[i] <= '9') {
    while (i < n && IsDigit(s[i])) ++i;
  } else {
    return false;
  }
  if (i < n && s[i] == '.') {
    ++i;
    if (i >= n || !IsDigit(s[i])) return false;
    while (i < n && IsDigit(s[i])) ++i;
  }
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    if (i >= n || !IsDigit(s[i])) return false;
    while (i < n && IsDigit(s[i])) ++i;
  }
  return i == n;
}

// The result of ReadNumber. For a decimal text that is no exact integer, `i` holds `d` cut toward
// zero and clamped, so callers can take either field without converting again.
struct TNumberValue {
  bool integer = false;  // `i` holds the exact value
  int64_t i = 0;
  double d = 0;
};

int64_t TruncateToInt64(double d) {
  // Converting NaN or an out-of-range double to an integer is undefined behaviour in C++, so these
  // cases are settled before the cast.
  if (std::isnan(d)) return 0;
  // 2^63 is exact as a double; anything at or past it is held to the range.
  if (d >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
  if (d <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(d);
}

// Where the first significant digit of a decimal text stands: 1 for the units, 2 for the tens,
// 0 for the tenths, -1 for the hundredths... (held far from overflow). Tells an overflow from an
// underflow when a text lies past the double range.
int64_t DecimalExponent(std::string_view s) {
  // Expects the text without its sign. "1234.5" gives 4, "0.005" gives -2, and "0.005e3" gives -2
  // + 3 = 1, the units digit of 5.
  size_t i = 0;
  int64_t position = 0;
  bool seen = false;  // a significant digit
  while (i < s.size() && IsDigit(s[i])) {
    if (s[i] != '0') seen = true;
    if (seen) ++position;
    ++i;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    // Zeros after the point move the position only while no significant digit has been seen; in
    // "1.005" the 1 has already fixed it.
    while (!seen && i < s.size() && s[i] == '0') {
      --position;
      ++i;
    }
    while (i < s.size() && IsDigit(s[i])) ++i;
  }
  int64_t exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool minus = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) minus = s[i++] == '-';
    while (i < s.size() && IsDigit(s[i])) {
      // Stops growing once it reaches 1000000000, so a very long exponent cannot overflow; the
      // loop still steps over the remaining digits.
      if (exponent < 1000000000) exponent = exponent * 10 + (s[i] - '0');
      ++i;
    }
    if (minus) exponent = -exponent;
  }
  return position + exponent;
}

// Reads a number text: an integer that fits 64 bits exactly, else a decimal number with
// optional fraction and exponent (beyond the double range it becomes infinity or zero), else
// the lenient reader's NaN and Infinity words. An optional "+" is accepted for texts.
bool ReadNumber(std::string_view s, TNumberValue& out) {
  out = {};
  if (s.empty()) return false;
  std::string_view body = s;
  bool negative = false;
  if (body[0] == '+' || body[0] == '-') {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  if (body == "NaN") {
    out.d = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  if (body == "Inf" || body == "Infinity") {
    out.d = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  // from_chars would accept spellings such as "inf" and "nan" by itself, and "+-5" would pass once
  // its plus is dropped. Requiring a digit or a point after the sign keeps them out.
  if (body.empty() || !(IsDigit(body[0]) || body[0] == '.')) return false;

  // from_chars takes "-" but no "+": read the text after a "+".
  const std::string_view text = s[0] == '+' ? body : s;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  int64_t iv = 0;
  auto ir = std::from_chars(first, last, iv);
  // The whole text must be used up: "12.5" stops at the point with iv = 12 and goes on to the
  // double. An integer beyond 64 bits fails with an error code and goes the same way.
  if (ir.ec == std::errc() && ir.ptr == last) {
    out.integer = true;
    out.i = iv;
    out.d = static_cast<double>(iv);
    return true;
  }
  double dv = 0;
  auto dr = std::from_chars(first, last, dv, std::chars_format::general);
  if (dr.ptr != last) return false;
  if (dr.ec == std::errc::result_out_of_range) {
    const double inf = std::numeric_limits<double>::infinity();
    // from_chars does not store a value when the result is out of range, so the size is judged
    // from the text: "1e400" has exponent 401 and becomes infinity, "1e-400" has -399 and becomes
    // zero. The sign is kept in both cases.
    dv = DecimalExponent(body) > 0 ? (negative ? -inf : inf) : (negative ? -0.0 : 0.0);
  } else if (dr.ec != std::errc()) {
    return false;
  }
  out.d = dv;
  out.i = TruncateToInt64(dv);
  return true;
}

// Also drops form feeds and vertical tabs, which IsBlank does not count. The result is a view into
// the caller's characters and must not outlive them.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (IsBlank(s.front()) || s.front() == '\f' || s.front() == '\v')) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\f' || s.back() == '\v')) s.remove_suffix(1);
  return s;
}

// ---- Writing ----

void AppendQuoted(std::u16string_view text, WideString& out) {
  out += u'"';
  for (char16_t c : text) {
    switch (c) {
      case u'"':
        out += u"\\\"";
        break;
      case u'\\':
        out += u"\\\\";
        break;
      case u'/':
        out += u"\\/";
        break;
      case u'\0':
        out += u"\\u0000";
        break;
      default:
        // Tabs, line breaks and other control characters except NUL pass through here unescaped;
        // ParseJson can read them back because EscapeControlsInTexts rewrites them first.
        out += c;
    }
  }
  out += u'"';
}

// ---- The node ----

class TJsonValue final : public TInterfacedImpl<ISuperObject> {
 public:
  // The type is fixed here for the node's whole life and decides which of the value fields below
  // is in use.
  explicit TJsonValue(TJsonType type) : type_(type) {}

  static ComPtr<TJsonValue> Boolean(bool v) {
    auto p = MakeObject<TJsonValue>(TJsonType::Boolean);
    p->bool_ = v;
    return p;
  }
  // `text` is taken as the number's text without a check; callers check it.
  static ComPtr<TJsonValue> Number(AnsiString text) {
    auto p = MakeObject<TJsonValue>(TJsonType::Number);
    p->number_ = std::move(text);
    return p;
  }
  static ComPtr<TJsonValue> String(WideString v) {
    auto p = MakeObject<TJsonValue>(TJsonType::String);
    p->string_ = std::move(v);
    return p;
  }

  TJsonType DataType() override { return type_; }

  WideString AsString() override {
    // A string comes back bare here, while AsJSon puts it in quotation marks. Arrays and objects
    // leave the switch and go through the JSON writer.
    switch (type_) {
      case TJsonType::Null:
        return WideString();
      case TJsonType::Boolean:
        return bool_ ? u"true" : u"false";
      case TJsonType::Number:
        return ToWide(number_);
      case TJsonType::String:
        return string_;
      case TJsonType::Array:
      case TJsonType::Object:
        break;
    }
    return AsJSon();
  }

  int64_t AsInteger() override {
    TNumberValue v;
    // Value accepts numbers and strings only, so a Boolean true gives 0 here, not 1.
    return Value(v) ? v.i : 0;
  }

  double AsDouble() override {
    TNumberValue v;
    return Value(v) ? v.d : 0.0;
  }

  bool AsBoolean() override {
    if (type_ == TJsonType::Boolean) return bool_;
    if (type_ == TJsonType::String && SameText(ToWide(TrimmedString()), u"true")) return true;
    TNumberValue v;
    if (!Value(v)) return false;
    // A fraction must be tested through `d`, since 0.5 has `i` = 0 and would read as false. NaN
    // compares unequal to 0 and needs its own test.
    return v.integer ? v.i != 0 : (v.d != 0 && !std::isnan(v.d));
  }

  WideString AsJSon() override {
    WideString out;
    WriteTo(out);
    return out;
  }

  ComPtr<ISuperObject> Get(const WideString& key) override {
    if (type_ != TJsonType::Object) return nullptr;
    auto it = index_.find(key);
    // A member holding JSON null comes back as a node of type Null, so a nil pointer means that
    // the member is absent.
    return it == index_.end() ? nullptr : members_[it->second].second;
  }

  bool Has(const WideString& key) override { return type_ == TJsonType::Object && index_.count(key) != 0; }

  void Put(const WideString& key, ISuperObject* value) override {
    RequireType(TJsonType::Object, "Put");
    // Nil is replaced by a Null node, so the containers hold no nil pointers; Clone and WriteValue
    // call through the stored pointers without a test.
    ComPtr<ISuperObject> held =
        value ? ComPtr<ISuperObject>(value) : ComPtr<ISuperObject>(MakeObject<TJsonValue>(TJsonType::Null));
    auto it = index_.find(key);
    if (it != index_.end()) {
      // Only the value is swapped; position and index entry stay as they are, which keeps the
      // member's place in the order.
      members_[it->second].second = std::move(held);
      return;
    }
    // The size before the append is the new member's position, so the index entry must be made
    // first.
    index_.emplace(key, members_.size());
    members_.emplace_back(key, std::move(held));
  }

  void Delete(const WideString& key) override {
    RequireType(TJsonType::Object, "Delete");
    auto it = index_.find(key);
    if (it == index_.end()) return;
    // The position is saved before the erase, which invalidates the iterator.
    const size_t at = it->second;
    index_.erase(it);
    members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(at));
    // Members behind the gap have moved down by one, so their index entries are rewritten: with a,
    // b, c at 0, 1, 2, deleting a leaves b at 0 and c at 1. The cost grows with the number of
    // members behind it.
    for (size_t i = at; i < members_.size(); ++i) index_[members_[i].first] = i;
  }

  int32_t MemberCount() override { return type_ == TJsonType::Object ? static_cast<int32_t>(members_.size()) : 0; }

  WideString MemberName(int32_t index) override {
    // The sign is tested before the cast, which would turn a negative index into a huge one. An
    // empty text can also be a real key, so loops should run to MemberCount and not stop at an
    // empty name.
    if (type_ != TJsonType::Object || index < 0 || static_cast<size_t>(index) >= members_.size()) return WideString();
    return members_[static_cast<size_t>(index)].first;
  }

  int32_t Length() override { return type_ == TJsonType::Array ? static_cast<int32_t>(elements_.size()) : 0; }

  ComPtr<ISuperObject> At(int32_t index) override {
    if (type_ != TJsonType::Array || index < 0 || static_cast<size_t>(index) >= elements_.size()) return nullptr;
    return elements_[static_cast<size_t>(index)];
  }

  void Add(ISuperObject* value) override {
    RequireType(TJsonType::Array, "Add");
    elements_.push_back(value ? ComPtr<ISuperObject>(value)
                              : ComPtr<ISuperObject>(MakeObject<TJsonValue>(TJsonType::Null)));
  }

  // Copies the whole tree by recursion through the interface, so a child of another implementation
  // makes its own copy. A value that contained itself would recurse without end.
  ComPtr<ISuperObject> Clone() override {
    auto copy = MakeObject<TJsonValue>(type_);
    copy->bool_ = bool_;
    copy->number_ = number_;
    copy->string_ = string_;
    copy->elements_.reserve(elements_.size());
    for (const auto& e : elements_) copy->elements_.push_back(e->Clone());
    copy->members_.reserve(members_.size());
    for (const auto& [key, value] : members_) copy->members_.emplace_back(key, value->Clone());
    // The members were copied in the same order, so the positions in the index hold for the copy
    // too. The parsed number is not carried over; the copy reads its text again on first use.
    copy->index_ = index_;
    return copy;
  }

  // Appends the compact JSON text of this value, which stands inside `depth` arrays and objects.
  // A tree deeper than the reader takes is refused, before the stack could overflow.
  void WriteTo(WideString& out, int depth = 0) {
    if ((type_ == TJsonType::Array || type_ == TJsonType::Object) && depth >= kJsonMaxDepth)
      throw Exception(WideString(u"JSON: the value nests deeper than a reader takes"));
    switch (type_) {
      case TJsonType::Null:
        out += u"null";
        break;
      case TJsonType::Boolean:
        out += bool_ ? u"true" : u"false";
        break;
      case TJsonType::Number:
        out.append(number_.begin(), number_.end());  // ASCII
        break;
      case TJsonType::String:
        AppendQuoted(string_, out);
        break;
      case TJsonType::Array: {
        out += u'[';
        bool first = true;
        for (const auto& e : elements_) {
          if (!first) out += u',';
          first = false;
          WriteValue(e.get(), out, depth + 1);
        }
        out += u']';
        break;
      }
      case TJsonType::Object: {
        out += u'{';
        bool first = true;
        for (const auto& [key, value] : members_) {
          if (!first) out += u',';
          first = false;
          AppendQuoted(key, out);
          out += u':';
          WriteValue(value.get(), out, depth + 1);
        }
        out += u'}';
        break;
      }
    }
  }

  static void WriteValue(ISuperObject* v, WideString& out, int depth) {
    if (auto* own = dynamic_cast<TJsonValue*>(v)) {
      own->WriteTo(out, depth);
    } else {
      out += v->AsJSon();  // a value of another implementation writes itself
    }
  }

 private:
  void RequireType(TJsonType type, const char* operation) {
    if (type_ != type) {
      throw Exception(ToWide(std::string("JSON ") + operation + ": the value is no " +
                             (type == TJsonType::Object ? "object" : "array")));
    }
  }

  // Returned as a string of its own, because the view from TrimBlanks points into the converted
  // text, which is gone after this statement.
  std::string TrimmedString() const { return std::string(TrimBlanks(ToAnsi(string_))); }

  // The value of a number, or of a text that reads as one.
  bool Value(TNumberValue& out) {
    if (type_ == TJsonType::Number) {
      // The number's text is read once, on first use, and the result kept. This holds because
      // number_ is set right after construction and not changed later; code that changes it must
      // also clear parsed_.
      if (!parsed_) {
        // A text that cannot be read as a number counts as 0, and the method still answers true.
        if (!ReadNumber(number_, parsedValue_)) parsedValue_ = {};
        parsed_ = true;
      }
      out = parsedValue_;
      return true;
    }
    // Nothing is cached for strings: each call trims and reads the text again.
    if (type_ == TJsonType::String) return ReadNumber(TrimmedString(), out);
    return false;
  }

  TJsonType type_;
  bool bool_ = false;
  AnsiString number_;  // the number's text, exactly as read or given
  bool parsed_ = false;
  TNumberValue parsedValue_;
  WideString string_;
  std::vector<ComPtr<ISuperObject>> elements_;
  // Holds the members in insertion order, while index_ finds them by key. Both must change
  // together: each key has one index entry, and that entry gives its place in this vector.
  std::vector<std::pair<WideString, ComPtr<ISuperObject>>> members_;
  std::unordered_map<WideString, size_t> index_;  // key -> position in members_
};

// ---- Reading ----

// Builds the tree from the reader's events.
class TTreeBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TTreeBuilder> {
 public:
  // Each event answers true to go on; a false makes the reader stop with an error, which ParseUtf8
  // turns into nil.
  bool Null() { return Value(MakeObject<TJsonValue>(TJsonType::Null)); }
  bool Bool(bool b) { return Value(TJsonValue::Boolean(b)); }
  // Receives the number's characters unconverted, which is how long digit strings survive reading
  // without rounding.
  bool RawNumber(const char* str, rapidjson::SizeType length, bool) {
    return Value(TJsonValue::Number(AnsiString(str, length)));
  }
  bool String(const char* str, rapidjson::SizeType length, bool) {
    return Value(TJsonValue::String(ToWide(std::string_view(str, length))));
  }
  bool Key(const char* str, rapidjson::SizeType length, bool) {
    // The key waits here until its value arrives. Each open container has its own slot, so the
    // keys of a nested object do not overwrite the outer one.
    keys_.back() = ToWide(std::string_view(str, length));
    return true;
  }
  bool StartObject() { return Open(TJsonType::Object); }
  bool EndObject(rapidjson::SizeType) { return Close(); }
  bool StartArray() { return Open(TJsonType::Array); }
  bool EndArray(rapidjson::SizeType) { return Close(); }

  // Numbers all come through RawNumber; these are never called with the flags used.
  bool Default() { return false; }

  // Moves the root out, so it can be taken once; a second call would give nil.
  ComPtr<TJsonValue> TakeRoot() { return std::move(root_); }

 private:
  bool Value(ComPtr<TJsonValue> v) {
    // With no container open, this is the top value of the text. Otherwise it belongs to the
    // innermost open container, by position in an array or under the waiting key in an object.
    if (open_.empty()) {
      root_ = std::move(v);
    } else if (open_.back()->DataType() == TJsonType::Array) {
      open_.back()->Add(v.get());
    } else {
      open_.back()->Put(keys_.back(), v.get());
    }
    return true;
  }
  bool Open(TJsonType type) {
    // Refuses the container that would be the 513th level. This also bounds the recursion of
    // WriteTo and Clone for trees that come from a text.
    if (open_.size() >= static_cast<size_t>(kJsonMaxDepth)) return false;
    auto v = MakeObject<TJsonValue>(type);
    // Attached before it is pushed, while open_.back() is still its parent. The parent holds a
    // reference, not a copy, so elements added later show up in the tree.
    Value(v);
    open_.push_back(std::move(v));
    // Arrays get a slot too, though they do not use it, so that open_ and keys_ stay the same
    // length and Close can pop both.
    keys_.emplace_back();
    return true;
  }
  bool Close() {
    open_.pop_back();
    keys_.pop_back();
    return true;
  }

  ComPtr<TJsonValue> root_;
  // The path of containers from the root to the one being filled, outermost first.
  std::vector<ComPtr<TJsonValue>> open_;
  std::vector<WideString> keys_;
};

bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The code unit of the \u escape at s[i] (the backslash), or -1 when there is none.
int32_t EscapedUnit(std::string_view s, size_t i) {
  if (i + 6 > s.size() || s[i + 1] != 'u') return -1;
  int32_t unit = 0;
  for (size_t k = i + 2; k < i + 6; ++k) {
    if (!IsHexDigit(s[k])) return -1;
    unit = unit * 16 + (IsDigit(s[k]) ? s[k] - '0' : (s[k] | 0x20) - 'a' + 10);
  }
  return unit;
}

// The reader refuses control characters inside texts, which our writer (and the remote
// service's) writes as they are: this rewrites each of them inside a text as its \u escape and
// leaves everything else, comments included, byte for byte. And the reader takes the escape of
// a low surrogate that follows no escape of a high one, which is no character: nothing is
// given then, and the text is no JSON.
std::optional<std::string> PreparedForReader(std::string_view s) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size() + 16);
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    const char c = s[i];
    if (c == '"') {
      out += c;
      ++i;
      bool afterHigh = false;  // the last thing in the text was the escape of a high surrogate
      while (i < n) {
        const char t = s[i];
        if (t == '\\') {
          const int32_t unit = EscapedUnit(s, i);
          if (unit >= 0xDC00 && unit <= 0xDFFF && !afterHigh) return std::nullopt;
          afterHigh = unit >= 0xD800 && unit <= 0xDBFF;
          // The whole escape: a \u escape's six characters, any other two.
          const size_t length = std::min<size_t>(unit >= 0 ? 6 : 2, n - i);
          out.append(s.substr(i, length));
          i += length;
          continue;
        }
        afterHigh = false;
        if (t == '"') {
          out += t;
          ++i;
          break;
        } else if (static_cast<unsigned char>(t) < 0x20) {
          out += "\\u00";
          out += kHex[(t >> 4) & 0xF];
          out += kHex[t & 0xF];
          ++i;
        } else {
          out += t;
          ++i;
        }
      }
    } else if (c == '/' && i + 1 < n && s[i + 1] == '/') {
      const size_t end = s.find('\n', i);
      const size_t stop = end == std::string_view::npos ? n : end;
      out.append(s.substr(i, stop - i));
      i = stop;
    } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      const size_t end = s.find("*/", i + 2);
      const size_t stop = end == std::string_view::npos ? n : end + 2;
      out.append(s.substr(i, stop - i));
      i = stop;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

ComPtr<ISuperObject> ParseUtf8(std::string_view text) {
  constexpr unsigned kFlags = rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseCommentsFlag |
                              rapidjson::kParseTrailingCommasFlag | rapidjson::kParseNanAndInfFlag |
                              rapidjson::kParseStopWhenDoneFlag;
  // Read in place, from a copy: the reader then never uses its own stack, whose first growth
  // offsets a null pointer (undefined behaviour that the sanitizer reports on any text or number).
  std::string buffer(text);
  // The in-place stream needs a writable buffer that ends in NUL, which std::string provides. The
  // reader overwrites it while decoding; the nodes keep copies of their texts, so it may go away
  // afterwards.
  rapidjson::InsituStringStream stream(buffer.data());
  rapidjson::Reader reader;
  TTreeBuilder builder;
  if (reader.Parse<kFlags | rapidjson::kParseInsituFlag>(stream, builder).IsError()) return nullptr;
  // The reader stops after the value (and at a NUL byte, which would otherwise end the text
  // early): only blanks may follow.
  for (size_t i = stream.Tell(); i < text.size(); ++i) {
    // Looks at the original text, not at the buffer the reader has changed; offsets agree because
    // the buffer began as an exact copy. For "{} x" the x is found here and the result is nil.
    if (!IsBlank(text[i])) return nullptr;
  }
  return builder.TakeRoot();
}

}  // namespace

ComPtr<ISuperObject> ParseJson(std::string_view utf8) {
  if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
  const bool hasControls =
      std::any_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
  if (!hasControls && utf8.find("\\u") == std::string_view::npos) return ParseUtf8(utf8);
  const std::optional<std::string> prepared = PreparedForReader(utf8);
  return prepared ? ParseUtf8(*prepared) : nullptr;
}

ComPtr<ISuperObject> ParseJson(std::u16string_view text) {
  if (!text.empty() && text.front() == u'\uFEFF') text.remove_prefix(1);
  return ParseJson(std::string_view(ToAnsi(text)));
}

ComPtr<ISuperObject> NewJsonObject() { return MakeObject<TJsonValue>(TJsonType::Object); }
ComPtr<ISuperObject> NewJsonArray() { return MakeObject<TJsonValue>(TJsonType::Array); }
ComPtr<ISuperObject> NewJsonNull() { return MakeObject<TJsonValue>(TJsonType::Null); }
ComPtr<ISuperObject> NewJsonBoolean(bool v) { return TJsonValue::Boolean(v); }
ComPtr<ISuperObject> NewJsonString(const WideString& v) { return TJsonValue::String(v); }
ComPtr<ISuperObject> NewJsonInteger(int64_t v) { return TJsonValue::Number(std::to_string(v)); }

ComPtr<ISuperObject> NewJsonNumber(const AnsiString& digits) {
  // Checked here because Number takes its text as given, and WriteTo would later put it into the
  // output unchanged.
  if (!IsJsonNumberText(digits)) return nullptr;
  return TJsonValue::Number(digits);
}

WideString JsonAmountText(Currency v) {
  // The raw value counts ten-thousandths: its last four digits are the decimals, so 15000 stands
  // for 1.5.
  const int64_t raw = v.Raw();
  if (raw == 0) return u"0.00";
  // Negated as unsigned, because the smallest 64-bit value has no positive counterpart in int64_t
  // and negating it there would overflow.
  const uint64_t magnitude = raw < 0 ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
  AnsiString digits = std::to_string(magnitude);
  // Padding to five digits leaves at least one before the point: raw 5 becomes "00005", then "0"
  // and "0005", and so "0.0005".
  if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
  AnsiString decimals = digits.substr(digits.size() - 4);
  AnsiString text = raw < 0 ? "-" : "";
  text += digits.substr(0, digits.size() - 4);
  if (decimals == "0000") {
    text += ".00";
  } else {
    // At least one digit is not zero here, so the search succeeds. Raw -123000 splits into "12"
    // and "3000", the zeros go, and the text is "-12.3".
    decimals.erase(decimals.find_last_not_of('0') + 1);
    text += '.';
    text += decimals;
  }
  return ToWide(text);
}

// The amount text has the form of a JSON number, so it meets the condition that Number leaves to
// its callers.
ComPtr<ISuperObject> NewJsonAmount(Currency v) { return TJsonValue::Number(ToAnsi(JsonAmountText(v))); }

WideString JsonQuote(std::u16string_view text) {
  WideString out;
  out.reserve(text.size() + 2);
  AppendQuoted(text, out);
  return out;
}

ComPtr<ISuperObject> JsonFileNumber(const WideString& zrrdah) {
  // all_of holds for an empty text, so emptiness is tested separately; otherwise the next line
  // would read zrrdah[0] of an empty text and build a number without digits.
  const bool digitsOnly =
      !zrrdah.empty() && std::all_of(zrrdah.begin(), zrrdah.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
  if (digitsOnly && (zrrdah.size() == 1 || zrrdah[0] != u'0')) return TJsonValue::Number(ToAnsi(zrrdah));
  return TJsonValue::String(zrrdah);
}

}  // namespace tarnwick
