// The host's declaration feedback: the declaration records of the current withholding agent,
// stored in ZEV_SCJY_SBZB on the host's one connection (BBLB is the record's kind), queried by
// kind and period, stored and removed inside the caller's transaction.
//
// A record's serial number (SBXH) is the host's filing's: stored in its column and read back
// (NULL reads as empty); the host sets it on a record it holds. CheckDeclared40, our host's rule: True
// for a record whose declaration has been corrected before (SBCS above 0), False otherwise and
// for nil.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "../src/host/f_DecFeedIntf.h"
#include "../src/host/f_ErrorInfoIntf.h"
#include "../src/host/f_GlobalAccessIntf.h"

namespace tarnwick::refhost {

// The fields of a record, named as the columns of ZEV_SCJY_SBZB (Kind is BBLB).
struct TDeclareInfoData {
  WideString NSRID{};
  WideString SKSSQQ{};
  WideString SKSSQZ{};
  int32_t Kind = 0;
  int32_t SBLX = 0;
  int32_t SBZT = 0;
  int32_t SBCS = 0;
  WideString SBXH{};

  bool operator==(const TDeclareInfoData&) const = default;
};

class TSCJYDeclareInfo : public TInterfacedImpl<ISCJYDeclareInfo> {
 public:
  explicit TSCJYDeclareInfo(TDeclareInfoData data = {}) : data_(std::move(data)) {}
  const TDeclareInfoData& Data() const { return data_; }
  void SetSBCS(int32_t v) { data_.SBCS = v; }
  void SetSBXH(const WideString& v) { data_.SBXH = v; }

  // ISCJYDeclareInfo. Assign copies a record of this host whole; one of another maker only
  // through what the interface reads (SBZT, SBLX, SBXH).
  void Assign(ISCJYDeclareInfo* source) override;
  void SetNSRID(const WideString& v) override {
    if (v != data_.NSRID) PersonChanged();
    data_.NSRID = v;
  }
  void SetSKSSQQ(const WideString& v) override { data_.SKSSQQ = v; }
  void SetSKSSQZ(const WideString& v) override { data_.SKSSQZ = v; }
  void SetKind(int32_t v) override { data_.Kind = v; }
  void SetSBLX(int32_t v) override { data_.SBLX = v; }
  void SetSBZT(int32_t v) override { data_.SBZT = v; }
  int32_t GetSBZT() override { return data_.SBZT; }
  int32_t GetSBLX() override { return data_.SBLX; }
  void GetSBXH(WideString& out) override { out = data_.SBXH; }

 private:
  friend class TSCJYDeclareInfos;
  // A listed record whose person changes makes every list's index of persons stale.
  void PersonChanged();

  TDeclareInfoData data_;
  int32_t listed_ = 0;  // how many lists have taken the record
};

class TSCJYDeclareInfos : public TInterfacedImpl<ISCJYDeclareInfos> {
 public:
  TSCJYDeclareInfos() = default;

  const std::vector<ComPtr<ISCJYDeclareInfo>>& Items() const { return items_; }
  void Clear() {
    items_.clear();
    index_.clear();
    indexed_ = 0;
  }

  // ISCJYDeclareInfos. Add accepts nil, which FindByNSRID passes over.
  void FindByNSRID(const WideString& nsrid, ISCJYDeclareInfo** out) override;
  int32_t GetCount() override { return static_cast<int32_t>(items_.size()); }
  int32_t Add(ISCJYDeclareInfo* item) override;

 private:
  std::vector<ComPtr<ISCJYDeclareInfo>> items_;
  // The first record of each person, for the records up to indexed_: a save looks up every
  // investor, so a walk of the list per lookup would make it grow with the square of them.
  std::unordered_map<WideString, size_t> index_;
  size_t indexed_ = 0;
  uint64_t generation_ = 0;  // of the persons' changes the index was built after
};

class TDeclareQuery : public TInterfacedImpl<IDeclareQuery> {
 public:
  TDeclareQuery() = default;
  int32_t Kind() const { return kind_; }
  const WideString& SKSSQQ() const { return skssqq_; }
  const WideString& SKSSQZ() const { return skssqz_; }

  // IDeclareQuery
  void SetKind(int32_t v) override { kind_ = v; }
  void SetSKSSQQ(const WideString& v) override { skssqq_ = v; }
  void SetSKSSQZ(const WideString& v) override { skssqz_ = v; }

 private:
  int32_t kind_ = 0;
  WideString skssqq_;
  WideString skssqz_;
};

// Every operation that answers a number clears the error information first. Lists and queries
// must be this host's; records of another maker are refused by the storing operations.
class TSCJYDecFeedManager : public TInterfacedImpl<ISCJYDecFeedManager> {
 public:
  // The connection and the current agent are read from `access` on every call.
  explicit TSCJYDecFeedManager(ComPtr<IGlobalAccess> access);

  // ISCJYDecFeedManager
  void NewDeclareInfo(ISCJYDeclareInfo** out) override;
  void NewDeclareInfos(ISCJYDeclareInfos** out) override;
  void NewDeclareQuery(IDeclareQuery** out) override;
  // The agent's records of the query's kind and exact period, ordered by NSRID. The flag does
  // not change what our host reads.
  int32_t QueryDeclareInfos(ISCJYDeclareInfos** list, IDeclareQuery* query, int32_t flag) override;
  void GetErrorInfo(IErrorInfo** out) override { errors_.copy_to(out); }
  // Each record becomes the stored record of its person, period and kind (REPLACE INTO).
  int32_t SaveDeclareInfos(ISCJYDeclareInfos* list) override;
  // The stored record of each record's person, period and kind is deleted.
  int32_t SaveDeclareInfos37(ISCJYDeclareInfos* list) override;
  bool CheckDeclared40(ISCJYDeclareInfo* info, int32_t flag) override;

 private:
  int32_t Fail(const WideString& message);
  // The records of a list of this host, nil entries left out; false when a list or record is
  // not this host's.
  static bool OwnRecords(ISCJYDeclareInfos* list, std::vector<const TDeclareInfoData*>& out);
  int32_t Store(ISCJYDeclareInfos* list, bool remove);

  ComPtr<IGlobalAccess> access_;
  ComPtr<IErrorInfo> errors_;
};

}  // namespace tarnwick::refhost
