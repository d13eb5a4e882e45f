// Saving a declaration: its statements, the income attachments and per-person schedules, and the
// persons' declaration records of a period.
#include "../frame/f_DBAccessIntf.h"
#include "f_DeclarationIntf.h"

namespace tarnwick {

bool ExecuteSaveStatement(const char* method, IErrorInfo& errors, const char16_t* failure, const AnsiString& sql) {
  return ExecScheduleStatement(method, &errors, failure, sql) == 0;
}

bool SaveIncomeLists(IErrorInfo& errors, ISRXXManager& srxx, ISRCKDLItems* ckdl, ISRQYXTZCZSYItems* qyxtz,
                     ISRMSSXItems* mssx, const WideString& skssqq, const WideString& skssqz, int32_t bblb) {
  if (srxx.SaveDLCKQYSTCKQKList(skssqq, skssqz, bblb, ckdl, nullptr) != 0 ||
      srxx.SaveQYXTZCZSYList(skssqq, skssqz, bblb, qyxtz, nullptr) != 0 ||
      srxx.SaveMSSXYList(skssqq, skssqz, bblb, mssx, nullptr) != 0)
    return ServiceFailed(errors, srxx);
  return true;
}

bool DeletePersonSchedules(IErrorInfo& errors, IJMSXManager& jmsx, ISYJKBXManager& health, ISYYLBXManager& pension,
                           const TInvestorKey& key, int32_t bblb) {
  if (jmsx.DeleteJMSX(key.SKSSQQ, key.SKSSQZ, bblb, key.NSRID) != 0) return ServiceFailed(errors, jmsx);
  if (health.DeleteSYJKBX(key.SKSSQQ, key.SKSSQZ, bblb, key.NSRID) != 0) return ServiceFailed(errors, health);
  if (pension.DeleteSYYLBX(key.SKSSQQ, key.SKSSQZ, bblb, key.NSRID) != 0) return ServiceFailed(errors, pension);
  return true;
}

bool QueryDeclareInfosOf(ISCJYDecFeedManager& service, int32_t kind, const WideString& skssqq, const WideString& skssqz,
                         ComPtr<ISCJYDeclareInfos>& records) {
  service.NewDeclareInfos(records.put());
  ComPtr<IDeclareQuery> query;
  service.NewDeclareQuery(query.put());
  Required(query, u"申报记录查询条件");
  query->SetKind(kind);
  query->SetSKSSQQ(skssqq);
  query->SetSKSSQZ(skssqz);
  ISCJYDeclareInfos* held = records.detach();  // in-out: the service fills it or makes one
  const int32_t result = service.QueryDeclareInfos(&held, query.get(), 0);
  records.attach(held);
  return result != -1 && records;
}

void ReportToHost(ISCJYDecFeedManager& service) {
  ComPtr<IErrorInfo> theirs;
  service.GetErrorInfo(theirs.put());
  WideString text;
  if (theirs) theirs->GetErrorText(text);
  Required(GetAppService(), u"应用程序服务")->ReportError(text, 0);
}

}  // namespace tarnwick
