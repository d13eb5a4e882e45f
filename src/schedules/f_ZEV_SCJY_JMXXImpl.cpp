#include "f_ZEV_SCJY_JMXXImpl.h"

#include <exception>
#include <vector>

#include "../frame/f_CommonIntf.h"
#include "../frame/f_ErrorInfoImpl.h"
#include "../frame/f_ServiceIntf.h"
#include "../platform/p_Exceptions.h"
#include "f_ZEV_SCJY_SLXXImpl.h"

namespace tarnwick {

// ---- Reduction rows and lists ----

void TJMSXItems::GetItem(int32_t index, IJMSXItem** out) { ItemAs<IJMSXItem>(*this, index).copy_to(out); }

void TJMSXItems::SetItem(int32_t index, IJMSXItem* item) { Put(index, item); }

void TJMSXItems::Assign(IJMSXItems* source) {
  // A list copied onto itself stays as it is (clearing first would empty the source too).
  if (source == static_cast<IJMSXItems*>(this)) return;
  try {
    Clear();
    if (!source) return;
    const int32_t count = source->GetCount();
    for (int32_t i = 0; i < count; ++i) {
      ComPtr<IJMSXItem> from;
      source->GetItem(i, from.put());
      ComPtr<IJMSXItem> row = NewObject<TJMSXItem>();
      row->Assign(from.get());
      Add(row.get());
    }
  } catch (const std::exception& e) {
    detail::ReportCaught("TJMSXItems.Assign", nullptr, e);
  } catch (...) {
    detail::ReportCaught("TJMSXItems.Assign", nullptr, std::runtime_error("unknown exception"));
  }
}

void TJMSXItems::FindByJMSXDMAndJMXZDM(const WideString& jmsxdm, const WideString& jmxzdm, IJMSXItem** out) {
  ComPtr<IJMSXItem> found;
  for (int32_t i = 0; i < GetCount(); ++i) {
    ComPtr<IJMSXItem> row = ItemAs<IJMSXItem>(*this, i);
    if (!row) continue;
    WideString itemCode, natureCode;
    row->GetJMSXDM(itemCode);
    row->GetJMXZDM(natureCode);
    // Every row is looked at: of several matching rows the last one is the answer.
    if (SameText(itemCode, jmsxdm) && SameText(natureCode, jmxzdm)) found = row;
  }
  found.copy_to(out);
}

Currency TJMSXItems::SumJMSE() {
  Currency sum;
  for (int32_t i = 0; i < GetCount(); ++i)
    if (ComPtr<IJMSXItem> row = ItemAs<IJMSXItem>(*this, i)) sum += row->GetJMSE();
  return sum;
}

void TGTGSJMSXItems::GetItem(int32_t index, IGTGSJMSXItem** out) {
  ItemAs<IGTGSJMSXItem>(*this, index).copy_to(out);
}

void TGTGSJMSXItems::SetItem(int32_t index, IGTGSJMSXItem* item) { Put(index, item); }

void TGTGSJMSXItems::FindByJMSXDM(const WideString& jmsxdm, IGTGSJMSXItem** out) {
  *out = nullptr;
  for (int32_t i = 0; i < GetCount(); ++i) {
    ComPtr<IGTGSJMSXItem> item = ItemAs<IGTGSJMSXItem>(*this, i);
    if (!item) continue;
    WideString code;
    item->GetJMSXDM(code);
    if (SameText(code, jmsxdm)) {
      item.copy_to(out);
      return;
    }
  }
}

void TGTGSJMSXItems::FindJoint(ComPtr<IGTGSJMSXItem>& first, ComPtr<IGTGSJMSXItem>& second) {
  first = nullptr;
  second = nullptr;
  for (int32_t i = 0; i < GetCount(); ++i) {
    ComPtr<IGTGSJMSXItem> item = ItemAs<IGTGSJMSXItem>(*this, i);
    if (!item) continue;
    WideString code;
    item->GetJMSXDM(code);
    if (SameText(code, kJointJMSXDM1)) first = item;
    if (SameText(code, kJointJMSXDM2)) second = item;
  }
}

bool TGTGSJMSXItems::HasJointJMSX() {
  ComPtr<IGTGSJMSXItem> first, second;
  FindJoint(first, second);
  return first && second;
}

Currency TGTGSJMSXItems::GetJointSYKKCJE() {
  ComPtr<IGTGSJMSXItem> first, second;
  FindJoint(first, second);
  if (!first || !second) return Currency();
  const Currency a = first->GetSYKKCJE();
  const Currency b = second->GetSYKKCJE();
  return a > b ? a : b;
}

void TGDRCJMSXItems::GetItem(int32_t index, IGDRCJMSXItem** out) {
  ItemAs<IGDRCJMSXItem>(*this, index).copy_to(out);
}

void TGDRCJMSXItems::SetItem(int32_t index, IGDRCJMSXItem* item) { Put(index, item); }

namespace {

// The first row of a talent list whose code (read by `get`) equals `code`, letter case ignored.
void FindFirstGDRC(IItems& list, const WideString& code, void (IGDRCJMSXItem::*get)(WideString&),
                   IGDRCJMSXItem** out) {
  *out = nullptr;
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    ComPtr<IGDRCJMSXItem> row = ItemAs<IGDRCJMSXItem>(list, i);
    if (!row) continue;
    WideString text;
    (row.get()->*get)(text);
    if (SameText(text, code)) {
      row.copy_to(out);
      return;
    }
  }
}

}  // namespace

void TGDRCJMSXItems::FindByJMSXDM(const WideString& jmsxdm, IGDRCJMSXItem** out) {
  FindFirstGDRC(*this, jmsxdm, &IGDRCJMSXItem::GetJMSXDM, out);
}

void TGDRCJMSXItems::FindByYWLXDM(const WideString& ywlxdm, IGDRCJMSXItem** out) {
  FindFirstGDRC(*this, ywlxdm, &IGDRCJMSXItem::GetYWLXDM, out);
}

// ---- The tax-treaty benefit item ----

TSSXDItem::TSSXDItem() {
  if (ComPtr<IKjywrInfo> agent = GetKjywrInfo()) KJYWRID = agent->GetKJYWRID();
  if (ComPtr<ITaxNsrManager> reg = GetTaxNsrManager()) reg->NewNsrItem(FNsrItem.put());
}

void TSSXDItem::Assign(IBusinessObject* source) {
  TBusinessImpl<ISSXDItem>::Assign(source);
  if (ComPtr<ISSXDItem> other = QueryAs<ISSXDItem>(source)) other->GetNsrItem(FNsrItem.put());
}

WideString TSSXDItem::ReadXDGJDM() {
  WideString code;
  if (FNsrItem) FNsrItem->GetProp22(code);
  return code;
}

WideString TSSXDItem::ReadSSXDMCJTK() {
  WideString name;
  if (ComPtr<ICodeTable34> treaties = GetCodeTable34()) treaties->Lookup39(SSXDDM, name);
  return name;
}

// ---- The reductions service ----

namespace {

// The fixed table of reliefs for high-end and scarce talents, in table order: item code,
// nature code, region (compared with the agent's tax-office code from its second character;
// empty: every region), business type, and whether the claimed relief is left as entered.
struct TGDRCRow {
  const char16_t* JMSXDM;
  const char16_t* JMXZDM;
  const char16_t* SWJGDM;
  const char16_t* YWLXDM;
  bool CanEdit;
};
constexpr TGDRCRow kGDRCRows[] = {
    {u"SXA031901196", u"0005039901", u"46", u"G012018", false},
    {u"SXA031901276", u"0005039902", u"440494", u"G012019A", false},
    {u"SXA031901277", u"0005039903", u"440494", u"G012019B", true},
    {u"SXA031901313", u"0005039904", u"440115", u"G012024A", true},
    {u"SXA031901314", u"0005039905", u"440115", u"G012024B", true},
    {u"SXA031901340", u"0005039906", u"", u"G012026", true},
    {u"SXA031901342", u"0005039907", u"", u"G012030", true},
};

int32_t CurrentKJYWRID() {
  ComPtr<IKjywrInfo> agent = GetKjywrInfo();
  if (!agent) throw Exception(WideString(u"未取得当前扣缴义务人信息。"));
  return agent->GetKJYWRID();
}

ComPtr<IDBMechanism> Database() {
  ComPtr<IDBMechanism> db = GetDBMechanism();
  if (!db) throw Exception(WideString(u"未取得数据库访问接口。"));
  return db;
}

ComPtr<IDBQuery> NewQuery() {
  ComPtr<IDBQuery> q;
  Database()->CreateQuery(0, q.put());
  if (!q) throw Exception(WideString(u"创建数据库查询失败。"));
  return q;
}

ComPtr<IDBQuery> NewCommand() {
  ComPtr<IDBQuery> q;
  Database()->CreateCommand(0, q.put());
  if (!q) throw Exception(WideString(u"创建数据库命令失败。"));
  return q;
}

// Fills objects from the rows of an open result: each column whose name is a published
// property of the object is set from the value's text. The column names are read once.
class TRowFiller {
 public:
  explicit TRowFiller(IDBQuery& query) {
    ComPtr<IDBFields> fields;
    query.GetFields(fields.put());
    const int32_t count = query.GetFieldCount();
    for (int32_t i = 0; fields && i < count; ++i) {
      ComPtr<IDBField> field;
      fields->GetField(i, field.put());
      WideString name;
      if (field) field->GetFieldName(name);
      names_.push_back(std::move(name));
    }
    query.GetRecord(record_.put());
  }

  // From the query's current row.
  void Fill(IBusinessObject& obj) {
    if (!record_) return;
    for (const WideString& name : names_) {
      if (name.empty() || !obj.HasProp(name)) continue;
      ComPtr<IDBValue> value;
      record_->GetValueByName(name, value.put());
      WideString text;
      if (value) value->AsString(text);
      obj.SetPropTextByName(name, text);
    }
  }

 private:
  std::vector<WideString> names_;
  ComPtr<IDBRecord> record_;
};

// Puts `fresh` in place of what an in-out parameter held.
template <class I>
void ReplaceVar(I** var, const ComPtr<I>& fresh) {
  if (*var) (*var)->_Release();
  fresh.copy_to(var);
}

WideString TextOf(ISSXDItem& item, void (ISSXDItem::*get)(WideString&)) {
  WideString text;
  (item.*get)(text);
  return text;
}

TServiceAccessor<IJMSXManager> gJMSXManager({IJMSXManager::IID, u"创建生产经营减免事项接口失败！", u"[JMSXManager]"});

}  // namespace

ComPtr<IJMSXManager> GetJMSXManager() { return gJMSXManager.Get(); }

TJMSXManager::TJMSXManager() {
  FErrorInfo = NewErrorInfo();
  FSLXXManager = NewObject<TSLXXManager>();
  InitGDRCJMSXItems();
  FJBZSEDPZ.clear();
}

void TJMSXManager::InitGDRCJMSXItems() {
  ComPtr<TGDRCJMSXItems> table = MakeObject<TGDRCJMSXItems>();
  for (const TGDRCRow& r : kGDRCRows) {
    ComPtr<TGDRCJMSXItem> row = NewObject<TGDRCJMSXItem>();
    row->JMSXDM = r.JMSXDM;
    row->JMXZDM = r.JMXZDM;
    row->SWJGDM = r.SWJGDM;
    row->YWLXDM = r.YWLXDM;
    row->CanEdit = r.CanEdit;
    table->Add(static_cast<IGDRCJMSXItem*>(row.get()));
  }
  FGDRCJMSXItems = table;
}

void TJMSXManager::StatementFailed(const char* method, const char16_t* message, const AnsiString& sql,
                                   IDBQuery& statement) {
  if (FErrorInfo) FErrorInfo->AddError(kErrBusiness, message);
  WideString reason;
  statement.GetLastError(reason);
  // Text literals carry names, numbers and addresses of persons: the log gets them masked.
  LogError("[" + AnsiString(method) + "]" + ToAnsi(message) + MaskSQLForLog(sql), ToAnsi(reason));
}

void TJMSXManager::NotAvailable(const char* method) {
  if (FErrorInfo) FErrorInfo->AddError(kErrBusiness, u"该功能暂不可用：" + ToWide(method));
}

int32_t TJMSXManager::LoadJMSXItems(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                    IJMSXItems** items) {
  static constexpr const char* kMethod = "TJMSXManager.LoadJMSXItems";
  return GuardedCall(kMethod, nullptr, [&] {
    if (!items) throw EInvalidPointer(WideString(u"Invalid pointer operation"));
    const AnsiString sql =
        FormatSQL(" SELECT * FROM ZEV_SCJY_JMSXB WHERE KJYWRID=%d AND SKSSQQ=%q AND SKSSQZ=%q AND BBLB=%d ",
                  {CurrentKJYWRID(), skssqq, skssqz, bblb});
    ComPtr<IDBQuery> query = NewQuery();
    query->Close();
    if (!query->Open(ToWide(sql))) {
      StatementFailed(kMethod, u"查询减免事项信息失败。", sql, *query);
      return -1;
    }
    if (!*items) NewJMSXItems(items);
    IJMSXItems& list = **items;
    list.Clear();
    TRowFiller filler(*query);
    for (query->First(); !query->Eof(); query->Next()) {
      ComPtr<IJMSXItem> row = NewObject<TJMSXItem>();
      filler.Fill(*row);
      list.Add(row.get());
    }
    return 0;
  }, -1);
}

int32_t TJMSXManager::CheckJMSX(int32_t bblb, IJMSXItems* items, IGTGSJMSXItems* gtgsItems) {
  return GuardedCall("TJMSXManager.CheckJMSX", nullptr, [&] {
    NotAvailable("TJMSXManager.CheckJMSX");
    return -1;
  }, -1);
}

int32_t TJMSXManager::DeleteJMSX(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                 const WideString& nsrid) {
  static constexpr const char* kMethod = "TJMSXManager.DeleteJMSX";
  return GuardedCall(kMethod, nullptr, [&] {
    const AnsiString sql = FormatSQL(
        " DELETE FROM ZEV_SCJY_JMSXB WHERE KJYWRID=%d AND NSRID=%q AND SKSSQQ=%q AND SKSSQZ=%q AND BBLB=%d ",
        {CurrentKJYWRID(), nsrid, skssqq, skssqz, bblb});
    ComPtr<IDBQuery> command = NewCommand();
    if (!command->ExecSQL(ToWide(sql))) {
      StatementFailed(kMethod, u"删除减免事项失败。", sql, *command);
      return -1;
    }
    return 0;
  }, -1);
}

int32_t TJMSXManager::SaveJMSX(IJMSXItems* items) {
  static constexpr const char* kMethod = "TJMSXManager.SaveJMSX";
  return GuardedCall(kMethod, nullptr, [&] {
    // Nothing to write: no transaction either.
    if (!items || items->GetCount() == 0) return 0;
    const int32_t kjywrid = CurrentKJYWRID();
    ComPtr<IDBMechanism> db = Database();
    db->BeginTrans();
    try {
      ComPtr<IDBQuery> command = NewCommand();
      for (int32_t i = 0; i < items->GetCount(); ++i) {
        ComPtr<IJMSXItem> row;
        items->GetItem(i, row.put());
        if (!row) continue;
        WideString nsrid, skssqq, skssqz, jmsxdm, jmxzdm;
        row->GetNSRID(nsrid);
        row->GetSKSSQQ(skssqq);
        row->GetSKSSQZ(skssqz);
        row->GetJMSXDM(jmsxdm);
        row->GetJMXZDM(jmxzdm);
        const AnsiString sql = FormatSQL(
            " INSERT INTO ZEV_SCJY_JMSXB(KJYWRID, NSRID, SKSSQQ, SKSSQZ,  BBLB, JMSXDM, JMXZDM, JMSE) "
            "VALUES(%d, %q, %q, %q,  %d, %q, %q, %16.2f) ",
            {kjywrid, nsrid, skssqq, skssqz, row->GetBBLB(), jmsxdm, jmxzdm, row->GetJMSE()});
        if (!command->ExecSQL(ToWide(sql))) {
          StatementFailed(kMethod, u"保存减免事项失败。", sql, *command);
          db->Rollback();
          return -1;
        }
      }
      db->Commit();
    } catch (...) {
      db->Rollback();
      throw;
    }
    return 0;
  }, -1);
}

void TJMSXManager::NewJMSXItem(IJMSXItem** out) { ComPtr<IJMSXItem>(NewObject<TJMSXItem>()).copy_to(out); }

void TJMSXManager::NewJMSXItems(IJMSXItems** out) { ComPtr<IJMSXItems>(MakeObject<TJMSXItems>()).copy_to(out); }

void TJMSXManager::NewSSXDItem(ISSXDItem** out) { ComPtr<ISSXDItem>(NewObject<TSSXDItem>()).copy_to(out); }

int32_t TJMSXManager::SaveSSXD(ISSXDItem* item) {
  static constexpr const char* kMethod = "TJMSXManager.SaveSSXD";
  return GuardedCall(kMethod, nullptr, [&] {
    if (!item) return 0;
    const WideString nsrid = TextOf(*item, &ISSXDItem::GetNSRID);
    if (nsrid.empty()) return 0;
    // A deleted item's row goes whether or not the person still has a taxpayer record: a
    // person removed from the register must not leave a treaty row behind.
    if (item->GetUPDATESTATUS() == 2)
      return DeleteSSXD(TextOf(*item, &ISSXDItem::GetSKSSQQ), TextOf(*item, &ISSXDItem::GetSKSSQZ),
                        item->GetBBLB(), nsrid);
    ComPtr<INsrItem> record;
    item->GetNsrItem(record.put());
    if (!record) return 0;
    ComPtr<INsrItem> registered;
    if (ComPtr<ITaxNsrManager> reg = GetTaxNsrManager()) reg->FindNsrByNSRID(nsrid, registered.put());
    if (!registered) return 0;

    // Every text, the country-of-residence name included, goes in through %q: no value can
    // change what the statement does.
    const AnsiString sql = FormatSQL(
        "INSERT OR REPLACE INTO ZEV_SCJY_SSXDSXB(KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB,XDNR, SSXDMCJTK, SSXDDM, "
        "SSXDTK, SSXDJMSXDM, SSXDJMXZDM, SRE, JMSE, LXDZ_SHENG, LXDZ_SHI, LXDZ_QX, LXDZ_JD, LXDZ_XXDZ, YZBM, "
        "JMG_MC, JMG_NSRSBH, JMG_LXDH, JMG_YZBM, JMG_LXDZ,DZYX, SFQDZM, ZCBH, SM, JMG_DQ, ZWMC, LXDH) "
        "VALUES(%d, %q, %q, %q, %d, %q, %q, %q, %q, %q, %q, %.2f, %.2f, %q, %q, %q, %q, %q, %q, %q, %q, %q, %q, "
        "%q,  %q, %q, %q, %q, %q, %q, %q);",
        {item->GetKJYWRID(),
         nsrid,
         TextOf(*item, &ISSXDItem::GetSKSSQQ),
         TextOf(*item, &ISSXDItem::GetSKSSQZ),
         item->GetBBLB(),
         TextOf(*item, &ISSXDItem::GetXDNR),
         TextOf(*item, &ISSXDItem::GetSSXDMCJTK),
         TextOf(*item, &ISSXDItem::GetSSXDDM),
         TextOf(*item, &ISSXDItem::GetSSXDTK),
         TextOf(*item, &ISSXDItem::GetSSXDJMSXDM),
         TextOf(*item, &ISSXDItem::GetSSXDJMXZDM),
         item->GetSRE(),
         item->GetJMSE(),
         TextOf(*item, &ISSXDItem::GetLXDZ_SHENG),
         TextOf(*item, &ISSXDItem::GetLXDZ_SHI),
         TextOf(*item, &ISSXDItem::GetLXDZ_QX),
         TextOf(*item, &ISSXDItem::GetLXDZ_JD),
         TextOf(*item, &ISSXDItem::GetLXDZ_XXDZ),
         TextOf(*item, &ISSXDItem::GetYZBM),
         TextOf(*item, &ISSXDItem::GetJMG_MC),
         TextOf(*item, &ISSXDItem::GetJMG_NSRSBH),
         TextOf(*item, &ISSXDItem::GetJMG_LXDH),
         TextOf(*item, &ISSXDItem::GetJMG_YZBM),
         TextOf(*item, &ISSXDItem::GetJMG_LXDZ),
         TextOf(*item, &ISSXDItem::GetDZYX),
         TextOf(*item, &ISSXDItem::GetSFQDZM),
         TextOf(*item, &ISSXDItem::GetZCBH),
         TextOf(*item, &ISSXDItem::GetSM),
         TextOf(*item, &ISSXDItem::GetJMG_DQ),
         TextOf(*item, &ISSXDItem::GetZWMC),
         TextOf(*item, &ISSXDItem::GetLXDH)});

    ComPtr<IDBMechanism> db = Database();
    db->BeginTrans();
    try {
      ComPtr<IDBQuery> command = NewCommand();
      if (!command->ExecSQL(ToWide(sql))) {
        StatementFailed(kMethod, u"保存税收协定信息失败。", sql, *command);
        db->Rollback();
        return -1;
      }
      db->Commit();
    } catch (...) {
      db->Rollback();
      throw;
    }
    return 0;
  }, -1);
}

int32_t TJMSXManager::LoadSSXDItem(const WideString& nsrid, const WideString& skssqq, const WideString& skssqz,
                                   int32_t bblb, ISSXDItem** item) {
  static constexpr const char* kMethod = "TJMSXManager.LoadSSXDItem";
  return GuardedCall(kMethod, FErrorInfo.get(), [&] {
    if (!item) throw EInvalidPointer(WideString(u"Invalid pointer operation"));
    const AnsiString sql = FormatSQL(
        " SELECT * FROM ZEV_SCJY_SSXDSXB WHERE KJYWRID=%d AND SKSSQQ=%q AND SKSSQZ=%q AND BBLB=%d AND NSRID=%q",
        {CurrentKJYWRID(), skssqq, skssqz, bblb, nsrid});
    ComPtr<IDBQuery> query = NewQuery();
    query->Close();
    if (!query->Open(ToWide(sql))) {
      StatementFailed(kMethod, u"查询税收协定信息失败。", sql, *query);
      return -1;
    }
    ComPtr<ISSXDItem> loaded;
    NewSSXDItem(loaded.put());
    ComPtr<INsrItem> record;
    if (ComPtr<ITaxNsrManager> reg = GetTaxNsrManager()) reg->FindNsrByNSRID(nsrid, record.put());
    loaded->SetNsrItem(record.get());
    // At most one row per person, period and report kind; a further row would be ignored.
    if (!query->Eof()) TRowFiller(*query).Fill(*loaded);
    ReplaceVar(item, loaded);
    return 0;
  }, -1);
}

int32_t TJMSXManager::DeleteSSXD(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                 const WideString& nsrid) {
  static constexpr const char* kMethod = "TJMSXManager.DeleteSSXD";
  return GuardedCall(kMethod, nullptr, [&] {
    const AnsiString sql = FormatSQL(
        " DELETE FROM ZEV_SCJY_SSXDSXB WHERE KJYWRID=%d AND NSRID=%q AND SKSSQQ=%q AND SKSSQZ=%q AND BBLB=%d ",
        {CurrentKJYWRID(), nsrid, skssqq, skssqz, bblb});
    ComPtr<IDBQuery> command = NewCommand();
    if (!command->ExecSQL(ToWide(sql))) {
      StatementFailed(kMethod, u"删除税收协定失败。", sql, *command);
      return -1;
    }
    return 0;
  }, -1);
}

// ---- Validation, the halved levy and the talent relief: not offered by this build yet ----

int32_t TJMSXManager::CalcGtgshGbzs(IJMSXItems* items, Currency ynssde, Currency otherJmse) {
  return GuardedCall("TJMSXManager.CalcGtgshGbzs", nullptr, [&] {
    NotAvailable("TJMSXManager.CalcGtgshGbzs");
    return -1;
  }, -1);
}

bool TJMSXManager::IsGtgshJbzsQY(const WideString& skssqq, const WideString& skssqz) {
  return GuardedCall("TJMSXManager.IsGtgshJbzsQY", nullptr, [&] {
    NotAvailable("TJMSXManager.IsGtgshJbzsQY");
    return false;
  }, false);
}

void TJMSXManager::InitJMSX(const WideString& skssqq, const WideString& skssqz, IStringList* ywlxDms, int32_t bblb,
                            IGTGSJMSXItems* gtgsItems, IJMSXItems* refItems, WideString& text) {
  text.clear();
  GuardedCall("TJMSXManager.InitJMSX", nullptr, [&] {
    NotAvailable("TJMSXManager.InitJMSX");
    return -1;
  }, -1);
}

bool TJMSXManager::IsGDRCJMDQ() {
  return GuardedCall("TJMSXManager.IsGDRCJMDQ", nullptr, [&] {
    NotAvailable("TJMSXManager.IsGDRCJMDQ");
    return false;
  }, false);
}

Currency TJMSXManager::CalculateGdrcJmse(IGDRCJMSECALItem* item) {
  return GuardedCall("TJMSXManager.CalculateGdrcJmse", nullptr, [&] {
    NotAvailable("TJMSXManager.CalculateGdrcJmse");
    return Currency();
  }, Currency());
}

void TJMSXManager::GetGDRCJMSXItem(const WideString& jmsxdm, IGDRCJMSXItem** out) {
  *out = nullptr;
  GuardedCall("TJMSXManager.GetGDRCJMSXItem", nullptr, [&] {
    NotAvailable("TJMSXManager.GetGDRCJMSXItem");
    return -1;
  }, -1);
}

void TJMSXManager::NewGDRCJMSECALItem(IGDRCJMSECALItem** out) {
  ComPtr<IGDRCJMSECALItem>(NewObject<TGDRCJMSECALItem>()).copy_to(out);
}

void TJMSXManager::GetGDRCJMSXXXByBMDYWLX(IStringList* ywlxDms, IGDRCJMSXItem** out) {
  *out = nullptr;
  GuardedCall("TJMSXManager.GetGDRCJMSXXXByBMDYWLX", nullptr, [&] {
    NotAvailable("TJMSXManager.GetGDRCJMSXXXByBMDYWLX");
    return -1;
  }, -1);
}

void TJMSXManager::GetGDRCJMSXDMList(IStringList** out) {
  *out = nullptr;
  GuardedCall("TJMSXManager.GetGDRCJMSXDMList", nullptr, [&] {
    NotAvailable("TJMSXManager.GetGDRCJMSXDMList");
    return -1;
  }, -1);
}

int32_t TJMSXManager::InitTsJmCsPZ() {
  return GuardedCall("TJMSXManager.InitTsJmCsPZ", nullptr, [&] {
    NotAvailable("TJMSXManager.InitTsJmCsPZ");
    return -1;
  }, -1);
}

bool TJMSXManager::IsAfterKCNF(const WideString& date) {
  // Texts compare by code unit, so "2023" > "2022" and any year > "".
  return date.substr(0, 4) > FKCNF;
}

int32_t TJMSXManager::DownloadTsGTGSJMSX(IGTGSJMSXItems* items, const WideString& nsrid, const WideString& skssqq,
                                         const WideString& skssqz, int32_t flag, IProgressView* progress) {
  return GuardedCall("TJMSXManager.DownloadTsGTGSJMSX", nullptr, [&] {
    NotAvailable("TJMSXManager.DownloadTsGTGSJMSX");
    return -1;
  }, -1);
}

void TJMSXManager::NewGTGSJMSXItem(IGTGSJMSXItem** out) {
  ComPtr<IGTGSJMSXItem>(NewObject<TGTGSJMSXItem>()).copy_to(out);
}

void TJMSXManager::NewGTGSJMSXItems(IGTGSJMSXItems** out) {
  ComPtr<IGTGSJMSXItems>(MakeObject<TGTGSJMSXItems>()).copy_to(out);
}

bool TJMSXManager::IsGtgshJbzsQYEx(const WideString& skssqq, const WideString& skssqz, int32_t jbzslx,
                                   IYJXXItem* yjxxItem) {
  return GuardedCall("TJMSXManager.IsGtgshJbzsQYEx", nullptr, [&] {
    NotAvailable("TJMSXManager.IsGtgshJbzsQYEx");
    return false;
  }, false);
}

int32_t TJMSXManager::CalcGtgshGbzsEx(IYJXXItem* yjxxItem, const WideString& skssqq, const WideString& skssqz,
                                      Currency ynssde, Currency otherJmse, IJMSXItems* items) {
  return GuardedCall("TJMSXManager.CalcGtgshGbzsEx", nullptr, [&] {
    NotAvailable("TJMSXManager.CalcGtgshGbzsEx");
    return -1;
  }, -1);
}

// ---- Registration ----

void RegisterJMSXManager() { RegisterServiceClassByIID(IJMSXManager::IID, &TJMSXManager::StaticClass()); }

void UnregisterJMSXManager() { UnregisterServiceClassByIID(IJMSXManager::IID); }

void InitJMXXUnit() {
  AddInitProc(&RegisterJMSXManager);
  AddFinalProc(&UnregisterJMSXManager);
}

}  // namespace tarnwick
