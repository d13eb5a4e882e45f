// The host's declaration feedback and declaration records: whether a person's declaration of
// a period and report kind has been filed (the host's table ZEV_SCJY_SBZB), queried by kind and
// period, made for new declarations and removed for deleted ones.
#pragma once

#include <cstdint>

#include "../platform/p_Object.h"

namespace tarnwick {

struct IErrorInfo;

// No identifier is given by the host for the record, the list and the query; these are our
// host's.

// One person's declaration of one period and report kind (1 prepayment, 2 annual).
// SBZT 1 not declared, 2 awaiting feedback, 4 declared successfully; SBLX 0 normal, 1 correction.
struct ISCJYDeclareInfo : IInterface {
  static constexpr TGUID IID = GuidFromText("{83495D39-C206-477C-B690-1E1357431FE1}");
  using Parent = IInterface;

  // Copies every field of the source; nil copies nothing.
  virtual void Assign(ISCJYDeclareInfo* source) = 0;
  virtual void SetNSRID(const WideString& v) = 0;
  virtual void SetSKSSQQ(const WideString& v) = 0;
  virtual void SetSKSSQZ(const WideString& v) = 0;
  virtual void SetKind(int32_t v) = 0;
  virtual void SetSBLX(int32_t v) = 0;
  virtual void SetSBZT(int32_t v) = 0;
  virtual int32_t GetSBZT() = 0;
  virtual int32_t GetSBLX() = 0;
  // The serial number of the filed declaration; empty before filing.
  virtual void GetSBXH(WideString& out) = 0;
};

// A list of records, in their order.
struct ISCJYDeclareInfos : IInterface {
  static constexpr TGUID IID = GuidFromText("{C740EC23-8B1B-4493-B676-287F0757CF37}");
  using Parent = IInterface;

  // The first record of that person (exact text), nil when none.
  virtual void FindByNSRID(const WideString& nsrid, ISCJYDeclareInfo** out) = 0;
  virtual int32_t GetCount() = 0;
  // Appends a counted reference and answers its index.
  virtual int32_t Add(ISCJYDeclareInfo* item) = 0;
};

// A filter of records by report kind and period.
struct IDeclareQuery : IInterface {
  static constexpr TGUID IID = GuidFromText("{7CD39583-D222-4F1F-9EE9-72158CB8D70B}");
  using Parent = IInterface;

  virtual void SetKind(int32_t v) = 0;
  virtual void SetSKSSQQ(const WideString& v) = 0;
  virtual void SetSKSSQZ(const WideString& v) = 0;
};

struct ISCJYDecFeedManager : IInterface {
  static constexpr TGUID IID = GuidFromText("{886C5BEB-008C-43D5-B5D3-0E7A17B5A6F6}");
  using Parent = IInterface;

  // A new empty record, not stored.
  virtual void NewDeclareInfo(ISCJYDeclareInfo** out) = 0;
  virtual void NewDeclareInfos(ISCJYDeclareInfos** out) = 0;
  virtual void NewDeclareQuery(IDeclareQuery** out) = 0;
  // The stored records of the current withholding agent that match the query, in place of
  // what the list held (*list nil: a new list is made); 0, or -1 with the reason in the error
  // information.
  virtual int32_t QueryDeclareInfos(ISCJYDeclareInfos** list, IDeclareQuery* query, int32_t flag) = 0;
  virtual void GetErrorInfo(IErrorInfo** out) = 0;
  // Stores the records of the list, inside the caller's transaction; 0, or -1 as above.
  virtual int32_t SaveDeclareInfos(ISCJYDeclareInfos* list) = 0;
  // Removes the stored records of the list, inside the caller's transaction; 0, or -1 as above.
  virtual int32_t SaveDeclareInfos37(ISCJYDeclareInfos* list) = 0;
  // The host's answer on the record's filed declaration before a correction of it starts;
  // False for nil.
  virtual bool CheckDeclared40(ISCJYDeclareInfo* info, int32_t flag) = 0;
};

}  // namespace tarnwick
