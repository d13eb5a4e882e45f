/*
 * Answers code-table lookups from JSON fixtures loaded into memory. One TCodeDictData is shared
 * between the dictionary and the small table objects built in its constructor, so whatever
 * AddFromJson reads later shows up in tables already handed out. Most tables turn a code into a
 * name; the reduction table also filters its entries by key and by validity period. Fixtures add
 * up: a further AddFromJson call extends or overrides what is there. A malformed fixture ends in
 * an exception, and what was read before it stays in the data.
 */
#include "rh_CodeDict.h"

#include <utility>

#include "../src/platform/p_Exceptions.h"
#include "rh_AppServices.h"

namespace tarnwick::refhost {
namespace {

using TShared = std::shared_ptr<TCodeDictData>;
using TNames = std::map<WideString, WideString>;

// An unknown code gives an empty text. The search uses find, since operator[] would need a
// writable map and would add the code to it.
WideString NameOf(const TNames& names, const WideString& code) {
  auto it = names.find(code);
  return it == names.end() ? WideString() : it->second;
}

// A date text cut to "yyyy-mm-dd".
WideString Day(const WideString& date) { return date.substr(0, 10); }

// Whether the validity of the entry overlaps the period; an empty bound is open.
bool Overlaps(const TReductionNature& n, const WideString& skssqq, const WideString& skssqz) {
  // Dates compare as text, which matches calendar order for "yyyy-mm-dd". Both bounds are
  // inclusive: an entry valid until 2022-12-31 overlaps a period starting 2022-12-31. Day drops a
  // time part first; otherwise "2022-12-31 00:00:00" would sort after "2022-12-31" and that last
  // day would be lost.
  if (!n.YXQQ.empty() && Day(skssqz) < Day(n.YXQQ)) return false;
  if (!n.YXQZ.empty() && Day(skssqq) > Day(n.YXQZ)) return false;
  return true;
}

// The comma depends on the list being non-empty, so callers must clear the list before the first
// code.
void AppendComma(WideString& list, const WideString& code) {
  if (!list.empty()) list += u',';
  list += code;
}

// Holds a share of the data, as do the other tables, so it keeps working after the dictionary that
// made it is gone.
class TNameTable20 : public TInterfacedImpl<ICodeTable20> {
 public:
  explicit TNameTable20(TShared d) : d_(std::move(d)) {}
  void GetName(const WideString& code, WideString& out) override { out = NameOf(d_->IdentityDocumentTypes, code); }

 private:
  TShared d_;
};

class TTextTable21 : public TInterfacedImpl<ICodeTable21> {
 public:
  explicit TTextTable21(TShared d) : d_(std::move(d)) {}
  void GetText71(WideString& out) override { out = d_->Text71; }
  void GetText72(WideString& out) override { out = d_->Text72; }

 private:
  TShared d_;
};

class TNameTable22 : public TInterfacedImpl<ICodeTable22> {
 public:
  explicit TNameTable22(TShared d) : d_(std::move(d)) {}
  void GetName(const WideString& code, WideString& out) override { out = NameOf(d_->Countries, code); }

 private:
  TShared d_;
};

class TNameTable30 : public TInterfacedImpl<ICodeTable30> {
 public:
  explicit TNameTable30(TShared d) : d_(std::move(d)) {}
  void GetName(const WideString& code, WideString& out) override { out = NameOf(d_->Table30, code); }

 private:
  TShared d_;
};

class TTreatyTable34 : public TInterfacedImpl<ICodeTable34> {
 public:
  explicit TTreatyTable34(TShared d) : d_(std::move(d)) {}
  void Lookup22(const WideString& code, WideString& out) override { out = NameOf(d_->TreatyContents, code); }
  void Lookup39(const WideString& ssxddm, WideString& out) override { out = NameOf(d_->Treaties, ssxddm); }
  void Lookup45(WideString& out) override { out = d_->CombinedReliefCode; }

 private:
  TShared d_;
};

class TReductionTable48 : public TInterfacedImpl<ICodeTable48> {
 public:
  explicit TReductionTable48(TShared d) : d_(std::move(d)) {}

  void GetName(const WideString& code, WideString& out) override { out = NameOf(d_->ReductionItems, code); }

  // Lists the distinct JMSXDM codes of the entries valid in the period, in load order: entries A,
  // B, A give "A,B". Repeats are expected because one JMSXDM can carry several JMXZDM. The check
  // runs against a separate list, as searching the joined text would also hit a code contained in
  // a longer one.
  void Lookup30(int32_t kind, const WideString& key, const WideString& skssqq, const WideString& skssqz,
                WideString& out) override {
    // Cleared ahead of the early return, so a refused kind or key yields an empty text and not the
    // caller's old content.
    out.clear();
    if (!Answers(kind, key)) return;
    std::vector<WideString> seen;
    for (const TReductionNature& n : d_->ReductionNatures) {
      if (!Overlaps(n, skssqq, skssqz)) continue;
      bool listed = false;
      for (const WideString& s : seen) listed = listed || s == n.JMSXDM;
      if (listed) continue;
      seen.push_back(n.JMSXDM);
      AppendComma(out, n.JMSXDM);
    }
  }

  void Lookup32(int32_t kind, const WideString& key, const WideString& jmsxdm, const WideString& skssqq,
                const WideString& skssqz, WideString& out) override {
    out.clear();
    if (!Answers(kind, key)) return;
    for (const TReductionNature& n : d_->ReductionNatures)
      if (n.JMSXDM == jmsxdm && Overlaps(n, skssqq, skssqz)) AppendComma(out, n.JMXZDM);
  }

  // The first matching entry in load order supplies the name; with no match the result stays
  // empty.
  void Lookup35(int32_t kind, const WideString& key, const WideString& jmsxdm, const WideString& jmxzdm,
                const WideString& skssqq, const WideString& skssqz, WideString& out) override {
    out.clear();
    if (!Answers(kind, key)) return;
    for (const TReductionNature& n : d_->ReductionNatures) {
      if (n.JMSXDM == jmsxdm && n.JMXZDM == jmxzdm && Overlaps(n, skssqq, skssqz)) {
        out = n.Name;
        return;
      }
    }
  }

  void GetText37(WideString& out) override { out = d_->NatureLimits; }
  // Writes into the shared data, replacing a text loaded from a fixture; GetText37 returns it from
  // then on.
  void SetText38(const WideString& text) override { d_->NatureLimits = text; }

 private:
  // Text71 is read at each call, so the accepted key follows a fixture loaded later.
  bool Answers(int32_t kind, const WideString& key) const { return kind == 0 && key == d_->Text71; }
  TShared d_;
};

class TNameTable65 : public TInterfacedImpl<ICodeTable65> {
 public:
  explicit TNameTable65(TShared d) : d_(std::move(d)) {}
  void GetName(const WideString& code, WideString& out) override { out = NameOf(d_->DonationKinds, code); }

 private:
  TShared d_;
};

// Being noreturn, it lets callers use the checked value right after the test without an else
// branch.
[[noreturn]] void Malformed(const std::string& source, const std::string& what) {
  throw Exception("Code dictionary fixture \"" + source + "\": " + what);
}

// A missing or null member reads as empty, but any other type is refused: a code must be written
// "101", not 101.
WideString TextMember(ISuperObject& json, const char16_t* key, const std::string& source) {
  ComPtr<ISuperObject> v = json.Get(key);
  if (!v || v->DataType() == TJsonType::Null) return WideString();
  if (v->DataType() != TJsonType::String) Malformed(source, "member " + ToAnsi(key) + " is no text");
  return v->AsString();
}

void ReadNames(ISuperObject& json, const char16_t* key, TNames& names, const std::string& source) {
  ComPtr<ISuperObject> v = json.Get(key);
  if (!v || v->DataType() == TJsonType::Null) return;
  if (v->DataType() != TJsonType::Object) Malformed(source, "member " + ToAnsi(key) + " is no object");
  for (int32_t i = 0; i < v->MemberCount(); ++i) {
    const WideString code = v->MemberName(i);
    ComPtr<ISuperObject> name = v->Get(code);
    if (!name || name->DataType() != TJsonType::String)
      Malformed(source, "entry " + ToAnsi(code) + " of " + ToAnsi(key) + " is no text");
    // Assignment lets a later fixture override the name of a code already loaded, while other
    // codes stay.
    names[code] = name->AsString();
  }
}

}  // namespace

// Members are initialised in the order the class declares them, so data_ must stay declared ahead
// of the tables, which copy its pointer here.
TCodeDict::TCodeDict()
    : data_(std::make_shared<TCodeDictData>()),
      table20_(MakeObject<TNameTable20>(data_)),
      table21_(MakeObject<TTextTable21>(data_)),
      table22_(MakeObject<TNameTable22>(data_)),
      table30_(MakeObject<TNameTable30>(data_)),
      table34_(MakeObject<TTreatyTable34>(data_)),
      table48_(MakeObject<TReductionTable48>(data_)),
      table65_(MakeObject<TNameTable65>(data_)) {}

ComPtr<TCodeDict> TCodeDict::LoadFromFile(const std::string& path) {
  ComPtr<TCodeDict> dict = MakeObject<TCodeDict>();
  // The path also serves as the source name in error messages.
  dict->AddFromJson(ReadJsonFixture(path).get(), path);
  return dict;
}

void TCodeDict::AddFromJson(ISuperObject* json, const std::string& source) {
  if (!json || json->DataType() != TJsonType::Object) Malformed(source, "no JSON object");
  TCodeDictData& d = *data_;
  ReadNames(*json, u"identityDocumentTypes", d.IdentityDocumentTypes, source);
  ReadNames(*json, u"countries", d.Countries, source);
  ReadNames(*json, u"table30", d.Table30, source);
  ReadNames(*json, u"treatyContents", d.TreatyContents, source);
  ReadNames(*json, u"treaties", d.Treaties, source);
  ReadNames(*json, u"reductionItems", d.ReductionItems, source);
  ReadNames(*json, u"donationKinds", d.DonationKinds, source);
  // The Has test keeps the value of an earlier fixture when this one lacks the member; TextMember
  // alone would return an empty text and wipe it.
  if (json->Has(u"text71")) d.Text71 = TextMember(*json, u"text71", source);
  if (json->Has(u"text72")) d.Text72 = TextMember(*json, u"text72", source);
  if (json->Has(u"combinedRelief")) d.CombinedReliefCode = TextMember(*json, u"combinedRelief", source);
  if (json->Has(u"natureLimits")) d.NatureLimits = TextMember(*json, u"natureLimits", source);
  ComPtr<ISuperObject> natures = json->Get(u"reductionNatures");
  if (natures && natures->DataType() != TJsonType::Null) {
    if (natures->DataType() != TJsonType::Array) Malformed(source, "member reductionNatures is no array");
    for (int32_t i = 0; i < natures->Length(); ++i) {
      ComPtr<ISuperObject> n = natures->At(i);
      if (!n || n->DataType() != TJsonType::Object)
        Malformed(source, "reduction nature " + std::to_string(i) + " is no object");
      // Entries are appended, not merged, so loading the same fixture twice doubles them. The
      // values are positional and must follow the field order of TReductionNature.
      d.ReductionNatures.push_back({TextMember(*n, u"jmsxdm", source), TextMember(*n, u"jmxzdm", source),
                                    TextMember(*n, u"name", source), TextMember(*n, u"yxqq", source),
                                    TextMember(*n, u"yxqz", source)});
    }
  }
}

// Each getter hands out the table built in the constructor, so all callers of one dictionary see
// the same state.
void TCodeDict::GetCodeTable20(ICodeTable20** out) { table20_.copy_to(out); }
void TCodeDict::GetCodeTable21(ICodeTable21** out) { table21_.copy_to(out); }
void TCodeDict::GetCodeTable22(ICodeTable22** out) { table22_.copy_to(out); }
void TCodeDict::GetCodeTable30(ICodeTable30** out) { table30_.copy_to(out); }
void TCodeDict::GetCodeTable34(ICodeTable34** out) { table34_.copy_to(out); }
void TCodeDict::GetCodeTable48(ICodeTable48** out) { table48_.copy_to(out); }
void TCodeDict::GetCodeTable65(ICodeTable65** out) { table65_.copy_to(out); }

}  // namespace tarnwick::refhost
