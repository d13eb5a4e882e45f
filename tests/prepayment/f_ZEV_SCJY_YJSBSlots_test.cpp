// The slot layout of the prepayment declaration's interfaces: the host, the schedules and the
// annual declaration call each operation by its position, so every interface's own operations
// are held here against the order they are called in (see t_SlotOrder.h for how a position is
// read).
#include <gtest/gtest.h>

#include "prepayment/f_ZEV_SCJY_YJSBIntf.h"
#include "support/t_SlotOrder.h"

namespace tarnwick {
namespace {

using testing_support::ExpectOwnSlots;

// The order of the entries is the contract: a caller that reaches an operation by position would
// run its neighbour if two declarations changed places, even though both still compile. Getters
// and setters come in blocks, so SetBTZDWJYSD is the fourteenth entry, after thirteen getters, and
// not the second.
TEST(YJSBSlots, EnterpriseRow) {
  using I = IYJSBQYItem;
#define S(Name) TW_SLOT(I, Name)
  // The grouping changes along the list: thirteen getters with their thirteen setters, then
  // Equals, smaller groups around AssignFrom, nine getters with nine setters, and the JBZSLX pair
  // at the end.
  ExpectOwnSlots<I>({
      S(GetBTZDWJYSD),
      S(GetCBFYZE),
      S(GetJSBS),
      S(GetLRZE),
      S(GetQYLX),
      S(GetNSQXDM),
      S(GetSBFS),
      S(GetSKSSQQ),
      S(GetSKSSQZ),
      S(GetSRZE),
      S(GetYQNDKS),
      S(GetYSSDL),
      S(GetYYNSSDE),
      S(SetBTZDWJYSD),
      S(SetCBFYZE),
      S(SetJSBS),
      S(SetLRZE),
      S(SetQYLX),
      S(SetNSQXDM),
      S(SetSBFS),
      S(SetSKSSQQ),
      S(SetSKSSQZ),
      S(SetSRZE),
      S(SetYQNDKS),
      S(SetYSSDL),
      S(SetYYNSSDE),
      S(Equals),
      S(GetMBYQNDKSSX),
      S(SetMBYQNDKSSX),
      S(GetCSBZ),
      S(GetPrefillProfitInfo),
      S(SetCSBZ),
      S(SetPrefillProfitInfo),
      S(AssignFrom),
      S(GetZYCKSR),
      S(GetWTCKSR),
      S(GetCKDLFSR),
      S(GetQYXTZCZSY),
      S(GetMSSR),
      S(GetDDJSSR),
      S(GetSRCKDLItems),
      S(GetSRQYXTZCZSYItems),
      S(GetSRMSSXItems),
      S(SetZYCKSR),
      S(SetWTCKSR),
      S(SetCKDLFSR),
      S(SetQYXTZCZSY),
      S(SetMSSR),
      S(SetDDJSSR),
      S(SetSRCKDLItems),
      S(SetSRQYXTZCZSYItems),
      S(SetSRMSSXItems),
      S(GetJBZSLX),
      S(SetJBZSLX),
  });
#undef S
}

// 82 own slots: the row's own deep copy has a slot of its own after SetHDXXTZZItem.
TEST(YJSBSlots, InvestorRow) {
  using I = IYJSBTZZItem;
#define S(Name) TW_SLOT(I, Name)
  // Here most properties sit as a getter followed at once by its setter, unlike the enterprise
  // row. The exceptions are easy to "tidy" by mistake: the three schedule lists, SBLX with SBZT,
  // and the last four entries put their getters before their setters. GetZXKCHJ, GetYFQDDQTKCHJ
  // and SBLock have no setter beside them. AssignFrom is entry 59, so moving it would shift the 23
  // entries after it.
  ExpectOwnSlots<I>({
      S(GetNSRID),
      S(SetNSRID),
      S(GetSKSSQQ),
      S(SetSKSSQQ),
      S(GetSKSSQZ),
      S(SetSKSSQZ),
      S(GetSNYYNSSDE),
      S(SetSNYYNSSDE),
      S(GetFPBL),
      S(SetFPBL),
      S(GetYNSSDE),
      S(SetYNSSDE),
      S(GetYNSE),
      S(SetYNSE),
      S(GetSL),
      S(SetSL),
      S(GetSSKCS),
      S(SetSSKCS),
      S(GetYYJSE),
      S(SetYYJSE),
      S(GetSJYJ),
      S(SetSJYJ),
      S(GetSJYuJ),
      S(SetSJYuJ),
      S(GetTZZJCFY),
      S(SetTZZJCFY),
      S(GetJMSE),
      S(SetJMSE),
      S(GetSYJKBX),
      S(SetSYJKBX),
      S(GetSYYLBX),
      S(SetSYYLBX),
      S(GetJBYLAOBXF),
      S(SetJBYLAOBXF),
      S(GetJBYLBXF),
      S(SetJBYLBXF),
      S(GetSYBXF),
      S(SetSYBXF),
      S(GetZFGJJ),
      S(SetZFGJJ),
      S(GetQTKC),
      S(SetQTKC),
      S(GetYBTSE),
      S(SetYBTSE),
      S(GetJMSXItems),
      S(GetSYJKBXItems),
      S(GetSYYLBXItems),
      S(SetJMSXItems),
      S(SetSYJKBXItems),
      S(SetSYYLBXItems),
      S(GetYJXXItem),
      S(SetYJXXItem),
      S(GetSBLX),
      S(GetSBZT),
      S(SetSBLX),
      S(SetSBZT),
      S(GetHDXXTZZItem),
      S(SetHDXXTZZItem),
      S(AssignFrom),
      S(GetZXKCHJ),
      S(GetYFQDDQTKCHJ),
      S(GetUPDATESTATUS),
      S(SetUPDATESTATUS),
      S(SBLock),
      S(GetZYKCDGRJZZC),
      S(SetZYKCDGRJZZC),
      S(GetSSXDItem),
      S(SetSSXDItem),
      S(GetZYKCDJZZCSummaryItem),
      S(SetZYKCDJZZCSummaryItem),
      S(GetSCJYDeclareInfo),
      S(SetSCJYDeclareInfo),
      S(GetHXZGYJSE),
      S(SetHXZGYJSE),
      S(GetSFZHSDWXSJCFY),
      S(SetSFZHSDWXSJCFY),
      S(GetGTGSJMSXItems),
      S(SetGTGSJMSXItems),
      S(GetXZFJJCFY),
      S(GetSFXSXZFJCFY),
      S(SetXZFJJCFY),
      S(SetSFXSXZFJCFY),
  });
#undef S
}

// Two short interfaces share one test, and each call names its interface in full, so neither the
// alias nor the shorthand is needed.
TEST(YJSBSlots, InvestorListAndDeferredPaymentInformation) {
  // Only the operations the list adds itself belong here; GetCount and Clear, which the save tests
  // also call on it, are not among them.
  ExpectOwnSlots<IYJSBTZZItems>({
      TW_SLOT(IYJSBTZZItems, GetItem),
      TW_SLOT(IYJSBTZZItems, SetItem),
      TW_SLOT(IYJSBTZZItems, FindByNSRID),
  });
  // Both getters come before both setters, so SetQYHXLXDM is third, not second.
  ExpectOwnSlots<IYQJNInfo>({
      TW_SLOT(IYQJNInfo, GetQYHXLXDM),
      TW_SLOT(IYQJNInfo, GetSFSCSB),
      TW_SLOT(IYQJNInfo, SetQYHXLXDM),
      TW_SLOT(IYQJNInfo, SetSFSCSB),
  });
}

// The overloaded check needs care: the bare name CheckYJSBData does not tell the compiler which
// member is meant, so each entry gives the exact member pointer type.
TEST(YJSBSlots, Service) {
  using I = IYJSBManager;
  // The two checks share a name.
  using TCheckHeld = int32_t (I::*)();
  using TCheckGiven = int32_t (I::*)(IYJSBTZZItems*);
#define S(Name) TW_SLOT(I, Name)
  // The two forms of CheckYJSBData stand far apart, the one without arguments at entry 12 and the
  // one taking a list at entry 30. Exchanging their types would still compile here but describe
  // the wrong order.
  ExpectOwnSlots<I>({
      S(GetYJSBQYItem),
      S(GetYJSBTZZItems),
      S(SetYJSBQYItem),
      S(SetYJSBTZZItems),
      S(GetErrorInfo),
      S(NewYJSBQYItem),
      S(NewYJSBTZZItem),
      S(NewYJSBTZZItems),
      S(DownloadHDXX_SNYYNSSDE),
      S(DownloadYJXX),
      S(Init),
      TW_SLOT_AS(I, CheckYJSBData, TCheckHeld),
      S(CheckDataForTZZItem),
      S(CalculateTax),
      S(CalculateTaxForTZZItem),
      S(SaveObject),
      S(InitByHDXX),
      S(GetSBFSName),
      S(ExportYJSBData),
      S(MatchWithHDXX),
      S(CheckCanRunGZForTZZItem),
      S(RunGZ),
      S(CheckCanRollBackGZForTZZItem),
      S(RollBackGZ),
      S(ResetTax),
      S(GetLastFilledYJSBTZZItems),
      S(DeleteInvalidYJSBTZZItems),
      S(SaveYJSBQYItem),
      S(CheckYjsbData4Profit),
      TW_SLOT_AS(I, CheckYJSBData, TCheckGiven),
      S(SaveYJSBData),
      S(NewYQJNInfo),
      S(QueryYqjnxx),
      S(QuerySfscsb),
      S(SaveYqjnqygm),
      S(IsLastPeriodOfYear),
      S(DownloadMBYQNDKSSX),
      S(CheckZhsdJcfy),
      S(DownloadGZQXX),
  });
#undef S
}

}  // namespace
}  // namespace tarnwick
