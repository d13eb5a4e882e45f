// The host's schedule manager and its donation deduction summaries (per person, period and
// schedule kind: 4 prepayment, 6 annual), stored as detail rows in ZEV_SCJY_ZYKCDJZZCMXB on the
// host's one connection, so that a summary saved inside a declaration's transaction is kept
// or undone with it.
//
// The caps (our host's rule): Calculate(base) gives each detail row the cap
//   min(amount donated, share of the base), the share 100 % for ratio code 2 (full deduction)
//   and 30 % for every other code, the base below 0 taken as 0,
// each share rounded to the cent, halves away from zero; the total cap is the sum of the row
// caps, at most the base. Before the first Calculate every cap is 0, and so is the cap of an
// index outside the rows. Every base handed to Calculate is recorded (Bases()); Assign does not
// copy that record.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "../src/host/f_ErrorInfoIntf.h"
#include "../src/host/f_GlobalAccessIntf.h"
#include "../src/host/f_ScheduleIntf.h"
#include "../src/host/f_TaxNsrIntf.h"

namespace tarnwick::refhost {

// One donation, named as the columns of ZEV_SCJY_ZYKCDJZZCMXB.
struct TSummaryDetailData {
  WideString SZDWMC{};      // recipient's name
  WideString SZDWNSRSBH{};  // recipient's taxpayer number
  WideString JZPZH{};       // donation voucher number
  WideString JZRQ{};        // donation date, "yyyy-mm-dd"
  Currency JZJE{};          // amount donated
  int32_t KCBL = 0;         // deduction ratio code: 2 full deduction, otherwise the capped share
  WideString KCQQ{};        // deduction period, first and last day
  WideString KCQZ{};
  Currency SJKCJE{};  // amount actually deducted
  WideString BZ{};    // remark

  bool operator==(const TSummaryDetailData&) const = default;
};

class TSummaryDetail : public TInterfacedImpl<ISummaryDetail> {
 public:
  explicit TSummaryDetail(TSummaryDetailData data = {}) : data_(std::move(data)) {}
  const TSummaryDetailData& Data() const { return data_; }

  // ISummaryDetail: the pairs of names read the same field (see f_ScheduleIntf.h).
  void GetText25(WideString& out) override { out = data_.JZPZH; }
  void GetText26(WideString& out) override { out = data_.SZDWMC; }
  void GetText27(WideString& out) override { out = data_.SZDWNSRSBH; }
  void GetText28(WideString& out) override { out = data_.JZRQ; }
  Currency GetAmount29() override { return data_.JZJE; }
  int32_t GetKind30() override { return data_.KCBL; }
  void GetText31(WideString& out) override { out = data_.BZ; }
  Currency GetAmount() override { return data_.SJKCJE; }
  void GetText52(WideString& out) override { out = data_.KCQQ; }
  void GetText54(WideString& out) override { out = data_.KCQZ; }
  void GetText3(WideString& out) override { out = data_.SZDWMC; }
  void GetText4(WideString& out) override { out = data_.SZDWNSRSBH; }
  void GetText5(WideString& out) override { out = data_.JZPZH; }
  void GetText6(WideString& out) override { out = data_.JZRQ; }
  void GetText12(WideString& out) override { out = data_.BZ; }
  void GetPeriodFrom(WideString& out) override { out = data_.KCQQ; }
  void GetPeriodTo(WideString& out) override { out = data_.KCQZ; }
  Currency GetAmount7() override { return data_.JZJE; }
  int32_t GetCode8() override { return data_.KCBL; }

 private:
  TSummaryDetailData data_;
};

class TSummaryDetails : public TInterfacedImpl<ISummaryDetails> {
 public:
  TSummaryDetails() = default;

  void Add(const TSummaryDetailData& data) { items_.push_back(MakeObject<TSummaryDetail>(data)); }
  std::vector<TSummaryDetailData> Data() const;

  // ISummaryDetails
  void Clear() override { items_.clear(); }
  int32_t GetCount() override { return static_cast<int32_t>(items_.size()); }
  void GetItem(int32_t index, ISummaryDetail** out) override;

 private:
  std::vector<ComPtr<TSummaryDetail>> items_;
};

// A summary of this host. Its detail list exists from construction to destruction.
class TZYKCDJZZCSummaryItem : public TInterfacedImpl<IZEV_ZYKCDJZZCSummaryItem> {
 public:
  // `persons` gives GetNsrItem its record; nil: GetNsrItem answers nil.
  explicit TZYKCDJZZCSummaryItem(ComPtr<ITaxNsrManager> persons);

  const WideString& NSRID() const { return nsrid_; }
  const WideString& SKSSQQ() const { return skssqq_; }
  const WideString& SKSSQZ() const { return skssqz_; }
  void SetOwner(const WideString& nsrid, const WideString& skssqq, const WideString& skssqz);
  TSummaryDetails& Details() { return *details_; }
  // Every base Calculate received, in order, as it was handed over (before a negative one is
  // taken as 0): what a calculation measured the donations against, and whether it did.
  const std::vector<Currency>& Bases() const { return bases_; }

  // IZEV_ZYKCDJZZCSummaryItem. Assign copies a summary of this host whole (person, period,
  // detail rows as new copies, caps); one of another maker by its detail rows and caps
  // through the interface, the person and period staying.
  void Assign(IZEV_ZYKCDJZZCSummaryItem* source) override;
  void GetDetails(ISummaryDetails** out) override;
  void Calculate(Currency base) override;
  Currency GetTotal() override { return total_; }
  Currency GetAmount(int32_t index) override;
  void GetNsrItem(INsrItem** out) override;

 private:
  ComPtr<ITaxNsrManager> persons_;
  WideString nsrid_;
  WideString skssqq_;
  WideString skssqz_;
  ComPtr<TSummaryDetails> details_;
  std::vector<Currency> caps_;
  Currency total_;
  std::vector<Currency> bases_;
};

// The schedule manager. Every operation clears the error information first. The flag of
// LoadSummaryItem and SaveSummaryItem does not change what our host does: a load reads what is
// stored, a save replaces it.
class TScheduleManager : public TInterfacedImpl<IScheduleManager> {
 public:
  // The connection and the current agent are read from `access` on every call.
  TScheduleManager(ComPtr<IGlobalAccess> access, ComPtr<ITaxNsrManager> persons);

  // IScheduleManager
  void NewSummaryItem(IZEV_ZYKCDJZZCSummaryItem** out) override;
  // A new summary of that person and period with the stored rows of the kind in their order;
  // no rows stored: an empty summary. -1 when the rows cannot be read. A declaration asks for
  // every investor's summary in turn: the first call of a period and kind reads the rows of
  // every person of it in one query, and the calls after it are answered from what it read as
  // long as nothing has run on the connection since (no statement, BeginTrans, Commit or
  // Rollback); a failure of that query fails the call that made it.
  int32_t LoadSummaryItem(IZEV_ZYKCDJZZCSummaryItem** out, int32_t kind, const WideString& nsrid,
                          const WideString& skssqq, const WideString& skssqz, int32_t flag) override;
  void GetErrorInfo(IErrorInfo** out) override { errors_.copy_to(out); }
  // Deletes the stored rows of the summary's person, period and kind and inserts its rows, in a
  // transaction of its own inside the caller's (all or none). A summary of no person stores
  // nothing: 0 when it has no rows, -1 when it has. -1 for nil, for a summary of another maker
  // and for a failed statement.
  int32_t SaveSummaryItem(IZEV_ZYKCDJZZCSummaryItem* item, int32_t kind, int32_t flag) override;

  // From now on a load of the person's summary answers -1 with
  // "读取捐赠扣除明细失败：" and `reason` in the error information, as when the rows cannot be read.
  void FailSummaryLoads(const WideString& nsrid, const WideString& reason) { failedLoads_[nsrid] = reason; }
  void StopFailingSummaryLoads() { failedLoads_.clear(); }

 private:
  int32_t Fail(const WideString& message);
  std::map<WideString, WideString> failedLoads_;

  // The rows of one period and kind, by person, and the connection's events when they were read.
  struct TPeriodRows {
    int32_t kjywrid = 0;
    int32_t kind = 0;
    WideString skssqq, skssqz;
    int64_t events = 0;
    std::map<WideString, std::vector<TSummaryDetailData>> byPerson;
  };
  TPeriodRows read_;

  ComPtr<IGlobalAccess> access_;
  ComPtr<ITaxNsrManager> persons_;
  ComPtr<IErrorInfo> errors_;
};

}  // namespace tarnwick::refhost
