// Tax-preferred commercial health insurance of an investor: one row per policy and period of a
// person (table ZEV_SCJY_SYJKBXMXB), the list an investor row holds, and the service that
// loads, deletes, saves and makes them. The host calls every interface here by slot: the order
// of the operations is part of the contract.
#pragma once

#include <cstdint>

#include "../frame/f_BusinessIntf.h"
#include "../host/f_ErrorInfoIntf.h"
#include "../host/f_ProgressIntf.h"
#include "../platform/p_Json.h"

namespace tarnwick {

struct ISYJKBXItem : IBusinessObject {
  static constexpr TGUID IID = GuidFromText("{94CA9F0A-56C7-4F17-9048-EA451464B648}");
  using Parent = IBusinessObject;

  TW_GETSET(WideString, NSRID)
  // 1 prepayment declaration, 2 annual declaration.
  TW_GETSET(Integer, BBLB)
  TW_GETSET(WideString, SKSSQQ)
  TW_GETSET(WideString, SKSSQZ)
  // The policy's tax-preference identification code.
  TW_GETSET(WideString, SYSBM)
  // The date the policy takes effect, "yyyy-mm-dd".
  TW_GETSET(WideString, BDSXRQ)
  // Annual premium, monthly premium, the amount deducted in this period.
  TW_GETSET(Currency, NDBF)
  TW_GETSET(Currency, YDBF)
  TW_GETSET(Currency, JZBQKCJE)
};

// The reductions list carries the same identifier; nothing asks for either by it.
struct ISYJKBXItems : IItems {
  static constexpr TGUID IID = GuidFromText("{678D5BBA-EC98-43BC-B12C-FEF4B21E582F}");
  using Parent = IItems;

  // Nil outside the list.
  virtual void GetItem(int32_t index, ISYJKBXItem** out) = 0;
  // A bad index raises the list's index error.
  virtual void SetItem(int32_t index, ISYJKBXItem* item) = 0;
  // This list becomes new rows copied from source's rows (nil: empty). Never raises: a
  // failure is logged and ends the copying.
  virtual void Assign(ISYJKBXItems* source) = 0;
  // Exact sum of JZBQKCJE; 0 for an empty list.
  virtual Currency SumJZBQKCJE() = 0;
};

// The commercial health insurance service, registered under the text of its identifier and
// reached through GetSYJKBXManager. Integer results are 0 for success and -1 for failure with
// the message in the service's error information, which these operations never clear. An
// exception is logged under the operation's name and answers -1 with its message (code 1000001).
struct ISYJKBXManager : IBusinessObject {
  static constexpr TGUID IID = GuidFromText("{6143527D-BB9E-4F5E-B262-219F6B0FBAE9}");
  using Parent = IBusinessObject;

  virtual void GetErrorInfo(IErrorInfo** out) = 0;
  // The rows of every person of the current agent, period and report kind, in place of what
  // *items held (*items nil: a new list). The callers pick a person's rows themselves.
  virtual int32_t LoadSYJKBXItems(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                  ISYJKBXItems** items) = 0;
  // Checks one investor's rows: each row's own fields, and that no other person uses the same
  // policy code in the stored rows (any period) or in the declaration open for the row's report
  // kind (prepayment for 1, annual otherwise). 0, or -1 with the first failure's message.
  virtual int32_t CheckSYJKBX(ISYJKBXItems* items) = 0;
  // Deletes one person's rows of the period and report kind, inside the caller's transaction.
  virtual int32_t DeleteSYJKBX(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                               const WideString& nsrid) = 0;
  // Inserts the rows, all or none; the caller deletes the person's old rows first. After a
  // DeleteSYJKBX the rows go under the key it was given (its agent, person, period and report
  // kind), whatever key they carry; without one each row goes under its own person, period
  // and report kind, and a row without them fails the save with a message. A delete inside the
  // library's transactions counts only until their outermost one ends. An empty list (or nil)
  // writes nothing.
  virtual int32_t SaveSYJKBX(ISYJKBXItems* items) = 0;
  virtual void NewSYJKBXItem(ISYJKBXItem** out) = 0;
  virtual void NewSYJKBXItems(ISYJKBXItems** out) = 0;
  // A person's insurance payments of a year from the remote service ("NR032"): the reply's data
  // in *out, or -1 with a message and *out nil.
  virtual int32_t DownloadJFQK(const WideString& zrrdah, const WideString& year, ISuperObject** out,
                               IProgressView* progress) = 0;
};

// The commercial health insurance service: found, or created and registered, through the
// host's factory. Logs the failure under "[SYJKBXManager]" and answers nil when it cannot be
// had.
ComPtr<ISYJKBXManager> GetSYJKBXManager();

}  // namespace tarnwick
