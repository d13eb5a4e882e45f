// The withholding agent's report on its holdings of equity investments: the holdings it has
// filed at the remote tax service, queried, filed and changed there. The report lives only at
// the remote service; nothing of it is stored here. The host calls every interface by slot:
// the order of the operations is part of the contract.
#pragma once

#include <cstdint>

#include "../frame/f_BusinessIntf.h"
#include "../host/f_ErrorInfoIntf.h"
#include "../host/f_ProgressIntf.h"

namespace tarnwick {

// The report period of a query, dates "yyyy-mm-dd".
struct ICYQYXTZQKBGQueryCondition : IBusinessObject {
  static constexpr TGUID IID = GuidFromText("{2CB90EDF-F43B-493D-87AC-AE24F7AF4F36}");
  using Parent = IBusinessObject;

  TW_GETSET(WideString, BGRQQ)
  TW_GETSET(WideString, BGRQZ)
};

// One reported holding. Each accessor reads or replaces its field and does nothing else.
struct ICYQYXTZQKBGItem : IBusinessObject {
  static constexpr TGUID IID = GuidFromText("{DEB523A9-09E8-422C-9176-A2E4B992FE71}");
  using Parent = IBusinessObject;

  // The serial number the remote service gave the filed holding; empty while it is not filed.
  TW_GET(WideString, QYXTZXXXH)
  // "Y" (any case): equity investments are held; anything else: none.
  TW_GET(WideString, SFCYQYXTZ)
  TW_GET(WideString, XGRQ)
  // Validity, start and end.
  TW_GET(WideString, YXQQ)
  TW_GET(WideString, YXQZ)
  TW_SET(WideString, QYXTZXXXH)
  TW_SET(WideString, SFCYQYXTZ)
  TW_SET(WideString, XGRQ)
  TW_SET(WideString, YXQQ)
  TW_SET(WideString, YXQZ)
  // The invested unit: its tax office, taxpayer number, name and registration number.
  TW_GET(WideString, BTZDWZGSWJGDM)
  TW_GET(WideString, BTZDWNSRSBH)
  TW_GET(WideString, BTZDWMC)
  TW_GET(WideString, BTZDWDJXH)
  // The share held, a ratio, and the cost of the holding.
  TW_GET(Double, CYBL)
  TW_GET(Currency, CYCB)
  TW_SET(WideString, BTZDWZGSWJGDM)
  TW_SET(WideString, BTZDWNSRSBH)
  TW_SET(WideString, BTZDWMC)
  TW_SET(WideString, BTZDWDJXH)
  TW_SET(Double, CYBL)
  TW_SET(Currency, CYCB)
};

struct ICYQYXTZQKBGItems : IItems {
  static constexpr TGUID IID = GuidFromText("{629C6B8E-7A88-452E-A2C5-5C1E820C2913}");
  using Parent = IItems;

  // Nil outside the list.
  virtual void GetItem(int32_t index, ICYQYXTZQKBGItem** out) = 0;
  // A bad index raises the list's index error.
  virtual void SetItem(int32_t index, ICYQYXTZQKBGItem* item) = 0;
};

// The equity-investment report service, registered under the text of its identifier; only the
// host makes and calls it. The three remote operations empty the error information first and
// answer -1 on failure: a refused request with the network manager's entries, a reply that
// does not answer with a message of code 1.
struct ICYQYXTZQKBGManager : IBusinessObject {
  static constexpr TGUID IID = GuidFromText("{70455548-946C-4C9E-991B-CB766AD96DC5}");
  using Parent = IBusinessObject;

  virtual void GetErrorInfo(IErrorInfo** out) = 0;
  // The holdings filed for the condition's report period (nil: every period) in place of what
  // *items held (*items nil: a new list). 0: holdings found; 1: none reported, with a message
  // of code 1. An exception is only logged.
  virtual int32_t QueryQyxtzxx(ICYQYXTZQKBGItems** items, ICYQYXTZQKBGQueryCondition* condition,
                               IProgressView* progress) = 0;
  // Files a holding not yet filed, or changes a filed one. 0 only when the remote service
  // confirms the filing with the holding's serial number, which the holding then carries;
  // on every failure the holding is left as it was. An exception is only logged.
  virtual int32_t SaveQyxtzxx(ICYQYXTZQKBGItem* item, IProgressView* progress) = 0;
  virtual void NewCYQYXTZQKBGQueryCondition(ICYQYXTZQKBGQueryCondition** out) = 0;
  virtual void NewCYQYXTZQKBGItem(ICYQYXTZQKBGItem** out) = 0;
  // Whether the agent holds equity investments at all, as the remote service has it. An
  // exception answers -1 with its message (code 1); holds is then false.
  virtual int32_t QuerySFCYQYXTZ(bool& holds, IProgressView* progress) = 0;
};

}  // namespace tarnwick
