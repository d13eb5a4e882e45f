// The tax-deferred pension insurance unit: the insurance rows, their list and the service
// TSYYLBXManager with its storage in ZEV_SCJY_SYYLBXMXB and its check against the deduction
// cap.
#pragma once

#include <cstdint>

#include "../frame/f_BusinessImpl.h"
#include "../frame/f_ItemsImpl.h"
#include "../frame/f_ManagerImpl.h"
#include "f_ZEV_SCJY_SYYLBXIntf.h"

namespace tarnwick {

// Every property is a column of ZEV_SCJY_SYYLBXMXB; the table's KJYWRID is the agent's.
#define TSYYLBXITEM_PROPS(P) \
  P(WideString, NSRID)       \
  P(Integer, BBLB)           \
  P(WideString, SKSSQQ)      \
  P(WideString, SKSSQZ)      \
  P(WideString, SYYLZHBH)    \
  P(WideString, BSJYM)       \
  P(WideString, SBKCYF_Q)    \
  P(WideString, SBKCYF_Z)    \
  P(Currency, NDBF)          \
  P(Currency, YDBF)          \
  P(Currency, BQKCJE)

class TSYYLBXItem final : public TBusinessImpl<ISYYLBXItem> {
  TW_PUBLISHED(TSYYLBXItem, TBusinessImpl<ISYYLBXItem>, TSYYLBXITEM_PROPS)
};

class TSYYLBXItems final : public TTypedItems<ISYYLBXItems, ISYYLBXItem, TSYYLBXItem> {
 public:
  Currency SumBQKCJE() override { return Sum(&ISYYLBXItem::GetBQKCJE); }
};

// The rows are stored per person, period and report kind (TPersonRows): a save writes the rows
// under the key of the delete before it.
class TSYYLBXManager final : public TManagerImpl<ISYYLBXManager> {
  TW_PUBLISHED(TSYYLBXManager, TManagerImpl<ISYYLBXManager>, TW_NO_PROPS)

 public:
  TSYYLBXManager();

  [[nodiscard]] int32_t LoadSYYLBXItems(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                        ISYYLBXItems** items) override {
    return FRows.Load("TSYYLBXManager.LoadSYYLBXItems", FErrorInfo.get(), skssqq, skssqz, bblb, items);
  }
  [[nodiscard]] int32_t CheckSYYLBX(const WideString& skssqq, const WideString& skssqz, Currency income, Currency rate,
                                    ISYYLBXItems* items) override;
  [[nodiscard]] int32_t DeleteSYYLBX(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                     const WideString& nsrid) override {
    return FRows.Delete("TSYYLBXManager.DeleteSYYLBX", FErrorInfo.get(), skssqq, skssqz, bblb, nsrid);
  }
  [[nodiscard]] int32_t SaveSYYLBX(ISYYLBXItems* items) override {
    return FRows.Save("TSYYLBXManager.SaveSYYLBX", FErrorInfo.get(), items);
  }
  void NewSYYLBXItem(ISYYLBXItem** out) override { FRows.NewRow(out); }
  void NewSYYLBXItems(ISYYLBXItems** out) override { FRows.NewList(out); }

 private:
  TPersonRows<TSYYLBXItems, TSYYLBXItem> FRows;
};

}  // namespace tarnwick
