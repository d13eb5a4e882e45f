// The reductions and exemptions unit: the reduction rows and their lists, the tax-treaty
// benefit item and the reductions service TJMSXManager with its storage in ZEV_SCJY_JMSXB and
// ZEV_SCJY_SSXDSXB.
#pragma once

#include <cstdint>

#include "../frame/f_BusinessImpl.h"
#include "../frame/f_DBAccessIntf.h"
#include "../frame/f_ItemsImpl.h"
#include "../frame/f_ManagerImpl.h"
#include "../frame/f_RuleIntf.h"
#include "f_ZEV_SCJY_JMXXIntf.h"
#include "f_ZEV_SCJY_SLXXIntf.h"

namespace tarnwick {

// ---- Reduction rows ----

#define TJMSXITEM_PROPS(P) \
  P(WideString, NSRID)     \
  P(Integer, BBLB)         \
  P(WideString, SKSSQQ)    \
  P(WideString, SKSSQZ)    \
  P(WideString, JMSXDM)    \
  P(WideString, JMXZDM)    \
  P(Currency, JMSE)

// A reduction row; checks nothing (validation is the service's).
class TJMSXItem final : public TBusinessImpl<IJMSXItem> {
  TW_PUBLISHED(TJMSXItem, TBusinessImpl<IJMSXItem>, TJMSXITEM_PROPS)
};

class TJMSXItems final : public TTypedItems<IJMSXItems, IJMSXItem, TJMSXItem> {
 public:
  void FindByJMSXDMAndJMXZDM(const WideString& jmsxdm, const WideString& jmxzdm, IJMSXItem** out) override;
  Currency SumJMSE() override { return Sum(&IJMSXItem::GetJMSE); }
};

#define TGTGSJMSXITEM_PROPS(P) \
  P(WideString, JMSXDM)        \
  P(WideString, JMXZDM)        \
  P(Currency, SYKKCJE)

class TGTGSJMSXItem final : public TBusinessImpl<IGTGSJMSXItem> {
  TW_PUBLISHED(TGTGSJMSXItem, TBusinessImpl<IGTGSJMSXItem>, TGTGSJMSXITEM_PROPS)
};

class TGTGSJMSXItems final : public TTypedItems<IGTGSJMSXItems, IGTGSJMSXItem, TGTGSJMSXItem> {
 public:
  void FindByJMSXDM(const WideString& jmsxdm, IGTGSJMSXItem** out) override;
  bool HasJointJMSX() override;
  Currency GetJointSYKKCJE() override;

 private:
  // The last item of the code (nil when absent): of the shared limit's two codes, the last of
  // each counts.
  ComPtr<IGTGSJMSXItem> LastOf(const char16_t* jmsxdm);
};

#define TGDRCJMSXITEM_PROPS(P) \
  P(WideString, JMSXDM)        \
  P(WideString, JMXZDM)        \
  P(WideString, SWJGDM)        \
  P(WideString, YWLXDM)        \
  P(Boolean, CanEdit)

class TGDRCJMSXItem final : public TBusinessImpl<IGDRCJMSXItem> {
  TW_PUBLISHED(TGDRCJMSXItem, TBusinessImpl<IGDRCJMSXItem>, TGDRCJMSXITEM_PROPS)
};

class TGDRCJMSXItems final : public TTypedItems<IGDRCJMSXItems, IGDRCJMSXItem, TGDRCJMSXItem> {
 public:
  void FindByJMSXDM(const WideString& jmsxdm, IGDRCJMSXItem** out) override;
  void FindByYWLXDM(const WideString& ywlxdm, IGDRCJMSXItem** out) override;
};

#define TGDRCJMSECALITEM_PROPS(P) \
  P(WideString, JMSXDM)           \
  P(Currency, YNSE)               \
  P(Currency, YNSSDE)

class TGDRCJMSECALItem final : public TBusinessImpl<IGDRCJMSECALItem> {
  TW_PUBLISHED(TGDRCJMSECALItem, TBusinessImpl<IGDRCJMSECALItem>, TGDRCJMSECALITEM_PROPS)
};

// ---- The tax-treaty benefit item ----

class TSSXDItem;

// Every property but XDGJDM (derived, no column) and UPDATESTATUS (the save status) is a
// column of ZEV_SCJY_SSXDSXB.
#define TSSXDITEM_PROPS(P)                                                        \
  P(Integer, KJYWRID)                                                             \
  P(WideString, NSRID)                                                            \
  P(WideString, SKSSQQ)                                                           \
  P(WideString, SKSSQZ)                                                           \
  P(Integer, BBLB)                                                                \
  P(WideString, XDNR)                                                             \
  P(WideString, XDGJDM, &TSSXDItem::ReadXDGJDM, nullptr)                          \
  P(WideString, SSXDMCJTK, &TSSXDItem::ReadSSXDMCJTK, &TSSXDItem::StoreSSXDMCJTK) \
  P(Currency, JMSE)                                                               \
  P(WideString, SSXDDM)                                                           \
  P(WideString, SSXDTK)                                                           \
  P(WideString, SSXDJMSXDM)                                                       \
  P(WideString, SSXDJMXZDM)                                                       \
  P(WideString, LXDZ_SHENG)                                                       \
  P(WideString, LXDZ_SHI)                                                         \
  P(WideString, LXDZ_QX)                                                          \
  P(WideString, LXDZ_JD)                                                          \
  P(WideString, LXDZ_XXDZ)                                                        \
  P(WideString, YZBM)                                                             \
  P(WideString, JMG_MC)                                                           \
  P(WideString, JMG_NSRSBH)                                                       \
  P(WideString, JMG_LXDH)                                                         \
  P(WideString, JMG_YZBM)                                                         \
  P(WideString, JMG_LXDZ)                                                         \
  P(WideString, DZYX)                                                             \
  P(Currency, SRE)                                                                \
  P(WideString, SFQDZM)                                                           \
  P(WideString, ZCBH)                                                             \
  P(WideString, SM)                                                               \
  P(Integer, UPDATESTATUS)                                                        \
  P(WideString, JMG_DQ)                                                           \
  P(WideString, ZWMC)                                                             \
  P(WideString, LXDH)

// The treaty benefit of one investor in one declaration. Made for the current withholding
// agent (KJYWRID) with an empty scratch record of the taxpayer register; the loader puts the
// person's own record in its place.
class TSSXDItem final : public TBusinessImpl<ISSXDItem> {
  TW_PUBLISHED(TSSXDItem, TBusinessImpl<ISSXDItem>, TSSXDITEM_PROPS)

 public:
  TSSXDItem();

  // Copies the published properties, then shares the source's taxpayer record. A source that
  // is no treaty item leaves the record as it was.
  void Assign(IBusinessObject* source) override;

  void GetNsrItem(INsrItem** out) override { FNsrItem.copy_to(out); }
  void SetNsrItem(INsrItem* item) override { FNsrItem = item; }
  void GetXDGJDM(WideString& out) override { out = ReadXDGJDM(); }
  void GetSSXDMCJTK(WideString& out) override { out = ReadSSXDMCJTK(); }
  void SetSSXDMCJTK(const WideString& v) override { StoreSSXDMCJTK(v); }

  // The record's treaty country code; empty without a record.
  WideString ReadXDGJDM();
  // The code dictionary's treaty name and article for SSXDDM (empty when it knows none).
  // A failure of the dictionary reaches the caller as the host's exception.
  WideString ReadSSXDMCJTK();
  // Kept, but never what reading answers: the stored value is always the dictionary's.
  void StoreSSXDMCJTK(const WideString& v) { SSXDMCJTK = v; }

 private:
  ComPtr<INsrItem> FNsrItem;
};

// ---- The reductions service ----

class TJMSXManager final : public TManagerImpl<IJMSXManager> {
  TW_PUBLISHED(TJMSXManager, TManagerImpl<IJMSXManager>, TW_NO_PROPS)

 public:
  TJMSXManager();

  [[nodiscard]] int32_t LoadJMSXItems(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                      IJMSXItems** items) override;
  [[nodiscard]] int32_t CheckJMSX(int32_t bblb, IJMSXItems* items, IGTGSJMSXItems* gtgsItems) override;
  [[nodiscard]] int32_t DeleteJMSX(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                   const WideString& nsrid) override;
  [[nodiscard]] int32_t SaveJMSX(IJMSXItems* items) override;
  void NewJMSXItem(IJMSXItem** out) override;
  void NewJMSXItems(IJMSXItems** out) override;
  void NewSSXDItem(ISSXDItem** out) override;
  [[nodiscard]] int32_t SaveSSXD(ISSXDItem* item) override;
  [[nodiscard]] int32_t LoadSSXDItem(const WideString& nsrid, const WideString& skssqq, const WideString& skssqz,
                                     int32_t bblb, ISSXDItem** item) override;
  [[nodiscard]] int32_t DeleteSSXD(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                   const WideString& nsrid) override;
  [[nodiscard]] int32_t CalcGtgshGbzs(IJMSXItems* items, Currency ynssde, Currency otherJmse) override;
  bool IsGtgshJbzsQY(const WideString& skssqq, const WideString& skssqz) override;
  void InitJMSX(const WideString& skssqq, const WideString& skssqz, IStringList* ywlxDms, int32_t bblb,
                IGTGSJMSXItems* gtgsItems, IJMSXItems* refItems, WideString& text) override;
  bool IsGDRCJMDQ() override;
  Currency CalculateGdrcJmse(IGDRCJMSECALItem* item) override;
  void GetGDRCJMSXItem(const WideString& jmsxdm, IGDRCJMSXItem** out) override;
  void NewGDRCJMSECALItem(IGDRCJMSECALItem** out) override;
  void GetGDRCJMSXXXByBMDYWLX(IStringList* ywlxDms, IGDRCJMSXItem** out) override;
  void GetGDRCJMSXDMList(IStringList** out) override;
  [[nodiscard]] int32_t InitTsJmCsPZ() override;
  bool IsAfterKCNF(const WideString& date) override;
  [[nodiscard]] int32_t DownloadTsGTGSJMSX(IGTGSJMSXItems* items, const WideString& nsrid, const WideString& skssqq,
                                           const WideString& skssqz, int32_t flag, IProgressView* progress) override;
  void NewGTGSJMSXItem(IGTGSJMSXItem** out) override;
  void NewGTGSJMSXItems(IGTGSJMSXItems** out) override;
  bool IsGtgshJbzsQYEx(const WideString& skssqq, const WideString& skssqz, int32_t jbzslx,
                       IYJXXItem* yjxxItem) override;
  [[nodiscard]] int32_t CalcGtgshGbzsEx(IYJXXItem* yjxxItem, const WideString& skssqq, const WideString& skssqz,
                                        Currency ynssde, Currency otherJmse, IJMSXItems* items) override;

  // The configuration read from the host's parameters by InitTsJmCsPZ; empty until then.
  // FKCNF: the year after which the remote service's limits apply. FJMXZMCPZ: the JSON array
  // of limits per reduction nature. FJBZSEDPZ: the JSON array of halved-levy limits.
  WideString FKCNF;
  WideString FJMXZMCPZ;
  WideString FJBZSEDPZ;
  ComPtr<ISLXXManager> FSLXXManager;
  // The fixed table of talent reliefs, built once per service object.
  ComPtr<IGDRCJMSXItems> FGDRCJMSXItems;

  // The confirmation that CheckJMSX ends with (not offered to the host): 4 with its text in the
  // error information when a row claims an individual-business item although the invested
  // unit's registration type is not one of an individual business or partnership; otherwise
  // 0; -1 with the exception's message when it fails.
  [[nodiscard]] int32_t CheckWarning(IJMSXItems* items);
  // The halved-levy income limit of a period: the "jbzsed" of the first configured element
  // whose validity overlaps the period; the default limit (kDefaultHalvedLevyLimit) when none
  // does or none is configured. Raises when the configuration is no JSON array and when the
  // fitting element's "jbzsed" is missing or no amount.
  Currency HalvedLevyLimit(const WideString& skssqq, const WideString& skssqz);
  // The configured limit of a reduction nature in a period; 0 for none. Raises when the
  // configuration is no JSON array.
  Currency NatureLimit(const WideString& jmxzdm, const WideString& skssqq, const WideString& skssqz);

 private:
  // The key DeleteJMSX was last given, kept until the next SaveJMSX takes it.
  TDeletedKey FDeletedKey;

  void InitGDRCJMSXItems();
  // The first failing rule of CheckJMSX over one investor's rows (the confirmation aside).
  TRuleResult FirstFailingRule(int32_t bblb, IJMSXItems* items, IGTGSJMSXItems* gtgsItems);
  // The halved levy of the list's (last) relief row: 1 when its amount changed, 0 when not or
  // when there is no relief row. Raises on failure.
  [[nodiscard]] int32_t CalcHalvedLevy(IJMSXItems& items, Currency ynssde, Currency otherJmse);
  // The tests of IsGtgshJbzsQY after the assessment mode: the catalogue, the unit's
  // registration kind, its name and its credit code.
  bool HalvedLevyAllowed(const WideString& skssqq, const WideString& skssqz);
};

}  // namespace tarnwick
