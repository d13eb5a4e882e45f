/*
 * Computes deduction caps for a person's donation rows and moves those rows between summary
 * objects and the database. The manager hands out summaries, either empty or filled from stored
 * rows, and Calculate then derives one cap per row and a total from a base amount. Loading keeps
 * the rows of one period and kind for all persons in read_ and reuses them until the connection's
 * event count moves. Saving replaces the stored rows of one person, period and kind. Failures go
 * through Fail into the shared error object.
 */
#include "rh_Schedule.h"

#include <algorithm>

#include "rh_ErrorInfo.h"
#include "rh_HostSql.h"

namespace tarnwick::refhost {

namespace {

// The share of the base by a row's ratio code, in per cent.
int64_t SharePercent(int32_t kcbl) { return kcbl == 2 ? 100 : 30; }

// percent % of the amount, rounded to the cent, halves away from zero.
Currency ShareOf(Currency amount, int64_t percent) {
  // Adding half a cent with the sign of the value makes the truncating division round halves away
  // from zero. 30 % of 1.25: raw 12500 * 30 = 375000, plus 5000 is 380000, divided by 10000 gives
  // 38 cents, returned as raw 3800.
  const int64_t raw = amount.Raw() * percent;  // ten-thousandths times 100
  constexpr int64_t kCent = 100 * 100;         // one cent in those units
  const int64_t cents = (raw + (raw >= 0 ? kCent / 2 : -kCent / 2)) / kCent;
  return Currency::FromRaw(cents * 100);
}

// Reads a row through the interface alone, for details that are not this host's own class. The
// numbered getters have to match the fields that TSummaryDetail answers for them.
TSummaryDetailData DataOf(ISummaryDetail& d) {
  TSummaryDetailData x;
  d.GetText3(x.SZDWMC);
  d.GetText4(x.SZDWNSRSBH);
  d.GetText5(x.JZPZH);
  d.GetText6(x.JZRQ);
  x.JZJE = d.GetAmount7();
  x.KCBL = d.GetCode8();
  d.GetPeriodFrom(x.KCQQ);
  d.GetPeriodTo(x.KCQZ);
  x.SJKCJE = d.GetAmount();
  d.GetText12(x.BZ);
  return x;
}

}  // namespace

std::vector<TSummaryDetailData> TSummaryDetails::Data() const {
  std::vector<TSummaryDetailData> r;
  for (const ComPtr<TSummaryDetail>& d : items_) r.push_back(d->Data());
  return r;
}

// An index outside the list answers nil rather than failing, so callers check the result.
void TSummaryDetails::GetItem(int32_t index, ISummaryDetail** out) {
  *out = nullptr;
  if (index < 0 || index >= GetCount()) return;
  ComPtr<ISummaryDetail>(items_[index].get()).copy_to(out);
}

TZYKCDJZZCSummaryItem::TZYKCDJZZCSummaryItem(ComPtr<ITaxNsrManager> persons)
    : persons_(std::move(persons)), details_(MakeObject<TSummaryDetails>()) {}

void TZYKCDJZZCSummaryItem::SetOwner(const WideString& nsrid, const WideString& skssqq, const WideString& skssqz) {
  nsrid_ = nsrid;
  skssqq_ = skssqq;
  skssqz_ = skssqz;
}

// Nil and self-assignment change nothing. Rows and caps are gathered into locals before the own
// list is cleared, so a source that hands out this very list is still copied.
void TZYKCDJZZCSummaryItem::Assign(IZEV_ZYKCDJZZCSummaryItem* source) {
  if (!source || source == this) return;
  std::vector<TSummaryDetailData> rows;
  std::vector<Currency> caps;
  if (auto* own = dynamic_cast<TZYKCDJZZCSummaryItem*>(source)) {
    SetOwner(own->nsrid_, own->skssqq_, own->skssqz_);
    rows = own->details_->Data();
    caps = own->caps_;
  } else {
    ComPtr<ISummaryDetails> details;
    source->GetDetails(details.put());
    for (int32_t i = 0; details && i < details->GetCount(); ++i) {
      ComPtr<ISummaryDetail> d;
      details->GetItem(i, d.put());
      if (!d) continue;
      // Row and cap are added together, so a skipped nil detail does not shift the caps against
      // their rows.
      rows.push_back(DataOf(*d));
      caps.push_back(source->GetAmount(i));
    }
  }
  details_->Clear();
  for (const TSummaryDetailData& row : rows) details_->Add(row);
  caps_ = std::move(caps);
  total_ = source->GetTotal();
}

void TZYKCDJZZCSummaryItem::GetDetails(ISummaryDetails** out) { ComPtr<ISummaryDetails>(details_.get()).copy_to(out); }

// For base 1000, a row of 900 with ratio code 2 is capped at 900 and a row of 400 with another
// code at 300; the sum of 1200 is then cut to a total of 1000.
void TZYKCDJZZCSummaryItem::Calculate(Currency base) {
  // Recorded before the clamp below, so a negative base stays visible in the record.
  bases_.push_back(base);
  if (base < Currency()) base = Currency();
  caps_.clear();
  Currency sum;
  for (const TSummaryDetailData& row : details_->Data()) {
    caps_.push_back(std::min(row.JZJE, ShareOf(base, SharePercent(row.KCBL))));
    sum += caps_.back();
  }
  total_ = std::min(sum, base);
}

Currency TZYKCDJZZCSummaryItem::GetAmount(int32_t index) {
  // The bound is the number of caps, not of rows: a row added after the last Calculate answers 0
  // until the next one.
  if (index < 0 || index >= static_cast<int32_t>(caps_.size())) return {};
  return caps_[index];
}

void TZYKCDJZZCSummaryItem::GetNsrItem(INsrItem** out) {
  *out = nullptr;
  if (persons_) persons_->FindNsrByNSRID(nsrid_, out);
}

TScheduleManager::TScheduleManager(ComPtr<IGlobalAccess> access, ComPtr<ITaxNsrManager> persons)
    : access_(std::move(access)), persons_(std::move(persons)), errors_(MakeObject<TErrorInfo>()) {}

// Answers -1 so that callers can record the error and return in one statement.
int32_t TScheduleManager::Fail(const WideString& message) {
  errors_->AddError(kErrBusiness, message);
  return -1;
}

// The new summary has no person yet; SaveSummaryItem refuses it once it has rows, unless SetOwner
// or Assign has named one.
void TScheduleManager::NewSummaryItem(IZEV_ZYKCDJZZCSummaryItem** out) {
  ComPtr<IZEV_ZYKCDJZZCSummaryItem>(MakeObject<TZYKCDJZZCSummaryItem>(persons_).get()).copy_to(out);
}

int32_t TScheduleManager::LoadSummaryItem(IZEV_ZYKCDJZZCSummaryItem** out, int32_t kind, const WideString& nsrid,
                                          const WideString& skssqq, const WideString& skssqz, int32_t /*flag*/) {
  errors_->Clear();
  // Failures set by FailSummaryLoads are answered before the connection or the kept rows are
  // touched.
  if (const auto failed = failedLoads_.find(nsrid); failed != failedLoads_.end())
    return Fail(u"读取捐赠扣除明细失败：" + failed->second);
  ComPtr<IDBMechanism> db;
  int32_t kjywrid = 0;
  WideString error;
  if (!HostConnection(*access_, db, kjywrid, error)) return Fail(error);
  ComPtr<IDBQuery> q;
  db->CreateQuery(0, q.put());
  const int64_t events = ConnectionEvents(*q);
  // A count of 0 never counts as a match, since 0 is also what an empty read_ holds. The person is
  // not compared, because the kept rows cover everyone of the period and kind.
  if (events == 0 || events != read_.events || kjywrid != read_.kjywrid || kind != read_.kind ||
      skssqq != read_.skssqq || skssqz != read_.skssqz) {
    // Dropped before the query runs, so a failed query leaves no older rows to answer later loads.
    read_ = {};
    if (!OpenHostStatement(*q,
                           "SELECT * FROM ZEV_SCJY_ZYKCDJZZCMXB WHERE KJYWRID=? AND SKSSQQ=? AND SKSSQZ=? AND FBLX=? "
                           "ORDER BY NSRID, XH",
                           {kjywrid, skssqq, skssqz, kind})) {
      q->GetLastError(error);
      return Fail(u"读取捐赠扣除明细失败：" + error);
    }
    TPeriodRows rows{.kjywrid = kjywrid, .kind = kind, .skssqq = skssqq, .skssqz = skssqz, .events = 0, .byPerson = {}};
    TRowReader row(*q);
    // Rows arrive in XH order within each person, and push_back keeps that order, which is the one
    // SaveSummaryItem numbered them in.
    for (; !q->Eof(); q->Next()) {
      rows.byPerson[row.Text(u"NSRID")].push_back({.SZDWMC = row.Text(u"SZDWMC"),
                                                   .SZDWNSRSBH = row.Text(u"SZDWNSRSBH"),
                                                   .JZPZH = row.Text(u"JZPZH"),
                                                   .JZRQ = row.Text(u"JZRQ"),
                                                   .JZJE = row.Amount(u"JZJE"),
                                                   .KCBL = row.Int(u"KCBL"),
                                                   .KCQQ = row.Text(u"KCQQ"),
                                                   .KCQZ = row.Text(u"KCQZ"),
                                                   .SJKCJE = row.Amount(u"SJKCJE"),
                                                   .BZ = row.Text(u"BZ")});
    }
    // Taken after reading, because the SELECT itself counts as an event; a count from before it
    // would never match at the next load.
    rows.events = ConnectionEvents(*q);
    read_ = std::move(rows);
  }
  ComPtr<TZYKCDJZZCSummaryItem> summary = MakeObject<TZYKCDJZZCSummaryItem>(persons_);
  summary->SetOwner(nsrid, skssqq, skssqz);
  // A person without stored rows is no error: the summary stays empty and the call answers 0.
  if (const auto found = read_.byPerson.find(nsrid); found != read_.byPerson.end())
    for (const TSummaryDetailData& row : found->second) summary->Details().Add(row);
  ComPtr<IZEV_ZYKCDJZZCSummaryItem>(summary.get()).copy_to(out);
  return 0;
}

int32_t TScheduleManager::SaveSummaryItem(IZEV_ZYKCDJZZCSummaryItem* item, int32_t kind, int32_t /*flag*/) {
  errors_->Clear();
  auto* summary = dynamic_cast<TZYKCDJZZCSummaryItem*>(item);
  if (!summary) return Fail(u"捐赠扣除汇总无效，无法保存。");
  // Only the detail rows are stored. The caps from Calculate are not, and SJKCJE is written as the
  // row holds it.
  const std::vector<TSummaryDetailData> rows = summary->Details().Data();
  if (summary->NSRID().empty()) return rows.empty() ? 0 : Fail(u"捐赠扣除汇总未指定纳税人，无法保存。");
  ComPtr<IDBMechanism> db;
  int32_t kjywrid = 0;
  WideString error;
  if (!HostConnection(*access_, db, kjywrid, error)) return Fail(error);

  // The DELETE comes first, so the inserts replace the old rows instead of joining them. With no
  // rows it runs alone and empties what was stored.
  std::vector<THostStatement> statements{
      {"DELETE FROM ZEV_SCJY_ZYKCDJZZCMXB WHERE KJYWRID=? AND NSRID=? AND SKSSQQ=? AND SKSSQZ=? AND FBLX=?",
       {kjywrid, summary->NSRID(), summary->SKSSQQ(), summary->SKSSQZ(), kind}}};
  statements.reserve(rows.size() + 1);
  // XH is the row's place in the list, from 0, so each save renumbers the rows and a later load
  // returns them in this order.
  for (size_t i = 0; i < rows.size(); ++i) {
    const TSummaryDetailData& r = rows[i];
    statements.push_back(
        {"INSERT INTO ZEV_SCJY_ZYKCDJZZCMXB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, FBLX, XH, SZDWMC, SZDWNSRSBH, JZPZH, "
         "JZRQ, JZJE, KCBL, KCQQ, KCQZ, SJKCJE, BZ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {kjywrid, summary->NSRID(), summary->SKSSQQ(), summary->SKSSQZ(), kind, static_cast<int64_t>(i), r.SZDWMC,
          r.SZDWNSRSBH, r.JZPZH, r.JZRQ, SqlAmount(r.JZJE), r.KCBL, r.KCQQ, r.KCQZ, SqlAmount(r.SJKCJE), r.BZ}});
  }
  if (!ExecuteAll(*db, statements, error)) return Fail(u"保存捐赠扣除明细失败：" + error);
  return 0;
}

}  // namespace tarnwick::refhost
