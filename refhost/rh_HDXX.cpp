/*
 * Answers assessment queries from tables in memory, filled by AddFromJson or by the setters. The
 * period queries share one error object: they clear it, look up the period, and on failure add a
 * message, return -1 and leave the output null, so the caller has to read the message before the
 * next query. On success they return 0 and a new object holding copies of the records. Period
 * bounds are plain text, compared for equality when one period is wanted and by order when a range
 * is.
 */
#include "rh_HDXX.h"

#include <algorithm>
#include <string>

#include "../src/platform/p_Exceptions.h"
#include "rh_AppServices.h"
#include "rh_ErrorInfo.h"

namespace tarnwick::refhost {

namespace {

// Never returns; the callers go on to use a value that their check has just vouched for.
[[noreturn]] void Fault(const std::string& source, const std::string& what) {
  throw Exception("Assessment fixture \"" + source + "\": " + what);
}

// Absent and null both read as empty text, and a number is accepted through its text form.
WideString Text(ISuperObject* obj, const char16_t* key, const std::string& source) {
  ComPtr<ISuperObject> v = obj->Get(key);
  if (!v || v->DataType() == TJsonType::Null) return {};
  if (v->DataType() != TJsonType::String && v->DataType() != TJsonType::Number)
    Fault(source, "member " + ToAnsi(key) + " is no text or number");
  return v->AsString();
}

// Absent, null and empty text give a default Currency. Numbers and texts both pass through
// TryParse, so 60 and "60" meet the same check.
Currency Amount(ISuperObject* obj, const char16_t* key, const std::string& source) {
  const WideString text = Text(obj, key, source);
  if (text.empty()) return {};
  Currency c;
  if (!Currency::TryParse(text, c)) Fault(source, "member " + ToAnsi(key) + " is no amount");
  return c;
}

// Stricter than Text: a number written as text, such as "2", raises.
int32_t Int(ISuperObject* v, const std::string& source, const std::string& what) {
  if (!v || v->DataType() != TJsonType::Number) Fault(source, what + " is no integer");
  return static_cast<int32_t>(v->AsInteger());
}

// Only an absent member gives 0; an explicit null reaches Int and raises.
int32_t IntMember(ISuperObject* obj, const char16_t* key, const std::string& source) {
  ComPtr<ISuperObject> v = obj->Get(key);
  if (!v) return 0;
  return Int(v.get(), source, "member " + ToAnsi(key));
}

// Each member of an object, as (name, value).
template <class F>
void ForEachMember(ISuperObject* obj, const char16_t* key, const std::string& source, F&& f) {
  // An absent member is passed over, so f is not called at all.
  ComPtr<ISuperObject> map = obj->Get(key);
  if (!map) return;
  if (map->DataType() != TJsonType::Object) Fault(source, "member " + ToAnsi(key) + " is no object");
  for (int32_t i = 0; i < map->MemberCount(); ++i) {
    const WideString name = map->MemberName(i);
    // The value's reference ends with this statement, so f may use the pointer only during the
    // call.
    f(name, map->Get(name).get());
  }
}

}  // namespace

void THDXXTZZItem::Assign(IHDXXTZZItem* source) {
  // A null source leaves the record as it was.
  if (!source) return;
  if (auto* own = dynamic_cast<THDXXTZZItem*>(source)) {
    data_ = own->data_;
    return;
  }
  // No NSRID is read on this path, so data_.NSRID keeps what it held before.
  source->GetXM(data_.XM);
  source->GetZZLX(data_.ZZLX);
  source->GetZZHM(data_.ZZHM);
  data_.FPBL = source->GetFPBL();
}

THDXXTZZItems::THDXXTZZItems(const std::vector<THDXXTZZData>& items) {
  for (const THDXXTZZData& d : items) items_.push_back(MakeObject<THDXXTZZItem>(d));
}

void THDXXTZZItems::GetItem(int32_t index, IHDXXTZZItem** out) {
  // A bad index answers null here, while Delete raises for the same index.
  if (index < 0 || index >= GetCount()) {
    *out = nullptr;
    return;
  }
  ComPtr<IHDXXTZZItem>(items_[index].get()).copy_to(out);
}

void THDXXTZZItems::FindByNSRID(const WideString& nsrid, IHDXXTZZItem** out) {
  *out = nullptr;
  for (const ComPtr<THDXXTZZItem>& item : items_) {
    // An empty nsrid matches the first record whose own NSRID is empty.
    if (item->Data().NSRID == nsrid) {
      ComPtr<IHDXXTZZItem>(item.get()).copy_to(out);
      return;
    }
  }
}

void THDXXTZZItems::Delete(int32_t index) {
  if (index < 0 || index >= GetCount()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  // Later records move down by one, so a caller deleting in a loop should run from the last index
  // to the first.
  items_.erase(items_.begin() + index);
}

// GetErrorInfo hands out this same object each time, so a reference kept by the caller sees later
// queries clear and refill it.
THDXXManager::THDXXManager() : errors_(MakeObject<TErrorInfo>()) {}

void THDXXManager::LoadFixture(const std::string& path) {
  ComPtr<ISuperObject> json = ReadJsonFixture(path);
  AddFromJson(json.get(), path);
}

// Entries take effect as they are read: a fixture that raises midway leaves its earlier members
// applied. Several fixtures add up, a later value replacing an earlier one under the same key.
void THDXXManager::AddFromJson(ISuperObject* fixture, const std::string& source) {
  if (!fixture || fixture->DataType() != TJsonType::Object) Fault(source, "is no object");
  ForEachMember(fixture, u"codeKinds", source, [&](const WideString& code, ISuperObject* v) {
    SetCodeKind(code, Int(v, source, "code kind of " + ToAnsi(code)));
  });
  // IntMember gives 0 for an absent member, which would overwrite the current default, so presence
  // is tested first. mode33 is handled the same way.
  if (fixture->Has(u"defaultCodeKind")) defaultCodeKind_ = IntMember(fixture, u"defaultCodeKind", source);
  ForEachMember(fixture, u"count35", source, [&](const WideString& end, ISuperObject* v) {
    SetCount35(end, Int(v, source, "count35 of " + ToAnsi(end)));
  });
  ForEachMember(fixture, u"value38", source, [&](const WideString& end, ISuperObject* v) {
    if (!v || v->DataType() != TJsonType::Boolean) Fault(source, "value38 of " + ToAnsi(end) + " is no Boolean");
    SetValue38(end, v->AsBoolean());
  });
  if (ComPtr<ISuperObject> v = fixture->Get(u"flag37")) flag37_ = v->AsBoolean();
  if (fixture->Has(u"mode33")) mode33_ = IntMember(fixture, u"mode33", source);

  ComPtr<ISuperObject> periods = fixture->Get(u"periods");
  if (!periods) return;
  if (periods->DataType() != TJsonType::Array) Fault(source, "periods is no array");
  for (int32_t i = 0; i < periods->Length(); ++i) {
    ComPtr<ISuperObject> p = periods->At(i);
    const std::string at = "period " + std::to_string(i);
    if (!p || p->DataType() != TJsonType::Object) Fault(source, at + " is no object");
    THDXXPeriod period;
    period.SKSSQQ = Text(p.get(), u"SKSSQQ", source);
    period.SKSSQZ = Text(p.get(), u"SKSSQZ", source);
    // The two bounds together are the key of a period, so neither may be empty.
    if (period.SKSSQQ.empty() || period.SKSSQZ.empty()) Fault(source, at + " lacks SKSSQQ or SKSSQZ");
    // Without QY the optional stays empty: QueryHDXX then fails for the period while the
    // investors' queries still work.
    if (ComPtr<ISuperObject> qy = p->Get(u"QY")) {
      if (qy->DataType() != TJsonType::Object) Fault(source, at + ": QY is no object");
      THDXXQYData d;
      d.QYLX = IntMember(qy.get(), u"QYLX", source);
      d.NSQXDM = Text(qy.get(), u"NSQXDM", source);
      d.JSBS = IntMember(qy.get(), u"JSBS", source);
      d.YSSDL = Amount(qy.get(), u"YSSDL", source);
      d.YYNSSDE = Amount(qy.get(), u"YYNSSDE", source);
      d.Text22 = Text(qy.get(), u"TEXT22", source);
      period.QY = d;
    }
    // Without TZZ the list stays empty, and the investors' query succeeds with no records.
    if (ComPtr<ISuperObject> tzz = p->Get(u"TZZ")) {
      if (tzz->DataType() != TJsonType::Array) Fault(source, at + ": TZZ is no array");
      for (int32_t k = 0; k < tzz->Length(); ++k) {
        ComPtr<ISuperObject> t = tzz->At(k);
        if (!t || t->DataType() != TJsonType::Object)
          Fault(source, at + ": investor " + std::to_string(k) + " is no object");
        THDXXTZZData d;
        d.NSRID = Text(t.get(), u"NSRID", source);
        d.XM = Text(t.get(), u"XM", source);
        d.ZZLX = Text(t.get(), u"ZZLX", source);
        d.ZZHM = Text(t.get(), u"ZZHM", source);
        d.FPBL = Amount(t.get(), u"FPBL", source);
        period.TZZ.push_back(std::move(d));
      }
    }
    AddPeriod(period);
    // The failure is stored beside the periods, not in them, so replacing the period through
    // AddPeriod does not lift it.
    if (p->Has(u"TZZFails")) FailInvestorQueries(period.SKSSQQ, period.SKSSQZ, Text(p.get(), u"TZZFails", source));
  }
}

void THDXXManager::AddPeriod(const THDXXPeriod& period) {
  for (THDXXPeriod& p : periods_) {
    if (p.SKSSQQ == period.SKSSQQ && p.SKSSQZ == period.SKSSQZ) {
      // Replaces the whole record without merging QY or TZZ, and keeps its place in the list,
      // which decides ties in the by-year query.
      p = period;
      return;
    }
  }
  periods_.push_back(period);
}

// The pointer leads into periods_ and is good only until a period is added or replaced. The errors
// are cleared even when the period is found.
const THDXXPeriod* THDXXManager::FindPeriod(const WideString& skssqq, const WideString& skssqz) {
  errors_->Clear();
  for (const THDXXPeriod& p : periods_)
    if (p.SKSSQQ == skssqq && p.SKSSQZ == skssqz) return &p;
  errors_->AddError(kErrBusiness, u"未找到所属期" + skssqq + u"至" + skssqz + u"的核定信息");
  return nullptr;
}

int32_t THDXXManager::QueryHDXX(const WideString& skssqq, const WideString& skssqz, int32_t, IHDXXQYItem** out) {
  *out = nullptr;
  const THDXXPeriod* p = FindPeriod(skssqq, skssqz);
  // A known period without enterprise data reports the same message as an unknown one. FindPeriod
  // added none in this case, so the error object gets just one.
  if (p && !p->QY) {
    errors_->AddError(kErrBusiness, u"未找到所属期" + skssqq + u"至" + skssqz + u"的核定信息");
    p = nullptr;
  }
  if (!p) return -1;
  ComPtr<IHDXXQYItem>(MakeObject<THDXXQYItem>(*p->QY).get()).copy_to(out);
  return 0;
}

int32_t THDXXManager::QueryInvestors(const WideString& skssqq, const WideString& skssqz, IHDXXTZZItems** out) {
  *out = nullptr;
  const THDXXPeriod* p = FindPeriod(skssqq, skssqz);
  if (!p) return -1;
  // Has to follow FindPeriod, whose Clear would otherwise wipe the failure message.
  if (InvestorsFail(*p)) return -1;
  ComPtr<IHDXXTZZItems>(MakeObject<THDXXTZZItems>(p->TZZ).get()).copy_to(out);
  return 0;
}

// The two unnamed integers play no part in the answer.
int32_t THDXXManager::QueryHDXXTZZItems(const WideString& skssqq, const WideString& skssqz, int32_t, int32_t,
                                        IHDXXTZZItems** out) {
  return QueryInvestors(skssqq, skssqz, out);
}

int32_t THDXXManager::QueryHDXXTZZItemsByYear(const WideString& skssqq, const WideString& skssqz, int32_t, int32_t,
                                              IHDXXTZZItems** out) {
  *out = nullptr;
  // This query does not go through FindPeriod, so it clears the errors itself.
  errors_->Clear();
  std::vector<const THDXXPeriod*> within;
  // Text order equals date order only for bounds of one fixed form such as "2024-03-31". For
  // 2024-01-01 to 2024-12-31, a period from 2024-01-01 to 2024-03-31 is taken and one starting
  // 2023-12-01 is not.
  for (const THDXXPeriod& p : periods_)
    if (p.SKSSQQ >= skssqq && p.SKSSQZ <= skssqz) within.push_back(&p);
  if (within.empty()) {
    errors_->AddError(kErrBusiness, u"未找到所属期" + skssqq + u"至" + skssqz + u"的核定信息");
    return -1;
  }
  // Sorting by end lets later periods overwrite earlier ones below. Being stable, it keeps list
  // order for equal ends, so the one further back in the list wins.
  std::stable_sort(within.begin(), within.end(),
                   [](const THDXXPeriod* a, const THDXXPeriod* b) { return a->SKSSQZ < b->SKSSQZ; });
  std::vector<THDXXTZZData> persons;
  for (const THDXXPeriod* p : within) {
    // One failing period in the range fails the whole query, and the persons gathered so far are
    // dropped.
    if (InvestorsFail(*p)) return -1;
    for (const THDXXTZZData& d : p->TZZ) {
      const auto same = std::find_if(persons.begin(), persons.end(), [&](const THDXXTZZData& known) {
        return SameText(known.ZZLX, d.ZZLX) && SameText(known.ZZHM, d.ZZHM);
      });
      // Overwriting in place keeps the person's position: with A and B in the first quarter and A
      // again in the second, the result is A from the second, then B from the first.
      if (same != persons.end())
        *same = d;
      else
        persons.push_back(d);
    }
  }
  ComPtr<IHDXXTZZItems>(MakeObject<THDXXTZZItems>(persons).get()).copy_to(out);
  return 0;
}

bool THDXXManager::InvestorsFail(const THDXXPeriod& period) {
  // The key must be joined exactly as FailInvestorQueries joins it. Its presence alone decides, so
  // an empty message still fails the query.
  const auto failure = investorFailures_.find(period.SKSSQQ + u"/" + period.SKSSQZ);
  if (failure == investorFailures_.end()) return false;
  errors_->AddError(kErrBusiness, failure->second);
  return true;
}

int32_t THDXXManager::GetCodeKind(const WideString& code) {
  // Logged before the lookup, so unknown and repeated codes appear too.
  codeKindQueries_.push_back(code);
  auto it = codeKinds_.find(code);
  return it != codeKinds_.end() ? it->second : defaultCodeKind_;
}

int32_t THDXXManager::GetCount35(const WideString& skssqz) {
  // find, unlike operator[], adds no entry for an unknown period end.
  auto it = count35_.find(skssqz);
  return it != count35_.end() ? it->second : 0;
}

bool THDXXManager::GetValue38(const WideString& skssqz) {
  auto it = value38_.find(skssqz);
  return it != value38_.end() && it->second;
}

// The new record belongs to no list and starts with default data; Assign fills it.
void THDXXManager::NewHDXXTZZItem(IHDXXTZZItem** out) {
  ComPtr<IHDXXTZZItem>(MakeObject<THDXXTZZItem>().get()).copy_to(out);
}

}  // namespace tarnwick::refhost
