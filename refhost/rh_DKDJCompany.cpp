/*
 * Answers parameter queries for a withholding company from in-memory maps. Fixture JSON is read,
 * checked for shape and turned into text by AddFromJson, which stores it through the same setters
 * a caller can use directly. Group parameters feed QueryParams, while the versioned ones feed
 * GetParam and IsParamValue; the two sets are separate, so a code stored in one is not found
 * through the other. Failures of a query are reported through the shared error object rather than
 * raised, whereas a malformed fixture raises.
 */
#include "rh_DKDJCompany.h"

#include <string>

#include "../src/platform/p_DateTime.h"
#include "../src/platform/p_Exceptions.h"
#include "rh_AppServices.h"
#include "rh_ErrorInfo.h"

namespace tarnwick::refhost {

namespace {

// Never returns, so callers may use a pointer right after the check that calls this.
[[noreturn]] void Fault(const std::string& source, const std::string& what) {
  throw Exception("Company parameter fixture \"" + source + "\": " + what);
}

// A text as it is; any other value as its compact JSON text; null as "".
WideString ValueText(ISuperObject* v) {
  if (!v || v->DataType() == TJsonType::Null) return {};
  return v->AsString();
}

WideString MemberText(ISuperObject& obj, const char16_t* key) { return ValueText(obj.Get(key).get()); }

// Each member of the object `key` of `obj`, as (name, value).
template <class F>
void ForEachMember(ISuperObject* obj, const char16_t* key, const std::string& source, F&& f) {
  // A missing or null member counts as having no entries, so loading it leaves earlier data in
  // place.
  ComPtr<ISuperObject> map = obj->Get(key);
  if (!map || map->DataType() == TJsonType::Null) return;
  if (map->DataType() != TJsonType::Object) Fault(source, "member " + ToAnsi(key) + " is no object");
  for (int32_t i = 0; i < map->MemberCount(); ++i) {
    const WideString name = map->MemberName(i);
    // The value's temporary owner lives only until this call ends; f must not keep the raw
    // pointer.
    f(name, map->Get(name).get());
  }
}

// The comma-separated entries of a text, each as it stands (empty entries included).
std::vector<WideString> CommaEntries(const WideString& text) {
  // "1,,2" gives "1", "" and "2"; an empty text gives one empty entry, not none. Blanks are kept,
  // so "1, 2" yields " 2".
  std::vector<WideString> entries;
  size_t from = 0;
  for (;;) {
    const size_t comma = text.find(u',', from);
    entries.push_back(text.substr(from, comma == WideString::npos ? WideString::npos : comma - from));
    if (comma == WideString::npos) return entries;
    from = comma + 1;
  }
}

// Comparing as texts works because "yyyy-mm-dd" sorts by date. Both ends are inclusive: cutting To
// to ten characters lets "2024-12-31 00:00:00" still cover the day "2024-12-31".
bool ValidAt(const TCompanyParamVersion& v, const WideString& day) {
  return (v.From.empty() || v.From.substr(0, 10) <= day) && (v.To.empty() || day <= v.To.substr(0, 10));
}

}  // namespace

TDKDJCompanyManager::TDKDJCompanyManager() : errors_(MakeObject<TErrorInfo>()) {}

void TDKDJCompanyManager::LoadFixture(const std::string& path) {
  ComPtr<ISuperObject> json = ReadJsonFixture(path);
  AddFromJson(json.get(), path);
}

// Entries are stored as they are read, so a fault raised midway leaves those before it in effect.
void TDKDJCompanyManager::AddFromJson(ISuperObject* fixture, const std::string& source) {
  if (!fixture || fixture->DataType() != TJsonType::Object) Fault(source, "is no object");
  ForEachMember(fixture, u"groups", source, [&](const WideString& group, ISuperObject* params) {
    if (!params || params->DataType() != TJsonType::Object) Fault(source, "group " + ToAnsi(group) + " is no object");
    for (int32_t i = 0; i < params->MemberCount(); ++i) {
      const WideString code = params->MemberName(i);
      SetGroupParam(group, code, ValueText(params->Get(code).get()));
    }
  });
  ForEachMember(fixture, u"params", source, [&](const WideString& code, ISuperObject* v) {
    if (!v || v->DataType() != TJsonType::Array) {
      SetParam(code, ValueText(v));
      return;
    }
    // Drops the old versions first, since AddParamVersion only appends. An empty array therefore
    // removes the parameter.
    params_.erase(code);
    for (int32_t i = 0; i < v->Length(); ++i) {
      ComPtr<ISuperObject> version = v->At(i);
      if (!version || version->DataType() != TJsonType::Object)
        Fault(source, "a version of parameter " + ToAnsi(code) + " is no object");
      AddParamVersion(code,
                      {MemberText(*version, u"from"), MemberText(*version, u"to"), MemberText(*version, u"value")});
    }
  });
  // Without the member an earlier failure reason stays; a null or empty one clears it.
  if (fixture->Has(u"queryFailure")) queryFailure_ = MemberText(*fixture, u"queryFailure");
}

void TDKDJCompanyManager::SetGroupParam(const WideString& group, const WideString& code, const WideString& value) {
  groups_[group][code] = value;
}

void TDKDJCompanyManager::SetParam(const WideString& code, const WideString& value) {
  params_[code] = {TCompanyParamVersion{{}, {}, value}};
}

void TDKDJCompanyManager::AddParamVersion(const WideString& code, const TCompanyParamVersion& version) {
  params_[code].push_back(version);
}

void TDKDJCompanyManager::QueryParams(const WideString& group, const WideString& codes, IInterface* context,
                                      ISuperObject** out) {
  *out = nullptr;
  // Recorded before the failure check, so queries that fail are listed too.
  queries_.push_back({group, codes, context});
  errors_->Clear();
  if (!queryFailure_.empty()) {
    errors_->AddError(kErrBusiness, queryFailure_);
    return;
  }
  ComPtr<ISuperObject> answer = NewJsonArray();
  const auto g = groups_.find(group);
  // A code requested twice is answered twice. An unknown group gives an empty array, not nil,
  // which is kept for failures.
  for (const WideString& code : CommaEntries(codes)) {
    if (g == groups_.end()) break;
    const auto p = g->second.find(code);
    if (p == g->second.end()) continue;
    ComPtr<ISuperObject> element = NewJsonObject();
    element->Put(u"code", NewJsonString(code).get());
    element->Put(u"name", NewJsonString(p->second).get());
    answer->Add(element.get());
  }
  answer.copy_to(out);
}

void TDKDJCompanyManager::GetParam(const WideString& code, double date, ICompanyParam** out) {
  *out = nullptr;
  const auto p = params_.find(code);
  if (p == params_.end() || p->second.empty()) return;
  const WideString day = date == 0 ? WideString() : FormatDateISO(date);
  // Where validities overlap, the version added first wins, so the order of adding matters.
  for (const TCompanyParamVersion& v : p->second) {
    if (day.empty() || ValidAt(v, day)) {
      ComPtr<ICompanyParam>(MakeObject<TCompanyParam>(v.Value)).copy_to(out);
      return;
    }
  }
}

bool TDKDJCompanyManager::IsParamValue(const WideString& code, const WideString& value, int32_t mode) {
  const auto p = params_.find(code);
  if (p == params_.end() || p->second.empty()) return false;
  const WideString& configured = p->second.front().Value;
  // Mode 1 treats the configured text as a list: "1,2" matches "2" but not "1,2". Any other mode
  // compares the whole text, so there only "1,2" matches.
  if (mode != 1) return configured == value;
  for (const WideString& entry : CommaEntries(configured))
    if (entry == value) return true;
  return false;
}

}  // namespace tarnwick::refhost
