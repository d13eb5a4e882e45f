// The income attachments unit: the three attachment rows with their lists, and the income
// attachments service TSRXXManager with its storage in ZEV_SCJY_DLCKQYSWTQKFB,
// ZEV_SCJY_QYXTZCZSYFB and ZEV_SCJY_SRMSSXB and its customs export query. Also the storage
// procedures that the per-person schedule services of this folder share.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "../frame/f_BusinessImpl.h"
#include "../frame/f_DBAccessIntf.h"
#include "../frame/f_ItemsImpl.h"
#include "../host/f_ErrorInfoIntf.h"
#include "f_ZEV_SCJY_TaxCommonIntf.h"

namespace tarnwick {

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
