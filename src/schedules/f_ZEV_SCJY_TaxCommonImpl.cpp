#include "f_ZEV_SCJY_TaxCommonImpl.h"

#include <functional>
#include <optional>
#include <utility>

#include "../frame/f_CommonIntf.h"
#include "../frame/f_DBAccessIntf.h"
#include "../frame/f_NetRequestImpl.h"
#include "../frame/f_ProgressImpl.h"
#include "../frame/f_ServiceIntf.h"
#include "../host/f_DBIntf.h"
#include "../host/f_GlobalAccessIntf.h"
#include "../host/f_ProgressIntf.h"
#include "../host/f_TaxNsrIntf.h"
#include "../module/TarnwickUnits.h"
#include "../platform/p_Json.h"

namespace tarnwick {

namespace {

// A row's Verify: -1 with the first failing rule's message in msg, or 0 with msg as it was. A
// check that raises (a host service it cannot do without) fails with the exception's message,
// logged under the method: Verify never raises.
int32_t AnswerVerify(const char* method, WideString& msg, const std::function<TRuleResult()>& rules) {
  TRuleResult failure;
  try {
    failure = rules();
  } catch (...) {
    ReportCaughtException(method, nullptr);
    failure = CurrentExceptionMessage();
  }
  if (!failure) return 0;
  msg = std::move(*failure);
  return -1;
}

}  // namespace

// ---- Rows ----

int32_t TSRCKDLItem::Verify(IInterface* /*context*/, WideString& msg) {
  return AnswerVerify("TSRCKDLItem.Verify", msg, [this] { return Check(); });
}

TRuleResult TSRCKDLItem::Check() {
  if (CKFLX.empty()) return FailsWith(u"请选择实际委托出口方类型");
  if (HGCKBGDH.empty()) return FailsWith(u"请输入海关出口报关单号");
  if (CKJE <= Currency()) return FailsWith(u"请输入出口金额");
  if (CKFMC.empty()) return FailsWith(u"请输入实际委托出口方名称");
  if (CKFLX == u"1") return CKFNSRSBH.empty() ? FailsWith(u"实际委托出口方纳税人识别号") : Passes();
  if (CKFLX != u"0") return Passes();
  if (ZZLX.empty()) return FailsWith(u"请输入实际委托出口方身份证件类型");
  if (CKFNSRSBH.empty()) return FailsWith(u"请输入实际委托出口方身份证件号码");
  if (GJ.empty()) return FailsWith(u"请输入实际委托出口方国籍（地区）");
  return CheckPerson();
}

TRuleResult TSRCKDLItem::CheckPerson() {
  ComPtr<ITaxNsrManager> persons = Required(GetTaxNsrManager(), u"纳税人信息管理组件");
  ComPtr<IBaseFuncs> funcs = Required(GetBaseFuncs(), u"基础函数组件");
  ComPtr<INsrItem> person;
  persons->NewNsrItem(person.put());
  if (!person) throw Exception(u"无法建立纳税人信息。");
  person->SetXM(CKFMC);
  person->SetZZLX(ZZLX);
  person->SetZZHM(CKFNSRSBH);
  person->SetGJ(GJ);
  // The register's rules of the person's four fields, asked in this order.
  static const char16_t* const kProps[] = {u"XM", u"ZZLX", u"ZZHM", u"GJ"};
  for (const char16_t* prop : kProps) {
    WideString rule, unused;
    funcs->GetVerifyRule(u"VERIFY_PROP", prop, rule);
    if (person->VerifyProp(rule, unused) != 0) {
      WideString text;
      ComPtr<IErrorInfo> errors;
      person->GetErrorInfo(errors.put());
      if (errors) errors->GetErrorText(text);
      return FailsWith(std::move(text));
    }
  }
  if (person->CheckZZLXWithGJ(ZZLX, GJ) == -1) return FailsWith(u"证件类型与国籍(地区)不匹配，请确认。");
  return Passes();
}

int32_t TSRQYXTZCZSYItem::Verify(IInterface* /*context*/, WideString& msg) {
  msg.clear();
  return AnswerVerify("TSRQYXTZCZSYItem.Verify", msg, [this] { return Check(); });
}

TRuleResult TSRQYXTZCZSYItem::Check() {
  const bool listed = BDQYLX == u"0";
  if (BDQYLX.empty()) return FailsWith(u"请选择是否为上市公司或新三板企业");
  if (BDQYNSRSBH.empty())
    return FailsWith(u"请输入" + WideString(listed ? u"股票代码" : u"权益性投资标的企业纳税人识别号"));
  if (listed && !Required(GetBaseFuncs(), u"基础函数组件")->IsAlphaNumeric(ToAnsi(BDQYNSRSBH)))
    return FailsWith(u"股票代码只允许输入数字或字母");
  if (BDQYNSRMC.empty()) return FailsWith(u"请输入" + WideString(listed ? u"股票名称" : u"权益性投资标的企业名称"));
  if (CZRQ.empty()) return FailsWith(u"请选择处置日期");
  // Dates are "yyyy-mm-dd" texts, so text order is date order; both ends belong to the period.
  if (CZRQ < SKSSQQ || CZRQ > SKSSQZ) return FailsWith(u"处置日期不可超过税款属期限范围内");
  if (CZQDTZBL < 0) return FailsWith(u"处置前的投资比例不能小于0");
  if (CZQDTZBL > 100) return FailsWith(u"处置前的投资比例不能大于100%");
  if (CZHDTZBL > 100) return FailsWith(u"处置后的投资比例不能大于100%");
  if (CZQDTZBL < CZHDTZBL) return FailsWith(u"处置前的投资比例不可小于处置后的投资比例，请修改");
  if (listed) {
    if (CZSL <= 0) return FailsWith(u"处置数量必须大于0");
    if (CZDJ <= Currency()) return FailsWith(u"处置单价必须大于0");
  } else if (CZSR < Currency()) {
    return FailsWith(u"处置收入不能小于0");
  }
  if (CZZCYZ < Currency()) return FailsWith(u"处置资产原值不能小于0");
  if (XGSF < Currency()) return FailsWith(u"相关税费不能小于0");
  return Passes();
}

int32_t TSRMSSXItem::Verify(IInterface* /*context*/, WideString& msg) {
  return AnswerVerify("TSRMSSXItem.Verify", msg, [this] { return Check(); });
}

TRuleResult TSRMSSXItem::Check() {
  if (MSSXDM.empty()) return FailsWith(u"请选择免税事项");
  if (MSXZDM.empty()) return FailsWith(u"请选择免税性质");
  if (JMSE <= Currency()) return FailsWith(u"请输入免税收入");
  return Passes();
}

// ---- The income attachments service ----

namespace {

TServiceAccessor<ISRXXManager> gSRXXManager({ISRXXManager::IID, u"创建生产经营公共信息管理接口失败！",
                                             u"[f_ZEV_SCJY_TaxCommonIntf]"});

// The INSERT of one row of each attachment. The key columns (agent, period, report kind) come
// from the save, the others from the row's properties; amounts and ratios are written with two
// decimals.
const TRowWriter kDLCKRow("INSERT INTO", "ZEV_SCJY_DLCKQYSWTQKFB",
                          {{"KJYWRID"},
                           {"WYID"},
                           {"SKSSQQ"},
                           {"SKSSQZ"},
                           {"BBLB"},
                           {"CKFLX"},
                           {"HGCKBGDH"},
                           {"CKFNSRSBH"},
                           {"CKFMC"},
                           {"CKFDAH"},
                           {"CKJE"},
                           {"ZZLX"},
                           {"GJ"}});
const TRowWriter kQYXTZRow("INSERT INTO", "ZEV_SCJY_QYXTZCZSYFB",
                           {{"KJYWRID"},
                            {"WYID"},
                            {"SKSSQQ"},
                            {"SKSSQZ"},
                            {"BBLB"},
                            {"BDQYNSRSBH"},
                            {"BDQYNSRMC"},
                            {"BDQYDJXH"},
                            {"BDQYLX"},
                            {"CZRQ"},
                            {"CZQDTZBL", "%16.2f"},
                            {"CZHDTZBL", "%16.2f"},
                            {"CZSL"},
                            {"CZDJ"},
                            {"CZSR"},
                            {"CZZCYZ"},
                            {"XGSF"},
                            {"CZSY"}});
const TRowWriter kMSSXRow("INSERT INTO", "ZEV_SCJY_SRMSSXB",
                          {{"KJYWRID"}, {"SKSSQQ"}, {"SKSSQZ"}, {"BBLB"}, {"MSSXDM"}, {"MSXZDM"}, {"JMSE"}});

// One attachment: its name in the messages and the writer of its rows (and its table).
struct TAttachment {
  const char16_t* Title;
  const TRowWriter& Row;

  const char* Table() const { return Row.Table(); }
};
const TAttachment kDLCK{u"委托代理出口收入", kDLCKRow};
const TAttachment kQYXTZ{u"权益性投资处置收益", kQYXTZRow};
const TAttachment kMSSX{u"免税收入", kMSSXRow};

// The loaders' body: the rows of one attachment's key in place of what *list held. Not
// LoadScheduleRows: a failed query is reported with the attachments' own message and log line.
template <class TList, class TRow, class IList>
int32_t LoadAttachment(const char* method, const TAttachment& table, IErrorInfo& errors, const WideString& skssqq,
                       const WideString& skssqz, int32_t bblb, IList** list, IProgressView* progress) {
  errors.Clear();
  if (skssqq.empty() || skssqz.empty()) return -1;
  if (!list) throw Exception(u"没有接收列表的参数。");
  TProgressRun run(progress, u"正在加载，请稍后....");
  run.Start(20);
  const AnsiString sql = FormatSQL(AnsiString("SELECT * FROM ") + table.Table() +
                                       " WHERE KJYWRID = %d AND SKSSQQ = %q AND SKSSQZ = %q AND BBLB = %d",
                                   {CurrentKJYWRID(), skssqq, skssqz, bblb});
  // A statement object of its own, not the host's shared query: a caller may be walking the
  // shared query's result when it loads its attachments.
  ComPtr<IDBQuery> query = NewQuery();
  if (!query->Open(ToWide(sql))) {
    errors.AddError(kErrBusiness, u"执行数据库操作失败，请联系主管税务机关。");
    WideString reason;
    query->GetLastError(reason);
    LogErrorFmt(AnsiString(method) + "执行SQL[%s]异常：%s", {MaskSQLForLog(sql), reason});
    return -1;
  }
  if (!*list) ComPtr<IList>(MakeObject<TList>()).copy_to(list);
  (*list)->Clear();
  const bool filled =
      AppendRows(*query, **list, [] { return ComPtr<IBusinessObject>(NewObject<TRow>()->AsBusinessObject()); },
                 {method, &errors, sql});
  query->Close();
  return filled ? 0 : -1;
}

// The savers' body: the stored rows of the key become exactly the list's rows (nil entries
// skipped), all or none. Every row goes under the key the save deletes by, so that no row handed
// in can land where neither the next load nor the next save of that key reaches it. Not
// InsertScheduleRows: the DELETE belongs to the same transaction, and a failed statement's
// message names the statement (the delete, or the row) and the database's reason.
int32_t SaveAttachment(const char* method, const TAttachment& table, IErrorInfo& errors, const WideString& skssqq,
                       const WideString& skssqz, int32_t bblb, IItems* list) {
  const int32_t kjywrid = CurrentKJYWRID();
  ComPtr<IDBMechanism> db = HostDatabase();
  ComPtr<IDBQuery> command = NewCommand();
  auto withReason = [](const WideString& what, const WideString& reason) {
    return what + (reason.empty() ? WideString(u"。") : u"：" + reason);
  };
  auto failed = [&](const WideString& what, const AnsiString& sql) {
    WideString reason;
    command->GetLastError(reason);
    LogErrorFmt(AnsiString(method) + "执行SQL[%s]失败：%s", {MaskSQLForLog(sql), reason});
    errors.AddError(kErrBusiness, withReason(what, reason));
    return -1;
  };
  const WideString saving = WideString(u"保存") + table.Title + u"失败";
  auto refused = [&](const WideString& reason) {
    ReportRefusedTransaction(method, &errors, withReason(saving, reason), reason);
    return -1;
  };

  std::optional<TDBTransaction> transaction;
  if (std::optional<WideString> reason = TransactionRefusal([&] { transaction.emplace(*db); })) return refused(*reason);
  const AnsiString remove = FormatSQL(
      AnsiString("DELETE FROM ") + table.Table() + " WHERE KJYWRID = %d AND SKSSQQ = %q AND SKSSQZ = %q AND BBLB = %d",
      {kjywrid, skssqq, skssqz, bblb});
  if (!command->ExecSQL(ToWide(remove))) return failed(WideString(u"删除") + table.Title + u"失败", remove);
  const TKeyValue key[] = {{"KJYWRID", kjywrid}, {"SKSSQQ", skssqq}, {"SKSSQZ", skssqz}, {"BBLB", bblb}};
  for (int32_t i = 0; list && i < list->GetCount(); ++i) {
    ComPtr<IInterface> entry;
    list->Get(i, entry.put());
    if (!entry) continue;
    const AnsiString insert = table.Row.Statement(*entry.as<IBusinessObject>(), key);
    if (!command->ExecSQL(ToWide(insert))) return failed(saving + u"（第" + IntToWide(i + 1) + u"行）", insert);
  }
  if (std::optional<WideString> reason = TransactionRefusal([&] { transaction->Commit(); })) return refused(*reason);
  return 0;
}

}  // namespace

ComPtr<ISRXXManager> GetSRXXManager() { return gSRXXManager.Get(); }

void TSRXXManager::NewSRCKDLItem(ISRCKDLItem** out) { ComPtr<ISRCKDLItem>(NewObject<TSRCKDLItem>()).copy_to(out); }

void TSRXXManager::NewSRCKDLItems(ISRCKDLItems** out) { ComPtr<ISRCKDLItems>(MakeObject<TSRCKDLItems>()).copy_to(out); }

void TSRXXManager::NewSRQYXTZCZSYItem(ISRQYXTZCZSYItem** out) {
  ComPtr<ISRQYXTZCZSYItem>(NewObject<TSRQYXTZCZSYItem>()).copy_to(out);
}

void TSRXXManager::NewSRQYXTZCZSYItems(ISRQYXTZCZSYItems** out) {
  ComPtr<ISRQYXTZCZSYItems>(MakeObject<TSRQYXTZCZSYItems>()).copy_to(out);
}

void TSRXXManager::NewSRMSSXItem(ISRMSSXItem** out) { ComPtr<ISRMSSXItem>(NewObject<TSRMSSXItem>()).copy_to(out); }

void TSRXXManager::NewSRMSSXItems(ISRMSSXItems** out) { ComPtr<ISRMSSXItems>(MakeObject<TSRMSSXItems>()).copy_to(out); }

int32_t TSRXXManager::LoadDLCKQYSTCKQKList(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                           ISRCKDLItems** list, IProgressView* progress) {
  static constexpr const char* kMethod = "TSRXXManager.LoadDLCKQYSTCKQKList";
  return Guarded(kMethod, [&] {
    return LoadAttachment<TSRCKDLItems, TSRCKDLItem>(kMethod, kDLCK, *FErrorInfo, skssqq, skssqz, bblb, list, progress);
  });
}

int32_t TSRXXManager::LoadQYXTZCZSYList(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                        ISRQYXTZCZSYItems** list, IProgressView* progress) {
  static constexpr const char* kMethod = "TSRXXManager.LoadQYXTZCZSYList";
  return Guarded(kMethod, [&] {
    return LoadAttachment<TSRQYXTZCZSYItems, TSRQYXTZCZSYItem>(kMethod, kQYXTZ, *FErrorInfo, skssqq, skssqz, bblb, list,
                                                               progress);
  });
}

int32_t TSRXXManager::LoadMSSXList(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                   ISRMSSXItems** list, IProgressView* progress) {
  static constexpr const char* kMethod = "TSRXXManager.LoadMSSXList";
  return Guarded(kMethod, [&] {
    return LoadAttachment<TSRMSSXItems, TSRMSSXItem>(kMethod, kMSSX, *FErrorInfo, skssqq, skssqz, bblb, list, progress);
  });
}

int32_t TSRXXManager::SaveDLCKQYSTCKQKList(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                           ISRCKDLItems* list, IProgressView* /*progress*/) {
  static constexpr const char* kMethod = "TSRXXManager.SaveDLCKQYSTCKQKList";
  return Guarded(kMethod, [&] { return SaveAttachment(kMethod, kDLCK, *FErrorInfo, skssqq, skssqz, bblb, list); });
}

int32_t TSRXXManager::SaveQYXTZCZSYList(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                        ISRQYXTZCZSYItems* list, IProgressView* /*progress*/) {
  static constexpr const char* kMethod = "TSRXXManager.SaveQYXTZCZSYList";
  return Guarded(kMethod, [&] { return SaveAttachment(kMethod, kQYXTZ, *FErrorInfo, skssqq, skssqz, bblb, list); });
}

int32_t TSRXXManager::SaveMSSXYList(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                    ISRMSSXItems* list, IProgressView* /*progress*/) {
  static constexpr const char* kMethod = "TSRXXManager.SaveMSSXYList";
  return Guarded(kMethod, [&] { return SaveAttachment(kMethod, kMSSX, *FErrorInfo, skssqq, skssqz, bblb, list); });
}

int32_t TSRXXManager::HasHGCKSR(const WideString& skssqq, const WideString& skssqz, int32_t bblb, bool& has,
                                IProgressView* progress) {
  static constexpr const char* kMethod = "TSRXXManager.HasHGCKSR";
  return Guarded(kMethod, [&] {
    FErrorInfo->Clear();
    if (skssqq.empty() || skssqz.empty()) return -1;
    const TRemoteCall call{.Code = u"NR036",
                           .Tag = kMethod,
                           // A refused request hands on the network manager's own entries.
                           .LogSendFailure = false,
                           // An exception while reading the answer says what failed, as every -1
                           // of this service does.
                           .ReportExceptions = true,
                           .ApplyNoAnswer = true,
                           .ProgressText = u"正在查询，请稍后....",
                           .Step = std::nullopt};

    ComPtr<ISuperObject> body = NewBodyObject();
    body->Put(u"skssqq", NewJsonString(skssqq).get());
    body->Put(u"skssqz", NewJsonString(skssqz).get());
    body->Put(u"ywlxDm", NewJsonString(bblb == 1 ? u"A061001031" : u"A061001032").get());

    bool exists = false;
    const bool ok =
        SendOneRequest(call, FErrorInfo.get(), progress, BodyText(body.get()), [&](ISuperObject* data, const TBatch&) {
          WideString flag;
          Required(GetBaseFuncs(), u"基础函数组件")->GetJsonStr(data, u"ckbgdExist", flag);
          exists = SameText(flag, u"Y");
          return true;
        });
    if (!ok) return -1;
    has = exists;
    return 0;
  });
}

// ---- Registration ----

void InitTaxCommonUnit() { AddServiceUnit<ISRXXManager, TSRXXManager>(); }

}  // namespace tarnwick
