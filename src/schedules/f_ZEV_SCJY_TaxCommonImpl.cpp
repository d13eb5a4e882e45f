#include "f_ZEV_SCJY_TaxCommonImpl.h"

#include <optional>

#include "../frame/f_CommonIntf.h"
#include "../frame/f_DBAccessIntf.h"
#include "../frame/f_ErrorInfoImpl.h"
#include "../frame/f_NetRequestImpl.h"
#include "../frame/f_ProgressImpl.h"
#include "../host/f_DBIntf.h"
#include "../host/f_GlobalAccessIntf.h"
#include "../host/f_ProgressIntf.h"
#include "../host/f_TaxNsrIntf.h"
#include "../frame/f_ServiceIntf.h"
#include "../platform/p_Exceptions.h"
#include "../platform/p_Json.h"

namespace tarnwick {

namespace {

// Logs an exception caught inside a row's check and turns it into the check's message.
WideString CaughtInVerify(const char* method, const std::exception& e) {
  const WideString message = ExceptionMessage(e);
  LogError(u"[" + ToWide(method) + u"]" + message);
  return message;
}

}  // namespace

// ---- Rows ----

int32_t TSRCKDLItem::Verify(IInterface* /*context*/, WideString& msg) {
  auto fail = [&msg](WideString text) {
    msg = std::move(text);
    return -1;
  };
  try {
    if (CKFLX.empty()) return fail(u"请选择实际委托出口方类型");
    if (HGCKBGDH.empty()) return fail(u"请输入海关出口报关单号");
    if (CKJE <= Currency()) return fail(u"请输入出口金额");
    if (CKFMC.empty()) return fail(u"请输入实际委托出口方名称");
    if (CKFLX == u"1") return CKFNSRSBH.empty() ? fail(u"实际委托出口方纳税人识别号") : 0;
    if (CKFLX != u"0") return 0;
    if (ZZLX.empty()) return fail(u"请输入实际委托出口方身份证件类型");
    if (CKFNSRSBH.empty()) return fail(u"请输入实际委托出口方身份证件号码");
    if (GJ.empty()) return fail(u"请输入实际委托出口方国籍（地区）");
    if (std::optional<WideString> refusal = VerifyPerson()) return fail(*refusal);
    return 0;
  } catch (const std::exception& e) {
    return fail(CaughtInVerify("TSRCKDLItem.Verify", e));
  }
}

std::optional<WideString> TSRCKDLItem::VerifyPerson() {
  ComPtr<ITaxNsrManager> persons = GetTaxNsrManager();
  if (!persons) throw Exception(WideString(u"无法取得纳税人信息管理组件。"));
  ComPtr<IBaseFuncs> funcs = GetBaseFuncs();
  if (!funcs) throw Exception(WideString(u"无法取得基础函数组件。"));
  ComPtr<INsrItem> person;
  persons->NewNsrItem(person.put());
  if (!person) throw Exception(WideString(u"无法建立纳税人信息。"));
  person->SetXM(CKFMC);
  person->SetZZLX(ZZLX);
  person->SetZZHM(CKFNSRSBH);
  person->SetGJ(GJ);
  static const char16_t* const kProps[] = {u"XM", u"ZZLX", u"ZZHM", u"GJ"};
  for (const char16_t* prop : kProps) {
    WideString rule, unused;
    funcs->GetVerifyRule(u"VERIFY_PROP", prop, rule);
    if (person->VerifyProp(rule, unused) != 0) {
      WideString text;
      ComPtr<IErrorInfo> errors;
      person->GetErrorInfo(errors.put());
      if (errors) errors->GetErrorText(text);
      return text;
    }
  }
  if (person->CheckZZLXWithGJ(ZZLX, GJ) == -1) return WideString(u"证件类型与国籍(地区)不匹配，请确认。");
  return std::nullopt;
}

int32_t TSRQYXTZCZSYItem::Verify(IInterface* /*context*/, WideString& msg) {
  msg.clear();
  try {
    msg = FirstFailure();
  } catch (const std::exception& e) {
    msg = CaughtInVerify("TSRQYXTZCZSYItem.Verify", e);
    return -1;
  }
  return msg.empty() ? 0 : -1;
}

WideString TSRQYXTZCZSYItem::FirstFailure() {
  const bool listed = BDQYLX == u"0";
  if (BDQYLX.empty()) return u"请选择是否为上市公司或新三板企业";
  if (BDQYNSRSBH.empty()) return WideString(u"请输入") + (listed ? u"股票代码" : u"权益性投资标的企业纳税人识别号");
  if (listed) {
    ComPtr<IBaseFuncs> funcs = GetBaseFuncs();
    if (!funcs) throw Exception(WideString(u"无法取得基础函数组件。"));
    if (!funcs->IsAlphaNumeric(ToAnsi(BDQYNSRSBH))) return u"股票代码只允许输入数字或字母";
  }
  if (BDQYNSRMC.empty()) return WideString(u"请输入") + (listed ? u"股票名称" : u"权益性投资标的企业名称");
  if (CZRQ.empty()) return u"请选择处置日期";
  // Dates are "yyyy-mm-dd" texts, so text order is date order; both ends belong to the period.
  if (CZRQ < SKSSQQ || CZRQ > SKSSQZ) return u"处置日期不可超过税款属期限范围内";
  if (CZQDTZBL < 0) return u"处置前的投资比例不能小于0";
  if (CZQDTZBL > 100) return u"处置前的投资比例不能大于100%";
  if (CZHDTZBL > 100) return u"处置后的投资比例不能大于100%";
  if (CZQDTZBL < CZHDTZBL) return u"处置前的投资比例不可小于处置后的投资比例，请修改";
  if (listed) {
    if (CZSL <= 0) return u"处置数量必须大于0";
    if (CZDJ <= Currency()) return u"处置单价必须大于0";
  } else if (CZSR < Currency()) {
    return u"处置收入不能小于0";
  }
  if (CZZCYZ < Currency()) return u"处置资产原值不能小于0";
  if (XGSF < Currency()) return u"相关税费不能小于0";
  return WideString();
}

int32_t TSRMSSXItem::Verify(IInterface* /*context*/, WideString& msg) {
  auto fail = [&msg](const char16_t* text) {
    msg = text;
    return -1;
  };
  if (MSSXDM.empty()) return fail(u"请选择免税事项");
  if (MSXZDM.empty()) return fail(u"请选择免税性质");
  if (JMSE <= Currency()) return fail(u"请输入免税收入");
  return 0;
}

// ---- The income attachments service ----

namespace {

TServiceAccessor<ISRXXManager> gSRXXManager(
    {ISRXXManager::IID, u"创建生产经营公共信息管理接口失败！", u"[f_ZEV_SCJY_TaxCommonIntf]"});

// One attachment's table and its name in the messages.
struct TAttachment {
  const char* Table;
  const char16_t* Title;
};
const TAttachment kDLCK{"ZEV_SCJY_DLCKQYSWTQKFB", u"委托代理出口收入"};
const TAttachment kQYXTZ{"ZEV_SCJY_QYXTZCZSYFB", u"权益性投资处置收益"};
const TAttachment kMSSX{"ZEV_SCJY_SRMSSXB", u"免税收入"};

// The loaders: the rows of one attachment's key in place of what *list held.
template <class IList, class TList, class TRow>
int32_t LoadAttachment(const char* method, const TAttachment& table, IErrorInfo* errors, const WideString& skssqq,
                       const WideString& skssqz, int32_t bblb, IList** list, IProgressView* progress) {
  return GuardedCall(method, nullptr, [&] {
    if (errors) errors->Clear();
    if (skssqq.empty() || skssqz.empty()) return -1;
    if (!list) throw Exception(WideString(u"没有接收列表的参数。"));
    TProgressRun run(progress, u"正在加载，请稍后....");
    run.Start(20);
    const AnsiString sql =
        FormatSQL(AnsiString("SELECT * FROM ") + table.Table +
                      " WHERE KJYWRID = %d AND SKSSQQ = %q AND SKSSQZ = %q AND BBLB = %d",
                  {CurrentKJYWRID(), skssqq, skssqz, bblb});
    // A statement object of its own, not the host's shared query: a caller may be walking
    // the shared query's result when it loads its attachments.
    ComPtr<IDBQuery> query = NewQuery();
    if (!query->Open(ToWide(sql))) {
      if (errors) errors->AddError(kErrBusiness, u"执行数据库操作失败，请联系主管税务机关。");
      WideString reason;
      query->GetLastError(reason);
      LogErrorFmt(AnsiString(method) + "执行SQL[%s]异常：%s", {MaskSQLForLog(sql), reason});
      return -1;
    }
    if (!*list) ComPtr<IList>(MakeObject<TList>()).copy_to(list);
    (*list)->Clear();
    AppendRows(*query, **list, [] {
      ComPtr<TRow> row = NewObject<TRow>();
      return ComPtr<IBusinessObject>(row->AsBusinessObject());
    });
    query->Close();
    return 0;
  }, -1);
}

// The savers. Every row goes under the key the save deletes by, so that no row handed in can
// land where neither the next load nor the next save of that key reaches it. `insert` gives
// the INSERT of the row at an index, nothing for a nil entry. A failed statement, and a
// transaction that the host refuses to begin or to commit, answer -1 with what failed and the
// database's reason; anything raised is caught here and reported with code 1000001.
int32_t SaveAttachment(const char* method, const TAttachment& table, IErrorInfo* errors, const WideString& skssqq,
                       const WideString& skssqz, int32_t bblb, int32_t count,
                       const std::function<std::optional<AnsiString>(int32_t index, int32_t kjywrid)>& insert) {
  return GuardedCall(method, errors, [&] {
    const int32_t kjywrid = CurrentKJYWRID();
    ComPtr<IDBMechanism> db = HostDatabase();
    ComPtr<IDBQuery> command = NewCommand();
    auto failed = [&](const WideString& what, const AnsiString& sql, const WideString& reason) {
      LogErrorFmt(AnsiString(method) + "执行SQL[%s]失败：%s", {MaskSQLForLog(sql), reason});
      if (errors) errors->AddError(kErrBusiness, what + (reason.empty() ? WideString(u"。") : u"：" + reason));
      return -1;
    };
    auto failedStatement = [&](const WideString& what, const AnsiString& sql) {
      WideString reason;
      command->GetLastError(reason);
      return failed(what, sql, reason);
    };
    const WideString saving = WideString(u"保存") + table.Title + u"失败";

    std::optional<TDBTransaction> transaction;
    if (std::optional<WideString> reason = TransactionRefusal([&] { transaction.emplace(*db); }))
      return failed(saving, "BEGIN", *reason);
    const AnsiString remove =
        FormatSQL(AnsiString("DELETE FROM ") + table.Table +
                      " WHERE KJYWRID = %d AND SKSSQQ = %q AND SKSSQZ = %q AND BBLB = %d",
                  {kjywrid, skssqq, skssqz, bblb});
    if (!command->ExecSQL(ToWide(remove)))
      return failedStatement(WideString(u"删除") + table.Title + u"失败", remove);
    for (int32_t i = 0; i < count; ++i) {
      const std::optional<AnsiString> sql = insert(i, kjywrid);
      if (!sql) continue;
      if (!command->ExecSQL(ToWide(*sql)))
        return failedStatement(saving + u"（第" + IntToWide(i + 1) + u"行）", *sql);
    }
    if (std::optional<WideString> reason = TransactionRefusal([&] { transaction->Commit(); }))
      return failed(saving, "COMMIT", *reason);
    return 0;
  }, -1);
}

template <class IList, class IRow>
ComPtr<IRow> RowAt(IList& list, int32_t index) {
  ComPtr<IRow> row;
  list.GetItem(index, row.put());
  return row;
}

}  // namespace

ComPtr<ISRXXManager> GetSRXXManager() { return gSRXXManager.Get(); }

TSRXXManager::TSRXXManager() { FErrorInfo = NewErrorInfo(); }

void TSRXXManager::NewSRCKDLItem(ISRCKDLItem** out) { ComPtr<ISRCKDLItem>(NewObject<TSRCKDLItem>()).copy_to(out); }

void TSRXXManager::NewSRCKDLItems(ISRCKDLItems** out) {
  ComPtr<ISRCKDLItems>(MakeObject<TSRCKDLItems>()).copy_to(out);
}

void TSRXXManager::NewSRQYXTZCZSYItem(ISRQYXTZCZSYItem** out) {
  ComPtr<ISRQYXTZCZSYItem>(NewObject<TSRQYXTZCZSYItem>()).copy_to(out);
}

void TSRXXManager::NewSRQYXTZCZSYItems(ISRQYXTZCZSYItems** out) {
  ComPtr<ISRQYXTZCZSYItems>(MakeObject<TSRQYXTZCZSYItems>()).copy_to(out);
}

void TSRXXManager::NewSRMSSXItem(ISRMSSXItem** out) { ComPtr<ISRMSSXItem>(NewObject<TSRMSSXItem>()).copy_to(out); }

void TSRXXManager::NewSRMSSXItems(ISRMSSXItems** out) {
  ComPtr<ISRMSSXItems>(MakeObject<TSRMSSXItems>()).copy_to(out);
}

int32_t TSRXXManager::LoadDLCKQYSTCKQKList(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                           ISRCKDLItems** list, IProgressView* progress) {
  return LoadAttachment<ISRCKDLItems, TSRCKDLItems, TSRCKDLItem>("TSRXXManager.LoadDLCKQYSTCKQKList", kDLCK,
                                                                 FErrorInfo.get(), skssqq, skssqz, bblb, list,
                                                                 progress);
}

int32_t TSRXXManager::LoadQYXTZCZSYList(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                        ISRQYXTZCZSYItems** list, IProgressView* progress) {
  return LoadAttachment<ISRQYXTZCZSYItems, TSRQYXTZCZSYItems, TSRQYXTZCZSYItem>(
      "TSRXXManager.LoadQYXTZCZSYList", kQYXTZ, FErrorInfo.get(), skssqq, skssqz, bblb, list, progress);
}

int32_t TSRXXManager::LoadMSSXList(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                   ISRMSSXItems** list, IProgressView* progress) {
  return LoadAttachment<ISRMSSXItems, TSRMSSXItems, TSRMSSXItem>("TSRXXManager.LoadMSSXList", kMSSX,
                                                                 FErrorInfo.get(), skssqq, skssqz, bblb, list,
                                                                 progress);
}

int32_t TSRXXManager::SaveDLCKQYSTCKQKList(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                           ISRCKDLItems* list, IProgressView* /*progress*/) {
  const int32_t count = list ? list->GetCount() : 0;
  return SaveAttachment("TSRXXManager.SaveDLCKQYSTCKQKList", kDLCK, FErrorInfo.get(), skssqq, skssqz, bblb, count,
                        [&](int32_t i, int32_t kjywrid) -> std::optional<AnsiString> {
    ComPtr<ISRCKDLItem> row = RowAt<ISRCKDLItems, ISRCKDLItem>(*list, i);
    if (!row) return std::nullopt;
    WideString wyid, ckflx, hgckbgdh, ckfnsrsbh, ckfmc, ckfdah, zzlx, gj;
    row->GetWYID(wyid);
    row->GetCKFLX(ckflx);
    row->GetHGCKBGDH(hgckbgdh);
    row->GetCKFNSRSBH(ckfnsrsbh);
    row->GetCKFMC(ckfmc);
    row->GetCKFDAH(ckfdah);
    row->GetZZLX(zzlx);
    row->GetGJ(gj);
    return FormatSQL(
        "INSERT INTO ZEV_SCJY_DLCKQYSWTQKFB(KJYWRID, WYID, SKSSQQ, SKSSQZ, BBLB, CKFLX, HGCKBGDH, CKFNSRSBH, "
        "CKFMC, CKFDAH, CKJE, ZZLX, GJ) VALUES(%d, %q, %q, %q, %d, %q, %q, %q, %q, %q, %.2f, %q, %q)",
        {kjywrid, wyid, skssqq, skssqz, bblb, ckflx, hgckbgdh, ckfnsrsbh, ckfmc, ckfdah, row->GetCKJE(), zzlx, gj});
  });
}

int32_t TSRXXManager::SaveQYXTZCZSYList(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                        ISRQYXTZCZSYItems* list, IProgressView* /*progress*/) {
  const int32_t count = list ? list->GetCount() : 0;
  return SaveAttachment("TSRXXManager.SaveQYXTZCZSYList", kQYXTZ, FErrorInfo.get(), skssqq, skssqz, bblb, count,
                        [&](int32_t i, int32_t kjywrid) -> std::optional<AnsiString> {
    ComPtr<ISRQYXTZCZSYItem> row = RowAt<ISRQYXTZCZSYItems, ISRQYXTZCZSYItem>(*list, i);
    if (!row) return std::nullopt;
    WideString wyid, sbh, mc, djxh, lx, czrq;
    row->GetWYID(wyid);
    row->GetBDQYNSRSBH(sbh);
    row->GetBDQYNSRMC(mc);
    row->GetBDQYDJXH(djxh);
    row->GetBDQYLX(lx);
    row->GetCZRQ(czrq);
    return FormatSQL(
        "INSERT INTO ZEV_SCJY_QYXTZCZSYFB(KJYWRID, WYID, SKSSQQ, SKSSQZ, BBLB, BDQYNSRSBH, BDQYNSRMC, BDQYDJXH, "
        "BDQYLX, CZRQ, CZQDTZBL, CZHDTZBL, CZSL, CZDJ, CZSR, CZZCYZ, XGSF, CZSY) VALUES(%d, %q, %q, %q, %d, %q, "
        "%q, %q, %q, %q, %.2f, %.2f, %d, %.2f, %.2f, %.2f, %.2f, %.2f)",
        {kjywrid, wyid, skssqq, skssqz, bblb, sbh, mc, djxh, lx, czrq, row->GetCZQDTZBL(), row->GetCZHDTZBL(),
         row->GetCZSL(), row->GetCZDJ(), row->GetCZSR(), row->GetCZZCYZ(), row->GetXGSF(), row->GetCZSY()});
  });
}

int32_t TSRXXManager::SaveMSSXYList(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                    ISRMSSXItems* list, IProgressView* /*progress*/) {
  const int32_t count = list ? list->GetCount() : 0;
  return SaveAttachment("TSRXXManager.SaveMSSXYList", kMSSX, FErrorInfo.get(), skssqq, skssqz, bblb, count,
                        [&](int32_t i, int32_t kjywrid) -> std::optional<AnsiString> {
    ComPtr<ISRMSSXItem> row = RowAt<ISRMSSXItems, ISRMSSXItem>(*list, i);
    if (!row) return std::nullopt;
    WideString mssxdm, msxzdm;
    row->GetMSSXDM(mssxdm);
    row->GetMSXZDM(msxzdm);
    return FormatSQL(
        "INSERT INTO ZEV_SCJY_SRMSSXB(KJYWRID, SKSSQQ, SKSSQZ, BBLB, MSSXDM, MSXZDM, JMSE) "
        "VALUES(%d, %q, %q, %d, %q, %q, %.2f)",
        {kjywrid, skssqq, skssqz, bblb, mssxdm, msxzdm, row->GetJMSE()});
  });
}

int32_t TSRXXManager::HasHGCKSR(const WideString& skssqq, const WideString& skssqz, int32_t bblb, bool& has,
                                IProgressView* progress) {
  static constexpr const char* kMethod = "TSRXXManager.HasHGCKSR";
  return GuardedCall(kMethod, nullptr, [&] {
    if (FErrorInfo) FErrorInfo->Clear();
    if (skssqq.empty() || skssqz.empty()) return -1;
    TRemoteCall call;
    call.Code = u"NR036";
    call.Tag = kMethod;
    // A refused request hands on the network manager's own entries.
    call.LogSendFailure = false;
    call.ApplyNoAnswer = true;
    call.ProgressText = u"正在查询，请稍后....";
    call.FirstPosition = 20;
    call.Step = std::nullopt;

    ComPtr<ISuperObject> body = NewBodyObject();
    body->Put(u"skssqq", NewJsonString(skssqq).get());
    body->Put(u"skssqz", NewJsonString(skssqz).get());
    body->Put(u"ywlxDm", NewJsonString(bblb == 1 ? u"A061001031" : u"A061001032").get());

    bool exists = false;
    const bool ok = SendOneRequest(call, FErrorInfo.get(), progress, BodyText(body.get()),
                                   [&](ISuperObject* data, const TBatch&) {
      ComPtr<IBaseFuncs> funcs = GetBaseFuncs();
      if (!funcs) throw Exception(WideString(u"无法取得基础函数组件。"));
      WideString flag;
      funcs->GetJsonStr(data, u"ckbgdExist", flag);
      exists = SameText(flag, u"Y");
      return true;
    });
    if (!ok) return -1;
    has = exists;
    return 0;
  }, -1);
}

// ---- Registration ----

void RegisterSRXXManager() { RegisterServiceClassByIID(ISRXXManager::IID, &TSRXXManager::StaticClass()); }

void UnregisterSRXXManager() { UnregisterServiceClassByIID(ISRXXManager::IID); }

void InitTaxCommonUnit() {
  AddInitProc(&RegisterSRXXManager);
  AddFinalProc(&UnregisterSRXXManager);
}

}  // namespace tarnwick
