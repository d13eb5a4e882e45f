/*
 * Keeps declaration records in memory and moves them to and from ZEV_SCJY_SBZB. A query fills a
 * list with one record object per row; storing and deleting share one path that takes the record
 * data out of a list, turns each record into one bound statement and runs them as a batch. Looking
 * up a person goes through a lazily built index in the list, which a counter shared by all lists
 * marks stale when a listed record changes its person. Failures are put into the manager's error
 * object and answered with -1, success with 0.
 */
#include "rh_DecFeed.h"

#include "rh_ErrorInfo.h"
#include "rh_HostSql.h"

namespace tarnwick::refhost {

namespace {
// Counts the changes of the person of a listed record, in any list.
uint64_t& PersonGeneration() {
  // One counter serves every list, because a record does not know which lists hold it; a change in
  // one therefore costs the others a rebuild at their next lookup.
  static uint64_t generation = 0;
  return generation;
}
}  // namespace

// A record in no list is in no index, so filling in a new record before Add leaves the indexes
// valid.
void TSCJYDeclareInfo::PersonChanged() {
  if (listed_ > 0) ++PersonGeneration();
}

void TSCJYDeclareInfo::Assign(ISCJYDeclareInfo* source) {
  if (!source) return;
  if (auto* own = dynamic_cast<TSCJYDeclareInfo*>(source)) {
    // Compared before the copy below overwrites the old person.
    if (own->data_.NSRID != data_.NSRID) PersonChanged();
    data_ = own->data_;
    return;
  }
  data_.SBZT = source->GetSBZT();
  data_.SBLX = source->GetSBLX();
  source->GetSBXH(data_.SBXH);
}

void TSCJYDeclareInfos::FindByNSRID(const WideString& nsrid, ISCJYDeclareInfo** out) {
  *out = nullptr;
  // Positions indexed under an older generation may belong to a former person, so the index is
  // rebuilt from the first item.
  if (generation_ != PersonGeneration()) {
    index_.clear();
    indexed_ = 0;
    generation_ = PersonGeneration();
  }
  // Only items added since the last lookup are visited. try_emplace keeps the earliest position:
  // persons A, B, A give A at 0 and B at 1. Nil entries and records of another maker are passed
  // over and cannot be found.
  for (; indexed_ < items_.size(); ++indexed_)
    if (auto* own = dynamic_cast<TSCJYDeclareInfo*>(items_[indexed_].get()))
      index_.try_emplace(own->Data().NSRID, indexed_);
  const auto found = index_.find(nsrid);
  if (found != index_.end()) items_[found->second].copy_to(out);
}

int32_t TSCJYDeclareInfos::Add(ISCJYDeclareInfo* item) {
  if (auto* own = dynamic_cast<TSCJYDeclareInfo*>(item)) ++own->listed_;
  items_.emplace_back(item);
  return GetCount() - 1;
}

TSCJYDecFeedManager::TSCJYDecFeedManager(ComPtr<IGlobalAccess> access)
    : access_(std::move(access)), errors_(MakeObject<TErrorInfo>()) {}

int32_t TSCJYDecFeedManager::Fail(const WideString& message) {
  errors_->AddError(kErrBusiness, message);
  return -1;
}

void TSCJYDecFeedManager::NewDeclareInfo(ISCJYDeclareInfo** out) {
  ComPtr<ISCJYDeclareInfo>(MakeObject<TSCJYDeclareInfo>().get()).copy_to(out);
}

void TSCJYDecFeedManager::NewDeclareInfos(ISCJYDeclareInfos** out) {
  ComPtr<ISCJYDeclareInfos>(MakeObject<TSCJYDeclareInfos>().get()).copy_to(out);
}

void TSCJYDecFeedManager::NewDeclareQuery(IDeclareQuery** out) {
  ComPtr<IDeclareQuery>(MakeObject<TDeclareQuery>().get()).copy_to(out);
}

int32_t TSCJYDecFeedManager::QueryDeclareInfos(ISCJYDeclareInfos** list, IDeclareQuery* query, int32_t /*flag*/) {
  errors_->Clear();
  auto* filter = dynamic_cast<TDeclareQuery*>(query);
  if (!filter) return Fail(u"申报记录查询条件无效。");
  if (!list) return Fail(u"申报记录列表无效。");
  if (!*list) NewDeclareInfos(list);
  auto* records = dynamic_cast<TSCJYDeclareInfos*>(*list);
  if (!records) return Fail(u"申报记录列表无效。");
  ComPtr<IDBMechanism> db;
  int32_t kjywrid = 0;
  WideString error;
  if (!HostConnection(*access_, db, kjywrid, error)) return Fail(error);
  ComPtr<IDBQuery> q;
  db->CreateQuery(0, q.put());
  if (!OpenHostStatement(
          *q,
          "SELECT NSRID, SKSSQQ, SKSSQZ, BBLB, SBLX, SBZT, SBCS, SBXH FROM ZEV_SCJY_SBZB WHERE KJYWRID=? "
          "AND BBLB=? AND SKSSQQ=? AND SKSSQZ=? ORDER BY NSRID",
          {kjywrid, filter->Kind(), filter->SKSSQQ(), filter->SKSSQZ()})) {
    q->GetLastError(error);
    return Fail(u"查询申报记录失败：" + error);
  }
  // Emptied only once the query has succeeded, so a failed query leaves the caller's earlier
  // records in place.
  records->Clear();
  TRowReader row(*q);
  for (; !q->Eof(); q->Next()) {
    records->Add(MakeObject<TSCJYDeclareInfo>(TDeclareInfoData{.NSRID = row.Text(u"NSRID"),
                                                               .SKSSQQ = row.Text(u"SKSSQQ"),
                                                               .SKSSQZ = row.Text(u"SKSSQZ"),
                                                               .Kind = row.Int(u"BBLB"),
                                                               .SBLX = row.Int(u"SBLX"),
                                                               .SBZT = row.Int(u"SBZT"),
                                                               .SBCS = row.Int(u"SBCS"),
                                                               .SBXH = row.Text(u"SBXH")})
                     .get());
  }
  return 0;
}

// The pointers put into out refer to data inside the records, so they hold only while the list
// keeps those records. On false, out may already contain some of them.
bool TSCJYDecFeedManager::OwnRecords(ISCJYDeclareInfos* list, std::vector<const TDeclareInfoData*>& out) {
  auto* records = dynamic_cast<TSCJYDeclareInfos*>(list);
  if (!records) return false;
  for (const ComPtr<ISCJYDeclareInfo>& item : records->Items()) {
    if (!item) continue;
    auto* own = dynamic_cast<TSCJYDeclareInfo*>(item.get());
    if (!own) return false;
    out.push_back(&own->Data());
  }
  return true;
}

int32_t TSCJYDecFeedManager::Store(ISCJYDeclareInfos* list, bool remove) {
  errors_->Clear();
  std::vector<const TDeclareInfoData*> records;
  // The whole list is checked before a statement is built, so one foreign record refuses the call
  // with nothing written.
  if (!OwnRecords(list, records)) return Fail(u"申报记录列表无效。");
  ComPtr<IDBMechanism> db;
  int32_t kjywrid = 0;
  WideString error;
  if (!HostConnection(*access_, db, kjywrid, error)) return Fail(error);
  std::vector<THostStatement> statements;
  statements.reserve(records.size());
  for (const TDeclareInfoData* r : records) {
    if (remove) {
      statements.push_back(
          {"DELETE FROM ZEV_SCJY_SBZB WHERE KJYWRID=? AND BBLB=? AND NSRID=? AND SKSSQQ=? AND SKSSQZ=?",
           {kjywrid, r->Kind, r->NSRID, r->SKSSQQ, r->SKSSQZ}});
    } else {
      statements.push_back(
          {"REPLACE INTO ZEV_SCJY_SBZB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB, SBLX, SBZT, SBCS, SBXH) "
           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
           {kjywrid, r->NSRID, r->SKSSQQ, r->SKSSQZ, r->Kind, r->SBLX, r->SBZT, r->SBCS, r->SBXH}});
    }
  }
  if (!ExecuteAll(*db, statements, error))
    return Fail((remove ? u"删除申报记录失败：" : u"保存申报记录失败：") + error);
  return 0;
}

int32_t TSCJYDecFeedManager::SaveDeclareInfos(ISCJYDeclareInfos* list) { return Store(list, false); }

int32_t TSCJYDecFeedManager::SaveDeclareInfos37(ISCJYDeclareInfos* list) { return Store(list, true); }

bool TSCJYDecFeedManager::CheckDeclared40(ISCJYDeclareInfo* info, int32_t /*flag*/) {
  auto* own = dynamic_cast<TSCJYDeclareInfo*>(info);
  // A record of another maker also gives False, as its SBCS cannot be read through the cast.
  return own && own->Data().SBCS > 0;
}

}  // namespace tarnwick::refhost
