// The commercial health insurance unit: the insurance rows, their list and the service
// TSYJKBXManager with its storage in ZEV_SCJY_SYJKBXMXB.
#pragma once

#include <cstdint>
#include <optional>

#include "../frame/f_BusinessImpl.h"
#include "../frame/f_ItemsImpl.h"
#include "../frame/f_ManagerImpl.h"
#include "../frame/f_RuleIntf.h"
#include "f_ZEV_SCJY_SYJKBXIntf.h"

namespace tarnwick {

// Every property is a column of ZEV_SCJY_SYJKBXMXB; the table's KJYWRID is the agent's.
#define TSYJKBXITEM_PROPS(P) \
  P(WideString, NSRID)       \
  P(Integer, BBLB)           \
  P(WideString, SKSSQQ)      \
  P(WideString, SKSSQZ)      \
  P(WideString, SYSBM)       \
  P(WideString, BDSXRQ)      \
  P(Currency, NDBF)          \
  P(Currency, YDBF)          \
  P(Currency, JZBQKCJE)

class TSYJKBXItem final : public TBusinessImpl<ISYJKBXItem> {
  TW_PUBLISHED(TSYJKBXItem, TBusinessImpl<ISYJKBXItem>, TSYJKBXITEM_PROPS)
};

class TSYJKBXItems final : public TTypedItems<ISYJKBXItems, ISYJKBXItem, TSYJKBXItem> {
 public:
  Currency SumJZBQKCJE() override { return Sum(&ISYJKBXItem::GetJZBQKCJE); }
};

// The rows are stored per person, period and report kind (TPersonRows): a save writes the rows
// under the key of the delete before it.
class TSYJKBXManager final : public TManagerImpl<ISYJKBXManager> {
  TW_PUBLISHED(TSYJKBXManager, TManagerImpl<ISYJKBXManager>, TW_NO_PROPS)

 public:
  TSYJKBXManager();

  [[nodiscard]] int32_t LoadSYJKBXItems(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                        ISYJKBXItems** items) override {
    return FRows.Load("TSYJKBXManager.LoadSYJKBXItems", FErrorInfo.get(), skssqq, skssqz, bblb, items);
  }
  [[nodiscard]] int32_t CheckSYJKBX(ISYJKBXItems* items) override;
  [[nodiscard]] int32_t DeleteSYJKBX(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                     const WideString& nsrid) override {
    return FRows.Delete("TSYJKBXManager.DeleteSYJKBX", FErrorInfo.get(), skssqq, skssqz, bblb, nsrid);
  }
  [[nodiscard]] int32_t SaveSYJKBX(ISYJKBXItems* items) override {
    return FRows.Save("TSYJKBXManager.SaveSYJKBX", FErrorInfo.get(), items);
  }
  void NewSYJKBXItem(ISYJKBXItem** out) override { FRows.NewRow(out); }
  void NewSYJKBXItems(ISYJKBXItems** out) override { FRows.NewList(out); }
  [[nodiscard]] int32_t DownloadJFQK(const WideString& zrrdah, const WideString& year, ISuperObject** out,
                                     IProgressView* progress) override;

 private:
  // The first failing rule of the rows, or nothing.
  TRuleResult RowsRuleFailure(ISYJKBXItems* items);
  // The name of another person of the agent whose stored rows (any period, either report kind)
  // carry the row's code; empty for none or for a person the taxpayer register does not know;
  // nothing when the table could not be read (the failure reported).
  std::optional<WideString> CheckFoundSYSBM(ISYJKBXItem& row);
  // The same among the investors of the declaration open in the service of the row's report
  // kind: the prepayment service for report kind 1, the annual service for any other.
  WideString CheckFoundSYSBMInDeclaration(ISYJKBXItem& row);

  TPersonRows<TSYJKBXItems, TSYJKBXItem> FRows;
};

}  // namespace tarnwick
