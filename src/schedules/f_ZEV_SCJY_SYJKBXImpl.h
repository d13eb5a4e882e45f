// The commercial health insurance unit: the insurance rows, their list and the service
// TSYJKBXManager with its storage in ZEV_SCJY_SYJKBXMXB.
#pragma once

#include <cstdint>
#include <optional>

#include "../frame/f_BusinessImpl.h"
#include "../frame/f_ItemsImpl.h"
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

class TSYJKBXItems final : public TItemsOf<ISYJKBXItems> {
 public:
  void GetItem(int32_t index, ISYJKBXItem** out) override;
  void SetItem(int32_t index, ISYJKBXItem* item) override;
  void Assign(ISYJKBXItems* source) override;
  Currency SumJZBQKCJE() override;
};

class TSYJKBXManager final : public TBusinessImpl<ISYJKBXManager> {
  TW_PUBLISHED(TSYJKBXManager, TBusinessImpl<ISYJKBXManager>, TW_NO_PROPS)

 public:
  TSYJKBXManager();

  void GetErrorInfo(IErrorInfo** out) override { FErrorInfo.copy_to(out); }
  int32_t LoadSYJKBXItems(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                          ISYJKBXItems** items) override;
  int32_t CheckSYJKBX(ISYJKBXItems* items) override;
  int32_t DeleteSYJKBX(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                       const WideString& nsrid) override;
  int32_t SaveSYJKBX(ISYJKBXItems* items) override;
  void NewSYJKBXItem(ISYJKBXItem** out) override;
  void NewSYJKBXItems(ISYJKBXItems** out) override;
  int32_t DownloadJFQK(const WideString& zrrdah, const WideString& year, ISuperObject** out,
                       IProgressView* progress) override;

  ComPtr<IErrorInfo> FErrorInfo;

 private:
  // The key DeleteSYJKBX was last given (agent, person, period, report kind), kept until the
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

// Start-up and shut-down of the unit: the service class under the text of ISYJKBXManager's
// identifier.
void RegisterSYJKBXManager();
void UnregisterSYJKBXManager();
// Adds the two procedures above to the frame's start and stop lists (called once, in service
// order, by the library's main unit).
void InitSYJKBXUnit();

}  // namespace tarnwick
