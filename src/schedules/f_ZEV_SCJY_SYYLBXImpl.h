// The tax-deferred pension insurance unit: the insurance rows, their list and the service
// TSYYLBXManager with its storage in ZEV_SCJY_SYYLBXMXB and its check against the deduction
// cap.
#pragma once

#include <cstdint>
#include <optional>

#include "../frame/f_BusinessImpl.h"
#include "../frame/f_ItemsImpl.h"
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

class TSYYLBXItems final : public TItemsOf<ISYYLBXItems> {
 public:
  void GetItem(int32_t index, ISYYLBXItem** out) override;
  void SetItem(int32_t index, ISYYLBXItem* item) override;
  void Assign(ISYYLBXItems* source) override;
  Currency SumBQKCJE() override;
};

// The deduction cap of tax-deferred pension insurance: the lower of 6 % of the investor's
// income base and 1000 for each month up to the period's end month; for an annual declaration
// from 2022 on, 12000; in every case no more than the rows' annual premiums together.
struct TSYYLBXCap {
  static constexpr double kBaseShare = 0.06;
  static constexpr int64_t kPerMonth = 1000;
  static constexpr int64_t kAnnual = 12000;
  // Compared as text with the first four characters of the period end.
  static constexpr const char16_t* kAnnualFromYear = u"2022";
};

class TSYYLBXManager final : public TBusinessImpl<ISYYLBXManager> {
  TW_PUBLISHED(TSYYLBXManager, TBusinessImpl<ISYYLBXManager>, TW_NO_PROPS)

 public:
  TSYYLBXManager();

  void GetErrorInfo(IErrorInfo** out) override { FErrorInfo.copy_to(out); }
  int32_t LoadSYYLBXItems(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                          ISYYLBXItems** items) override;
  int32_t CheckSYYLBX(const WideString& skssqq, const WideString& skssqz, Currency income, Currency rate,
                      ISYYLBXItems* items) override;
  int32_t DeleteSYYLBX(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                       const WideString& nsrid) override;
  int32_t SaveSYYLBX(ISYYLBXItems* items) override;
  void NewSYYLBXItem(ISYYLBXItem** out) override;
  void NewSYYLBXItems(ISYYLBXItems** out) override;

  ComPtr<IErrorInfo> FErrorInfo;

 private:
  // The field rules of one row, in order: true, or false with the first failing rule's
  // message (empty after an exception, which is logged).
  bool DoCheckSYYLBX(ISYYLBXItem& row, WideString& msg);

  // The key DeleteSYYLBX was last given (agent, person, period, report kind), kept until the
  // next save takes it: the caller deletes a person's rows and then saves that person's list,
  // and the save writes every row under the key deleted by, so that each row lands where the
  // next load and the next delete look whether or not the row carries the key itself.
  struct TRowsKey {
    int32_t KJYWRID = 0;
    WideString NSRID;
    WideString SKSSQQ;
    WideString SKSSQZ;
    int32_t BBLB = 0;

    // A row's own key is whole when it names a person, a period and a report kind.
    bool Whole() const { return !NSRID.empty() && !SKSSQQ.empty() && !SKSSQZ.empty() && BBLB > 0; }
  };
  std::optional<TRowsKey> FDeletedKey;
};

// Start-up and shut-down of the unit: the service class under the text of ISYYLBXManager's
// identifier.
void RegisterSYYLBXManager();
void UnregisterSYYLBXManager();
// Adds the two procedures above to the frame's start and stop lists (called once, in service
// order, by the library's main unit).
void InitSYYLBXUnit();

}  // namespace tarnwick
