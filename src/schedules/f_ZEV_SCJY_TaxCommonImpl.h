// The income attachments unit: the three attachment rows with their lists, and the income
// attachments service TSRXXManager with its storage in ZEV_SCJY_DLCKQYSWTQKFB,
// ZEV_SCJY_QYXTZCZSYFB and ZEV_SCJY_SRMSSXB and its customs export query. Also the storage
// procedures that the per-person schedule services of this folder share.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "../frame/f_BusinessImpl.h"
#include "../frame/f_ItemsImpl.h"
#include "../host/f_ErrorInfoIntf.h"
#include "f_ZEV_SCJY_TaxCommonIntf.h"

namespace tarnwick {

// ---- Storage procedures of the schedule services ----

// The statement procedures of the per-person schedules (the insurance and reduction rows), on
// the frame's database access (f_DBAccessIntf.h). Each reports a failed statement by `failure`
// (code 1) in `errors` and the log line of LogFailedStatement under `method`, and answers -1;
// 0 on success. A transaction that the host refuses to begin or to commit (a busy database, a
// transaction the database has rolled back by itself) is reported in the same way by `failure`
// with the host's reason ("保存减免事项失败。" becomes "保存减免事项失败：<reason>"), the
// reason being the log line's extra text, and answers -1: it never escapes as an exception.
//
// Opens `sql`, then puts one new row (made by `make`) per record in place of what the list that
// `target` gives held; `target` is not called when the query fails.
int32_t LoadScheduleRows(const char* method, IErrorInfo* errors, const char16_t* failure, const AnsiString& sql,
                         const std::function<IItems&()>& target,
                         const std::function<ComPtr<IBusinessObject>()>& make);
// Runs one statement, inside whatever transaction the caller has open.
int32_t ExecScheduleStatement(const char* method, IErrorInfo* errors, const char16_t* failure,
                              const AnsiString& sql);
// Runs the INSERT of each of `count` rows (`insert` gives nothing for a row to skip), all or
// none in a transaction of its own; the first failure ends the loop. No rows: no statement, and
// the transaction of its own is rolled back empty, which leaves the caller's open transaction
// exactly as it was.
int32_t InsertScheduleRows(const char* method, IErrorInfo* errors, const char16_t* failure, int32_t count,
                           const std::function<std::optional<AnsiString>(int32_t index)>& insert);

// Every published property's text equal, ASCII letter case ignored (amounts and ratios thus at
// their two stored decimals); false for nil or a row with fewer properties.
bool SamePropTexts(IBusinessObject& row, IBusinessObject* other);

// ---- Rows ----

#define TSRCKDLITEM_PROPS(P) \
  P(Integer, KJYWRID)        \
  P(WideString, SKSSQQ)      \
  P(WideString, SKSSQZ)      \
  P(Integer, BBLB)           \
  P(WideString, WYID)        \
  P(WideString, CKFLX)       \
  P(WideString, HGCKBGDH)    \
  P(Currency, CKJE)          \
  P(WideString, CKFNSRSBH)   \
  P(WideString, CKFMC)       \
  P(WideString, CKFDAH)      \
  P(WideString, ZZLX)        \
  P(WideString, GJ)

class TSRCKDLItem final : public TBusinessImpl<ISRCKDLItem> {
  TW_PUBLISHED(TSRCKDLItem, TBusinessImpl<ISRCKDLItem>, TSRCKDLITEM_PROPS)

 public:
  bool Equals(ISRCKDLItem* other) override { return SamePropTexts(*AsBusinessObject(), other); }
  // A person exporter (CKFLX "0") is checked by the taxpayer register's own rules, through a
  // scratch record that is dropped afterwards.
  int32_t Verify(IInterface* context, WideString& msg) override;

 private:
  // The register's refusal of the person (its own words, possibly empty); nullopt when the
  // person passes.
  std::optional<WideString> VerifyPerson();
};

#define TSRQYXTZCZSYITEM_PROPS(P) \
  P(Integer, KJYWRID)             \
  P(WideString, SKSSQQ)           \
  P(WideString, SKSSQZ)           \
  P(Integer, BBLB)                \
  P(WideString, WYID)             \
  P(WideString, BDQYNSRSBH)       \
  P(WideString, BDQYNSRMC)        \
  P(WideString, BDQYLX)           \
  P(WideString, BDQYDJXH)         \
  P(WideString, CZRQ)             \
  P(Double, CZQDTZBL)             \
  P(Double, CZHDTZBL)             \
  P(Integer, CZSL)                \
  P(Currency, CZDJ)               \
  P(Currency, CZSR)               \
  P(Currency, CZZCYZ)             \
  P(Currency, XGSF)               \
  P(Currency, CZSY)

class TSRQYXTZCZSYItem final : public TBusinessImpl<ISRQYXTZCZSYItem> {
  TW_PUBLISHED(TSRQYXTZCZSYItem, TBusinessImpl<ISRQYXTZCZSYItem>, TSRQYXTZCZSYITEM_PROPS)

 public:
  bool Equals(ISRQYXTZCZSYItem* other) override { return SamePropTexts(*AsBusinessObject(), other); }
  int32_t Verify(IInterface* context, WideString& msg) override;

 private:
  // The first failing rule's message; empty when the row passes.
  WideString FirstFailure();
};

#define TSRMSSXITEM_PROPS(P) \
  P(Integer, KJYWRID)        \
  P(WideString, SKSSQQ)      \
  P(WideString, SKSSQZ)      \
  P(Integer, BBLB)           \
  P(WideString, MSSXDM)      \
  P(WideString, MSXZDM)      \
  P(Currency, JMSE)

class TSRMSSXItem final : public TBusinessImpl<ISRMSSXItem> {
  TW_PUBLISHED(TSRMSSXItem, TBusinessImpl<ISRMSSXItem>, TSRMSSXITEM_PROPS)

 public:
  bool Equals(ISRMSSXItem* other) override { return SamePropTexts(*AsBusinessObject(), other); }
  int32_t Verify(IInterface* context, WideString& msg) override;
};

// ---- Lists ----

// What the three lists share: typed access, copying into new rows of TRow and comparison.
template <class IList, class IRow, class TRow>
class TAttachmentItemsOf : public TItemsOf<IList> {
 public:
  void GetItem(int32_t index, IRow** out) override { ItemAs<IRow>(*this, index).copy_to(out); }
  void SetItem(int32_t index, IRow* item) override { this->Put(index, item); }

  void Assign(IList* source) override {
    this->Clear();
    if (!source) return;
    for (int32_t i = 0; i < source->GetCount(); ++i) {
      ComPtr<IRow> from;
      source->GetItem(i, from.put());
      ComPtr<TRow> copy = NewObject<TRow>();
      copy->Assign(from.get());
      this->Add(static_cast<IRow*>(copy.get()));
    }
  }

  bool Equals(IList* other) override {
    if (!other || other->GetCount() != this->GetCount()) return false;
    for (int32_t i = 0; i < this->GetCount(); ++i) {
      ComPtr<IRow> mine, theirs;
      GetItem(i, mine.put());
      other->GetItem(i, theirs.put());
      if (!mine || !theirs) {
        if (mine || theirs) return false;
        continue;
      }
      if (!mine->Equals(theirs.get())) return false;
    }
    return true;
  }
};

class TSRCKDLItems final : public TAttachmentItemsOf<ISRCKDLItems, ISRCKDLItem, TSRCKDLItem> {};
class TSRQYXTZCZSYItems final
    : public TAttachmentItemsOf<ISRQYXTZCZSYItems, ISRQYXTZCZSYItem, TSRQYXTZCZSYItem> {};
class TSRMSSXItems final : public TAttachmentItemsOf<ISRMSSXItems, ISRMSSXItem, TSRMSSXItem> {};

// ---- The income attachments service ----

class TSRXXManager final : public TBusinessImpl<ISRXXManager> {
  TW_PUBLISHED(TSRXXManager, TBusinessImpl<ISRXXManager>, TW_NO_PROPS)

 public:
  TSRXXManager();

  void GetErrorInfo(IErrorInfo** out) override { FErrorInfo.copy_to(out); }
  void NewSRCKDLItem(ISRCKDLItem** out) override;
  void NewSRCKDLItems(ISRCKDLItems** out) override;
  void NewSRQYXTZCZSYItem(ISRQYXTZCZSYItem** out) override;
  void NewSRQYXTZCZSYItems(ISRQYXTZCZSYItems** out) override;
  void NewSRMSSXItem(ISRMSSXItem** out) override;
  void NewSRMSSXItems(ISRMSSXItems** out) override;
  int32_t LoadDLCKQYSTCKQKList(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                               ISRCKDLItems** list, IProgressView* progress) override;
  int32_t SaveDLCKQYSTCKQKList(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                               ISRCKDLItems* list, IProgressView* progress) override;
  int32_t LoadQYXTZCZSYList(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                            ISRQYXTZCZSYItems** list, IProgressView* progress) override;
  int32_t SaveQYXTZCZSYList(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                            ISRQYXTZCZSYItems* list, IProgressView* progress) override;
  int32_t LoadMSSXList(const WideString& skssqq, const WideString& skssqz, int32_t bblb, ISRMSSXItems** list,
                       IProgressView* progress) override;
  int32_t SaveMSSXYList(const WideString& skssqq, const WideString& skssqz, int32_t bblb, ISRMSSXItems* list,
                        IProgressView* progress) override;
  int32_t HasHGCKSR(const WideString& skssqq, const WideString& skssqz, int32_t bblb, bool& has,
                    IProgressView* progress) override;

  ComPtr<IErrorInfo> FErrorInfo;
};

// Start-up and shut-down of the unit: the service class under the text of ISRXXManager's
// identifier.
void RegisterSRXXManager();
void UnregisterSRXXManager();
// Adds the two procedures above to the frame's start and stop lists (called once, first of the
// service units, by the library's main unit).
void InitTaxCommonUnit();

}  // namespace tarnwick
