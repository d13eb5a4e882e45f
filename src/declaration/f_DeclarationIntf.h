// The steps the two declarations (prepayment and annual) share on their rows: what an out-pointer
// getter hands out, deep copies of a row's schedules, a row's own list or object made when it is
// missing, the reading of a saved declaration's income attachments and per-person schedules into
// the rows, the save's nested transactions and statements, the persons' declaration records of a
// period, the assessment and conversion steps, the correction's keys and checks, the remote loss
// make-up limit, the tax calculation's shares and the pieces their checks share. The steps take
// the schedules' interfaces as they are; a step that must serve the rows of both declarations is
// a template over the row's interface, its work on anything else done in the sources
// (f_DeclarationImpl_<Aspect>.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "../frame/f_BoundaryIntf.h"
#include "../frame/f_BusinessIntf.h"
#include "../frame/f_CommonIntf.h"
#include "../frame/f_DBAccessIntf.h"
#include "../frame/f_ProgressImpl.h"
#include "../frame/f_RuleIntf.h"
#include "../frame/f_ServiceIntf.h"
#include "../host/f_DecFeedIntf.h"
#include "../host/f_ErrorInfoIntf.h"
#include "../host/f_GlobalAccessIntf.h"
#include "../host/f_HDXXIntf.h"
#include "../host/f_ProgressIntf.h"
#include "../host/f_ScheduleIntf.h"
#include "../host/f_TaxNsrIntf.h"
#include "../platform/p_ComPtr.h"
#include "../platform/p_Currency.h"
#include "../schedules/f_ZEV_SCJY_JMXXIntf.h"
#include "../schedules/f_ZEV_SCJY_SYJKBXIntf.h"
#include "../schedules/f_ZEV_SCJY_SYYLBXIntf.h"
#include "../schedules/f_ZEV_SCJY_TaxCommonIntf.h"
#include "../schedules/f_ZEV_SCJY_YJXXIntf.h"
#include "f_TableBackupIntf.h"

namespace tarnwick {

// What an out-pointer operation of `object` hands out (a held object, or a new one of a
// factory); nil when there is no object to ask.
template <class I, class S>
ComPtr<I> OutOf(S* object, void (S::*get)(I**)) {
  ComPtr<I> out;
  if (object) (object->*get)(out.put());
  return out;
}

// The object a row holds (`get`); a row without one first gets `make()` (`set`), so that what
// is written into it has a place. Setters accept nil, so every writer goes through here.
template <class I, class R>
ComPtr<I> OwnOf(R& row, void (R::*get)(I**), void (R::*set)(I*), const std::function<ComPtr<I>()>& make) {
  ComPtr<I> own = OutOf(&row, get);
  if (!own) {
    own = Required(make(), u"附表对象");
    (row.*set)(own.get());
  }
  return own;
}

// `target` becomes new rows (each made by `make` and filled by its own Assign) copied from the
// rows of `source` in order; a nil source empties it.
template <class IList, class IRow>
void CopyRows(IList& target, IList* source, const std::function<ComPtr<IRow>()>& make) {
  target.Clear();
  for (int32_t i = 0; source && i < source->GetCount(); ++i) {
    ComPtr<IRow> from;
    source->GetItem(i, from.put());
    ComPtr<IRow> copy = Required(make(), u"附表行");
    copy->Assign(from.get());
    target.Add(copy.get());
  }
}

// Whether a row's own list holds rows equal to the other's; a missing list reads as empty.
template <class IList>
bool SameRows(const ComPtr<IList>& mine, const ComPtr<IList>& theirs) {
  const auto empty = [](const ComPtr<IList>& list) { return !list || list->GetCount() == 0; };
  if (!mine || !theirs) return empty(mine) && empty(theirs);
  return mine->Equals(theirs.get());
}

// The boundary of a private step of loading or saving: traced; an exception is logged only and
// answers false, the host reading the messages the steps add themselves.
template <class F>
[[nodiscard]] bool LoggedStep(const char* method, F&& body) {
  return GuardedCall(method, nullptr, std::forward<F>(body), false);
}

// The first record of `sql` into `row` by the loading rule; without a record the row keeps what
// it held. False after a failed query, reported by `failure` as ReportFailedStatement reports it.
[[nodiscard]] bool ReadFirstRecord(const char* method, IErrorInfo& errors, const WideString& failure,
                                   const AnsiString& sql, IBusinessObject& row);

// A service's failure: its messages appended to `errors`, and false.
template <class S>
bool ServiceFailed(IErrorInfo& errors, S& service) {
  ComPtr<IErrorInfo> theirs;
  service.GetErrorInfo(theirs.put());
  errors.AddErrors(theirs.get());
  return false;
}

// ---- What the checks of both declarations share ----

// An amount with only the decimals it needs, as messages print it: "120000", "120000.5".
WideString PlainNumber(Currency amount);

// The year of a "yyyy-mm-dd" text; raises when its first four characters are no year.
int32_t YearOf(const WideString& date);

// The investor's name from the row's assessment record (empty when there is none).
template <class IRow>
WideString AssessedName(IRow& row) {
  const ComPtr<IHDXXTZZItem> assessed = OutOf(&row, &IRow::GetHDXXTZZItem);
  WideString name;
  if (assessed) assessed->GetXM(name);
  return name;
}

// ---- Reading a saved declaration ----

// One income attachment of an enterprise row of report kind `bblb`, loaded by the income service
// into the row's own list (a row without a list gets the one the loader makes).
template <class R, class IList>
[[nodiscard]] bool LoadIncome(IErrorInfo& errors, ISRXXManager& srxx,
                              int32_t (ISRXXManager::*load)(const WideString&, const WideString&, int32_t, IList**,
                                                            IProgressView*),
                              R& item, void (R::*get)(IList**), void (R::*set)(IList*), const WideString& skssqq,
                              const WideString& skssqz, int32_t bblb) {
  ComPtr<IList> list = OutOf(&item, get);
  IList* held = list.detach();  // in-out: the loader fills it or puts another in its place
  const int32_t result = (srxx.*load)(skssqq, skssqz, bblb, &held, nullptr);
  list.attach(held);
  if (result != 0) return ServiceFailed(errors, srxx);
  (item.*set)(list.get());
  return true;
}

// What an out-pointer getter `void (C::*)(T**)` hands out, and the row type of a typed list
// (from its GetItem).
template <class G>
struct TOutType;
template <class C, class T>
struct TOutType<void (C::*)(T**)> {
  using Type = T;
};
template <class C, class T>
struct TOutType<void (C::*)(int32_t, T**)> {
  using Type = T;
};
template <class IList>
using TRowOf = typename TOutType<decltype(&IList::GetItem)>::Type;

// ---- Building from the assessment, and the correction's per-investor loop ----

// The halved-levy type of the enterprise from the conversion-to-enterprise answer `info` (its
// SFGZQGTGSH and ZXQDJZCLXDM): 3 for an individual business (QYLX 0) that was ("0") or may be
// ("2") converted, 2 for a converted one of a registration type of class 0, 1 for a possibly
// converted business of another type of such a registration type, otherwise 0.
int32_t HalvedLevyType(IQYXXGZRInfo& info, int32_t qylx, IHDXXManager& hdxx);

// Whether the assessed investor is the converted business's owner (document type and number,
// letter case ignored).
bool IsConversionOwner(IHDXXTZZItem& investor, INsrItem& owner);

// The register's person of an assessed investor, found by its identity document; nil when the
// register does not know it.
ComPtr<INsrItem> RegisteredPerson(IHDXXTZZItem& assessed);

// The enterprise row's halved-levy type set from the conversion-to-enterprise answer (cleared
// first), and the converted business's owner the answer names (nil: none).
template <class IEnterprise>
ComPtr<INsrItem> TakeConversion(IEnterprise& qy, IQYXXGZRInfo& converted, IHDXXManager& hdxx) {
  qy.SetJBZSLX(0);
  qy.SetJBZSLX(HalvedLevyType(converted, qy.GetQYLX(), hdxx));
  return OutOf(&converted, &IQYXXGZRInfo::GetTZZXX);
}

// The assessed investors other than the converted business's owner dropped from `assessed`.
void KeepConversionOwner(IHDXXTZZItems& assessed, INsrItem& owner);

// Each assessed investor of `assessed` (the converted business's owner alone when `owner` is
// given) made a row by `take`, which answers how it went: a taken row is added to `rows`, a
// person the register does not know handed to `unknown`; false at the first failure.
template <class IRows, class FTake, class FUnknown>
[[nodiscard]] bool TakeAssessedInvestors(IHDXXTZZItems& assessed, INsrItem* owner, IRows& rows, FTake&& take,
                                         FUnknown&& unknown) {
  using IRow = TRowOf<IRows>;
  for (int32_t i = 0; i < assessed.GetCount(); ++i) {
    ComPtr<IHDXXTZZItem> investor;
    assessed.GetItem(i, investor.put());
    if (!investor) continue;
    if (owner && !IsConversionOwner(*investor, *owner)) continue;
    ComPtr<IRow> row;
    using TTake = decltype(take(row, *investor));
    switch (take(row, *investor)) {
      case TTake::Taken:
        rows.Add(row.get());
        break;
      case TTake::NoTaxpayer:
        unknown(*investor);
        break;
      case TTake::Failed:
        return false;
    }
  }
  return true;
}

// After a rebuild from the assessment: each row of `before` (the declaration as it was) whose
// person the rebuilt `rows` no longer hold goes back into `rows` marked deleted (UPDATESTATUS
// 2), so that the next save removes it and its schedules from the stored declaration; otherwise
// the next load would bring it back beside the assessed investors. A locked row and a
// correction under way (SBLX 1) are left stored as they are.
template <class IRows, class IRow>
void KeepDroppedAsDeleted(const std::vector<ComPtr<IRow>>& before, IRows& rows) {
  for (const ComPtr<IRow>& row : before) {
    if (!row || row->SBLock() || row->GetSBLX() == 1) continue;
    ComPtr<IRow> assessed;
    rows.FindByNSRID(TextOf(*row, &IRow::GetNSRID), assessed.put());
    if (assessed) continue;
    row->SetUPDATESTATUS(2);
    rows.Add(row.get());
  }
}

// The answers of matching a declaration with the assessment as it stands now.
inline constexpr char16_t kAssessmentRebuilt[] = u"由于核定信息发生变化，需要重新填写当前属期的报表。";
inline constexpr char16_t kAssessmentCorrectionNeeded[] =
    u"当前税款所属期核定信息发生变化，若需要采用新的核定信息，请先启动更正并重新进入当前菜单。";
inline constexpr char16_t kAssessmentQueryFailed[] = u"查询核定信息失败，失败原因【";

// A service's whole error text (empty when it has no error information).
template <class S>
WideString ServiceErrorText(S& service) {
  ComPtr<IErrorInfo> theirs;
  service.GetErrorInfo(theirs.put());
  WideString text;
  if (theirs) theirs->GetErrorText(text);
  return text;
}

// The investor's name from its own assessment record, at the head of every message about it.
template <class IRow>
WideString InvestorName(IRow& row) {
  ComPtr<IHDXXTZZItem> person;
  row.GetHDXXTZZItem(person.put());
  return person ? TextOf(*person, &IHDXXTZZItem::GetXM) : WideString();
}

// The whole text of the messages in `errors`.
WideString ErrorTextOf(IErrorInfo& errors);

// Runs `each` on every investor of `items`, the display one step on before each, and answers the
// failures: for each, a line feed, a carriage return, the name, `failed` and what `each` left in
// `errors`.
template <class IItems, class F>
WideString EachInvestor(IItems& items, TProgressRun& run, const char16_t* failed, IErrorInfo& errors, F&& each) {
  using IRow = TRowOf<IItems>;
  WideString collected;
  for (int32_t i = 0; i < items.GetCount(); ++i) {
    run.Step(10);
    ComPtr<IRow> row;
    items.GetItem(i, row.put());
    if (row && each(*row) != 0) collected += u"\n\r" + InvestorName(*row) + failed + ErrorTextOf(errors);
  }
  return collected;
}

// The rows of an investor's correction: the current agent, the investor's person and period,
// and the report kind `bblb`.
template <class IRow>
TBackupKey CorrectionKeyOf(IRow& item, int32_t bblb) {
  return {CurrentKJYWRID(), TextOf(item, &IRow::GetNSRID), TextOf(item, &IRow::GetSKSSQQ),
          TextOf(item, &IRow::GetSKSSQZ), bblb};
}

// A correction started for every investor of `items` (`each`), the display one step on before
// each: 0, or -1 with the failures as EachInvestor collects them, the only message left.
template <class IItems, class F>
[[nodiscard]] int32_t StartEachCorrection(IItems& items, IProgressView* progress, IErrorInfo& errors, F&& each) {
  TProgressRun run(progress, u"正在启动更正", TProgressBar::Second);
  const WideString collected = EachInvestor(items, run, u" 启动更正失败，原因为：", errors, std::forward<F>(each));
  errors.Clear();
  if (collected.empty()) return 0;
  errors.AddError(kErrBusiness, collected);
  return -1;
}

// The refusals of a correction's start: a person without a declaration record, and one whose
// record is not declared (after the investor's name).
inline constexpr char16_t kNoDeclarationRecord[] = u"没有申报记录，不能启动更正。";
inline constexpr char16_t kNotDeclaredForCorrection[] = u" 未申报成功，不能启动更正预缴申报。";

// Why a declaration record of type `sblx` and status `sbzt` (the investor named `name`) refuses
// to have its correction undone: none started, a declaration awaiting its feedback, or one
// declared successfully; empty when it allows it.
WideString UndoRefusal(int32_t sblx, int32_t sbzt, const WideString& name);

// The same by the investor's own row.
template <class IRow>
WideString UndoRefusal(IRow& item, const WideString& name) {
  return UndoRefusal(item.GetSBLX(), item.GetSBZT(), name);
}

// The two steps of a correction that its stored record may refuse.
enum class TCorrectionStep { Start, Undo };

// Whether the stored declaration record of the correction `key` (of the investor named `name`)
// refuses `step`, as the step's check refuses it by the status; the host's row may have been
// loaded before the record changed. A refusal, or the failure of reading the record, is left
// alone in `errors`.
[[nodiscard]] bool RefusedByStoredRecord(const TCorrectionBackup& backup, const char* method, IErrorInfo& errors,
                                         const TBackupKey& key, const WideString& name, TCorrectionStep step);

// Whether the investor's stored declaration record of report kind `bblb` refuses `step`, as the
// step's check refuses it by the status; the host's row may have been loaded before the record
// changed. A refusal, or the failure of reading the record, is left alone in `errors`.
template <class IRow>
[[nodiscard]] bool RefusedByStoredRecord(const TCorrectionBackup& backup, const char* method, IErrorInfo& errors,
                                         IRow& item, int32_t bblb, TCorrectionStep step) {
  return RefusedByStoredRecord(backup, method, errors, CorrectionKeyOf(item, bblb), InvestorName(item), step);
}

// The answer of an undo check when the enterprise part changed since the correction started:
// refused (-1) when an investor is `locked` by a declaration made since, otherwise 1 with the
// question whether to undo the whole period; the reason or question is added to `errors`.
[[nodiscard]] int32_t ChangedSharedPartAnswer(IErrorInfo& errors, bool locked, const WideString& name);

// The same for the investors of `items`.
template <class IItems>
[[nodiscard]] int32_t ChangedSharedPartAnswer(IErrorInfo& errors, IItems& items, const WideString& name) {
  using IRow = TRowOf<IItems>;
  bool locked = false;
  for (int32_t i = 0; i < items.GetCount() && !locked; ++i) {
    ComPtr<IRow> row;
    items.GetItem(i, row.put());
    locked = row && row->SBLock();
  }
  return ChangedSharedPartAnswer(errors, locked, name);
}

// The rows of every person of the period and report kind from one schedule service into
// `loaded`; false after the service's failure, its messages appended to `errors`.
[[nodiscard]] bool LoadPeriodRows(IErrorInfo& errors, IJMSXManager& jmsx, const WideString& skssqq,
                                  const WideString& skssqz, int32_t bblb, ComPtr<IJMSXItems>& loaded);
[[nodiscard]] bool LoadPeriodRows(IErrorInfo& errors, ISYJKBXManager& health, const WideString& skssqq,
                                  const WideString& skssqz, int32_t bblb, ComPtr<ISYJKBXItems>& loaded);
[[nodiscard]] bool LoadPeriodRows(IErrorInfo& errors, ISYYLBXManager& pension, const WideString& skssqq,
                                  const WideString& skssqz, int32_t bblb, ComPtr<ISYYLBXItems>& loaded);

// Each row of `loaded` (nil: none) handed to the list (`listOf`) of the investor of its NSRID;
// an investor without a list gets a new one (`make`). A row of a person who is no investor is
// dropped with the loaded list.
template <class IList, class IInvestors, class IInvestor>
void HandOutPersonRows(IList* loaded, IInvestors& investors, void (IInvestor::*listOf)(IList**),
                       void (IInvestor::*setList)(IList*), const std::function<ComPtr<IList>()>& make) {
  using IRow = TRowOf<IList>;
  // The investors by NSRID, looked up once per load (the first of a repeated one, as FindByNSRID
  // gives it), so that handing out the rows stays linear in their number.
  std::unordered_map<WideString, ComPtr<IInvestor>> byNSRID;
  for (int32_t i = 0; i < investors.GetCount(); ++i) {
    ComPtr<IInvestor> investor;
    investors.GetItem(i, investor.put());
    if (investor) byNSRID.emplace(TextOf(*investor, &IInvestor::GetNSRID), investor);
  }
  for (int32_t i = 0; loaded && i < loaded->GetCount(); ++i) {
    ComPtr<IRow> row;
    loaded->GetItem(i, row.put());
    if (!row) continue;
    const auto found = byNSRID.find(TextOf(*row, &IRow::GetNSRID));
    if (found == byNSRID.end()) continue;
    const ComPtr<IInvestor>& investor = found->second;
    OwnOf<IList, IInvestor>(*investor, listOf, setList, make)->Add(row.get());
  }
}

// Fills the object the investor holds (`get`) from `loaded` by the object's own Assign; an
// investor without one takes `loaded` itself.
template <class I, class R>
void FillOwn(R& investor, void (R::*get)(I**), void (R::*set)(I*), I* loaded) {
  ComPtr<I> own = OutOf(&investor, get);
  if (own)
    own->Assign(loaded);
  else
    (investor.*set)(loaded);
}

// The schedules of every investor of a loaded declaration of report kind `bblb`: the
// reductions, the two insurances (each service loads the rows of every person of the period at
// once), then person by person the tax-treaty item and the host's donation summary of
// `summaryKind`. A service's failure appends its messages to `errors` and ends with false, the
// investors keeping the schedules handed out so far.
template <class IInvestors>
[[nodiscard]] bool LoadInvestorSchedules(IErrorInfo& errors, IInvestors& investors, const WideString& skssqq,
                                         const WideString& skssqz, int32_t bblb, int32_t summaryKind,
                                         IJMSXManager& jmsx, ISYJKBXManager& health, ISYYLBXManager& pension,
                                         IScheduleManager& summaries) {
  using IInvestor = TRowOf<IInvestors>;
  ComPtr<IJMSXItems> reductions;
  if (!LoadPeriodRows(errors, jmsx, skssqq, skssqz, bblb, reductions)) return false;
  HandOutPersonRows(reductions.get(), investors, &IInvestor::GetJMSXItems, &IInvestor::SetJMSXItems,
                    std::function<ComPtr<IJMSXItems>()>([&] { return OutOf(&jmsx, &IJMSXManager::NewJMSXItems); }));
  ComPtr<ISYJKBXItems> healthRows;
  if (!LoadPeriodRows(errors, health, skssqq, skssqz, bblb, healthRows)) return false;
  HandOutPersonRows(
      healthRows.get(), investors, &IInvestor::GetSYJKBXItems, &IInvestor::SetSYJKBXItems,
      std::function<ComPtr<ISYJKBXItems>()>([&] { return OutOf(&health, &ISYJKBXManager::NewSYJKBXItems); }));
  ComPtr<ISYYLBXItems> pensionRows;
  if (!LoadPeriodRows(errors, pension, skssqq, skssqz, bblb, pensionRows)) return false;
  HandOutPersonRows(
      pensionRows.get(), investors, &IInvestor::GetSYYLBXItems, &IInvestor::SetSYYLBXItems,
      std::function<ComPtr<ISYYLBXItems>()>([&] { return OutOf(&pension, &ISYYLBXManager::NewSYYLBXItems); }));

  for (int32_t i = 0; i < investors.GetCount(); ++i) {
    ComPtr<IInvestor> investor;
    investors.GetItem(i, investor.put());
    if (!investor) continue;
    ComPtr<ISSXDItem> treaty;
    if (jmsx.LoadSSXDItem(TextOf(*investor, &IInvestor::GetNSRID), skssqq, skssqz, bblb, treaty.put()) == -1)
      return ServiceFailed(errors, jmsx);
    FillOwn(*investor, &IInvestor::GetSSXDItem, &IInvestor::SetSSXDItem, treaty.get());
  }
  for (int32_t i = 0; i < investors.GetCount(); ++i) {
    ComPtr<IInvestor> investor;
    investors.GetItem(i, investor.put());
    if (!investor) continue;
    ComPtr<IZEV_ZYKCDJZZCSummaryItem> summary;
    if (summaries.LoadSummaryItem(summary.put(), summaryKind, TextOf(*investor, &IInvestor::GetNSRID), skssqq, skssqz,
                                  0) == -1)
      return ServiceFailed(errors, summaries);
    FillOwn(*investor, &IInvestor::GetZYKCDJZZCSummaryItem, &IInvestor::SetZYKCDJZZCSummaryItem, summary.get());
  }
  return true;
}

// ---- Saving ----

// Runs `steps` in a transaction of its own inside the caller's: committed when they succeed,
// rolled back otherwise (and on an exception).
template <class F>
[[nodiscard]] bool InTransaction(F&& steps) {
  TDBTransaction transaction(*HostDatabase());
  if (!steps()) {
    transaction.Rollback();
    return false;
  }
  transaction.Commit();
  return true;
}

// A statement of a save; a failure adds `failure` and logs it with the statement.
[[nodiscard]] bool ExecuteSaveStatement(const char* method, IErrorInfo& errors, const char16_t* failure,
                                        const AnsiString& sql);

// The investor's person and period, the key its schedules are stored under.
struct TInvestorKey {
  WideString NSRID, SKSSQQ, SKSSQZ;
  template <class IRow>
  static TInvestorKey Of(IRow& item) {
    return {TextOf(item, &IRow::GetNSRID), TextOf(item, &IRow::GetSKSSQQ), TextOf(item, &IRow::GetSKSSQZ)};
  }
};

// The investors of a save by their update status: a changed row (status other than 0) first
// loses what is stored of it (`remove`), a row to keep (status 1) is then stored anew (`store`),
// all in a transaction of its own. An empty list saves nothing: false, without a message.
template <class IItems, class FRemove, class FStore>
[[nodiscard]] bool SaveByUpdateStatus(IItems* items, FRemove&& remove, FStore&& store) {
  using IRow = TRowOf<IItems>;
  if (!items || items->GetCount() == 0) return false;
  return InTransaction([&] {
    for (int32_t i = 0; i < items->GetCount(); ++i) {
      ComPtr<IRow> row;
      items->GetItem(i, row.put());
      if (!row) continue;
      const int32_t status = row->GetUPDATESTATUS();
      if (status != 0 && !remove(*row)) return false;
      if (status == 1 && !store(*row)) return false;
    }
    return true;
  });
}

// The three income attachments of a period (nil: none) saved by the income service for the
// period and report kind `bblb`; the service's failure appends its messages to `errors`.
[[nodiscard]] bool SaveIncomeLists(IErrorInfo& errors, ISRXXManager& srxx, ISRCKDLItems* ckdl, ISRQYXTZCZSYItems* qyxtz,
                                   ISRMSSXItems* mssx, const WideString& skssqq, const WideString& skssqz,
                                   int32_t bblb);

// The same for the enterprise row's own attachments.
template <class IEnterprise>
[[nodiscard]] bool SaveIncomeLists(IErrorInfo& errors, ISRXXManager& srxx, IEnterprise& qy, const WideString& skssqq,
                                   const WideString& skssqz, int32_t bblb) {
  return SaveIncomeLists(errors, srxx, OutOf(&qy, &IEnterprise::GetSRCKDLItems).get(),
                         OutOf(&qy, &IEnterprise::GetSRQYXTZCZSYItems).get(),
                         OutOf(&qy, &IEnterprise::GetSRMSSXItems).get(), skssqq, skssqz, bblb);
}

// The reductions and the two insurances stored of an investor under its key and report kind
// `bblb`, removed in that order; the first service that fails appends its messages to `errors`.
[[nodiscard]] bool DeletePersonSchedules(IErrorInfo& errors, IJMSXManager& jmsx, ISYJKBXManager& health,
                                         ISYYLBXManager& pension, const TInvestorKey& key, int32_t bblb);

// The declaration records of report kind `kind` and the period into `records`; false after the
// feedback service's failure, whose error information `service` then holds.
[[nodiscard]] bool QueryDeclareInfosOf(ISCJYDecFeedManager& service, int32_t kind, const WideString& skssqq,
                                       const WideString& skssqz, ComPtr<ISCJYDeclareInfos>& records);

// The feedback service's failure handed to the host's error report, its whole error text.
void ReportToHost(ISCJYDecFeedManager& service);

// Every row of `items` gets the declaration record of its person among `existing` (nil when
// it has none), and the record's status and declaration type when there is one.
template <class IItems>
void HandOutDeclareInfos(ISCJYDeclareInfos& existing, IItems* items) {
  using IRow = TRowOf<IItems>;
  for (int32_t i = 0; items && i < items->GetCount(); ++i) {
    ComPtr<IRow> row;
    items->GetItem(i, row.put());
    if (!row) continue;
    ComPtr<ISCJYDeclareInfo> record;
    existing.FindByNSRID(TextOf(*row, &IRow::GetNSRID), record.put());
    if (record) {
      row->SetSBZT(record->GetSBZT());
      row->SetSBLX(record->GetSBLX());
    }
    row->SetSCJYDeclareInfo(record.get());
  }
}

// ---- The remote loss make-up limit ----

// The upper limit of the losses of earlier years that the period's income may make up, asked
// of the remote service ("NR025") for the persons `nsrids`, 50 a request queued in one group, as
// report kind `bblxDm`: the greatest limit any answer gives (an unreadable one counts as -1.00),
// -1.00 when none gives one. Nothing after a failure, reported into `errors` (a caught exception
// under "[method]" with code 1000001); a reply without its data is a failure too.
[[nodiscard]] std::optional<Currency> DownloadLossLimit(const char* method, IErrorInfo* errors, IProgressView* progress,
                                                        const WideString& skssqq, const WideString& skssqz,
                                                        const char16_t* bblxDm, const std::vector<WideString>& nsrids);

// The rows of a list (nil: none), held while the caller walks them.
template <class IList>
std::vector<ComPtr<TRowOf<IList>>> ListRows(IList* list) {
  std::vector<ComPtr<TRowOf<IList>>> rows;
  for (int32_t i = 0; list && i < list->GetCount(); ++i) {
    ComPtr<TRowOf<IList>> row;
    list->GetItem(i, row.put());
    if (row) rows.push_back(row);
  }
  return rows;
}

// ---- The checks of a whole declaration ----

// A row or schedule item marked deleted (UPDATESTATUS 2) stays held until the declaration is
// saved again (a rebuild from the assessment keeps the investors it dropped so). It is no part
// of the declaration any more: an investor's share does not count and its figures are neither
// calculated nor checked; a treaty item claims nothing.
template <class IRow>
bool MarkedDeleted(IRow& row) {
  return row.GetUPDATESTATUS() == 2;
}

// The shares (FPBL, per cent) of the investors of `list` (nil: none) not marked deleted.
template <class IList>
Currency LiveShares(IList* list) {
  Currency shares;
  for (const auto& row : ListRows(list))
    if (!MarkedDeleted(*row)) shares += row->GetFPBL();
  return shares;
}

// ---- The tax calculation both declarations share ----

// The investor's share (FPBL, per cent, held as an amount) of an amount, exact.
Decimal ShareByFPBL(const Decimal& amount, Currency fpbl);

// The reduction of a row's tax-treaty item; 0 without one or for one marked deleted
// (UPDATESTATUS 2), which no longer claims its benefit.
template <class R>
Currency TreatyReduction(R& row) {
  using ITreaty = typename TOutType<decltype(&R::GetSSXDItem)>::Type;
  const ComPtr<ITreaty> treaty = OutOf(&row, &R::GetSSXDItem);
  if (!treaty || MarkedDeleted(*treaty)) return Currency();
  return treaty->GetJMSE();
}

// The message of a whole declaration's calculation that left investors as they were: one line
// per investor, its name and the reason.
WideString UncalculatedInvestorsText(const std::vector<WideString>& failures);

}  // namespace tarnwick
