// The income attachments unit: the three attachment rows with their lists, and the income
// attachments service TSRXXManager with its storage in ZEV_SCJY_DLCKQYSWTQKFB,
// ZEV_SCJY_QYXTZCZSYFB and ZEV_SCJY_SRMSSXB and its customs export query.
#pragma once

#include <cstdint>

#include "../frame/f_BusinessImpl.h"
#include "../frame/f_DBAccessIntf.h"
#include "../frame/f_ItemsImpl.h"
#include "../frame/f_ManagerImpl.h"
#include "../frame/f_RuleIntf.h"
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

// The common four fields are checked first, then CKFLX decides the rest: "1" needs only CKFNSRSBH,
// "0" also needs ZZLX and GJ before CheckPerson runs, and other non-empty values pass at once.
class TSRCKDLItem final : public TBusinessImpl<ISRCKDLItem> {
  TW_PUBLISHED(TSRCKDLItem, TBusinessImpl<ISRCKDLItem>, TSRCKDLITEM_PROPS)

 public:
  bool Equals(ISRCKDLItem* other) override { return SamePropTexts(*AsBusinessObject(), other); }
  [[nodiscard]] int32_t Verify(IInterface* context, WideString& msg) override;

 private:
  // The row's input rules in order. A person exporter (CKFLX "0") is checked by the taxpayer
  // register's own rules, through a scratch record that is dropped afterwards.
  TRuleResult Check();
  // The register's refusal of the person, in its own words (possibly empty).
  TRuleResult CheckPerson();
};

// The ratios are written with two decimals but checked unrounded: 33.336 before and 33.337 after
// is refused, though both would be stored as 33.34.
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

// BDQYLX "0" requires an alphanumeric code and a quantity and price above zero; other non-empty
// kinds require instead that CZSR is not negative.
class TSRQYXTZCZSYItem final : public TBusinessImpl<ISRQYXTZCZSYItem> {
  TW_PUBLISHED(TSRQYXTZCZSYItem, TBusinessImpl<ISRQYXTZCZSYItem>, TSRQYXTZCZSYITEM_PROPS)

 public:
  bool Equals(ISRQYXTZCZSYItem* other) override { return SamePropTexts(*AsBusinessObject(), other); }
  // Clears msg before the rules run, so a pass leaves it empty; the other two rows leave the
  // caller's text in place.
  [[nodiscard]] int32_t Verify(IInterface* context, WideString& msg) override;

 private:
  // SKSSQQ and SKSSQZ must be set beforehand, because CZRQ is compared with them: for 2024-01-01
  // to 2024-03-31, 2024-03-31 passes and 2024-04-01 fails. With an empty SKSSQZ every date is
  // refused.
  TRuleResult Check();
};

// Unlike the other two attachments, this row has no WYID, and its INSERT names none.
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
  [[nodiscard]] int32_t Verify(IInterface* context, WideString& msg) override;

 private:
  // A JMSE of zero is refused just as a negative one is, after both codes are found non-empty.
  TRuleResult Check();
};

// ---- Lists ----

class TSRCKDLItems final : public TTypedItems<ISRCKDLItems, ISRCKDLItem, TSRCKDLItem> {};
class TSRQYXTZCZSYItems final : public TTypedItems<ISRQYXTZCZSYItems, ISRQYXTZCZSYItem, TSRQYXTZCZSYItem> {};
class TSRMSSXItems final : public TTypedItems<ISRMSSXItems, ISRMSSXItem, TSRMSSXItem> {};

// ---- The income attachments service ----

// Registered by InitTaxCommonUnit (src/module/TarnwickUnits.h), the first of the service units.
class TSRXXManager final : public TManagerImpl<ISRXXManager> {
  TW_PUBLISHED(TSRXXManager, TManagerImpl<ISRXXManager>, TW_NO_PROPS)

 public:
  void NewSRCKDLItem(ISRCKDLItem** out) override;
  void NewSRCKDLItems(ISRCKDLItems** out) override;
  void NewSRQYXTZCZSYItem(ISRQYXTZCZSYItem** out) override;
  void NewSRQYXTZCZSYItems(ISRQYXTZCZSYItems** out) override;
  void NewSRMSSXItem(ISRMSSXItem** out) override;
  void NewSRMSSXItems(ISRMSSXItems** out) override;
  // An empty period bound answers -1 without a message. An existing list is emptied only once the
  // query has opened, so a failed query leaves its rows alone, while a failure during filling
  // comes after the old rows are gone.
  [[nodiscard]] int32_t LoadDLCKQYSTCKQKList(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                             ISRCKDLItems** list, IProgressView* progress) override;
  // Does not run Verify, so callers check the rows first. A nil or empty list still deletes the
  // stored rows of the key.
  [[nodiscard]] int32_t SaveDLCKQYSTCKQKList(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                             ISRCKDLItems* list, IProgressView* progress) override;
  [[nodiscard]] int32_t LoadQYXTZCZSYList(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                          ISRQYXTZCZSYItems** list, IProgressView* progress) override;
  // The row number in a failure message counts skipped nil entries too: with a nil entry first, a
  // failing second entry is reported as 第2行.
  [[nodiscard]] int32_t SaveQYXTZCZSYList(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                          ISRQYXTZCZSYItems* list, IProgressView* progress) override;
  [[nodiscard]] int32_t LoadMSSXList(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                     ISRMSSXItems** list, IProgressView* progress) override;
  [[nodiscard]] int32_t SaveMSSXYList(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                      ISRMSSXItems* list, IProgressView* progress) override;
  // Writes has only on success, so test the result before reading it. A bblb of 1 selects one
  // ywlxDm code, and any other value selects the second.
  [[nodiscard]] int32_t HasHGCKSR(const WideString& skssqq, const WideString& skssqz, int32_t bblb, bool& has,
                                  IProgressView* progress) override;
};

}  // namespace tarnwick
