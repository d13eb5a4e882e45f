// The reductions and exemptions of an investor: the reduction rows claimed in a declaration,
// the individual-business reduction items the remote service reports, the fixed table of
// talent reliefs and its calculation input, the tax-treaty benefit item, and the reductions
// service that stores them (tables ZEV_SCJY_JMSXB and ZEV_SCJY_SSXDSXB), checks and calculates
// them. The host and both declarations call every interface here by slot: the order of the
// operations is part of the contract.
//
// In-out ("var") interface parameters are T**: on entry nil or a reference the caller hands
// over; when the operation puts another object in its place it releases the one handed in and
// stores a counted reference to the new one, which the caller then owns.
#pragma once

#include <cstdint>

#include "../frame/f_BusinessIntf.h"
#include "../host/f_ErrorInfoIntf.h"
#include "../host/f_ProgressIntf.h"
#include "../host/f_ServiceFactoryIntf.h"
#include "../host/f_TaxNsrIntf.h"

namespace tarnwick {

// The prepaid-tax item of an investor (declared with the prepaid-tax information).
struct IYJXXItem;

// One reduction row of an investor in one declaration (a row of ZEV_SCJY_JMSXB).
struct IJMSXItem : IBusinessObject {
  static constexpr TGUID IID = GuidFromText("{7BBD1485-29F7-4BD4-9D23-E17C15C421F4}");
  using Parent = IBusinessObject;

  TW_GETSET(WideString, NSRID)
  TW_GETSET(Integer, BBLB)
  TW_GETSET(WideString, SKSSQQ)
  TW_GETSET(WideString, SKSSQZ)
  TW_GETSET(WideString, JMSXDM)
  TW_GETSET(WideString, JMXZDM)
  TW_GETSET(Currency, JMSE)
};

struct IJMSXItems : IItems {
  static constexpr TGUID IID = GuidFromText("{678D5BBA-EC98-43BC-B12C-FEF4B21E582F}");
  using Parent = IItems;

  // Nil when the index is outside the list.
  virtual void GetItem(int32_t index, IJMSXItem** out) = 0;
  // A bad index raises the list's index error.
  virtual void SetItem(int32_t index, IJMSXItem* item) = 0;
  // This list becomes a list of new rows equal to the rows of source (nil: empty; itself: as it
  // is). Never raises: a failure is logged and the list stays as it was.
  virtual void Assign(IJMSXItems* source) = 0;
  // The LAST row whose item and nature codes both equal the given ones, letter case ignored;
  // nil when none.
  virtual void FindByJMSXDMAndJMXZDM(const WideString& jmsxdm, const WideString& jmxzdm, IJMSXItem** out) = 0;
  // Exact sum of JMSE over all rows; 0 for an empty list.
  virtual Currency SumJMSE() = 0;
};

// An individual-business reduction item as the remote service reports it, with the amount
// still deductible.
struct IGTGSJMSXItem : IBusinessObject {
  static constexpr TGUID IID = GuidFromText("{955163EC-03A6-4D9D-A4E1-06DBC75D6519}");
  using Parent = IBusinessObject;

  TW_GET(WideString, JMSXDM)
  TW_GET(WideString, JMXZDM)
  TW_GET(Currency, SYKKCJE)
  TW_SET(WideString, JMSXDM)
  TW_SET(WideString, JMXZDM)
  TW_SET(Currency, SYKKCJE)
};

// The item codes of the two individual-business reductions that share one deductible limit.
inline constexpr const char16_t* kJointJMSXDM1 = u"SXA031901046";
inline constexpr const char16_t* kJointJMSXDM2 = u"SXA031901029";

struct IGTGSJMSXItems : IItems {
  static constexpr TGUID IID = GuidFromText("{B64F747D-B0DF-4148-A936-CC402A088221}");
  using Parent = IItems;

  virtual void GetItem(int32_t index, IGTGSJMSXItem** out) = 0;
  virtual void SetItem(int32_t index, IGTGSJMSXItem* item) = 0;
  // The FIRST item of that item code, letter case ignored; nil when none.
  virtual void FindByJMSXDM(const WideString& jmsxdm, IGTGSJMSXItem** out) = 0;
  // Whether both items of the shared limit (kJointJMSXDM1 and kJointJMSXDM2) are listed.
  virtual bool HasJointJMSX() = 0;
  // The shared limit: the larger SYKKCJE of the two (the last item of each code counts); 0
  // unless both are listed.
  virtual Currency GetJointSYKKCJE() = 0;
};

// One row of the fixed table of reliefs for high-end and scarce talents.
struct IGDRCJMSXItem : IBusinessObject {
  static constexpr TGUID IID = GuidFromText("{6BDA50C9-6E45-4A8B-8CF9-EA1D595D6F66}");
  using Parent = IBusinessObject;

  TW_GET(Boolean, CanEdit)
  TW_GET(WideString, JMSXDM)
  TW_GET(WideString, JMXZDM)
  TW_GET(WideString, SWJGDM)
  TW_GET(WideString, YWLXDM)
  TW_SET(Boolean, CanEdit)
  TW_SET(WideString, JMSXDM)
  TW_SET(WideString, JMXZDM)
  TW_SET(WideString, SWJGDM)
  TW_SET(WideString, YWLXDM)
};

struct IGDRCJMSXItems : IItems {
  static constexpr TGUID IID = GuidFromText("{1D403B6E-1310-48AC-B2BF-4C9CB892C738}");
  using Parent = IItems;

  virtual void GetItem(int32_t index, IGDRCJMSXItem** out) = 0;
  virtual void SetItem(int32_t index, IGDRCJMSXItem* item) = 0;
  // The FIRST row of that item code, respectively business-type code, letter case ignored;
  // nil when none.
  virtual void FindByJMSXDM(const WideString& jmsxdm, IGDRCJMSXItem** out) = 0;
  virtual void FindByYWLXDM(const WideString& ywlxdm, IGDRCJMSXItem** out) = 0;
};

// The input of the talent-relief calculation.
struct IGDRCJMSECALItem : IBusinessObject {
  static constexpr TGUID IID = GuidFromText("{CA7F0DFE-252A-4DF2-8FAA-C5250A24496B}");
  using Parent = IBusinessObject;

  TW_GET(WideString, JMSXDM)
  TW_GET(Currency, YNSE)
  TW_GET(Currency, YNSSDE)
  TW_SET(WideString, JMSXDM)
  TW_SET(Currency, YNSE)
  TW_SET(Currency, YNSSDE)
};

// The tax-treaty benefit one investor claims in one declaration (a row of ZEV_SCJY_SSXDSXB).
// It carries the person's taxpayer record, from which it reads the treaty country code
// (XDGJDM, read only, not stored); SSXDMCJTK always reads as the code dictionary's name of the
// treaty SSXDDM, whatever was set.
struct ISSXDItem : IBusinessObject {
  static constexpr TGUID IID = GuidFromText("{50FEAEDB-2957-4B26-A3FF-F08974B2FEAF}");
  using Parent = IBusinessObject;

  TW_GET(WideString, DZYX)
  TW_GET(WideString, JMG_LXDH)
  TW_GET(WideString, JMG_LXDZ)
  TW_GET(WideString, JMG_MC)
  TW_GET(WideString, JMG_NSRSBH)
  TW_GET(WideString, JMG_YZBM)
  TW_GET(WideString, LXDZ_JD)
  TW_GET(WideString, LXDZ_QX)
  TW_GET(WideString, LXDZ_SHENG)
  TW_GET(WideString, LXDZ_SHI)
  TW_GET(WideString, LXDZ_XXDZ)
  TW_GET(WideString, SFQDZM)
  TW_GET(WideString, SM)
  TW_GET(Currency, SRE)
  TW_GET(WideString, YZBM)
  TW_GET(WideString, ZCBH)
  TW_GET(WideString, SKSSQQ)
  TW_GET(WideString, SKSSQZ)
  TW_GET(WideString, SSXDDM)
  TW_GET(WideString, SSXDTK)
  TW_GET(WideString, SSXDJMSXDM)
  TW_GET(WideString, SSXDJMXZDM)
  TW_GET(Integer, KJYWRID)
  // The person's taxpayer record; nil when the item has none.
  virtual void GetNsrItem(INsrItem** out) = 0;
  TW_GET(WideString, NSRID)
  TW_GET(WideString, XDNR)
  TW_GET(WideString, XDGJDM)
  TW_GET(WideString, SSXDMCJTK)
  TW_GET(Currency, JMSE)
  TW_GET(Integer, BBLB)

  TW_SET(Integer, BBLB)
  TW_SET(Integer, KJYWRID)
  // Replaces the record reference; nil allowed.
  virtual void SetNsrItem(INsrItem* item) = 0;
  TW_SET(WideString, NSRID)
  TW_SET(WideString, XDNR)
  TW_SET(WideString, SSXDMCJTK)
  TW_SET(Currency, JMSE)
  TW_SET(WideString, SSXDDM)
  TW_SET(WideString, SSXDTK)
  TW_SET(WideString, SSXDJMSXDM)
  TW_SET(WideString, SSXDJMXZDM)
  TW_SET(WideString, SKSSQQ)
  TW_SET(WideString, SKSSQZ)
  TW_SET(WideString, ZCBH)
  TW_SET(WideString, DZYX)
  TW_SET(WideString, JMG_LXDH)
  TW_SET(WideString, JMG_LXDZ)
  TW_SET(WideString, JMG_MC)
  TW_SET(WideString, JMG_NSRSBH)
  TW_SET(WideString, JMG_YZBM)
  TW_SET(WideString, LXDZ_JD)
  TW_SET(WideString, LXDZ_QX)
  TW_SET(WideString, LXDZ_SHENG)
  TW_SET(WideString, LXDZ_SHI)
  TW_SET(WideString, LXDZ_XXDZ)
  TW_SET(WideString, SFQDZM)
  TW_SET(WideString, SM)
  TW_SET(Currency, SRE)
  TW_SET(WideString, YZBM)

  TW_GETSET(Integer, UPDATESTATUS)
  TW_GETSET(WideString, JMG_DQ)
  TW_GETSET(WideString, ZWMC)
  TW_GETSET(WideString, LXDH)
};

// The reductions service, registered under the text of its identifier and reached through
// GetJMSXManager. Integer results are 0 for success and -1 for failure with the message in
// the service's error information (GetErrorInfo), unless an operation says otherwise. The
// service never clears its error information in its storage operations: entries stay until a
// caller clears them.
struct IJMSXManager : IBusinessObject {
  static constexpr TGUID IID = GuidFromText("{51D4702A-CC47-4629-98DC-89D2EEC54832}");
  using Parent = IBusinessObject;

  // The service's own error information, the same object on every call.
  virtual void GetErrorInfo(IErrorInfo** out) = 0;
  // The reduction rows of every person of the current agent, period and report kind, as new
  // rows, in place of what the list held (*items nil: a new list is made).
  virtual int32_t LoadJMSXItems(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                IJMSXItems** items) = 0;
  // Validates one investor's rows: 0, -1 after a failed rule or a caught failure (each with
  // its message), 4 when only a warning is due.
  virtual int32_t CheckJMSX(int32_t bblb, IJMSXItems* items, IGTGSJMSXItems* gtgsItems) = 0;
  // Deletes one person's rows of the period and report kind, inside the caller's transaction.
  virtual int32_t DeleteJMSX(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                             const WideString& nsrid) = 0;
  // Inserts the rows, in a transaction of its own (all or none); the caller deletes the
  // person's old rows first. After a DeleteJMSX the rows go under the key it was given (its
  // agent, person, period and report kind), whatever key they carry; without one each row
  // goes under its own, and a row without a person, period or report kind fails the save. A
  // delete inside the library's transactions counts only until their outermost one ends.
  virtual int32_t SaveJMSX(IJMSXItems* items) = 0;
  virtual void NewJMSXItem(IJMSXItem** out) = 0;
  virtual void NewJMSXItems(IJMSXItems** out) = 0;
  // A new treaty item of the current agent with an empty taxpayer record.
  virtual void NewSSXDItem(ISSXDItem** out) = 0;
  // Writes (or, with UPDATESTATUS 2, deletes) the person's treaty row of the item's period
  // and report kind, under the current agent. 0 without writing for an item that claims no
  // treaty benefit and names no person of the register; -1 with a message for one that
  // claims a benefit for nobody or for a person the register does not know.
  virtual int32_t SaveSSXD(ISSXDItem* item) = 0;
  // *item becomes a new treaty item carrying the person's taxpayer record, filled from the
  // stored row when there is one.
  virtual int32_t LoadSSXDItem(const WideString& nsrid, const WideString& skssqq, const WideString& skssqz,
                               int32_t bblb, ISSXDItem** item) = 0;
  // Deletes one person's treaty row, inside the caller's transaction.
  virtual int32_t DeleteSSXD(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                             const WideString& nsrid) = 0;
  // The halved levy of individual businesses: 1 when the relief row changed, 0 when not.
  virtual int32_t CalcGtgshGbzs(IJMSXItems* items, Currency ynssde, Currency otherJmse) = 0;
  virtual bool IsGtgshJbzsQY(const WideString& skssqq, const WideString& skssqz) = 0;
  // The names of the reduction items selectable in the period, one per line.
  virtual void InitJMSX(const WideString& skssqq, const WideString& skssqz, IStringList* ywlxDms, int32_t bblb,
                        IGTGSJMSXItems* gtgsItems, IJMSXItems* refItems, WideString& text) = 0;
  virtual bool IsGDRCJMDQ() = 0;
  virtual Currency CalculateGdrcJmse(IGDRCJMSECALItem* item) = 0;
  virtual void GetGDRCJMSXItem(const WideString& jmsxdm, IGDRCJMSXItem** out) = 0;
  virtual void NewGDRCJMSECALItem(IGDRCJMSECALItem** out) = 0;
  virtual void GetGDRCJMSXXXByBMDYWLX(IStringList* ywlxDms, IGDRCJMSXItem** out) = 0;
  virtual void GetGDRCJMSXDMList(IStringList** out) = 0;
  // Reads the host parameters of the limits into the service.
  virtual int32_t InitTsJmCsPZ() = 0;
  // Whether the year of a "yyyy-mm-dd" text (its first four characters) comes after the year
  // from which the remote limits apply (ordinal comparison; before InitTsJmCsPZ every
  // non-empty date does).
  virtual bool IsAfterKCNF(const WideString& date) = 0;
  // The person's individual-business reduction items from the remote service, in place of
  // what the list held.
  virtual int32_t DownloadTsGTGSJMSX(IGTGSJMSXItems* items, const WideString& nsrid, const WideString& skssqq,
                                     const WideString& skssqz, int32_t flag, IProgressView* progress) = 0;
  virtual void NewGTGSJMSXItem(IGTGSJMSXItem** out) = 0;
  virtual void NewGTGSJMSXItems(IGTGSJMSXItems** out) = 0;
  virtual bool IsGtgshJbzsQYEx(const WideString& skssqq, const WideString& skssqz, int32_t jbzslx,
                               IYJXXItem* yjxxItem) = 0;
  virtual int32_t CalcGtgshGbzsEx(IYJXXItem* yjxxItem, const WideString& skssqq, const WideString& skssqz,
                                  Currency ynssde, Currency otherJmse, IJMSXItems* items) = 0;
};

// The reductions service: found, or created and registered, through the host's factory. Logs
// the failure under "[JMSXManager]" and answers nil when it cannot be had.
ComPtr<IJMSXManager> GetJMSXManager();

// The halved levy as a declaration's relief step runs it: CalcGtgshGbzsEx of `service` with these
// arguments. A failure the service caught (a limit setting it cannot read among them) raises,
// with the service's message: the relief would otherwise silently be wrong. The service's only
// business failure, a relief above the amount before the conversion (kind 1), stops nothing:
// its message stays with the service and the result is answered.
int32_t HalvedLevyOfRelief(IJMSXManager& service, IYJXXItem* yjxxItem, const WideString& skssqq,
                           const WideString& skssqz, Currency ynssde, Currency otherJmse, IJMSXItems* items);

}  // namespace tarnwick
