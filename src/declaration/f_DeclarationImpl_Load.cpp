// Reading a saved declaration: its first record and the schedules of every person of the period.
#include <optional>

#include "../frame/f_DBAccessIntf.h"
#include "f_DeclarationIntf.h"

namespace tarnwick {

bool ReadFirstRecord(const char* method, IErrorInfo& errors, const WideString& failure, const AnsiString& sql,
                     IBusinessObject& row) {
  const ComPtr<IDBQuery> query = OpenReportedQuery(method, &errors, failure, sql);
  if (!query) return false;
  const bool filled = query->Eof() || TRowFiller(*query, {method, &errors, sql}).Fill(row);
  query->Close();
  return filled;
}

namespace {

// The rows of the period from a schedule service's loader, into a new list of the service.
template <class S, class IList>
bool LoadPeriodRowsOf(IErrorInfo& errors, S& service, void (S::*newList)(IList**),
                      int32_t (S::*load)(const WideString&, const WideString&, int32_t, IList**),
                      const WideString& skssqq, const WideString& skssqz, int32_t bblb, ComPtr<IList>& loaded) {
  loaded = OutOf(&service, newList);
  IList* held = loaded.detach();
  const int32_t result = (service.*load)(skssqq, skssqz, bblb, &held);
  loaded.attach(held);
  if (result == -1) return ServiceFailed(errors, service);
  return true;
}

}  // namespace

bool LoadPeriodRows(IErrorInfo& errors, IJMSXManager& jmsx, const WideString& skssqq, const WideString& skssqz,
                    int32_t bblb, ComPtr<IJMSXItems>& loaded) {
  return LoadPeriodRowsOf(errors, jmsx, &IJMSXManager::NewJMSXItems, &IJMSXManager::LoadJMSXItems, skssqq, skssqz, bblb,
                          loaded);
}

bool LoadPeriodRows(IErrorInfo& errors, ISYJKBXManager& health, const WideString& skssqq, const WideString& skssqz,
                    int32_t bblb, ComPtr<ISYJKBXItems>& loaded) {
  return LoadPeriodRowsOf(errors, health, &ISYJKBXManager::NewSYJKBXItems, &ISYJKBXManager::LoadSYJKBXItems, skssqq,
                          skssqz, bblb, loaded);
}

bool LoadPeriodRows(IErrorInfo& errors, ISYYLBXManager& pension, const WideString& skssqq, const WideString& skssqz,
                    int32_t bblb, ComPtr<ISYYLBXItems>& loaded) {
  return LoadPeriodRowsOf(errors, pension, &ISYYLBXManager::NewSYYLBXItems, &ISYYLBXManager::LoadSYYLBXItems, skssqq,
                          skssqz, bblb, loaded);
}

}  // namespace tarnwick
