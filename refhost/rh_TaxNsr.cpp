/*
 * Holds the known persons as shared record objects and finds them by key, by identity document or
 * by file number. Persons enter through Add, directly or from JSON, which keeps a vector in order
 * of first entry and a map from NSRID to the position in it; the two must change together. Lists
 * given out copy the pointers, not the records, so an edit made through one of them shows in the
 * register too. Checks are passed on to an optional verifier, and their messages are collected in
 * each record's own error object.
 */
#include "rh_TaxNsr.h"

#include "../src/platform/p_Exceptions.h"
#include "rh_AppServices.h"
#include "rh_ErrorInfo.h"

namespace tarnwick::refhost {
namespace {

// A member as the register's text: a text as it is, a number as its digits, else "".
WideString MemberText(ISuperObject* person, const char16_t* key, const std::string& source) {
  ComPtr<ISuperObject> v = person->Get(key);
  if (!v || v->DataType() == TJsonType::Null) return WideString();
  // Any other type, such as true or an array, stops the load with the member's name instead of
  // passing as empty.
  if (v->DataType() != TJsonType::String && v->DataType() != TJsonType::Number) {
    throw Exception("Taxpayer fixture \"" + source + "\": member " + ToAnsi(key) + " is no text or number");
  }
  return v->AsString();
}

}  // namespace

TNsrItem::TNsrItem(TNsrData data, std::shared_ptr<TNsrVerifier> verifier)
    : data_(std::move(data)), verifier_(std::move(verifier)) {
  NewErrorInfo(errors_.put());
}

// Checks the record as it stands now, earlier setter calls included. The message goes to the
// record's error object, which is not cleared first, and `var` is left as the caller passed it.
int32_t TNsrItem::VerifyProp(const WideString& rule, WideString& /*var*/) {
  if (!verifier_) return 0;
  WideString message;
  const int32_t r = verifier_->Verify(data_, rule, message);
  if (r != 0) errors_->AddError(kErrBusiness, message);
  return r;
}

// Judges the two arguments, not the record's own fields, and records no message.
int32_t TNsrItem::CheckZZLXWithGJ(const WideString& zzlx, const WideString& gj) {
  return verifier_ ? verifier_->CheckZZLXWithGJ(zzlx, gj) : 0;
}

void TNsrList::FindByZrrdah(const WideString& zrrdah, INsrItem** out) {
  *out = nullptr;
  for (const auto& item : items_) {
    if (item->Data().ZRRDAH == zrrdah) {
      ComPtr<INsrItem>(item).copy_to(out);
      return;
    }
  }
}

void TNsrList::GetItem(int32_t index, INsrItem** out) {
  *out = nullptr;
  if (index >= 0 && index < GetCount()) ComPtr<INsrItem>(items_[static_cast<size_t>(index)]).copy_to(out);
}

int32_t TNsrList::IndexOfNSRID(const WideString& nsrid) {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->Data().NSRID == nsrid) return static_cast<int32_t>(i);
  return -1;
}

// The type must match exactly; only the number ignores case, so "a12x" finds "A12X". The first
// match in list order wins.
int32_t TNsrList::IndexOfZZ(const WideString& zzlx, const WideString& zzhm) {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->Data().ZZLX == zzlx && SameText(items_[i]->Data().ZZHM, zzhm)) return static_cast<int32_t>(i);
  return -1;
}

ComPtr<TTaxNsrManager> TTaxNsrManager::LoadFromFile(const std::string& path) {
  auto reg = MakeObject<TTaxNsrManager>();
  // The value read from the file lives until the end of this statement, which is long enough for
  // the raw pointer passed on.
  reg->AddFromJson(ReadJsonFixture(path).get(), path);
  return reg;
}

// Persons are added one at a time, so when a later one raises, those before it are already in the
// register. Positions in the messages count from 0.
void TTaxNsrManager::AddFromJson(ISuperObject* persons, const std::string& source) {
  if (!persons || persons->DataType() != TJsonType::Array) {
    throw Exception("Taxpayer fixture \"" + source + "\" is no array of persons");
  }
  for (int32_t i = 0; i < persons->Length(); ++i) {
    ComPtr<ISuperObject> p = persons->At(i);
    if (p->DataType() != TJsonType::Object) {
      throw Exception("Taxpayer fixture \"" + source + "\": person " + std::to_string(i) + " is no object");
    }
    // Filled by position in the order of TNsrData's first five fields. All are texts, so a changed
    // field order would compile and mix them up.
    TNsrData d{MemberText(p.get(), u"NSRID", source), MemberText(p.get(), u"XM", source),
               MemberText(p.get(), u"ZZLX", source), MemberText(p.get(), u"ZZHM", source),
               MemberText(p.get(), u"ZRRDAH", source)};
    d.NSRSBH = MemberText(p.get(), u"NSRSBH", source);
    d.MC = MemberText(p.get(), u"MC", source);
    d.LXDZ = MemberText(p.get(), u"LXDZ", source);
    d.LXDH = MemberText(p.get(), u"LXDH", source);
    d.GJDM = MemberText(p.get(), u"GJDM", source);
    d.GJ = MemberText(p.get(), u"GJ", source);
    // A missing flag counts as false.
    const auto flag = [&](const char16_t* key) {
      ComPtr<ISuperObject> v = p->Get(key);
      return v && v->AsBoolean();
    };
    d.Disabled = flag(u"DISABLED");
    d.LonelyOld = flag(u"LONELYOLD");
    d.MartyrFamily = flag(u"MARTYRFAMILY");
    if (d.NSRID.empty()) {
      throw Exception("Taxpayer fixture \"" + source + "\": person " + std::to_string(i) + " has no NSRID");
    }
    Add(d);
  }
}

// Adding A, B and A again leaves the order A, B with a new object in A's place. Whoever still
// holds the old object, a list given out earlier for instance, keeps the old data.
void TTaxNsrManager::Add(const TNsrData& person) {
  auto item = MakeObject<TNsrItem>(person, verifier_);
  auto it = byNsrid_.find(person.NSRID);
  if (it != byNsrid_.end()) {
    items_[it->second] = std::move(item);
    return;
  }
  // Must come before push_back: the size at this point is the index the new item is about to get.
  byNsrid_.emplace(person.NSRID, items_.size());
  items_.push_back(std::move(item));
}

void TTaxNsrManager::Add(const WideString& nsrid, const WideString& xm, const WideString& zzlx, const WideString& zzhm,
                         const WideString& zrrdah) {
  Add(TNsrData{nsrid, xm, zzlx, zzhm, zrrdah});
}

void TTaxNsrManager::Clear() {
  // Both go together, or the map would keep positions that no longer exist. The verifier stays
  // installed.
  items_.clear();
  byNsrid_.clear();
}

// Searches a temporary list to reuse its comparison; the record found is still the register's own
// object.
void TTaxNsrManager::FindNsrByZZ(const WideString& zzlx, const WideString& zzhm, INsrItem** out) {
  ComPtr<INsrList> list;
  GetNsrList(list.put());
  const int32_t i = list->IndexOfZZ(zzlx, zzhm);
  if (i < 0) {
    *out = nullptr;
    return;
  }
  list->GetItem(i, out);
}

void TTaxNsrManager::GetNsrList(INsrList** out) { ComPtr<INsrList>(MakeObject<TNsrList>(items_)).copy_to(out); }

// The blank record is not entered in the register, so no search finds it.
void TTaxNsrManager::NewNsrItem(INsrItem** out) {
  ComPtr<INsrItem>(MakeObject<TNsrItem>(TNsrData{}, verifier_)).copy_to(out);
}

void TTaxNsrManager::FindNsrByNSRID(const WideString& nsrid, INsrItem** out) {
  auto it = byNsrid_.find(nsrid);
  if (it == byNsrid_.end()) {
    *out = nullptr;
    return;
  }
  // Callers share this object with the register. Its setters do not touch NSRID, so the map stays
  // right after an edit.
  ComPtr<INsrItem>(items_[it->second]).copy_to(out);
}

}  // namespace tarnwick::refhost
