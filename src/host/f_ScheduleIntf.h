// The host's schedule manager and its donation deduction summary: per person, period and
// report kind, the donations the person claims (one detail row per donation) and, after a
// calculation against an income base, the deductible cap of the whole summary and of each row.
#pragma once

#include <cstdint>

#include "../platform/p_Currency.h"
#include "../platform/p_Object.h"

namespace tarnwick {

struct IErrorInfo;
struct INsrItem;

// No identifier is given by the host for the summary, its detail list and detail rows; these
// are our host's.

// One donation. The two forms read the same donation under two sets of names; the pairs that
// stand in one form column read the same value:
//   recipient's name           GetText26 / GetText3
//   recipient's taxpayer number GetText27 / GetText4
//   donation voucher number    GetText25 / GetText5
//   donation date              GetText28 / GetText6
//   amount donated             GetAmount29 / GetAmount7
//   deduction ratio code       GetKind30 / GetCode8
//   remark                     GetText31 / GetText12
//   deduction period from, to  GetText52, GetText54 / GetPeriodFrom, GetPeriodTo
//   amount actually deducted   GetAmount
struct ISummaryDetail : IInterface {
  static constexpr TGUID IID = GuidFromText("{E542A673-3508-4C7C-9DA2-0421BD0742BB}");
  using Parent = IInterface;

  virtual void GetText25(WideString& out) = 0;
  virtual void GetText26(WideString& out) = 0;
  virtual void GetText27(WideString& out) = 0;
  virtual void GetText28(WideString& out) = 0;
  virtual Currency GetAmount29() = 0;
  virtual int32_t GetKind30() = 0;
  virtual void GetText31(WideString& out) = 0;
  // The amount actually deducted on this row; the declaration checks it against the row's cap.
  virtual Currency GetAmount() = 0;
  virtual void GetText52(WideString& out) = 0;
  virtual void GetText54(WideString& out) = 0;
  virtual void GetText3(WideString& out) = 0;
  virtual void GetText4(WideString& out) = 0;
  virtual void GetText5(WideString& out) = 0;
  virtual void GetText6(WideString& out) = 0;
  virtual void GetText12(WideString& out) = 0;
  virtual void GetPeriodFrom(WideString& out) = 0;
  virtual void GetPeriodTo(WideString& out) = 0;
  virtual Currency GetAmount7() = 0;
  virtual int32_t GetCode8() = 0;
};

// The detail rows of a summary, in their order.
struct ISummaryDetails : IInterface {
  static constexpr TGUID IID = GuidFromText("{EC37B42C-B44C-41AD-9534-DAAE9CE4E301}");
  using Parent = IInterface;

  virtual void Clear() = 0;
  virtual int32_t GetCount() = 0;
  // Nil when the index is outside the list.
  virtual void GetItem(int32_t index, ISummaryDetail** out) = 0;
};

// The donation deduction summary of one person, period and report kind.
struct IZEV_ZYKCDJZZCSummaryItem : IInterface {
  static constexpr TGUID IID = GuidFromText("{C0778CC1-5503-4280-AF3C-DE2C33B8A125}");
  using Parent = IInterface;

  // Copies the person, period and detail rows of the source (the rows as copies); nil copies
  // nothing.
  virtual void Assign(IZEV_ZYKCDJZZCSummaryItem* source) = 0;
  // The detail rows; nil when the summary has no detail list.
  virtual void GetDetails(ISummaryDetails** out) = 0;
  // Recomputes the caps for the income base against which the donations are measured.
  virtual void Calculate(Currency base) = 0;
  // The cap of the whole donation deduction after the last Calculate.
  virtual Currency GetTotal() = 0;
  // The cap of detail row `index` (from 0) after the last Calculate.
  virtual Currency GetAmount(int32_t index) = 0;
  // The taxpayer record of the summary's person; nil when the register does not know it.
  virtual void GetNsrItem(INsrItem** out) = 0;
};

struct IScheduleManager : IInterface {
  static constexpr TGUID IID = GuidFromText("{5E910801-BD8B-4DA2-B5CE-63B6417A4D4D}");
  using Parent = IInterface;

  // A new empty summary of no person.
  virtual void NewSummaryItem(IZEV_ZYKCDJZZCSummaryItem** out) = 0;
  // The stored summary of the person, period and report kind (4 prepayment, 6 annual): 0 and
  // a new summary object (empty when nothing is stored), or -1 with the reason in the error
  // information.
  virtual int32_t LoadSummaryItem(IZEV_ZYKCDJZZCSummaryItem** out, int32_t kind, const WideString& nsrid,
                                  const WideString& skssqq, const WideString& skssqz, int32_t flag) = 0;
  virtual void GetErrorInfo(IErrorInfo** out) = 0;
  // Stores the summary under its person and period and the given kind, in place of what was
  // stored; 0, or -1 with the reason in the error information.
  virtual int32_t SaveSummaryItem(IZEV_ZYKCDJZZCSummaryItem* item, int32_t kind, int32_t flag) = 0;
};

}  // namespace tarnwick
