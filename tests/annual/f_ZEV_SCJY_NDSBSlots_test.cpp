// The slot layout of the annual declaration's interfaces: the host and the schedules call each
// operation by its position, so every interface's own operations are held here against the
// order they are called in (see t_SlotOrder.h for how a position is read).
#include <gtest/gtest.h>

#include "annual/f_ZEV_SCJY_NDSBIntf.h"
#include "support/t_SlotOrder.h"

namespace tarnwick {
namespace {

using testing_support::ExpectOwnSlots;

#define GS(Name) S(Get##Name), S(Set##Name)

TEST(NDSBSlots, LossMakeUpSchedule) {
  {
    using I = IMBYQNDKSItem;
#define S(Name) TW_SLOT(I, Name)
    // 21 entries: nine getters, the nine setters in the same order, then three operations. GetNDMC
    // is therefore 1st and SetNDMC 10th, which is why GS cannot be used here: it would put SetNDMC
    // 2nd.
    ExpectOwnSlots<I>({
        S(GetNDMC),         S(GetMBND),     S(GetNSTZHSD),      S(GetDNKSE),        S(GetDNDMBKSE), S(GetBNDSDMBYQKSE),
        S(GetKJZYHNDMBKSE), S(GetSFKT),     S(GetNDLX),         S(SetNDMC),         S(SetMBND),     S(SetNSTZHSD),
        S(SetDNKSE),        S(SetDNDMBKSE), S(SetBNDSDMBYQKSE), S(SetKJZYHNDMBKSE), S(SetSFKT),     S(SetNDLX),
        S(Calculate),       S(Equals),      S(ClearAmounts),
    });
#undef S
  }
  using I = IMBYQNDKSItems;
#define S(Name) TW_SLOT(I, Name)
  ExpectOwnSlots<I>({
      S(GetItem),
      S(SetItem),
      S(AddItem),  // the typed Add
      S(CalculateAll),
      S(Equals),
      S(Clone),
      S(Assign),
      S(FindCurrentYearItem),
  });
#undef S
}

TEST(NDSBSlots, EnterpriseRow) {
  using I = INDSBQYItem;
#define S(Name) TW_SLOT(I, Name)
  // The first 42 properties are pairs and fill entries 1 to 84, so Clear is 85th. Further down the
  // order changes: GetCSBZ and GetPrefillProfitInfo come before their two setters, and from
  // GetZYCKSR on 26 getters precede their 26 setters. GetZYCKSR is 98th and SetZYCKSR 124th.
  // Folding such a group into GS entries would keep the total of 154 but move nearly every slot
  // within the group.
  ExpectOwnSlots<I>({
      GS(SKSSQQ),
      GS(SKSSQZ),
      GS(QYLX),
      GS(SRZE),
      GS(GZLXSR),
      GS(CBFYZE),
      GS(CBFYZE_YYCB),
      GS(CBFYZE_YYFY),
      GS(CBFYZE_GLFY),
      GS(CBFYZE_CWFY),
      GS(CBFYZE_SJ),
      GS(CBFYZE_SS),
      GS(CBFYZE_QTZC),
      GS(LRZE),
      GS(NSTZZJE),
      GS(NSTZZJE_CGGDBZDXMJEHJ),
      GS(NSTZZJE_ZGFLF),
      GS(NSTZZJE_ZGJYJF),
      GS(NSTZZJE_GHJF),
      GS(NSTZZJE_LXZC),
      GS(NSTZZJE_YWZDF),
      GS(NSTZZJE_GGFHYWXCF),
      GS(NSTZZJE_JYHGYSYJZ),
      GS(NSTZZJE_ZFGJJ),
      GS(NSTZZJE_SHBXF),
      GS(NSTZZJE_ZJFY),
      GS(NSTZZJE_WXZCTX),
      GS(NSTZZJE_ZCSS),
      GS(NSTZZJE_QT),
      GS(NSTZZJE_BYXKCDXMJEHJ),
      GS(NSTZZJE_GRSDSSK),
      GS(NSTZZJE_SSZNJ),
      GS(NSTZZJE_FJFKHBMSCWDSS),
      GS(NSTZZJE_BFHKCGDDJZZC),
      GS(NSTZZJE_ZZZC),
      GS(NSTZZJE_YYGRHJTDZC),
      GS(NSTZZJE_YQDSCJYSRWGDQTZC),
      GS(NSTZZJE_TZZGZXJZC),
      GS(NSTZZJE_GJSWZJGDBZKCDZC),
      GS(NSTZJSE),
      GS(NSTZHSD),
      GS(YQNDKS),
      S(Clear),
      S(CalcCBFYZE),
      S(CalcNSTZZJE),
      S(Equals),
      S(Verify),
      S(GetMBYQNDKSItems),
      S(SetMBYQNDKSItems),
      S(GetMBYQNDKSSX),
      S(SetMBYQNDKSSX),
      S(GetCSBZ),
      S(GetPrefillProfitInfo),
      S(SetCSBZ),
      S(SetPrefillProfitInfo),
      S(GetZYCKSR),
      S(GetWTCKSR),
      S(GetCKDLFSR),
      S(GetYYZC),
      S(GetSYYSS),
      S(GetYYLR),
      S(GetYYWSR),
      S(GetYYWZC),
      S(GetMSSR),
      S(GetDDJSSR),
      S(GetYYZC_YYCB),
      S(GetYYZC_SJJFJ),
      S(GetYYZC_XSFY),
      S(GetYYZC_GLFY),
      S(GetYYZC_CWFY),
      S(GetSYYSS_TZSY),
      S(GetSYYSS_QYXTZCZSY),
      S(GetSYYSS_ZCCZSY),
      S(GetSYYSS_JCKTQSY),
      S(GetSYYSS_GYJZBDSY),
      S(GetSYYSS_QTSY),
      S(GetSYYSS_XYJZSS),
      S(GetSYYSS_ZCJZSS),
      S(GetSRCKDLItems),
      S(GetSRQYXTZCZSYItems),
      S(GetSRMSSXItems),
      S(SetZYCKSR),
      S(SetWTCKSR),
      S(SetCKDLFSR),
      S(SetYYZC),
      S(SetSYYSS),
      S(SetYYLR),
      S(SetYYWSR),
      S(SetYYWZC),
      S(SetMSSR),
      S(SetDDJSSR),
      S(SetYYZC_YYCB),
      S(SetYYZC_SJJFJ),
      S(SetYYZC_XSFY),
      S(SetYYZC_GLFY),
      S(SetYYZC_CWFY),
      S(SetSYYSS_TZSY),
      S(SetSYYSS_QYXTZCZSY),
      S(SetSYYSS_ZCCZSY),
      S(SetSYYSS_JCKTQSY),
      S(SetSYYSS_GYJZBDSY),
      S(SetSYYSS_QTSY),
      S(SetSYYSS_XYJZSS),
      S(SetSYYSS_ZCJZSS),
      S(SetSRCKDLItems),
      S(SetSRQYXTZCZSYItems),
      S(SetSRMSSXItems),
      S(CalcYYZC),
      S(CalcSYYSS),
      S(CalcMSSR),
      S(GetJBZSLX),
      S(SetJBZSLX),
  });
#undef S
}

// 102 own slots: the row's own deep copy has a slot of its own between SetUPDATESTATUS and
// SBLock.
TEST(NDSBSlots, InvestorRowAndList) {
  {
    using I = INDSBTZZItem;
#define S(Name) TW_SLOT(I, Name)
    // 33 pairs fill entries 1 to 66, then come seven getters and their seven setters, then the
    // UPDATESTATUS pair at 81 and 82. AssignFrom is 83rd; leaving it out would move SBLock and the
    // 18 entries after it up by one. SJYJ and SJYuJ differ by one letter but are separate pairs,
    // at 61 and 63, so their order matters.
    ExpectOwnSlots<I>({
        GS(NSRID),
        GS(SKSSQQ),
        GS(SKSSQZ),
        GS(FPBL),
        GS(YXKCDGRFYJQTKC),
        GS(TZZJCFY),
        GS(ZXKCHJ),
        GS(ZXKC_JBYLAOBXF),
        GS(ZXKC_JBYLBXF),
        GS(ZXKC_SYBXF),
        GS(ZXKC_ZFGJJ),
        GS(ZXFJKCHJ),
        GS(ZXFJKC_ZNJY),
        GS(ZXFJKC_JXJY),
        GS(ZXFJKC_DBYL),
        GS(ZXFJKC_ZFDKLX),
        GS(ZXFJKC_ZFZJ),
        GS(ZXFJKC_SYLR),
        GS(YFQDDQTKCHJ),
        GS(YFQDDQTKC_SYJKBX),
        GS(YFQDDQTKC_SYYLBX),
        GS(YFQDDQTKC_QT),
        GS(TZDK),
        GS(ZYKCDGRJZZC),
        GS(YNSSDE),
        GS(SL),
        GS(SSKCS),
        GS(YNSE),
        GS(JMSE),
        GS(YYJSE),
        GS(SJYJ),
        GS(SJYuJ),
        GS(YBTSE),
        S(GetHDXXTZZItem),
        S(GetJMSXItems),
        S(GetSBLX),
        S(GetSBZT),
        S(GetSYJKBXItems),
        S(GetSYYLBXItems),
        S(GetYJXXItem),
        S(SetHDXXTZZItem),
        S(SetJMSXItems),
        S(SetSBLX),
        S(SetSBZT),
        S(SetSYJKBXItems),
        S(SetSYYLBXItems),
        S(SetYJXXItem),
        GS(UPDATESTATUS),
        S(AssignFrom),
        S(SBLock),
        GS(SSXDItem),
        GS(ZYKCDJZZCSummaryItem),
        GS(SCJYDeclareInfo),
        GS(GdrcYwlxDms),
        GS(ZXFJKC_YYEZH),
        GS(YFQDDQTKC_GRYLJ),
        GS(SCJYAJMSXItems),
        GS(GTGSJMSXItems),
        GS(XZFJJCFY),
    });
#undef S
  }
  using I = INDSBTZZItems;
#define S(Name) TW_SLOT(I, Name)
  // Only four entries: GetCount and Add, which callers also use on this list, are not among its
  // own slots.
  ExpectOwnSlots<I>({S(GetItem), S(SetItem), S(FindByNSRID), S(Assign)});
#undef S
}

// An overloaded name has no single member address, so CheckNDSBData and SaveNDSBData must be
// picked by signature. THeld is the form without arguments, TGiven the one that takes a list.
TEST(NDSBSlots, Service) {
  using I = INDSBManager;
  // The two checks and the two saves share a name each.
  using THeld = int32_t (I::*)();
  using TGiven = int32_t (I::*)(INDSBTZZItems*);
#define S(Name) TW_SLOT(I, Name)
  // The two forms of a shared name are not neighbours: CheckNDSBData is 10th without arguments and
  // 25th with a list, SaveNDSBData 15th and 26th. An operation inserted before the end would shift
  // every later one of the 38.
  ExpectOwnSlots<I>({
      S(GetErrorInfo),
      S(GetNDSBQYItem),
      S(GetNDSBTZZItems),
      S(Init),
      S(LoadNDSBData),
      S(DownloadYJXX),
      S(NewNDSBQYItem),
      S(NewNDSBTZZItem),
      S(NewNDSBTZZItems),
      TW_SLOT_AS(I, CheckNDSBData, THeld),
      S(CheckDataForTZZItem),
      S(CalculateTax),
      S(CalculateTaxForTZZItem),
      S(ExportNDSBData),
      TW_SLOT_AS(I, SaveNDSBData, THeld),
      S(CheckCanRunGZForTZZItem),
      S(RunGZ),
      S(CheckCanRollBackGZForTZZItem),
      S(RollBackGZ),
      S(FillZxfjkc),
      S(QueryGdrcBmd),
      S(ReCalculateTaxForGdrcJmse),
      S(CheckNDSBData4Profit),
      S(ClearZxfjkc),
      TW_SLOT_AS(I, CheckNDSBData, TGiven),
      TW_SLOT_AS(I, SaveNDSBData, TGiven),
      S(VerifyDoubleDipping),
      S(HintedBeforeZHSBNDSB),
      S(FillGrylj),
      S(ClearGrylj),
      S(DoLoadMBYQNDKCFromDB),
      S(CheckMBYQNDKS),
      S(DownloadMBYQNDKSSX),
      S(FillTZDK),
      S(ClearTZDK),
      S(CheckJcfykcTips),
      S(DownloadSCJYAJMSX),
      S(DownloadGZQXX),
  });
#undef S
}

#undef GS

}  // namespace
}  // namespace tarnwick
