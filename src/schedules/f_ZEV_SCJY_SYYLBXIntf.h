// Tax-deferred pension insurance of an investor: one row per insurance account and period of a
// person (table ZEV_SCJY_SYYLBXMXB), the list an investor row holds, and the service that
// loads, checks, deletes, saves and makes them. The host calls every interface here by slot:
// the order of the operations is part of the contract.
#pragma once

#include <cstdint>

#include "../frame/f_BusinessIntf.h"
#include "../host/f_ErrorInfoIntf.h"

namespace tarnwick {

struct ISYYLBXItem : IBusinessObject {
  static constexpr TGUID IID = GuidFromText("{D51715A3-452B-4F14-9503-EDBFAAFAF8B4}");
  using Parent = IBusinessObject;

  TW_GETSET(WideString, NSRID)
  // 1 prepayment declaration, 2 annual declaration.
  TW_GETSET(Integer, BBLB)
  TW_GETSET(WideString, SKSSQQ)
  TW_GETSET(WideString, SKSSQZ)
  // The pension account number and the four-digit declaration verification code.
  TW_GETSET(WideString, SYYLZHBH)
  TW_GETSET(WideString, BSJYM)
  // First and last month of the deduction, year and month in six characters ("201801").
  TW_GETSET(WideString, SBKCYF_Q)
  TW_GETSET(WideString, SBKCYF_Z)
  // Annual premium, monthly premium, the amount deducted in this period.
  TW_GETSET(Currency, NDBF)
  TW_GETSET(Currency, YDBF)
  TW_GETSET(Currency, BQKCJE)
};

struct ISYYLBXItems : IItems {
  static constexpr TGUID IID = GuidFromText("{54E7BE06-F60C-40E7-A6BB-B78127181F4E}");
  using Parent = IItems;

  // Nil outside the list.
  virtual void GetItem(int32_t index, ISYYLBXItem** out) = 0;
  // A bad index raises the list's index error.
  virtual void SetItem(int32_t index, ISYYLBXItem* item) = 0;
  // This list becomes new rows copied from source's rows (nil: empty). Never raises: a
  // failure is logged and ends the copying.
  virtual void Assign(ISYYLBXItems* source) = 0;
  // Exact sum of BQKCJE; 0 for an empty list.
  virtual Currency SumBQKCJE() = 0;
};

// The tax-deferred pension insurance service, registered under the text of its identifier and
// reached through GetSYYLBXManager. Integer results are 0 for success and -1 for failure with
// the message in the service's error information. Load, delete and save never clear it; an
// exception is logged under the operation's name and answers -1 with its message (code 1000001).
struct ISYYLBXManager : IBusinessObject {
  static constexpr TGUID IID = GuidFromText("{7EA1E07F-40B8-4F94-A0B1-3246D40140C5}");
  using Parent = IBusinessObject;

  virtual void GetErrorInfo(IErrorInfo** out) = 0;
  // The rows of every person of the current agent, period and report kind, in place of what
  // *items held (*items nil: a new list). The callers pick a person's rows themselves.
  virtual int32_t LoadSYYLBXItems(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                  ISYYLBXItems** items) = 0;
  // Checks one investor's rows before they are saved: each row's fields, repeated accounts,
  // and the period's total deduction against the cap. Clears the error information first;
  // -1 leaves exactly one message, naming the row ("【行n】") where a row fails.
  //   skssqq       not read (the host passes the period start)
  //   skssqz       the period end, "yyyy-mm-dd"; its month counts the months of the cap
  //   income, rate the income base of the cap is income × rate / 100
  virtual int32_t CheckSYYLBX(const WideString& skssqq, const WideString& skssqz, Currency income, Currency rate,
                              ISYYLBXItems* items) = 0;
  // Deletes one person's rows of the period and report kind, inside the caller's transaction.
  virtual int32_t DeleteSYYLBX(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                               const WideString& nsrid) = 0;
  // Inserts the rows, all or none; the caller deletes the person's old rows first. After a
  // DeleteSYYLBX the rows go under the key it was given (its agent, person, period and report
  // kind), whatever key they carry; without one each row goes under its own person, period
  // and report kind, and a row without them fails the save with a message. A delete inside the
  // library's transactions counts only until their outermost one ends. An empty list (or nil)
  // writes nothing.
  virtual int32_t SaveSYYLBX(ISYYLBXItems* items) = 0;
  virtual void NewSYYLBXItem(ISYYLBXItem** out) = 0;
  virtual void NewSYYLBXItems(ISYYLBXItems** out) = 0;
};

// The tax-deferred pension insurance service: found, or created and registered, through the
// host's factory. Logs the failure under "[SYYLBXManager]" and answers nil when it cannot be
// had.
ComPtr<ISYYLBXManager> GetSYYLBXManager();

}  // namespace tarnwick
