// Prepaid-tax information and its downloads.
#include "f_ZEV_SCJY_YJXXImpl.h"

#include <algorithm>
#include <utility>

#include "../frame/f_CommonIntf.h"
#include "../frame/f_ServiceIntf.h"
#include "../host/f_GlobalAccessIntf.h"
#include "../host/f_HDXXIntf.h"
#include "../host/f_TaxNsrIntf.h"
#include "../platform/p_Currency.h"
#include "../platform/p_Json.h"

namespace tarnwick {

namespace {

const char16_t kYJXXFailure[] = u"获取预缴信息失败，失败原因为[%s]。";
const char16_t kGZQXXCollectFailure[] = u"获取个转企信息失败，失败原因为[%s]。";
const char16_t kNoInvestorIdentity[] = u"投资者信息获取失败，请前往税务大厅进行办理。";
const char16_t kUnknownGZQPerson[] = u"查询个转企信息失败";
const char16_t kNoYJXXData[] = u"远程服务未返回预缴信息";
const char16_t kYJXXDataNoArray[] = u"远程服务返回的预缴信息不是数组";
// The tax item of business-operation income, as the prepaid-tax query names it.
const char16_t kZspmDm[] = u"101060200";

ComPtr<IBaseFuncs> BaseFuncs() { return Required(GetBaseFuncs(), u"基础函数组件"); }

ComPtr<ITaxNsrManager> TaxNsrs() { return Required(GetTaxNsrManager(), u"纳税人信息管理组件"); }

ComPtr<INsrList> NsrList() {
  ComPtr<INsrList> list;
  TaxNsrs()->GetNsrList(list.put());
  return Required(std::move(list), u"纳税人列表");
}

// The person of the register with this file number; nil for none (an empty file number
// names nobody, whatever records without a file number the register holds).
ComPtr<INsrItem> PersonByZrrdah(INsrList& list, const WideString& zrrdah) {
  ComPtr<INsrItem> person;
  if (!zrrdah.empty()) list.FindByZrrdah(zrrdah, person.put());
  return person;
}

// The member's text; raises when the member is missing.
WideString RequiredText(ISuperObject& element, const char16_t* key) {
  ComPtr<ISuperObject> v = element.Get(key);
  if (!v) throw Exception(u"预缴信息应答缺少" + WideString(key));
  return v->AsString();
}

// A message of the form "...[%s]..." with the reason in place of %s.
WideString WithReason(const char16_t* message, const char16_t* reason) {
  WideString text = message;
  const size_t at = text.find(u"%s");
  if (at != WideString::npos) text.replace(at, 2, reason);
  return text;
}

WideString JsonStr(IBaseFuncs& funcs, ISuperObject* json, const char16_t* key) {
  WideString out;
  funcs.GetJsonStr(json, key, out);
  return out;
}

}  // namespace

// ---- TYJXXItems ----

void TYJXXItems::FindByNSRID(const WideString& nsrid, IYJXXItem** out) {
  Find([&](IYJXXItem& item) { return TextOf(item, &IYJXXItem::GetNSRID) == nsrid; }).copy_to(out);
}

// ---- TYJXXManager ----

void TYJXXManager::NewYJXXItems(IYJXXItems** out) { ComPtr<IYJXXItems>(MakeObject<TYJXXItems>()).copy_to(out); }

void TYJXXManager::NewYJXXItem(IYJXXItem** out) { ComPtr<IYJXXItem>(NewObject<TYJXXItem>()).copy_to(out); }

int32_t TYJXXManager::CalculateYYJSE(int32_t sblx, IYJXXItem* item, Currency ynse, Currency jmse, Currency fpbl,
                                     Currency& sjyj, Currency& sjyuj, Currency& yyjse) {
  // A failed calculation is logged only: the callers stop on -1 and the error information
  // keeps what the downloads put there.
  return GuardedCall(
      "TYJXXManager.CalculateYYJSE", nullptr,
      [&] {
        if (!item) throw Exception(u"没有投资者的预缴信息");
        const Currency yjseye = item->GetYJSEYE();
        const Currency zrrysbsyyjse = item->GetZRRYSBSYYJSE();

        // The person's part of the prepaid balance (FPBL is in percent), exact in decimal and
        // rounded once to the cent, halves away from zero; a normal declaration takes at least 0
        // and at most the balance, a correction adds back what the person had used and has no
        // lower bound.
        const Decimal base =
            Decimal(yjseye + item->GetYSYYJSE()) * Decimal(fpbl) * Decimal(1, 2) - Decimal(item->GetZRRYSYYJSE());
        if (sblx == 0) {
          sjyuj = std::min(std::max(base.RoundTo(2), Currency()), yjseye);
        } else {
          sjyuj = std::min((base + Decimal(zrrysbsyyjse)).RoundTo(2), (yjseye + zrrysbsyyjse).RoundTo(2));
        }

        sjyj = item->GetYJSE() + item->GetHXZGYJSE();
        const Currency rest = ynse - jmse - sjyj;
        yyjse = sjyj + (rest > Currency() ? std::min(rest, sjyuj) : Currency());
        if (yyjse < Currency() && !item->GetGtgzJbzs()) yyjse = Currency();
        return 0;
      },
      -1);
}

int32_t TYJXXManager::DownLoadYJXX(const WideString& skssqq, const WideString& skssqz, IYJXXItems* items,
                                   const WideString& formCode, IProgressView* progress) {
  // The procedure reports its own failures into the error information; what fails outside it
  // (the host's list or error information) is only logged.
  return GuardedCall(
      "TYJXXManager.DownLoadYJXX", nullptr,
      [&] {
        FErrorInfo->Clear();
        if (skssqq.empty() || skssqz.empty() || !items || items->GetCount() == 0) return -1;

        // Every request asks for the prepaid tax of its persons: a reply without that data
        // ("data" null, missing or no array) is a failure, never an answer that changes
        // nothing, which would leave the prepaid tax out of the tax due. A reply without
        // "data" fails inside the procedure, which reports it as a caught exception. A batch
        // none of whose persons has a taxpayer record asks for nobody: it is skipped.
        const bool ok = SendRequests(
            {.Code = u"NR009",
             .Way = TSendWay::Queued,
             .BatchSize = 180,
             .Tag = "TYJXXManager.DownLoadYJXX",
             .SendTag = "TYJXXManager.DoDownloadYJXX",
             .Message = kYJXXFailure,
             .ReportExceptions = true,
             .ApplyNoAnswer = true,
             .ProgressText = u"正在获取预缴信息"},
            FErrorInfo.get(), progress, items->GetCount(),
            [&](const TBatch& batch) { return DoDownloadYJXX(skssqq, skssqz, *items, batch, formCode); },
            [&](ISuperObject* data, const TBatch&) {
              if (!data || data->DataType() != TJsonType::Array) {
                Fail(WithReason(kYJXXFailure, data ? kYJXXDataNoArray : kNoYJXXData));
                return false;
              }
              return DealWithFK(*items, data);
            });
        return ok ? 0 : -1;
      },
      -1);
}

std::optional<WideString> TYJXXManager::DoDownloadYJXX(const WideString& skssqq, const WideString& skssqz,
                                                       IYJXXItems& items, const TBatch& batch,
                                                       const WideString& formCode) {
  try {
    ComPtr<IKjywrInfo> agent = Required(GetKjywrInfo(), u"当前扣缴义务人信息");
    WideString djxh, zgswjgDm;
    agent->GetDjxh(djxh);
    agent->GetZgswjgDm(zgswjgDm);

    TTextPieceArray elements;
    for (int32_t i = batch.First; i < batch.First + batch.Count; ++i) {
      ComPtr<IYJXXItem> item;
      items.GetItem(i, item.put());
      if (!item) continue;
      const std::optional<WideString> zrrdah = FindZrrdah(TextOf(*item, &IYJXXItem::GetNSRID));
      if (!zrrdah) continue;
      TTextPieceObject element;
      PutTzdwdjxh(element, djxh);
      element.Add(u"skssqq", skssqq)
          .Add(u"skssqz", skssqz)
          .Add(u"zrrdah", *zrrdah)
          .Add(u"zgswjgDm", zgswjgDm)
          .Add(u"zspmDm", kZspmDm)
          .Add(u"ywlxDm", formCode);
      elements.Add(element);
    }
    return elements.Body();
  } catch (...) {
    // Logged under this step, then handed to the procedure, which ends the download with the
    // reason: a batch that cannot be built must not pass for one without persons.
    ReportCaughtException("TYJXXManager.DoDownloadYJXX", nullptr);
    throw;
  }
}

bool TYJXXManager::DealWithFK(IYJXXItems& items, ISuperObject* data) {
  return LoggedCall(
      "TYJXXManager.DealWithFK",
      [&] {
        ComPtr<INsrList> persons = NsrList();
        ComPtr<IBaseFuncs> funcs = BaseFuncs();
        const int32_t count = data->Length();
        for (int32_t i = 0; i < count; ++i) {
          ComPtr<ISuperObject> element = data->At(i);
          if (!element || element->DataType() != TJsonType::Object)
            throw Exception(u"预缴信息应答的第" + IntToWide(i + 1) + u"项不是对象");
          ComPtr<ISuperObject> zrrdah = element->Get(u"zrrdah");
          ComPtr<INsrItem> person = PersonByZrrdah(*persons, zrrdah ? zrrdah->AsString() : WideString());
          if (!person) continue;
          ComPtr<IYJXXItem> item;
          items.FindByNSRID(TextOf(*person, &INsrItem::GetNSRID), item.put());
          if (!item) continue;

          // The five amounts must all be present; an element without one changes nothing.
          const Currency yjseye = AmountFromText(RequiredText(*element, u"yjseye"));
          const Currency zrrysyyjse = AmountFromText(RequiredText(*element, u"zrrysyyjse"));
          const Currency ysyyjse = AmountFromText(RequiredText(*element, u"ysyyjse"));
          const Currency zrrysbsyyjse = AmountFromText(RequiredText(*element, u"zrrysbsyyjse"));
          const Currency yjse = AmountFromText(RequiredText(*element, u"yjse"));
          item->SetYJSEYE(yjseye);
          item->SetZRRYSYYJSE(zrrysyyjse);
          item->SetYSYYJSE(ysyyjse);
          item->SetZRRYSBSYYJSE(zrrysbsyyjse);
          item->SetYJSE(yjse);
          item->SetUPDATESTATUS(1);
          item->SetHXZGSRE(AmountFromText(JsonStr(*funcs, element.get(), u"hxzgSre")));
          item->SetHXZGYJSE(AmountFromText(JsonStr(*funcs, element.get(), u"hxzgYjse")));
          item->SetGtgzJbzs(SameText(JsonStr(*funcs, element.get(), u"sfjbzsmd"), u"Y"));
        }
        return true;
      },
      false);
}

int32_t TYJXXManager::DownLoadGZQXX(const WideString& skssqq, const WideString& skssqz, IQYXXGZRInfo** out,
                                    IProgressView* progress) {
  if (out) *out = nullptr;
  return Guarded("TYJXXManager.DownLoadGZQXX", [&] {
    if (!out) throw Exception(u"没有接收个转企信息的参数");
    const TRemoteCall call{.Code = u"NR037",
                           .Tag = "TYJXXManager.DownLoadGZQXX",
                           // A refused request hands on the network manager's own entries and is
                           // not logged.
                           .LogSendFailure = false,
                           .ReportExceptions = true,
                           .Data = TDataKind::Object,
                           .ApplyNoAnswer = true,
                           .ProgressText = u"正在查询，请稍候...",
                           .FirstPosition = std::nullopt,
                           .Step = std::nullopt};

    ComPtr<ISuperObject> body = NewBodyObject();
    body->Put(u"skssqq", NewJsonString(skssqq).get());
    body->Put(u"skssqz", NewJsonString(skssqz).get());

    const bool ok =
        SendOneRequest(call, FErrorInfo.get(), progress, BodyText(body.get()), [&](ISuperObject* data, const TBatch&) {
          ComPtr<IBaseFuncs> funcs = BaseFuncs();
          // Handed out before it is filled: the caller sees what arrived even when the
          // answer is refused below.
          ComPtr<TQYXXGZRInfo> info = NewObject<TQYXXGZRInfo>();
          ComPtr<IQYXXGZRInfo>(info).copy_to(out);
          const WideString sfgzqgtgsh = JsonStr(*funcs, data, u"sfgzqgtgsh");
          const WideString before = JsonStr(*funcs, data, u"zxqdjzclxDm");
          info->SetSFGZQGTGSH(sfgzqgtgsh);
          info->SetZXQDJZCLXDM(before);
          info->SetZXHDJZCLXDM(JsonStr(*funcs, data, u"zxhdjzclxDm"));
          info->SetZXSJ(JsonStr(*funcs, data, u"zxsj"));
          if (!SameText(sfgzqgtgsh, u"1")) return true;

          // The former owner, when the service names both the document type and number.
          ComPtr<INsrItem> owner;
          TaxNsrs()->NewNsrItem(owner.put());
          if (!owner) throw Exception(u"无法建立纳税人信息");
          owner->SetXM(JsonStr(*funcs, data, u"tzzxm"));
          owner->SetZZLX(JsonStr(*funcs, data, u"tzzzjlxDm"));
          owner->SetZZHM(JsonStr(*funcs, data, u"tzzzjhm"));
          WideString zzlx, zzhm;
          owner->GetZZLX(zzlx);
          owner->GetZZHM(zzhm);
          if (!zzlx.empty() && !zzhm.empty()) {
            info->SetTZZXX(owner.get());
            return true;
          }
          // Without the owner's identity, a registration type of class 0 cannot be declared.
          if (Required(GetHDXXManager(), u"核定信息管理组件")->GetCodeKind(before) == 0) {
            Fail(kNoInvestorIdentity);
            return false;
          }
          return true;
        });
    return ok ? 0 : -1;
  });
}

int32_t TYJXXManager::DownLoadGZQJBZS(int32_t jbzslx, const WideString& skssqq, const WideString& skssqz,
                                      IYJXXItems* items, const WideString& formCode, bool sync,
                                      IProgressView* progress) {
  // As in DownLoadYJXX: the procedure reports its own failures, anything else is logged.
  return GuardedCall(
      "TYJXXManager.DownLoadGZQJBZS", nullptr,
      [&] {
        FErrorInfo->Clear();
        if (skssqq.empty() || skssqz.empty() || !items || items->GetCount() == 0) return 0;
        const int32_t count = items->GetCount();
        if (jbzslx == 0 || jbzslx == 3) {
          // No conversion to ask about: the kind alone is written.
          for (int32_t i = 0; i < count; ++i) {
            ComPtr<IYJXXItem> item;
            items->GetItem(i, item.put());
            if (item) item->SetJBZSLX(jbzslx);
          }
          return 0;
        }

        const TRemoteCall call{
            .Code = u"NR038",
            .Way = sync ? TSendWay::Sync : TSendWay::Queued,
            .BatchSize = 1,
            .Tag = "TYJXXManager.DownLoadGZQJBZS",
            .SendTag = sync ? "TYJXXManager.DoSyncDownLoadGZQJBZS" : "TYJXXManager.DoAsyncDownLoadGZQJBZS",
            .Message = kYJXXFailure,
            .CollectMessage = kGZQXXCollectFailure,
            .Data = TDataKind::Object,
            .ApplyNoAnswer = true,
            .ProgressText = u"正在获取信息，请稍候...",
            .FreeGroupZeroWhenSync = true};

        const auto itemAt = [&](int32_t index) {
          ComPtr<IYJXXItem> item;
          items->GetItem(index, item.put());
          return item;
        };
        const bool ok = SendRequests(
            call, FErrorInfo.get(), progress, count,
            [&](const TBatch& batch) -> std::optional<WideString> {
              ComPtr<IYJXXItem> item = itemAt(batch.First);
              if (!item) return std::nullopt;
              item->SetJBZSLX(jbzslx);
              const std::optional<WideString> zrrdah = FindZrrdah(TextOf(*item, &IYJXXItem::GetNSRID));
              if (!zrrdah) {
                // Without a taxpayer record the person's business cannot have been converted.
                item->SetGZQLX(u"0");
                return std::nullopt;
              }
              ComPtr<ISuperObject> body = NewBodyObject();
              body->Put(u"skssqq", NewJsonString(skssqq).get());
              body->Put(u"skssqz", NewJsonString(skssqz).get());
              body->Put(u"zrrdah", NewJsonString(*zrrdah).get());
              return BodyText(body.get());
            },
            [&](ISuperObject* data, const TBatch& batch) {
              if (!sync) return DealWithGZQXX(*items, data);
              // One request for one person: its answer applies to that person's item only.
              ComPtr<TYJXXItems> alone = MakeObject<TYJXXItems>();
              alone->Add(itemAt(batch.First).get());
              return DealWithGZQXX(*alone, data);
            });
        return ok ? 0 : -1;
      },
      -1);
}

bool TYJXXManager::DealWithGZQXX(IYJXXItems& items, ISuperObject* data) {
  return LoggedCall(
      "TYJXXManager.DealWithGZQXX",
      [&] {
        ComPtr<IBaseFuncs> funcs = BaseFuncs();
        ComPtr<INsrList> persons = NsrList();
        ComPtr<INsrItem> person = PersonByZrrdah(*persons, JsonStr(*funcs, data, u"zrrdah"));
        if (!person) {
          Fail(kUnknownGZQPerson);
          return false;
        }
        const WideString nsrid = TextOf(*person, &INsrItem::GetNSRID);
        ComPtr<IYJXXItem> item;
        items.FindByNSRID(nsrid, item.put());
        if (!item) {
          static constexpr const char* kNoItem = "查询个转企时人员[%s]预缴信息不存在";
          LogErrorFmt(kNoItem, {nsrid});
          Fail(ToWide(Format(kNoItem, {nsrid})));
          return false;
        }
        item->SetGZQLX(JsonStr(*funcs, data, u"sfgzqgtgsh"));
        item->SetGZQJBZSE(AmountFromText(JsonStr(*funcs, data, u"jbzsJmse")));
        item->SetGZQQDJZCLX(JsonStr(*funcs, data, u"zxqdjzclxDm"));
        return true;
      },
      false);
}

}  // namespace tarnwick
