#include "f_ZEV_SCJY_SYYLBXImpl.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "../frame/f_CommonIntf.h"
#include "../frame/f_DBAccessIntf.h"
#include "../frame/f_ErrorInfoImpl.h"
#include "../host/f_GlobalAccessIntf.h"
#include "../frame/f_ServiceIntf.h"
#include "../platform/p_DateTime.h"
#include "../platform/p_Exceptions.h"
#include "f_ZEV_SCJY_TaxCommonImpl.h"

namespace tarnwick {

namespace {

TServiceAccessor<ISYYLBXManager> gSYYLBXManager(
    {ISYYLBXManager::IID, u"创建生产经营税延养老保险接口失败！", u"[SYYLBXManager]"});

WideString TextOf(ISYYLBXItem& row, void (ISYYLBXItem::*get)(WideString&)) {
  WideString text;
  (row.*get)(text);
  return text;
}

// A deduction month "yyyymm" whose month part compares, as text, above "12".
bool MonthAboveDecember(const WideString& yyyymm) { return yyyymm.substr(4, 2) > u"12"; }

}  // namespace

ComPtr<ISYYLBXManager> GetSYYLBXManager() { return gSYYLBXManager.Get(); }

// ---- The list ----

void TSYYLBXItems::GetItem(int32_t index, ISYYLBXItem** out) { ItemAs<ISYYLBXItem>(*this, index).copy_to(out); }

void TSYYLBXItems::SetItem(int32_t index, ISYYLBXItem* item) { Put(index, item); }

void TSYYLBXItems::Assign(ISYYLBXItems* source) {
  try {
    Clear();
    for (int32_t i = 0; source && i < source->GetCount(); ++i) {
      ComPtr<ISYYLBXItem> from;
      source->GetItem(i, from.put());
      ComPtr<TSYYLBXItem> copy = NewObject<TSYYLBXItem>();
      copy->Assign(from.get());
      Add(static_cast<ISYYLBXItem*>(copy.get()));
    }
  } catch (const std::exception& e) {
    LogError(u"[TSYYLBXItems.Assign]" + ExceptionMessage(e));
  }
}

Currency TSYYLBXItems::SumBQKCJE() {
  Currency sum;
  for (int32_t i = 0; i < GetCount(); ++i)
    if (ComPtr<ISYYLBXItem> row = ItemAs<ISYYLBXItem>(*this, i)) sum += row->GetBQKCJE();
  return sum;
}

// ---- The service ----

TSYYLBXManager::TSYYLBXManager() { FErrorInfo = NewErrorInfo(); }

int32_t TSYYLBXManager::LoadSYYLBXItems(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                        ISYYLBXItems** items) {
  static constexpr const char* kMethod = "TSYYLBXManager.LoadSYYLBXItems";
  return GuardedCall(kMethod, nullptr, [&] {
    if (!items) throw Exception(WideString(u"没有接收列表的参数。"));
    const AnsiString sql = FormatSQL(
        " SELECT * FROM ZEV_SCJY_SYYLBXMXB WHERE KJYWRID=%d AND SKSSQQ=%q AND SKSSQZ=%q AND BBLB=%d ",
        {CurrentKJYWRID(), skssqq, skssqz, bblb});
    auto target = [&]() -> IItems& {
      if (!*items) NewSYYLBXItems(items);
      return **items;
    };
    return LoadScheduleRows(kMethod, FErrorInfo.get(), u"查询税延养老保险失败。", sql, target, [] {
      ComPtr<TSYYLBXItem> row = NewObject<TSYYLBXItem>();
      return ComPtr<IBusinessObject>(row->AsBusinessObject());
    });
  }, -1);
}

bool TSYYLBXManager::DoCheckSYYLBX(ISYYLBXItem& row, WideString& msg) {
  try {
    const WideString zhbh = TextOf(row, &ISYYLBXItem::GetSYYLZHBH);
    const WideString from = TextOf(row, &ISYYLBXItem::GetSBKCYF_Q);
    const WideString to = TextOf(row, &ISYYLBXItem::GetSBKCYF_Z);
    const WideString bsjym = TextOf(row, &ISYYLBXItem::GetBSJYM);
    auto fail = [&msg](const char16_t* text) {
      msg = text;
      return false;
    };
    static constexpr const char16_t* kBadMonth = u"申报扣除月份格式不正确，请填写格式如：201801";
    static constexpr const char16_t* kMonthAbove12 = u"申报扣除月份格式不正确，请填写格式如：201801，月份不能超过12";
    if (zhbh.empty()) return fail(u"【税延养老账户编号】不能为空。");
    if (from.empty() || to.empty()) return fail(u"【申报扣除月份】不能为空。");
    if (from.size() != 6) return fail(kBadMonth);
    if (MonthAboveDecember(from)) return fail(kMonthAbove12);
    if (to.size() != 6) return fail(kBadMonth);
    if (MonthAboveDecember(to)) return fail(kMonthAbove12);
    if (from > to) return fail(u"申报扣除月份起不能大于申报扣除月份止。");
    if (bsjym.empty()) return fail(u"【报税校验码】不能为空。");
    ComPtr<IBaseFuncs> funcs = GetBaseFuncs();
    if (!funcs) throw Exception(WideString(u"无法取得基础函数组件。"));
    if (bsjym.size() != 4 || !funcs->IsDigits(bsjym)) return fail(u"【报税校验码】必须为四位数字。");
    // A negative premium or deduction would lower the total compared with the cap and so
    // hide a row over it: refused as a zero one is. A negative monthly premium is refused
    // as the yearly one.
    const Currency ndbf = row.GetNDBF();
    if (ndbf.IsZero()) return fail(u"【年度保费】不能为空。");
    if (ndbf < Currency()) return fail(u"【年度保费】不能小于0。");
    if (row.GetYDBF() < Currency()) return fail(u"【月度保费】不能小于0。");
    if (row.GetYDBF() > ndbf) return fail(u"【月度保费】不能大于【年度保费】。");
    const Currency bqkcje = row.GetBQKCJE();
    if (bqkcje.IsZero()) return fail(u"【本期扣除金额】不能为空。");
    if (bqkcje < Currency()) return fail(u"【本期扣除金额】不能小于0。");
    return true;
  } catch (const std::exception& e) {
    LogError(u"[TSYYLBXManager.DoCheckSYYLBX]" + ExceptionMessage(e));
    msg.clear();
    return false;
  }
}

int32_t TSYYLBXManager::CheckSYYLBX(const WideString& /*skssqq*/, const WideString& skssqz, Currency income,
                                    Currency rate, ISYYLBXItems* items) {
  static constexpr const char* kMethod = "TSYYLBXManager.CheckSYYLBX";
  return GuardedCall(kMethod, nullptr, [&] {
    if (FErrorInfo) FErrorInfo->Clear();
    if (!items || items->GetCount() == 0) return 0;

    std::set<WideString> seen;  // account + "+" + code, upper case
    Currency deduction, premium;
    for (int32_t i = 0; i < items->GetCount(); ++i) {
      ComPtr<ISYYLBXItem> row;
      items->GetItem(i, row.put());
      if (!row) continue;
      const WideString line = u"【行" + IntToWide(i + 1) + u"】";
      WideString msg;
      if (!DoCheckSYYLBX(*row, msg)) {
        FErrorInfo->AddError(kErrBusiness, line + msg);
        return -1;
      }
      const WideString zhbh = TextOf(*row, &ISYYLBXItem::GetSYYLZHBH);
      const WideString bsjym = TextOf(*row, &ISYYLBXItem::GetBSJYM);
      if (!seen.insert(UpperCase(zhbh + u"+" + bsjym)).second) {
        FErrorInfo->AddError(kErrBusiness, line + u"税延养老账户编号/报税校验码【" + zhbh + u"," + bsjym +
                                               u"】已存在，请勿重复添加。");
        return -1;
      }
      deduction += row->GetBQKCJE();
      premium += row->GetNDBF();
    }

    ComPtr<IBaseFuncs> funcs = GetBaseFuncs();
    if (!funcs) throw Exception(WideString(u"无法取得基础函数组件。"));
    const Currency base = Currency::FromDouble(income.ToDouble() * rate.ToDouble() / 100);
    // The period end gives the months of the cap: one that is no date fails with its text.
    double end = 0;
    try {
      end = StrToDateEx(ToAnsi(skssqz));
    } catch (const std::exception&) {
      FErrorInfo->AddError(kErrBusiness,
                           u"税款所属期止[" + skssqz + u"]不是有效的日期，无法计算税延养老保险扣除上限。");
      return -1;
    }
    int year = 0, month = 0, day = 0;
    DecodeDate(end, year, month, day);
    Currency cap = std::min(Currency::FromDouble(funcs->RoundTo(TSYYLBXCap::kBaseShare * base.ToDouble(), 2)),
                            Currency::FromInt(month * TSYYLBXCap::kPerMonth));
    ComPtr<ISYYLBXItem> first;
    items->GetItem(0, first.put());
    if (first && first->GetBBLB() == 2 && skssqz.substr(0, 4) >= TSYYLBXCap::kAnnualFromYear)
      cap = Currency::FromInt(TSYYLBXCap::kAnnual);
    cap = std::min(cap, premium);
    if (deduction > cap) {
      FErrorInfo->AddError(kErrBusiness,
                           u"税延养老保险扣除上限为" + cap.ToText(2) + u"，您填写的值已超上限，请注意。");
      return -1;
    }
    return 0;
  }, -1);
}

int32_t TSYYLBXManager::DeleteSYYLBX(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                     const WideString& nsrid) {
  static constexpr const char* kMethod = "TSYYLBXManager.DeleteSYYLBX";
  return GuardedCall(kMethod, nullptr, [&] {
    FDeletedKey.reset();
    const int32_t kjywrid = CurrentKJYWRID();
    const AnsiString sql = FormatSQL(
        " DELETE FROM ZEV_SCJY_SYYLBXMXB WHERE KJYWRID=%d AND NSRID=%q AND SKSSQQ=%q AND SKSSQZ=%q AND BBLB=%d ",
        {kjywrid, nsrid, skssqq, skssqz, bblb});
    const int32_t result = ExecScheduleStatement(kMethod, FErrorInfo.get(), u"删除税延养老保险失败。", sql);
    if (result == 0) FDeletedKey = TRowsKey{kjywrid, nsrid, skssqq, skssqz, bblb};
    return result;
  }, -1);
}

int32_t TSYYLBXManager::SaveSYYLBX(ISYYLBXItems* items) {
  static constexpr const char* kMethod = "TSYYLBXManager.SaveSYYLBX";
  return GuardedCall(kMethod, nullptr, [&] {
    // The key of the delete before, taken by this save whatever comes of it; one deleted
    // under another agent is none of this save's.
    std::optional<TRowsKey> deleted = std::exchange(FDeletedKey, std::nullopt);
    const int32_t kjywrid = CurrentKJYWRID();
    if (deleted && deleted->KJYWRID != kjywrid) deleted.reset();
    const int32_t count = items ? items->GetCount() : 0;
    std::vector<std::optional<TRowsKey>> keys(count);
    for (int32_t i = 0; i < count; ++i) {
      ComPtr<ISYYLBXItem> row;
      items->GetItem(i, row.put());
      if (!row) continue;
      if (deleted) {
        keys[i] = *deleted;
        continue;
      }
      // Without a delete before it a row goes under its own key, which must then be whole.
      const TRowsKey own{kjywrid, TextOf(*row, &ISYYLBXItem::GetNSRID), TextOf(*row, &ISYYLBXItem::GetSKSSQQ),
                         TextOf(*row, &ISYYLBXItem::GetSKSSQZ), row->GetBBLB()};
      if (!own.Whole()) {
        FErrorInfo->AddError(kErrBusiness, u"保存税延养老保险失败：第" + IntToWide(i + 1) +
                                               u"行未指明纳税人、所属期或报表类别。");
        return -1;
      }
      keys[i] = own;
    }
    return InsertScheduleRows(kMethod, FErrorInfo.get(), u"保存税延养老保险失败。", count,
                              [&](int32_t i) -> std::optional<AnsiString> {
      ComPtr<ISYYLBXItem> row;
      items->GetItem(i, row.put());
      if (!row || !keys[i]) return std::nullopt;
      const TRowsKey& key = *keys[i];
      return FormatSQL(
          " INSERT INTO ZEV_SCJY_SYYLBXMXB(KJYWRID, NSRID, SKSSQQ, SKSSQZ,  BBLB, SYYLZHBH, BSJYM, SBKCYF_Q, "
          "SBKCYF_Z, NDBF, YDBF, BQKCJE) VALUES(  %d, %q, %q, %q,  %d, %q, %q, %q, %q, %16.2f, %16.2f, %16.2f) ",
          {key.KJYWRID, key.NSRID, key.SKSSQQ, key.SKSSQZ, key.BBLB, TextOf(*row, &ISYYLBXItem::GetSYYLZHBH),
           TextOf(*row, &ISYYLBXItem::GetBSJYM), TextOf(*row, &ISYYLBXItem::GetSBKCYF_Q),
           TextOf(*row, &ISYYLBXItem::GetSBKCYF_Z), row->GetNDBF(), row->GetYDBF(), row->GetBQKCJE()});
    });
  }, -1);
}

void TSYYLBXManager::NewSYYLBXItem(ISYYLBXItem** out) { ComPtr<ISYYLBXItem>(NewObject<TSYYLBXItem>()).copy_to(out); }

void TSYYLBXManager::NewSYYLBXItems(ISYYLBXItems** out) {
  ComPtr<ISYYLBXItems>(MakeObject<TSYYLBXItems>()).copy_to(out);
}

// ---- Registration ----

void RegisterSYYLBXManager() { RegisterServiceClassByIID(ISYYLBXManager::IID, &TSYYLBXManager::StaticClass()); }

void UnregisterSYYLBXManager() { UnregisterServiceClassByIID(ISYYLBXManager::IID); }

void InitSYYLBXUnit() {
  AddInitProc(&RegisterSYYLBXManager);
  AddFinalProc(&UnregisterSYYLBXManager);
}

}  // namespace tarnwick
