// The rows of an annual declaration: the loss make-up schedule, the enterprise row, the investor
// row and list.
#include <array>
#include <functional>

#include "../declaration/f_DeclarationIntf.h"
#include "../frame/f_CommonIntf.h"
#include "../frame/f_DBAccessIntf.h"
#include "../frame/f_ServiceIntf.h"
#include "../schedules/f_ZEV_SCJY_TaxCommonImpl.h"
#include "../schedules/f_ZEV_SCJY_YJXXImpl.h"
#include "f_ZEV_SCJY_NDSBImpl.h"

namespace tarnwick {

namespace {

// The line of the declaration year.
constexpr const char16_t* kCurrentYear = u"Y00";

}  // namespace

// ---- The loss make-up schedule ----

bool TMBYQNDKSItem::IsCurrentYear() { return SameText(NDLX, kCurrentYear); }

// Works out one line from its own fields. DNKSE is the year's loss as a positive figure: an
// NSTZHSD of -500 gives 500, while zero or a profit gives 0. The line of the current year carries
// that loss straight through to KJZYHNDMBKSE; an earlier year takes DNDMBKSE as it stands and only
// subtracts what is made up this year.
void TMBYQNDKSItem::Calculate(int32_t /*context*/) {
  // An earlier year before the first year that counts keeps no figures.
  if (!IsCurrentYear() && SameText(SFKT, u"0")) {
    // NDLX and SFKT survive the clearing, so calculating the line again takes this branch again.
    ClearAmounts();
    return;
  }
  // Has to come before the branch below, which copies DNKSE for the current year.
  DNKSE = NSTZHSD >= Currency() ? Currency() : -NSTZHSD;
  if (IsCurrentYear()) {
    DNDMBKSE = DNKSE;
    KJZYHNDMBKSE = DNDMBKSE;
    return;
  }
  // The remainder stops at zero: with DNDMBKSE 300, a BNDSDMBYQKSE of 120 leaves 180 and one of
  // 400 leaves 0, not -100.
  const Currency left = DNDMBKSE - BNDSDMBYQKSE;
  KJZYHNDMBKSE = left < Currency() ? Currency() : left;
}

// Compares by property texts, so a difference too fine to show in the texts does not count. A nil
// line is never equal, unlike a nil list in TMBYQNDKSItems::Equals.
bool TMBYQNDKSItem::Equals(IMBYQNDKSItem* other) {
  if (!other) return false;
  if (other == static_cast<IMBYQNDKSItem*>(this)) return true;
  return SamePropTexts(*AsBusinessObject(), other);
}

// Zeroes the five amounts that Calculate reads or writes; the fields naming the line are left
// alone. An amount added to the calculation needs a place here too, or a year that does not count
// would keep it.
void TMBYQNDKSItem::ClearAmounts() { NSTZHSD = DNKSE = DNDMBKSE = BNDSDMBYQKSE = KJZYHNDMBKSE = Currency(); }

// Calculates every line and gathers the earlier years' BNDSDMBYQKSE into the line of the current
// year: earlier lines with 100 and 50 give it 150. If several lines name the current year, the
// last one receives the sum; if none does, the sum is dropped.
void TMBYQNDKSItems::CalculateAll(int32_t context) {
  Currency made_up;
  ComPtr<IMBYQNDKSItem> current;
  for (int32_t i = 0; i < GetCount(); ++i) {
    ComPtr<IMBYQNDKSItem> line = Row(i);
    if (!line) continue;
    // The current year is named exactly here, as the lines are written; a line of another
    // letter case is calculated as the current year but neither receives nor is left out of
    // the sum.
    if (TextOf(*line, &IMBYQNDKSItem::GetNDLX) == kCurrentYear)
      current = line;
    else
      made_up += line->GetBNDSDMBYQKSE();
    line->Calculate(context);
  }
  // Written after the loop because the total is known only then, wherever the current year stands
  // in the list. Its line needs no second calculation, since for the current year Calculate does
  // not read BNDSDMBYQKSE.
  if (current) current->SetBNDSDMBYQKSE(made_up);
}

// A nil list reads as an empty one, so Assign(nullptr) on an empty list ends at its comparison.
bool TMBYQNDKSItems::Equals(IMBYQNDKSItems* other) {
  if (!other) return GetCount() == 0;
  return EqualsRows(other);
}

// The copy starts empty and is filled through Assign; the caller receives a reference of its own.
void TMBYQNDKSItems::Clone(IMBYQNDKSItems** out) {
  ComPtr<TMBYQNDKSItems> copy = MakeObject<TMBYQNDKSItems>();
  copy->Assign(this);
  ComPtr<IMBYQNDKSItems>(copy).copy_to(out);
}

void TMBYQNDKSItems::Assign(IMBYQNDKSItems* source) {
  // Lines equal at two decimals are kept as they are, finer decimals included.
  if (Equals(source)) return;
  AssignRows(source);
}

// Ignores letter case, as Calculate does, so it can find a line that CalculateAll does not treat
// as the receiver of the sum.
void TMBYQNDKSItems::FindCurrentYearItem(IMBYQNDKSItem** out) {
  Find([](IMBYQNDKSItem& line) { return SameText(TextOf(line, &IMBYQNDKSItem::GetNDLX), kCurrentYear); }).copy_to(out);
}

// ---- The enterprise row ----

namespace {

// The 22 tax-adjustment items in the order they are checked, the first 13 those over the
// permitted standard, the other 9 those that may not be deducted.
struct TAdjustment {
  // A pointer to a member rather than a value: one constant table serves every row, for the sums
  // in CalcNSTZZJE and the check in Verify.
  Currency TNDSBQYItem::*Amount;
  const char16_t* Negative;  // the check's message when the item is below 0
};
// Indexes 0 to 12 belong to the first group and 13 to 21 to the second. An item added to or taken
// from the first group must change this number as well, or its neighbour at the border is summed
// into the wrong subtotal.
constexpr size_t kOverStandard = 13;
// The order matters twice: the position decides the subtotal, and Verify reports the first
// negative item. The array size must match the entries, since an unfilled place would hold a null
// member pointer that both users dereference.
const std::array<TAdjustment, 22> kAdjustments = {{
    {&TNDSBQYItem::NSTZZJE_ZGFLF, u"[职工福利费]不能小于0。"},
    {&TNDSBQYItem::NSTZZJE_ZGJYJF, u"[职工教育经费]不能小于0。"},
    {&TNDSBQYItem::NSTZZJE_GHJF, u"[工会经费]不能小于0。"},
    {&TNDSBQYItem::NSTZZJE_LXZC, u"[利息支出]不能小于0。"},
    {&TNDSBQYItem::NSTZZJE_YWZDF, u"[业务招待费]不能小于0。"},
    {&TNDSBQYItem::NSTZZJE_GGFHYWXCF, u"[广告费和业务宣传费]不能小于0。"},
    {&TNDSBQYItem::NSTZZJE_JYHGYSYJZ, u"[教育和公益事业捐赠]不能小于0。"},
    {&TNDSBQYItem::NSTZZJE_ZFGJJ, u"[住房公积金]不能小于0。"},
    {&TNDSBQYItem::NSTZZJE_SHBXF, u"[社会保险费]不能小于0。"},
    {&TNDSBQYItem::NSTZZJE_ZJFY, u"[折旧费用]不能小于0。"},
    {&TNDSBQYItem::NSTZZJE_WXZCTX, u"[无形资产摊销]不能小于0。"},
    {&TNDSBQYItem::NSTZZJE_ZCSS, u"[资产损失]不能小于0。"},
    {&TNDSBQYItem::NSTZZJE_QT, u"[其他]不能小于0。"},
    {&TNDSBQYItem::NSTZZJE_GRSDSSK, u"[个人所得税税款]不能小于0。"},
    {&TNDSBQYItem::NSTZZJE_SSZNJ, u"[税收滞纳金]不能小于0。"},
    {&TNDSBQYItem::NSTZZJE_FJFKHBMSCWDSS, u"[罚金、罚款和被没收财物的损失]不能小于0。"},
    {&TNDSBQYItem::NSTZZJE_BFHKCGDDJZZC, u"[不符合扣除规定的捐赠支出]不能小于0。"},
    {&TNDSBQYItem::NSTZZJE_ZZZC, u"[赞助支出]不能小于0。"},
    {&TNDSBQYItem::NSTZZJE_YYGRHJTDZC, u"[用于个人和家庭的支出]不能小于0。"},
    {&TNDSBQYItem::NSTZZJE_YQDSCJYSRWGDQTZC, u"[与取得生产经营收入无关的其他支出]不能小于0。"},
    {&TNDSBQYItem::NSTZZJE_TZZGZXJZC, u"[投资者工资薪金支出]不能小于0。"},
    {&TNDSBQYItem::NSTZZJE_GJSWZJGDBZKCDZC, u"[国家税务总局规定不准扣除的支出]不能小于0。"},
}};

// The exact sum of the row's amounts named.
Currency SumOf(TNDSBQYItem& row, std::initializer_list<Currency TNDSBQYItem::*> amounts) {
  Currency total;
  for (Currency TNDSBQYItem::*amount : amounts) total += row.*amount;
  return total;
}

// The row's own list, a missing one made empty first: what is written into it has a place.
template <class IList, class TList>
ComPtr<IList> OwnList(ComPtr<IList>& held) {
  // Takes the member by reference, so a list made here is stored in the row and not just returned.
  if (!held) held = MakeObject<TList>();
  return held;
}

}  // namespace

TNDSBQYItem::TNDSBQYItem()
    : FMBYQNDKSItems(MakeObject<TMBYQNDKSItems>()),
      FSRCKDLItems(MakeObject<TSRCKDLItems>()),
      FSRQYXTZCZSYItems(MakeObject<TSRQYXTZCZSYItems>()),
      FSRMSSXItems(MakeObject<TSRMSSXItems>()) {}

// Resets the row in place. The four kept values are read before ClearProps and written back after
// it. FMBYQNDKSItems is not among the lists emptied at the end.
void TNDSBQYItem::Clear() {
  // The subtotals, the limit and the halved-levy type outlive a reset.
  const Currency overStandard = NSTZZJE_CGGDBZDXMJEHJ, notDeductible = NSTZZJE_BYXKCDXMJEHJ, limit = MBYQNDKSSX;
  const Integer levy = JBZSLX;
  ClearProps();
  NSTZZJE_CGGDBZDXMJEHJ = overStandard;
  NSTZZJE_BYXKCDXMJEHJ = notDeductible;
  MBYQNDKSSX = limit;
  JBZSLX = levy;
  FPrefillProfitInfo.reset();
  OwnList<ISRCKDLItems, TSRCKDLItems>(FSRCKDLItems)->Clear();
  OwnList<ISRQYXTZCZSYItems, TSRQYXTZCZSYItems>(FSRQYXTZCZSYItems)->Clear();
  OwnList<ISRMSSXItems, TSRMSSXItems>(FSRMSSXItems)->Clear();
}

void TNDSBQYItem::CalcCBFYZE() {
  CBFYZE = SumOf(
      *this, {&TNDSBQYItem::CBFYZE_YYCB, &TNDSBQYItem::CBFYZE_YYFY, &TNDSBQYItem::CBFYZE_GLFY,
              &TNDSBQYItem::CBFYZE_CWFY, &TNDSBQYItem::CBFYZE_SJ, &TNDSBQYItem::CBFYZE_SS, &TNDSBQYItem::CBFYZE_QTZC});
}

// Sums into locals and then overwrites the fields, so running it again does not add up twice. The
// two subtotals always come from the same pass as NSTZZJE: 70 and 30 give 100.
void TNDSBQYItem::CalcNSTZZJE() {
  Currency overStandard, notDeductible;
  // Index 12, NSTZZJE_QT, is the last to go into the first subtotal; index 13, NSTZZJE_GRSDSSK, is
  // the first of the second.
  for (size_t i = 0; i < kAdjustments.size(); ++i)
    (i < kOverStandard ? overStandard : notDeductible) += this->*kAdjustments[i].Amount;
  NSTZZJE_CGGDBZDXMJEHJ = overStandard;
  NSTZZJE_BYXKCDXMJEHJ = notDeductible;
  NSTZZJE = overStandard + notDeductible;
}

void TNDSBQYItem::CalcYYZC() {
  YYZC = SumOf(*this, {&TNDSBQYItem::YYZC_YYCB, &TNDSBQYItem::YYZC_SJJFJ, &TNDSBQYItem::YYZC_GLFY,
                       &TNDSBQYItem::YYZC_XSFY, &TNDSBQYItem::YYZC_CWFY});
}

// All eight parts are added with the sign they carry and none is subtracted: a part of -30 lowers
// the total by 30.
void TNDSBQYItem::CalcSYYSS() {
  SYYSS = SumOf(*this, {&TNDSBQYItem::SYYSS_TZSY, &TNDSBQYItem::SYYSS_QYXTZCZSY, &TNDSBQYItem::SYYSS_ZCCZSY,
                        &TNDSBQYItem::SYYSS_JCKTQSY, &TNDSBQYItem::SYYSS_GYJZBDSY, &TNDSBQYItem::SYYSS_QTSY,
                        &TNDSBQYItem::SYYSS_XYJZSS, &TNDSBQYItem::SYYSS_ZCJZSS});
}

// Replaces MSSR by the sum of the items' JMSE; a missing or empty list gives zero, not the
// previous value.
void TNDSBQYItem::CalcMSSR() {
  Currency exempt;
  for (int32_t i = 0; FSRMSSXItems && i < FSRMSSXItems->GetCount(); ++i) {
    ComPtr<ISRMSSXItem> item;
    FSRMSSXItems->GetItem(i, item.put());
    if (item) exempt += item->GetJMSE();
  }
  MSSR = exempt;
}

bool TNDSBQYItem::Equals(INDSBQYItem* other) {
  return GuardedCall(
      "TNDSBQYItem.Equals", nullptr,
      [&] {
        if (!other) return false;
        if (other == static_cast<INDSBQYItem*>(this)) return true;
        // The row's own properties are compared first and the four lists after them; the first
        // difference ends the comparison.
        return SamePropTexts(*AsBusinessObject(), other) &&
               SameRows(FMBYQNDKSItems, OutOf(other, &INDSBQYItem::GetMBYQNDKSItems)) &&
               SameRows(FSRCKDLItems, OutOf(other, &INDSBQYItem::GetSRCKDLItems)) &&
               SameRows(FSRQYXTZCZSYItems, OutOf(other, &INDSBQYItem::GetSRQYXTZCZSYItems)) &&
               SameRows(FSRMSSXItems, OutOf(other, &INDSBQYItem::GetSRMSSXItems));
      },
      false);
}

// Returns 0 when no item is negative, otherwise -1 with the message of the first one in table
// order: if both NSTZZJE_LXZC and NSTZZJE_QT are below zero, only the former is named. Zero
// passes. It reads the single items and not the subtotals, so it does not depend on CalcNSTZZJE
// having run.
int32_t TNDSBQYItem::Verify(WideString& msg) {
  msg.clear();
  return GuardedCall(
      "TNDSBQYItem.Verify", nullptr,
      [&] {
        for (const TAdjustment& item : kAdjustments)
          if (this->*item.Amount < Currency()) {
            msg = item.Negative;
            return -1;
          }
        return 0;
      },
      -1);
}

void TNDSBQYItem::Assign(IBusinessObject* source) {
  LoggedCall("TNDSBQYItem.Assign", [&] {
    // Compares the objects behind the interfaces, which recognises the row itself whichever
    // interface it arrives through.
    if (!source || source->GetObject() == this) return;
    TBusinessObject::Assign(source);
    const ComPtr<INDSBQYItem> from = ComPtr<IBusinessObject>(source).try_as<INDSBQYItem>();
    // A source of another kind gives only what the base Assign takes; the lists here stay as they
    // were.
    if (!from) return;
    OwnList<IMBYQNDKSItems, TMBYQNDKSItems>(FMBYQNDKSItems)
        ->Assign(OutOf(from.get(), &INDSBQYItem::GetMBYQNDKSItems).get());
    OwnList<ISRCKDLItems, TSRCKDLItems>(FSRCKDLItems)->Assign(OutOf(from.get(), &INDSBQYItem::GetSRCKDLItems).get());
    OwnList<ISRQYXTZCZSYItems, TSRQYXTZCZSYItems>(FSRQYXTZCZSYItems)
        ->Assign(OutOf(from.get(), &INDSBQYItem::GetSRQYXTZCZSYItems).get());
    OwnList<ISRMSSXItems, TSRMSSXItems>(FSRMSSXItems)->Assign(OutOf(from.get(), &INDSBQYItem::GetSRMSSXItems).get());
  });
}

// ---- The investor row ----

namespace {

// The services an investor row makes its schedules with; each raises when the host gives none.
struct TRowServices {
  // The initialisers run together whenever a TRowServices is made, so one missing service stops
  // the whole operation, even if that row would not have needed it.
  ComPtr<IJMSXManager> JMSX = Required(GetJMSXManager(), u"减免事项服务");
  ComPtr<ISYJKBXManager> Health = Required(GetSYJKBXManager(), u"商业健康保险服务");
  ComPtr<ISYYLBXManager> Pension = Required(GetSYYLBXManager(), u"税延养老保险服务");
  ComPtr<IHDXXManager> HDXX = Required(GetHDXXManager(), u"核定信息服务");
  ComPtr<IScheduleManager> Schedules = Required(GetScheduleManager(), u"附表管理组件");
  ComPtr<IObjectProvider> Objects = Required(GetObjectProvider(), u"对象提供组件");
};

ComPtr<IYJXXItem> NewPrepaid() { return NewObject<TYJXXItem>(); }

// The row's own object (`held`, made by `make` when missing) filled from the source's; a
// source without one reads as a new, empty one.
template <class I>
void CopyObject(ComPtr<I>& held, I* source, const std::function<ComPtr<I>()>& make) {
  // An existing object is kept and refilled rather than replaced, so anyone already holding it
  // sees the new values. `source` is only borrowed: the callers pass the pointer of a temporary
  // that lives until the call ends.
  if (!held) held = Required(make(), u"附表对象");
  const ComPtr<I> from = source ? ComPtr<I>(source) : Required(make(), u"附表对象");
  held->Assign(from.get());
}

// The row's own list (`held`, made by `make` when missing) in place for a copy.
template <class I>
I& OwnRows(ComPtr<I>& held, const std::function<ComPtr<I>()>& make) {
  // Only ensures that the list exists; rows already in it are not removed here.
  if (!held) held = Required(make(), u"附表列表");
  return *held;
}

}  // namespace

// Gives the row its schedules from the start, so users find empty ones instead of nil.
// FSCJYDeclareInfo is not made here, as a row may have no record. FJMSXItems and SCJYAJMSXItems
// come from the same maker but are two separate lists.
TNDSBTZZItem::TNDSBTZZItem() {
  UPDATESTATUS = 3;
  const TRowServices s;
  FJMSXItems = OutOf(s.JMSX.get(), &IJMSXManager::NewJMSXItems);
  FSYJKBXItems = OutOf(s.Health.get(), &ISYJKBXManager::NewSYJKBXItems);
  FSYYLBXItems = OutOf(s.Pension.get(), &ISYYLBXManager::NewSYYLBXItems);
  FSSXDItem = OutOf(s.JMSX.get(), &IJMSXManager::NewSSXDItem);
  SCJYAJMSXItems = OutOf(s.JMSX.get(), &IJMSXManager::NewJMSXItems);
  FYJXXItem = NewPrepaid();
  FHDXXTZZItem = OutOf(s.HDXX.get(), &IHDXXManager::NewHDXXTZZItem);
  FZYKCDJZZCSummaryItem = OutOf(s.Schedules.get(), &IScheduleManager::NewSummaryItem);
  FGdrcYwlxDms = OutOf(s.Objects.get(), &IObjectProvider::NewStringList);
  GTGSJMSXItems = OutOf(s.JMSX.get(), &IJMSXManager::NewGTGSJMSXItems);
}

// Copies deeply: properties first, then each list and object into the row's own. There is no
// rollback, so an exception midway leaves the parts already copied in place.
void TNDSBTZZItem::Assign(IBusinessObject* source) {
  LoggedCall("TNDSBTZZItem.Assign", [&] {
    // A row copied onto itself stays as it is (emptying its lists first would lose them).
    if (!source || source->GetObject() == this) return;
    TBusinessObject::Assign(source);
    const ComPtr<INDSBTZZItem> from = ComPtr<IBusinessObject>(source).as<INDSBTZZItem>();
    // Made after the base copy, so a missing service raises when the properties are already taken
    // over but no schedule has been touched.
    const TRowServices s;
    const auto reductions = [&] { return OutOf(s.JMSX.get(), &IJMSXManager::NewJMSXItems); };
    const auto reduction = [&] { return OutOf(s.JMSX.get(), &IJMSXManager::NewJMSXItem); };

    CopyRows<IJMSXItems, IJMSXItem>(OwnRows<IJMSXItems>(FJMSXItems, reductions),
                                    OutOf(from.get(), &INDSBTZZItem::GetJMSXItems).get(), reduction);
    CopyRows<ISYJKBXItems, ISYJKBXItem>(
        OwnRows<ISYJKBXItems>(FSYJKBXItems, [&] { return OutOf(s.Health.get(), &ISYJKBXManager::NewSYJKBXItems); }),
        OutOf(from.get(), &INDSBTZZItem::GetSYJKBXItems).get(),
        [&] { return OutOf(s.Health.get(), &ISYJKBXManager::NewSYJKBXItem); });
    CopyRows<ISYYLBXItems, ISYYLBXItem>(
        OwnRows<ISYYLBXItems>(FSYYLBXItems, [&] { return OutOf(s.Pension.get(), &ISYYLBXManager::NewSYYLBXItems); }),
        OutOf(from.get(), &INDSBTZZItem::GetSYYLBXItems).get(),
        [&] { return OutOf(s.Pension.get(), &ISYYLBXManager::NewSYYLBXItem); });

    // The objects stay the row's own: each is filled from the source's counterpart.
    CopyObject<IYJXXItem>(FYJXXItem, OutOf(from.get(), &INDSBTZZItem::GetYJXXItem).get(), NewPrepaid);
    CopyObject<IHDXXTZZItem>(FHDXXTZZItem, OutOf(from.get(), &INDSBTZZItem::GetHDXXTZZItem).get(),
                             [&] { return OutOf(s.HDXX.get(), &IHDXXManager::NewHDXXTZZItem); });
    CopyObject<ISSXDItem>(FSSXDItem, OutOf(from.get(), &INDSBTZZItem::GetSSXDItem).get(),
                          [&] { return OutOf(s.JMSX.get(), &IJMSXManager::NewSSXDItem); });
    CopyObject<IZEV_ZYKCDJZZCSummaryItem>(FZYKCDJZZCSummaryItem,
                                          OutOf(from.get(), &INDSBTZZItem::GetZYKCDJZZCSummaryItem).get(),
                                          [&] { return OutOf(s.Schedules.get(), &IScheduleManager::NewSummaryItem); });

    // The record is the exception to CopyObject's rule: a source without one leaves this row
    // without one too, not with an empty one.
    const ComPtr<ISCJYDeclareInfo> record = OutOf(from.get(), &INDSBTZZItem::GetSCJYDeclareInfo);
    if (!record) {
      FSCJYDeclareInfo.reset();
    } else {
      // The feedback service is asked for only when a record must be made, so copying rows without
      // a record does not need it.
      if (!FSCJYDeclareInfo)
        FSCJYDeclareInfo =
            Required(OutOf(Required(GetDecFeedManager(), u"申报反馈服务").get(), &ISCJYDecFeedManager::NewDeclareInfo),
                     u"申报记录");
      FSCJYDeclareInfo->Assign(record.get());
    }

    CopyObject<IStringList>(FGdrcYwlxDms, OutOf(from.get(), &INDSBTZZItem::GetGdrcYwlxDms).get(),
                            [&] { return OutOf(s.Objects.get(), &IObjectProvider::NewStringList); });
    CopyRows<IJMSXItems, IJMSXItem>(OwnRows<IJMSXItems>(SCJYAJMSXItems, reductions),
                                    OutOf(from.get(), &INDSBTZZItem::GetSCJYAJMSXItems).get(), reduction);
    CopyRows<IGTGSJMSXItems, IGTGSJMSXItem>(
        OwnRows<IGTGSJMSXItems>(GTGSJMSXItems, [&] { return OutOf(s.JMSX.get(), &IJMSXManager::NewGTGSJMSXItems); }),
        OutOf(from.get(), &INDSBTZZItem::GetGTGSJMSXItems).get(),
        [&] { return OutOf(s.JMSX.get(), &IJMSXManager::NewGTGSJMSXItem); });
  });
}

// True for an SBZT of 2 or 4 alone. CheckJcfykcTips and DownloadGZQXX pass over the rows for which
// it holds, so widening it also changes whom they ask about.
bool TNDSBTZZItem::SBLock() { return SBZT == 2 || SBZT == 4; }

// ---- The investor list ----

void TNDSBTZZItems::FindByNSRID(const WideString& nsrid, INDSBTZZItem** out) {
  // The match is exact, letter case included. DoDealQueryHnGdrcBmdFk looks up its rows here and
  // skips a person for whom no row comes back.
  Find([&](INDSBTZZItem& row) { return TextOf(row, &INDSBTZZItem::GetNSRID) == nsrid; }).copy_to(out);
}

}  // namespace tarnwick
