// The income attachments of a declaration's enterprise part: income from goods exported through
// an agent (one customs export declaration per row), income from disposals of equity
// investments (one disposal per row) and items of tax-exempt income, their typed lists, and the
// service that makes, loads and saves them (tables ZEV_SCJY_DLCKQYSWTQKFB, ZEV_SCJY_QYXTZCZSYFB
// and ZEV_SCJY_SRMSSXB) and asks the remote service whether customs export declarations exist.
//
// The host calls every interface here by slot: the order of the operations, the odd order of
// some setters included, is part of the contract.
#pragma once

#include <cstdint>

#include "../frame/f_BusinessIntf.h"
#include "../host/f_ErrorInfoIntf.h"
#include "../host/f_ProgressIntf.h"

namespace tarnwick {

// One row of income exported through an agent. CKFLX "1": the actual entrusting exporter is
// known by its taxpayer identification number (CKFNSRSBH); "0": a person known by name,
// identity document (ZZLX, CKFNSRSBH) and nationality (GJ).
struct ISRCKDLItem : IBusinessObject {
  static constexpr TGUID IID = GuidFromText("{E231C2F7-3623-4647-BF4F-146AE705CA22}");
  using Parent = IBusinessObject;

  TW_GET(Integer, KJYWRID)
  TW_GET(WideString, SKSSQQ)
  TW_GET(WideString, SKSSQZ)
  TW_GET(Integer, BBLB)
  TW_GET(WideString, WYID)
  TW_GET(WideString, CKFLX)
  TW_GET(WideString, HGCKBGDH)
  TW_GET(Currency, CKJE)
  TW_GET(WideString, CKFNSRSBH)
  TW_GET(WideString, CKFMC)
  TW_GET(WideString, CKFDAH)
  TW_GET(WideString, ZZLX)
  TW_GET(WideString, GJ)
  TW_SET(Integer, KJYWRID)
  TW_SET(WideString, SKSSQZ)
  TW_SET(WideString, SKSSQQ)
  TW_SET(Integer, BBLB)
  TW_SET(WideString, WYID)
  TW_SET(WideString, CKFLX)
  TW_SET(WideString, HGCKBGDH)
  TW_SET(Currency, CKJE)
  TW_SET(WideString, CKFNSRSBH)
  TW_SET(WideString, CKFMC)
  TW_SET(WideString, CKFDAH)
  TW_SET(WideString, ZZLX)
  TW_SET(WideString, GJ)

  // Every property's text equal, ASCII letter case ignored; false for nil.
  virtual bool Equals(ISRCKDLItem* other) = 0;
  // 0 when the row passes its input rules; -1 with the first failing rule's message in msg
  // (msg keeps what the caller gave when the row passes). `context` is whatever the host hands
  // in (nil allowed); the row does not read it. Never raises.
  virtual int32_t Verify(IInterface* context, WideString& msg) = 0;
};

// One disposal of an equity investment. BDQYLX "0": a listed company (or one quoted on the
// national share transfer system), named by stock code and name; anything else: an unlisted
// enterprise, named by taxpayer identification number and name. Ratios are per cent.
struct ISRQYXTZCZSYItem : IBusinessObject {
  static constexpr TGUID IID = GuidFromText("{E43ABD3F-CCFC-4D2B-B994-CA6A7B9124F1}");
  using Parent = IBusinessObject;

  TW_GET(Integer, KJYWRID)
  TW_GET(WideString, SKSSQQ)
  TW_GET(WideString, SKSSQZ)
  TW_GET(Integer, BBLB)
  TW_GET(WideString, WYID)
  TW_GET(WideString, BDQYNSRSBH)
  TW_GET(WideString, BDQYNSRMC)
  TW_GET(WideString, BDQYLX)
  TW_GET(WideString, BDQYDJXH)
  TW_GET(WideString, CZRQ)
  TW_GET(Double, CZQDTZBL)
  TW_GET(Double, CZHDTZBL)
  TW_GET(Integer, CZSL)
  TW_GET(Currency, CZDJ)
  TW_GET(Currency, CZSR)
  TW_GET(Currency, CZZCYZ)
  TW_GET(Currency, XGSF)
  TW_GET(Currency, CZSY)
  TW_SET(Integer, KJYWRID)
  TW_SET(WideString, SKSSQZ)
  TW_SET(WideString, SKSSQQ)
  TW_SET(Integer, BBLB)
  TW_SET(WideString, WYID)
  TW_SET(WideString, BDQYNSRSBH)
  TW_SET(WideString, BDQYNSRMC)
  TW_SET(WideString, BDQYLX)
  TW_SET(WideString, BDQYDJXH)
  TW_SET(WideString, CZRQ)
  TW_SET(Double, CZQDTZBL)
  TW_SET(Double, CZHDTZBL)
  TW_SET(Integer, CZSL)
  TW_SET(Currency, CZDJ)
  TW_SET(Currency, CZSR)
  TW_SET(Currency, CZZCYZ)
  TW_SET(Currency, XGSF)
  TW_SET(Currency, CZSY)

  virtual bool Equals(ISRQYXTZCZSYItem* other) = 0;
  // As ISRCKDLItem::Verify, except that msg is emptied first.
  virtual int32_t Verify(IInterface* context, WideString& msg) = 0;
};

// One item of tax-exempt income.
struct ISRMSSXItem : IBusinessObject {
  static constexpr TGUID IID = GuidFromText("{E86BF31A-E106-46AE-8FFC-D00CE757CC36}");
  using Parent = IBusinessObject;

  TW_GET(Integer, KJYWRID)
  TW_GET(WideString, SKSSQQ)
  TW_GET(WideString, SKSSQZ)
  TW_GET(Integer, BBLB)
  TW_GET(WideString, MSSXDM)
  TW_GET(WideString, MSXZDM)
  TW_GET(Currency, JMSE)
  TW_SET(Integer, KJYWRID)
  TW_SET(WideString, SKSSQZ)
  TW_SET(WideString, SKSSQQ)
  TW_SET(Integer, BBLB)
  TW_SET(WideString, MSXZDM)
  TW_SET(Currency, JMSE)
  TW_SET(WideString, MSSXDM)

  virtual bool Equals(ISRMSSXItem* other) = 0;
  // As ISRCKDLItem::Verify.
  virtual int32_t Verify(IInterface* context, WideString& msg) = 0;
};

// The three lists. GetItem: nil outside the list. SetItem: a bad index raises the list's
// index error. Assign: this list becomes new rows copied from source's rows (nil: empty),
// never the source's own rows; a list assigned to itself stays as it is. Equals: the same
// number of rows, each equal to the row at the same index by the row's Equals; false for nil;
// two empty lists are equal.
struct ISRCKDLItems : IItems {
  static constexpr TGUID IID = GuidFromText("{39308E40-8062-41A7-BAEC-7AF4C84E2041}");
  using Parent = IItems;

  virtual void GetItem(int32_t index, ISRCKDLItem** out) = 0;
  virtual void SetItem(int32_t index, ISRCKDLItem* item) = 0;
  virtual void Assign(ISRCKDLItems* source) = 0;
  virtual bool Equals(ISRCKDLItems* other) = 0;
};

struct ISRQYXTZCZSYItems : IItems {
  static constexpr TGUID IID = GuidFromText("{B5E2FD75-4935-42F5-A85D-8038DBA2C4B5}");
  using Parent = IItems;

  virtual void GetItem(int32_t index, ISRQYXTZCZSYItem** out) = 0;
  virtual void SetItem(int32_t index, ISRQYXTZCZSYItem* item) = 0;
  virtual void Assign(ISRQYXTZCZSYItems* source) = 0;
  virtual bool Equals(ISRQYXTZCZSYItems* other) = 0;
};

struct ISRMSSXItems : IItems {
  static constexpr TGUID IID = GuidFromText("{09E80C5D-0BD4-4093-9FCD-51519A9799D6}");
  using Parent = IItems;

  virtual void GetItem(int32_t index, ISRMSSXItem** out) = 0;
  virtual void SetItem(int32_t index, ISRMSSXItem* item) = 0;
  virtual void Assign(ISRMSSXItems* source) = 0;
  virtual bool Equals(ISRMSSXItems* other) = 0;
};

// The income attachments service, registered under the text of its identifier and reached
// through GetSRXXManager. Integer results are 0 for success and -1 for failure.
//
// Loaders: the rows of the current withholding agent, the period and the report kind (BBLB 1
// prepayment, 2 annual) replace what *list held (*list nil: a new list is made). An empty
// period text answers -1 with no message and leaves *list alone; a failed query answers -1
// with "执行数据库操作失败，请联系主管税务机关。" and leaves *list alone. Each load clears the
// error information first. `progress` may be nil.
//
// Every operation answers an exception raised on its way (a host that gives no database or no
// agent) with -1 and the exception's message in the error information (code 1000001).
//
// Savers: the stored rows of the agent, period and report kind become exactly the list's rows
// (nil: none). Every row is written under that key, whatever its own KJYWRID, period and
// report kind say, so that what is saved is what the next load of that key gives back. All
// or nothing: the savers run in a transaction of their own, nested in the caller's when one
// is open; a failed statement rolls back what the save wrote, adds a message naming what
// failed and answers -1. They neither clear the error information nor use `progress`. An
// exception rolls back the save's writes.
struct ISRXXManager : IBusinessObject {
  static constexpr TGUID IID = GuidFromText("{206966DE-080C-42AB-8518-2233A3E8B4FF}");
  using Parent = IBusinessObject;

  // The service's own error information, the same object on every call.
  virtual void GetErrorInfo(IErrorInfo** out) = 0;
  virtual void NewSRCKDLItem(ISRCKDLItem** out) = 0;
  virtual void NewSRCKDLItems(ISRCKDLItems** out) = 0;
  virtual void NewSRQYXTZCZSYItem(ISRQYXTZCZSYItem** out) = 0;
  virtual void NewSRQYXTZCZSYItems(ISRQYXTZCZSYItems** out) = 0;
  virtual void NewSRMSSXItem(ISRMSSXItem** out) = 0;
  virtual void NewSRMSSXItems(ISRMSSXItems** out) = 0;
  // ZEV_SCJY_DLCKQYSWTQKFB.
  virtual int32_t LoadDLCKQYSTCKQKList(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                       ISRCKDLItems** list, IProgressView* progress) = 0;
  virtual int32_t SaveDLCKQYSTCKQKList(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                       ISRCKDLItems* list, IProgressView* progress) = 0;
  // ZEV_SCJY_QYXTZCZSYFB.
  virtual int32_t LoadQYXTZCZSYList(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                    ISRQYXTZCZSYItems** list, IProgressView* progress) = 0;
  virtual int32_t SaveQYXTZCZSYList(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                    ISRQYXTZCZSYItems* list, IProgressView* progress) = 0;
  // ZEV_SCJY_SRMSSXB.
  virtual int32_t LoadMSSXList(const WideString& skssqq, const WideString& skssqz, int32_t bblb, ISRMSSXItems** list,
                               IProgressView* progress) = 0;
  virtual int32_t SaveMSSXYList(const WideString& skssqq, const WideString& skssqz, int32_t bblb, ISRMSSXItems* list,
                                IProgressView* progress) = 0;
  // Asks the remote service ("NR036") whether customs export declarations exist for the
  // period: 0 with has set; -1 with has untouched (an empty period: no message; a refused
  // request: the network manager's messages).
  virtual int32_t HasHGCKSR(const WideString& skssqq, const WideString& skssqz, int32_t bblb, bool& has,
                            IProgressView* progress) = 0;
};

// The income attachments service: found, or created and registered, through the host's
// factory. Logs the failure under "[f_ZEV_SCJY_TaxCommonIntf]" and answers nil when it cannot
// be had.
ComPtr<ISRXXManager> GetSRXXManager();

}  // namespace tarnwick
