#include "f_ZEV_SCJY_JMXXImpl.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "../frame/f_CommonIntf.h"
#include "../frame/f_DBAccessIntf.h"
#include "../frame/f_NetRequestImpl.h"
#include "../frame/f_ProgressImpl.h"
#include "../frame/f_RuleIntf.h"
#include "../frame/f_ServiceIntf.h"
#include "../host/f_CodeDictIntf.h"
#include "../host/f_DBIntf.h"
#include "../host/f_DKDJCompanyIntf.h"
#include "../host/f_GlobalAccessIntf.h"
#include "../host/f_HDXXIntf.h"
#include "../host/f_ProgressIntf.h"
#include "../host/f_TaxNsrIntf.h"
#include "../module/TarnwickUnits.h"
#include "../platform/p_Exceptions.h"
#include "f_ZEV_SCJY_SLXXImpl.h"
#include "f_ZEV_SCJY_TaxParamsIntf.h"
#include "f_ZEV_SCJY_YJXXIntf.h"

namespace tarnwick {

// ---- Reduction rows and lists ----

void TJMSXItems::FindByJMSXDMAndJMXZDM(const WideString& jmsxdm, const WideString& jmxzdm, IJMSXItem** out) {
  // Of several matching rows the last one is the answer.
  Find(
      [&](IJMSXItem& row) {
        return SameText(TextOf(row, &IJMSXItem::GetJMSXDM), jmsxdm) &&
               SameText(TextOf(row, &IJMSXItem::GetJMXZDM), jmxzdm);
      },
      true)
      .copy_to(out);
}

void TGTGSJMSXItems::FindByJMSXDM(const WideString& jmsxdm, IGTGSJMSXItem** out) {
  Find([&](IGTGSJMSXItem& item) { return SameText(TextOf(item, &IGTGSJMSXItem::GetJMSXDM), jmsxdm); }).copy_to(out);
}

ComPtr<IGTGSJMSXItem> TGTGSJMSXItems::LastOf(const char16_t* jmsxdm) {
  return Find([&](IGTGSJMSXItem& item) { return SameText(TextOf(item, &IGTGSJMSXItem::GetJMSXDM), jmsxdm); }, true);
}

bool TGTGSJMSXItems::HasJointJMSX() { return LastOf(kJointJMSXDM1) && LastOf(kJointJMSXDM2); }

Currency TGTGSJMSXItems::GetJointSYKKCJE() {
  ComPtr<IGTGSJMSXItem> first = LastOf(kJointJMSXDM1), second = LastOf(kJointJMSXDM2);
  if (!first || !second) return Currency();
  return std::max(first->GetSYKKCJE(), second->GetSYKKCJE());
}

void TGDRCJMSXItems::FindByJMSXDM(const WideString& jmsxdm, IGDRCJMSXItem** out) {
  Find([&](IGDRCJMSXItem& row) { return SameText(TextOf(row, &IGDRCJMSXItem::GetJMSXDM), jmsxdm); }).copy_to(out);
}

void TGDRCJMSXItems::FindByYWLXDM(const WideString& ywlxdm, IGDRCJMSXItem** out) {
  Find([&](IGDRCJMSXItem& row) { return SameText(TextOf(row, &IGDRCJMSXItem::GetYWLXDM), ywlxdm); }).copy_to(out);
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

// Puts `fresh` in place of what an in-out parameter held.
template <class I>
void ReplaceVar(I** var, const ComPtr<I>& fresh) {
  if (*var) (*var)->_Release();
  fresh.copy_to(var);
}

// Whether the item claims a treaty benefit: a treaty, article, reduction item or nature, a
// content text, an income or a reduction amount. Contact data alone claims nothing.
bool ClaimsTreatyBenefit(ISSXDItem& item) {
  for (auto get : {&ISSXDItem::GetSSXDDM, &ISSXDItem::GetSSXDTK, &ISSXDItem::GetSSXDJMSXDM, &ISSXDItem::GetSSXDJMXZDM,
                   &ISSXDItem::GetXDNR})
    if (!TextOf(item, get).empty()) return true;
  return !item.GetJMSE().IsZero() || !item.GetSRE().IsZero();
}

TServiceAccessor<IJMSXManager> gJMSXManager({IJMSXManager::IID, u"创建生产经营减免事项接口失败！", u"[JMSXManager]"});

// A person's reduction rows; the key columns (agent, person, period, report kind) are the saver's.
const TRowWriter kJMSXRow("INSERT INTO", "ZEV_SCJY_JMSXB",
                          {{"KJYWRID"}, {"NSRID"}, {"SKSSQQ"}, {"SKSSQZ"}, {"BBLB"}, {"JMSXDM"}, {"JMXZDM"}, {"JMSE"}});

// A person's treaty row of a period and report kind, replaced by each save; the agent is the
// saver's, every other value the item's (SSXDMCJTK as the item reads it, the dictionary's name).
// The amounts go in with two decimals, unpadded.
const TRowWriter kSSXDRow("INSERT OR REPLACE INTO", "ZEV_SCJY_SSXDSXB",
                          {{"KJYWRID"},    {"NSRID"},       {"SKSSQQ"},       {"SKSSQZ"},     {"BBLB"},
                           {"XDNR"},       {"SSXDMCJTK"},   {"SSXDDM"},       {"SSXDTK"},     {"SSXDJMSXDM"},
                           {"SSXDJMXZDM"}, {"SRE", "%.2f"}, {"JMSE", "%.2f"}, {"LXDZ_SHENG"}, {"LXDZ_SHI"},
                           {"LXDZ_QX"},    {"LXDZ_JD"},     {"LXDZ_XXDZ"},    {"YZBM"},       {"JMG_MC"},
                           {"JMG_NSRSBH"}, {"JMG_LXDH"},    {"JMG_YZBM"},     {"JMG_LXDZ"},   {"DZYX"},
                           {"SFQDZM"},     {"ZCBH"},        {"SM"},           {"JMG_DQ"},     {"ZWMC"},
                           {"LXDH"}});

}  // namespace

ComPtr<IJMSXManager> GetJMSXManager() { return gJMSXManager.Get(); }

TJMSXManager::TJMSXManager() {
  FSLXXManager = NewObject<TSLXXManager>();
  InitGDRCJMSXItems();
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

int32_t TJMSXManager::LoadJMSXItems(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                    IJMSXItems** items) {
  static constexpr const char* kMethod = "TJMSXManager.LoadJMSXItems";
  return Guarded(kMethod, [&] {
    if (!items) throw EInvalidPointer(u"Invalid pointer operation");
    const AnsiString sql =
        FormatSQL(" SELECT * FROM ZEV_SCJY_JMSXB WHERE KJYWRID=%d AND SKSSQQ=%q AND SKSSQZ=%q AND BBLB=%d ",
                  {CurrentKJYWRID(), skssqq, skssqz, bblb});
    // The caller's list is filled (or, when it gives none, a new one) only once the query is open.
    const auto list = [&]() -> IItems& {
      if (!*items) NewJMSXItems(items);
      return **items;
    };
    const auto row = [] { return ComPtr<IBusinessObject>(NewObject<TJMSXItem>()->AsBusinessObject()); };
    return LoadScheduleRows(kMethod, FErrorInfo.get(), u"查询减免事项信息失败。", sql, list, row);
  });
}

int32_t TJMSXManager::DeleteJMSX(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                 const WideString& nsrid) {
  static constexpr const char* kMethod = "TJMSXManager.DeleteJMSX";
  return Guarded(kMethod, [&] {
    FDeletedKey.Forget();
    const TPersonKey key{CurrentKJYWRID(), nsrid, skssqq, skssqz, bblb};
    const AnsiString sql =
        FormatSQL(" DELETE FROM ZEV_SCJY_JMSXB WHERE KJYWRID=%d AND NSRID=%q AND SKSSQQ=%q AND SKSSQZ=%q AND BBLB=%d ",
                  {key.KJYWRID, nsrid, skssqq, skssqz, bblb});
    const int32_t result = ExecScheduleStatement(kMethod, FErrorInfo.get(), u"删除减免事项失败。", sql);
    if (result == 0) FDeletedKey.Deleted(key);
    return result;
  });
}

int32_t TJMSXManager::SaveJMSX(IJMSXItems* items) {
  static constexpr const char* kMethod = "TJMSXManager.SaveJMSX";
  return Guarded(kMethod, [&] {
    // The key of the delete before is this save's, whatever comes of it.
    TDeletedKey deleted = std::exchange(FDeletedKey, TDeletedKey());
    // Nothing to write: no transaction either.
    if (!items || items->GetCount() == 0) return 0;
    const TDeletedKey::TRowKeys keys = deleted.TakeFor(items, CurrentKJYWRID());
    if (keys.FailedRow > 0)
      return Fail(u"保存减免事项失败：第" + IntToWide(keys.FailedRow) + u"行未指明纳税人、所属期或报表类别。");
    return InsertScheduleRows(kMethod, FErrorInfo.get(), u"保存减免事项失败。", items->GetCount(),
                              [&](int32_t i) -> std::optional<AnsiString> {
                                ComPtr<IJMSXItem> row;
                                items->GetItem(i, row.put());
                                if (!row || !keys.Keys[i]) return std::nullopt;
                                return kJMSXRow.Statement(*row, keys.Keys[i]->Columns());
                              });
  });
}

void TJMSXManager::NewJMSXItem(IJMSXItem** out) { ComPtr<IJMSXItem>(NewObject<TJMSXItem>()).copy_to(out); }

void TJMSXManager::NewJMSXItems(IJMSXItems** out) { ComPtr<IJMSXItems>(MakeObject<TJMSXItems>()).copy_to(out); }

void TJMSXManager::NewSSXDItem(ISSXDItem** out) { ComPtr<ISSXDItem>(NewObject<TSSXDItem>()).copy_to(out); }

int32_t TJMSXManager::SaveSSXD(ISSXDItem* item) {
  static constexpr const char* kMethod = "TJMSXManager.SaveSSXD";
  return Guarded(kMethod, [&] {
    if (!item) return 0;
    const WideString nsrid = TextOf(*item, &ISSXDItem::GetNSRID);
    // A deleted item's row goes whether or not the person still has a taxpayer record: a
    // person removed from the register must not leave a treaty row behind.
    if (item->GetUPDATESTATUS() == 2) {
      if (nsrid.empty()) return 0;
      return DeleteSSXD(TextOf(*item, &ISSXDItem::GetSKSSQQ), TextOf(*item, &ISSXDItem::GetSKSSQZ), item->GetBBLB(),
                        nsrid);
    }
    // Only a person of the register has a treaty row. An item that claims nothing is skipped
    // (every investor's save passes its item); one that claims a benefit for nobody the
    // register knows fails, as its relief would otherwise count in the tax and be lost here.
    const bool claims = ClaimsTreatyBenefit(*item);
    if (nsrid.empty()) return claims ? Fail(u"保存税收协定信息失败：未指明享受税收协定待遇的纳税人。") : 0;
    ComPtr<INsrItem> registered;
    Required(GetTaxNsrManager(), u"纳税人信息管理组件")->FindNsrByNSRID(nsrid, registered.put());
    if (!registered) return claims ? Fail(u"保存税收协定信息失败：纳税人[" + nsrid + u"]不在纳税人信息中。") : 0;

    // Under the current agent, where loading and deleting look, in a transaction of its own; a
    // refused transaction fails with the host's reason.
    const AnsiString sql = kSSXDRow.Statement(*item, {{"KJYWRID", CurrentKJYWRID()}});
    return InsertScheduleRows(kMethod, FErrorInfo.get(), u"保存税收协定信息失败。", 1,
                              [&](int32_t) -> std::optional<AnsiString> { return sql; });
  });
}

int32_t TJMSXManager::LoadSSXDItem(const WideString& nsrid, const WideString& skssqq, const WideString& skssqz,
                                   int32_t bblb, ISSXDItem** item) {
  static constexpr const char* kMethod = "TJMSXManager.LoadSSXDItem";
  return Guarded(kMethod, [&] {
    if (!item) throw EInvalidPointer(u"Invalid pointer operation");
    const AnsiString sql = FormatSQL(
        " SELECT * FROM ZEV_SCJY_SSXDSXB WHERE KJYWRID=%d AND SKSSQQ=%q AND SKSSQZ=%q AND BBLB=%d AND NSRID=%q",
        {CurrentKJYWRID(), skssqq, skssqz, bblb, nsrid});
    ComPtr<IDBQuery> query = NewQuery();
    query->Close();
    if (!query->Open(ToWide(sql))) {
      ReportFailedStatement(kMethod, FErrorInfo.get(), u"查询税收协定信息失败。", sql, *query);
      return -1;
    }
    ComPtr<ISSXDItem> loaded;
    NewSSXDItem(loaded.put());
    ComPtr<INsrItem> record;
    if (ComPtr<ITaxNsrManager> reg = GetTaxNsrManager()) reg->FindNsrByNSRID(nsrid, record.put());
    loaded->SetNsrItem(record.get());
    // At most one row per person, period and report kind; a further row would be ignored.
    if (!query->Eof() && !TRowFiller(*query, {kMethod, FErrorInfo.get(), sql}).Fill(*loaded)) return -1;
    ReplaceVar(item, loaded);
    return 0;
  });
}

int32_t TJMSXManager::DeleteSSXD(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                 const WideString& nsrid) {
  static constexpr const char* kMethod = "TJMSXManager.DeleteSSXD";
  return Guarded(kMethod, [&] {
    const AnsiString sql = FormatSQL(
        " DELETE FROM ZEV_SCJY_SSXDSXB WHERE KJYWRID=%d AND NSRID=%q AND SKSSQQ=%q AND SKSSQZ=%q AND BBLB=%d ",
        {CurrentKJYWRID(), nsrid, skssqq, skssqz, bblb});
    return ExecScheduleStatement(kMethod, FErrorInfo.get(), u"删除税收协定失败。", sql);
  });
}

// ---- Validation, the halved levy of individual businesses and the talent relief ----

namespace {

// The reduction row of the halved levy of individual businesses.
constexpr const char16_t* kReliefJMSXDM = u"SXA031901222";
constexpr const char16_t* kReliefJMXZDM = u"0005049901";
// The individual-business items whose remaining limits the remote service reports: their
// limits are checked against the reported ones once those are in force, they are selectable only
// when reported or claimed, and claiming one asks for a confirmation outside individual
// businesses and partnerships.
constexpr std::u16string_view kGtgsJMSXDMs[] = {u"SXA031900470", u"SXA031901046", u"SXA031901029"};
constexpr const char16_t* kVeteranJMSXDM = u"SXA031900470";
// The confirmation's rule: registration types of the invested unit (individual businesses and
// partnerships) for which the individual-business reliefs need no confirmation.
constexpr std::u16string_view kNoWarningRegTypes[] = {u"410", u"411", u"412", u"413", u"420", u"421", u"422", u"423"};
// The person-category rule: the reliefs of one category of persons, each with the category the
// person must have been collected with (item codes compared ignoring letter case). The combined
// relief of the three, whose code the dictionary gives, stands beside them in the rule.
struct TCategoryRelief {
  const char16_t* JMSXDM;
  const char16_t* Category;
  bool (INsrItem::*Has)();
};
constexpr TCategoryRelief kCategoryReliefs[] = {
    {u"SXA031901409", u"残疾", &INsrItem::IsDisabled},
    {u"SXA031901410", u"孤老", &INsrItem::IsLonelyOld},
    {u"SXA031901411", u"烈属", &INsrItem::IsMartyrFamily},
};

// The nature codes of the individual-business items as the remote service names them, with the
// item code of each.
struct TGtgsNature {
  const char16_t* JMXZDM;
  const char16_t* JMSXDM;
};
constexpr TGtgsNature kGtgsNatures[] = {
    {u"0005011805", u"SXA031900470"},
    {u"0005013613", u"SXA031901046"},
    {u"0005013614", u"SXA031901029"},
};

// The item code of a reported nature; empty for any other nature.
WideString ItemOfNature(const WideString& jmxzdm) {
  for (const TGtgsNature& n : kGtgsNatures)
    if (jmxzdm == n.JMXZDM) return n.JMSXDM;
  return {};
}

// The nature of one of the three individual-business items (exact code); empty for another.
WideString NatureOfItem(const WideString& jmsxdm) {
  for (const TGtgsNature& n : kGtgsNatures)
    if (jmsxdm == n.JMSXDM) return n.JMXZDM;
  return {};
}

bool IsGtgsItem(const WideString& jmsxdm) { return IsOneOf(jmsxdm, kGtgsJMSXDMs); }

ComPtr<IBaseFuncs> BaseFuncs() { return Required(GetBaseFuncs(), u"基础函数组件"); }
ComPtr<ICodeTable48> ReductionCodes() { return Required(GetCodeTable48(), u"减免事项代码表"); }
ComPtr<IDKDJCompanyManager> Company() { return Required(GetDKDJCompanyManager(), u"代扣代缴系统管理组件"); }
ComPtr<IHDXXManager> Assessment() { return Required(GetHDXXManager(), u"核定信息管理组件"); }

// The current agent, whose message is the one of every operation that needs the agent's key.
ComPtr<IKjywrInfo> Agent() {
  ComPtr<IKjywrInfo> agent = GetKjywrInfo();
  if (!agent) throw Exception(u"未取得当前扣缴义务人信息。");
  return agent;
}

ComPtr<IStringList> NewStringList() {
  ComPtr<IStringList> list;
  Required(GetObjectProvider(), u"对象提供者")->NewStringList(list.put());
  if (!list) throw Exception(u"无法建立字符串列表");
  return list;
}

// The key that the reduction catalogue lookups are given back.
WideString CatalogueKey() {
  WideString key;
  Required(GetCodeTable21(), u"代码表")->GetText71(key);
  return key;
}

WideString ItemName(ICodeTable48& codes, const WideString& jmsxdm) {
  WideString name;
  codes.GetName(jmsxdm, name);
  return name;
}

// An amount as the host writes it in messages: two decimals.
WideString AmountText(IBaseFuncs& funcs, Currency amount) {
  WideString text;
  funcs.FloatToText(amount.ToDouble(), 2, text);
  return text;
}

WideString StringAt(IStringList& list, int32_t index) {
  WideString text;
  list.GetString(index, text);
  return text;
}

// A member of a configuration element or answer element as text ("" when missing or null;
// a number as its digits).
WideString MemberText(ISuperObject& element, const char16_t* key) {
  ComPtr<ISuperObject> v = element.Get(key);
  if (!v || v->DataType() == TJsonType::Null) return {};
  return v->AsString();
}

WideString Trimmed(const WideString& text) {
  size_t from = 0, to = text.size();
  while (from < to && text[from] <= u' ') ++from;
  while (to > from && text[to - 1] <= u' ') --to;
  return text.substr(from, to - from);
}

// Whether the validity "yxqq" to "yxqz" of a configuration element overlaps the period. Only
// the first ten characters of each bound count; the texts compare by code unit, which orders
// "yyyy-mm-dd" dates by date.
bool ValidityOverlaps(ISuperObject& element, const WideString& skssqq, const WideString& skssqz) {
  return skssqq <= MemberText(element, u"yxqz").substr(0, 10) && skssqz >= MemberText(element, u"yxqq").substr(0, 10);
}

// A configuration text that holds a JSON array; nil for the empty text. A text that is no
// array is refused rather than read as "nothing configured", which would quietly apply the
// default limits.
ComPtr<ISuperObject> ConfigArray(const WideString& text, const char16_t* what) {
  if (text.empty()) return nullptr;
  ComPtr<ISuperObject> value = ParseJson(std::u16string_view(text));
  if (!value || value->DataType() != TJsonType::Array) throw Exception(WideString(what) + u"不是有效的JSON数组");
  return value;
}

// The first configuration element that fits `fits`; nil when none (or no configuration).
template <class Fits>
ComPtr<ISuperObject> FirstElement(ISuperObject* array, Fits fits) {
  for (int32_t i = 0; array && i < array->Length(); ++i) {
    ComPtr<ISuperObject> element = array->At(i);
    if (element && element->DataType() == TJsonType::Object && fits(*element)) return element;
  }
  return nullptr;
}

// The part of the agent's tax-office code that a talent relief's region is compared with: from
// its second character, as long as the region (shorter when the code ends first).
bool InRegion(IGDRCJMSXItem& row, const WideString& officeCode) {
  const WideString region = TextOf(row, &IGDRCJMSXItem::GetSWJGDM);
  const WideString part = officeCode.size() > 1 ? officeCode.substr(1, region.size()) : WideString();
  return SameText(region, part);
}

WideString OfficeCode() {
  WideString code;
  Agent()->GetZgswjgDm(code);
  return code;
}

std::vector<ComPtr<IJMSXItem>> RowsOf(IJMSXItems* items) {
  std::vector<ComPtr<IJMSXItem>> rows;
  const int32_t count = items ? items->GetCount() : 0;
  for (int32_t i = 0; i < count; ++i) {
    ComPtr<IJMSXItem> row;
    items->GetItem(i, row.put());
    rows.push_back(row);
  }
  return rows;
}

// The first relief row of the halved levy (item code ignoring letter case); nil when none.
ComPtr<IJMSXItem> FirstReliefRow(IJMSXItems* items) {
  for (const ComPtr<IJMSXItem>& row : RowsOf(items))
    if (row && SameText(TextOf(*row, &IJMSXItem::GetJMSXDM), kReliefJMSXDM)) return row;
  return nullptr;
}

}  // namespace

int32_t TJMSXManager::CheckJMSX(int32_t bblb, IJMSXItems* items, IGTGSJMSXItems* gtgsItems) {
  // An exception answers -1 with its message, logged and in the error information: a limit
  // setting that cannot be read, for one, names the setting. A -1 without a message would
  // leave the caller nothing to show.
  return Guarded("TJMSXManager.CheckJMSX", [&]() -> int32_t {
    if (TRuleResult failed = FirstFailingRule(bblb, items, gtgsItems)) return Fail(*failed);
    return CheckWarning(items);
  });
}

TRuleResult TJMSXManager::FirstFailingRule(int32_t bblb, IJMSXItems* items, IGTGSJMSXItems* gtgsItems) {
  const std::vector<ComPtr<IJMSXItem>> rows = RowsOf(items);
  const auto fails = [](const AnsiString& message) { return FailsWith(ToWide(message)); };
  ComPtr<INsrItem> person;
  WideString combinedRelief;
  ComPtr<ICodeTable48> codes;
  ComPtr<IBaseFuncs> funcs;
  if (!rows.empty()) {
    // All rows belong to one person: the first row names them.
    ComPtr<ITaxNsrManager> reg = Required(GetTaxNsrManager(), u"纳税人信息管理组件");
    reg->FindNsrByNSRID(rows.front() ? TextOf(*rows.front(), &IJMSXItem::GetNSRID) : WideString(), person.put());
    Required(GetCodeTable34(), u"代码表")->Lookup45(combinedRelief);
    codes = ReductionCodes();
    funcs = BaseFuncs();
  }
  // A person the register does not know has no categories collected: the category reliefs
  // are refused like those of a person without the category.
  const auto has = [&](bool (INsrItem::*category)()) { return person && (person.get()->*category)(); };
  // The joint limit of the two items that share one is checked against the running total of
  // their rows, over the whole check.
  Currency jointTotal;

  for (size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i]) continue;
    IJMSXItem& row = *rows[i];
    const int32_t n = static_cast<int32_t>(i) + 1;
    const WideString jmsxdm = TextOf(row, &IJMSXItem::GetJMSXDM);
    const WideString jmxzdm = TextOf(row, &IJMSXItem::GetJMXZDM);
    const Currency jmse = row.GetJMSE();

    // Completeness: a row with an amount names its item and nature. A row of 0 is not checked.
    if (!jmse.IsZero() && (jmsxdm.empty() || jmxzdm.empty()))
      return fails(Format("第%d行减免信息填写不完整，请检查。", {n}));

    // Person category. The combined relief is compared only when the dictionary names one:
    // an empty code would match every row without an item.
    const char16_t* category = nullptr;
    if (!combinedRelief.empty() && SameText(jmsxdm, combinedRelief)) {
      if (!has(&INsrItem::IsDisabled) && !has(&INsrItem::IsLonelyOld) && !has(&INsrItem::IsMartyrFamily))
        category = u"残孤烈";
    } else {
      for (const TCategoryRelief& relief : kCategoryReliefs) {
        if (!SameText(jmsxdm, relief.JMSXDM)) continue;
        if (!has(relief.Has)) category = relief.Category;
        break;
      }
    }
    if (category)
      return fails(
          Format("第%d行该纳税人在[人员信息采集]中未采集%s信息，不能享受该优惠政策。"
                 "如确认符合政策要求，请先修改人员信息。",
                 {n, category}));

    // Limits: the remote service's once its limits are in force, otherwise the configured
    // limit of the nature.
    if (IsAfterKCNF(TextOf(row, &IJMSXItem::GetSKSSQQ)) && Assessment()->GetMode33() == 0) {
      if (bblb == 1 && gtgsItems && IsGtgsItem(jmsxdm)) {
        const WideString name = ItemName(*codes, jmsxdm);
        ComPtr<IGTGSJMSXItem> reported;
        gtgsItems->FindByJMSXDM(jmsxdm, reported.put());
        if (!reported) return fails(Format("您不符合\"%s\"减免事项扣除条件，请删除。", {name}));
        const auto overLimit = [&](Currency limit) {
          return fails(
              Format("您填写的\"%s\"减免事项扣除金额超过上限%s元，请修改。", {name, AmountText(*funcs, limit)}));
        };
        if (SameText(jmsxdm, kVeteranJMSXDM)) {
          if (jmse > reported->GetSYKKCJE()) return overLimit(reported->GetSYKKCJE());
        } else if (gtgsItems->HasJointJMSX()) {
          jointTotal += jmse;
          const Currency joint = gtgsItems->GetJointSYKKCJE();
          if (jointTotal > joint)
            return fails(
                Format("您填写的\"%s\"及\"%s\"的合计扣除金额不可超出上限%s元，请修改。",
                       {ItemName(*codes, kJointJMSXDM1), ItemName(*codes, kJointJMSXDM2), AmountText(*funcs, joint)}));
        } else if (jmse > reported->GetSYKKCJE()) {
          return overLimit(reported->GetSYKKCJE());
        }
      }
    } else {
      const Currency limit =
          NatureLimit(jmxzdm, TextOf(row, &IJMSXItem::GetSKSSQQ), TextOf(row, &IJMSXItem::GetSKSSQZ));
      if (limit > Currency() && jmse > limit)
        return fails(Format("根据相关政策规定，您填写的\"%s\"减免事项不可超过对应扣除限额，请修改。",
                            {ItemName(*codes, jmsxdm)}));
    }

    // Duplicates: another row of the same item and nature. The other row is named first, so
    // the pair is reported when its earlier row is checked.
    if (!jmsxdm.empty() && !jmxzdm.empty()) {
      for (size_t k = 0; k < rows.size(); ++k) {
        if (k == i || !rows[k]) continue;
        if (TextOf(*rows[k], &IJMSXItem::GetJMSXDM) == jmsxdm && TextOf(*rows[k], &IJMSXItem::GetJMXZDM) == jmxzdm)
          return fails(Format("第%d行与第%d行减免事项与性质均相同，请检查。", {static_cast<int32_t>(k) + 1, n}));
      }
    }
  }
  return Passes();
}

int32_t TJMSXManager::CheckWarning(IJMSXItems* items) {
  // An exception must not read as a confirmation to ask for: it answers -1 with its message.
  return Guarded("TJMSXManager.CheckWarning", [&]() -> int32_t {
    WideString regType;
    Agent()->GetRegTypeCode(regType);
    if (IsOneOf(regType, kNoWarningRegTypes)) return 0;
    for (const ComPtr<IJMSXItem>& row : RowsOf(items)) {
      if (!row || !IsGtgsItem(TextOf(*row, &IJMSXItem::GetJMSXDM))) continue;
      // The confirmation always names all three items, whichever row was claimed.
      ComPtr<ICodeTable48> codes = ReductionCodes();
      const WideString line = u"\n\r    ";
      FErrorInfo->AddError(kErrBusiness,
                           u"以下减免政策一般适用于单位登记注册类型属于“个体工商户”或“个人合伙”的单位，"
                           u"当前被投资单位不在可享受范围内，请确认是否继续：" +
                               line + ItemName(*codes, kVeteranJMSXDM) + line + ItemName(*codes, kJointJMSXDM1) + line +
                               ItemName(*codes, kJointJMSXDM2));
      return 4;
    }
    return 0;
  });
}

Currency TJMSXManager::NatureLimit(const WideString& jmxzdm, const WideString& skssqq, const WideString& skssqz) {
  ComPtr<ISuperObject> limits = ConfigArray(FJMXZMCPZ, u"减免性质限额配置");
  ComPtr<ISuperObject> fit = FirstElement(limits.get(), [&](ISuperObject& e) {
    return MemberText(e, u"jmxzDm") == jmxzdm && ValidityOverlaps(e, skssqq, skssqz);
  });
  return fit ? AmountFromText(MemberText(*fit, u"ed")) : Currency();
}

Currency TJMSXManager::HalvedLevyLimit(const WideString& skssqq, const WideString& skssqz) {
  ComPtr<ISuperObject> limits = ConfigArray(FJBZSEDPZ, u"减半征收额度配置");
  ComPtr<ISuperObject> fit =
      FirstElement(limits.get(), [&](ISuperObject& e) { return ValidityOverlaps(e, skssqq, skssqz); });
  if (!fit) return kDefaultHalvedLevyLimit;
  // A limit that is no amount must not read as 0 (which would take the whole relief away): the
  // reader answers its fallback only for a text that is no number, so two fallbacks tell it.
  const WideString text = MemberText(*fit, u"jbzsed");
  const Currency limit = AmountFromText(text, Currency());
  if (limit != AmountFromText(text, kDefaultHalvedLevyLimit))
    throw Exception(u"减半征收额度配置（SB_SCJY_JBZS_EDPZ）中的减半征收额度（jbzsed）“" + text + u"”不是有效的金额。");
  return limit;
}

int32_t TJMSXManager::CalcHalvedLevy(IJMSXItems& items, Currency ynssde, Currency otherJmse) {
  // R: the last relief row. S: every other row's amount plus the reliefs outside the list, an
  // exact fixed-point sum.
  ComPtr<IJMSXItem> relief;
  Currency others = otherJmse;
  for (const ComPtr<IJMSXItem>& row : RowsOf(&items)) {
    if (!row) continue;
    if (SameText(TextOf(*row, &IJMSXItem::GetJMSXDM), kReliefJMSXDM))
      relief = row;
    else
      others += row->GetJMSE();
  }
  if (!relief) return 0;

  const Currency before = relief->GetJMSE();
  const Currency limit =
      HalvedLevyLimit(TextOf(*relief, &IJMSXItem::GetSKSSQQ), TextOf(*relief, &IJMSXItem::GetSKSSQZ));
  // Only the income up to the limit is halved: above it, the tax of the limit, less the other
  // reliefs in the share of the income that lies within the limit. Worked in exact decimal on
  // the amounts and the table's rate and quick deduction. The share S × L ÷ YNSSDE is the one
  // true quotient, so half of J is taken as a single quotient, (tax × YNSSDE − S × L) ÷
  // (2 × YNSSDE), and rounded once to the cent, halves away from zero; J below 0 counts as 0.
  const bool withinLimit = limit >= ynssde;
  const Currency base = withinLimit ? ynssde : limit;
  Currency rate, quickDeduction;
  if (FSLXXManager->GetSLAndSSKCSByYNSSDE(base, rate, quickDeduction) != 0) throw Exception(u"查询税率失败");
  const Decimal s(others);
  const Decimal two(2, 0);
  const Decimal tax = Decimal(base) * Decimal(rate) - Decimal(quickDeduction);
  const Currency half = withinLimit
                            ? Decimal::Quotient(tax - s, two, 2)
                            : Decimal::Quotient(tax * Decimal(ynssde) - s * Decimal(limit), two * Decimal(ynssde), 2);
  relief->SetJMSE(std::max(half, Currency()));
  return relief->GetJMSE() != before ? 1 : 0;
}

int32_t TJMSXManager::CalcGtgshGbzs(IJMSXItems* items, Currency ynssde, Currency otherJmse) {
  return Guarded("TJMSXManager.CalcGtgshGbzs", [&]() -> int32_t {
    if (!items || items->GetCount() == 0) return 0;
    return CalcHalvedLevy(*items, ynssde, otherJmse);
  });
}

namespace {

// A unit converted from an individual business (JBZSLX 1) whose first relief row claims more than
// the relief before the conversion: the halved levy's one business refusal.
bool AboveConversionBound(IYJXXItem& yjxxItem, IJMSXItems* items) {
  if (yjxxItem.GetJBZSLX() != 1) return false;
  const ComPtr<IJMSXItem> relief = FirstReliefRow(items);
  return relief && relief->GetJMSE() > yjxxItem.GetGZQJBZSE();
}

}  // namespace

int32_t TJMSXManager::CalcGtgshGbzsEx(IYJXXItem* yjxxItem, const WideString& skssqq, const WideString& skssqz,
                                      Currency ynssde, Currency otherJmse, IJMSXItems* items) {
  // The period arguments are not used: the limit is that of the relief row's own period.
  return Guarded("TJMSXManager.CalcGtgshGbzsEx", [&]() -> int32_t {
    if (!items || items->GetCount() == 0 || !yjxxItem) return 0;
    const int32_t kind = yjxxItem->GetJBZSLX();
    if (kind == 2 || kind == 3) return CalcHalvedLevy(*items, ynssde, otherJmse);
    if (kind != 1) return 0;

    // A unit converted from an individual business: the relief before the conversion bounds
    // the FIRST relief row and fills it when it is empty.
    const ComPtr<IJMSXItem> relief = FirstReliefRow(items);
    if (!relief) return 0;
    const Currency bound = yjxxItem->GetGZQJBZSE();
    if (AboveConversionBound(*yjxxItem, items)) return Fail(ToWide(Format("减免税额不能大于%.2f", {bound})));
    if (relief->GetJMSE() <= Currency()) relief->SetJMSE(bound);
    return 0;
  });
}

int32_t HalvedLevyOfRelief(IJMSXManager& service, IYJXXItem* yjxxItem, const WideString& skssqq,
                           const WideString& skssqz, Currency ynssde, Currency otherJmse, IJMSXItems* items) {
  ComPtr<IErrorInfo> errors;
  service.GetErrorInfo(errors.put());
  const auto errorText = [&] {
    WideString text;
    if (errors) errors->GetErrorText(text);
    return text;
  };
  const WideString before = errorText();
  const int32_t result = service.CalcGtgshGbzsEx(yjxxItem, skssqq, skssqz, ynssde, otherJmse, items);
  if (result != -1) return result;
  // The bound of a converted unit is the one failure that is no caught one; its condition still
  // holds after the call, which changes nothing when it fails.
  if (yjxxItem && AboveConversionBound(*yjxxItem, items)) return result;
  // The service's message: what its error information gained in the call.
  const WideString after = errorText();
  const WideString added = after.starts_with(before) ? Trimmed(after.substr(before.size())) : after;
  throw Exception(added.empty() ? WideString(u"个体工商户减半征收的减免税额未能计算。")
                                : u"个体工商户减半征收的减免税额未能计算：" + added);
}

bool TJMSXManager::HalvedLevyAllowed(const WideString& skssqq, const WideString& skssqz) {
  // The catalogue offers the relief's nature in the period.
  WideString natures;
  ReductionCodes()->Lookup32(0, CatalogueKey(), kReliefJMSXDM, skssqq, skssqz, natures);
  if (natures.find(kReliefJMXZDM) == WideString::npos) return false;

  ComPtr<IKjywrInfo> agent = Agent();
  ComPtr<IDKDJCompanyManager> company = Company();
  WideString kind;
  agent->GetKzztdjlx(kind);
  if (!company->IsParamValue(u"SB_JYSD_GTGSHJBZS_KZZTDJLX_PZ", kind, 1)) return false;

  ComPtr<ICompanyParam> param;
  company->GetParam(u"SB_JYSD_GTGSHJBZS_QYMC_PZ", 0, param.put());
  WideString excluded;
  if (param) param->GetValue(excluded);
  if (!excluded.empty()) {
    ComPtr<IStringList> words = NewStringList();
    words->SetCommaText(excluded);
    WideString name;
    agent->GetName(name);
    for (int32_t i = 0; i < words->GetCount(); ++i) {
      // An empty entry (",," or a trailing comma) excludes nothing: the empty text is found in
      // every name.
      const WideString word = StringAt(*words, i);
      if (!word.empty() && name.find(word) != WideString::npos) return false;
    }
  }

  WideString creditCode;
  agent->GetShxydm(creditCode);
  if (creditCode.empty()) return true;
  return company->IsParamValue(u"SB_JYSD_GTGSHJBZS_SHXYDM_PZ", creditCode.substr(0, 2), 1);
}

bool TJMSXManager::IsGtgshJbzsQY(const WideString& skssqq, const WideString& skssqz) {
  // No trace and no guard: a failure reaches the caller as its exception.
  if (Assessment()->GetMode33() != 0) return false;
  return HalvedLevyAllowed(skssqq, skssqz);
}

bool TJMSXManager::IsGtgshJbzsQYEx(const WideString& skssqq, const WideString& skssqz, int32_t jbzslx,
                                   IYJXXItem* yjxxItem) {
  // The declaration's halved-levy type stands in for the assessment mode; the prepaid-tax
  // item is not consulted.
  if (jbzslx == 0) return false;
  return HalvedLevyAllowed(skssqq, skssqz);
}

int32_t TJMSXManager::InitTsJmCsPZ() {
  FErrorInfo->Clear();
  // An exception is logged only; the answer stays -1.
  return GuardedCall(
      "TJMSXManager.InitTsJmCsPZ", nullptr,
      [&]() -> int32_t {
        ComPtr<IDKDJCompanyManager> company = Company();
        ComPtr<IInterface> context;
        if (ComPtr<IAppService> app = GetAppService()) app->GetContext(context.put());
        ComPtr<ISuperObject> answer;
        company->QueryParams(u"CS_SB_XGCS", u"SB_SCJY_JBZS_EDPZ,SB_TS_JMXZMC_PZ,TSRQ_JMSX_KXSKC_KCNF", context.get(),
                             answer.put());
        if (!answer) {
          ComPtr<IErrorInfo> reason;
          company->GetErrorInfo(reason.put());
          FErrorInfo->AddErrors(reason.get());
          return -1;
        }
        // A code the answer leaves out keeps its field as it was.
        for (int32_t i = 0; i < answer->Length(); ++i) {
          ComPtr<ISuperObject> element = answer->At(i);
          if (!element) continue;
          const WideString code = MemberText(*element, u"code");
          const WideString value = MemberText(*element, u"name");
          if (code == u"SB_SCJY_JBZS_EDPZ") {
            FJBZSEDPZ = value;
          } else if (code == u"SB_TS_JMXZMC_PZ") {
            // The nature limits are kept as the code dictionary hands them back.
            ComPtr<ICodeTable48> codes = ReductionCodes();
            codes->SetText38(value);
            codes->GetText37(FJMXZMCPZ);
          } else if (code == u"TSRQ_JMSX_KXSKC_KCNF") {
            FKCNF = value;
          }
        }
        return 0;
      },
      -1);
}

bool TJMSXManager::IsAfterKCNF(const WideString& date) {
  // Texts compare by code unit, so "2023" > "2022" and any year > "".
  return date.substr(0, 4) > FKCNF;
}

int32_t TJMSXManager::DownloadTsGTGSJMSX(IGTGSJMSXItems* items, const WideString& nsrid, const WideString& skssqq,
                                         const WideString& skssqz, int32_t flag, IProgressView* progress) {
  static constexpr const char* kMethod = "TJMSXManager.DownloadTsGTGSJMSX";
  FErrorInfo->Clear();
  return GuardedCall(
      kMethod, nullptr,
      [&]() -> int32_t {
        if (!items || nsrid.empty() || skssqq.empty() || skssqz.empty()) return -1;
        const std::optional<WideString> zrrdah = FindZrrdah(nsrid);
        if (!zrrdah) {
          LogError(WideString(u"[TJMSXManager.DownloadTsGTGSJMSX] 未查询到投资者信息。"));
          return -1;
        }
        items->Clear();

        ComPtr<ISuperObject> body = NewBodyObject();
        body->Put(u"zrrdah", NewJsonString(*zrrdah).get());
        body->Put(u"skssqq", NewJsonString(skssqq).get());
        body->Put(u"skssqz", NewJsonString(skssqz).get());
        body->Put(u"sfgzsb", NewJsonString(flag == 1 ? u"Y" : u"N").get());
        ComPtr<ISuperObject> natures = NewJsonArray();
        for (const TGtgsNature& n : kGtgsNatures) natures->Add(NewJsonString(n.JMXZDM).get());
        body->Put(u"ssjmxzDmList", natures.get());

        // The display only shows that something happens: one position somewhere between 11 and
        // 67 before the request, 100 after it.
        const int32_t r1 = ActivityDigit(6);
        const int32_t r2 = ActivityDigit(6);

        // A request that could not be sent is a failure, never an empty answer: an empty list
        // would tell the user that the investor is not entitled to the items claimed. The network
        // manager's own entries tell the caller why (no Message).
        const bool ok =
            SendOneRequest({.Code = u"NR030",
                            .Tag = kMethod,
                            .ProgressText = u"正在处理，请稍候...",
                            .FirstPosition = 10 * std::max(r1, 1) + r2 + 1,
                            .Step = std::nullopt},
                           FErrorInfo.get(), progress, BodyText(body.get()), [&](ISuperObject* data, const TBatch&) {
                             // "data" holds the array, or a text that holds it; anything else adds nothing.
                             ComPtr<ISuperObject> reported = ParseJson(std::u16string_view(data->AsString()));
                             if (!reported || reported->DataType() != TJsonType::Array) return true;
                             ComPtr<IBaseFuncs> funcs = BaseFuncs();
                             for (int32_t i = 0; i < reported->Length(); ++i) {
                               ComPtr<ISuperObject> element = reported->At(i);
                               WideString entitled, nature, remaining;
                               funcs->GetJsonStr(element.get(), u"sfmztj", entitled);
                               if (entitled != u"Y") continue;
                               funcs->GetJsonStr(element.get(), u"ssjmxzDm", nature);
                               funcs->GetJsonStr(element.get(), u"sykkcje", remaining);
                               ComPtr<TGTGSJMSXItem> item = NewObject<TGTGSJMSXItem>();
                               item->JMXZDM = nature;
                               item->JMSXDM = ItemOfNature(nature);
                               item->SYKKCJE = AmountFromText(remaining);
                               items->Add(static_cast<IGTGSJMSXItem*>(item.get()));
                             }
                             return true;
                           });
        return ok ? 0 : -1;
      },
      -1);
}

void TJMSXManager::InitJMSX(const WideString& skssqq, const WideString& skssqz, IStringList* ywlxDms, int32_t bblb,
                            IGTGSJMSXItems* gtgsItems, IJMSXItems* refItems, WideString& text) {
  text.clear();
  // Text is the answer: a caught exception is only logged and leaves it empty.
  (void)GuardedCall(
      "TJMSXManager.InitJMSX", nullptr,
      [&]() -> int32_t {
        ComPtr<ICodeTable48> codes = ReductionCodes();
        WideString catalogue;
        codes->Lookup30(0, CatalogueKey(), skssqq, skssqz, catalogue);
        if (Trimmed(catalogue).empty()) return 0;
        ComPtr<IStringList> candidates = NewStringList();
        candidates->SetCommaText(catalogue);
        const bool remoteLimits = IsAfterKCNF(skssqq);
        WideString office;
        bool officeRead = false;

        // Built aside: a failure half-way leaves the caller's text empty, not half a list.
        WideString selectable;
        for (int32_t i = 0; i < candidates->GetCount(); ++i) {
          const WideString code = StringAt(*candidates, i);
          // A talent relief: only in its region and for the investor's business type.
          ComPtr<IGDRCJMSXItem> talent;
          FGDRCJMSXItems->FindByJMSXDM(code, talent.put());
          if (talent) {
            if (!officeRead) {
              office = OfficeCode();
              officeRead = true;
            }
            if (!InRegion(*talent, office) || !ywlxDms ||
                ywlxDms->IndexOf(TextOf(*talent, &IGDRCJMSXItem::GetYWLXDM)) == -1)
              continue;
          }
          // The individual-business items, once the remote limits are in force: in a prepayment
          // only those the remote service reported; in an annual declaration only those claimed
          // with their own nature (a missing list of claimed rows holds none).
          if (remoteLimits && IsGtgsItem(code)) {
            if (bblb != 2 && gtgsItems) {
              ComPtr<IGTGSJMSXItem> reported;
              gtgsItems->FindByJMSXDM(code, reported.put());
              if (!reported) continue;
            } else if (bblb == 2) {
              ComPtr<IJMSXItem> claimed;
              if (refItems) refItems->FindByJMSXDMAndJMXZDM(code, NatureOfItem(code), claimed.put());
              if (!claimed) continue;
            }
          }
          selectable += ItemName(*codes, code) + u"\r\n";
        }
        text = selectable;
        return 0;
      },
      -1);
}

bool TJMSXManager::IsGDRCJMDQ() {
  return GuardedCall(
      "TJMSXManager.IsGDRCJMDQ", nullptr,
      [&] {
        const WideString office = OfficeCode();
        for (int32_t i = 0; i < FGDRCJMSXItems->GetCount(); ++i) {
          ComPtr<IGDRCJMSXItem> row;
          FGDRCJMSXItems->GetItem(i, row.put());
          if (row && InRegion(*row, office)) return true;
        }
        return false;
      },
      false);
}

Currency TJMSXManager::CalculateGdrcJmse(IGDRCJMSECALItem* item) {
  return GuardedCall(
      "TJMSXManager.CalculateGdrcJmse", nullptr,
      [&] {
        if (!item) return Currency();
        // The tax above 15 % of the taxable income, exact in decimal, rounded once to the cent
        // (halves away from zero); never below 0.
        const Currency excess = (Decimal(item->GetYNSE()) - Decimal(15, 2) * Decimal(item->GetYNSSDE())).RoundTo(2);
        return std::max(excess, Currency());
      },
      Currency());
}

void TJMSXManager::GetGDRCJMSXItem(const WideString& jmsxdm, IGDRCJMSXItem** out) {
  FGDRCJMSXItems->FindByJMSXDM(jmsxdm, out);
}

void TJMSXManager::NewGDRCJMSECALItem(IGDRCJMSECALItem** out) {
  ComPtr<IGDRCJMSECALItem>(NewObject<TGDRCJMSECALItem>()).copy_to(out);
}

void TJMSXManager::GetGDRCJMSXXXByBMDYWLX(IStringList* ywlxDms, IGDRCJMSXItem** out) {
  *out = nullptr;
  // The out parameter is the answer: a caught exception is only logged and leaves it nil.
  (void)GuardedCall(
      "TJMSXManager.GetGDRCJMSXXXByBMDYWLX", nullptr,
      [&] {
        if (!ywlxDms || ywlxDms->GetCount() == 0) return 0;
        const WideString office = OfficeCode();
        // The first business type whose relief lies in the agent's region (or in every region).
        for (int32_t i = 0; i < ywlxDms->GetCount(); ++i) {
          ComPtr<IGDRCJMSXItem> row;
          FGDRCJMSXItems->FindByYWLXDM(StringAt(*ywlxDms, i), row.put());
          if (row && InRegion(*row, office)) {
            row.copy_to(out);
            return 0;
          }
        }
        return 0;
      },
      0);
}

void TJMSXManager::GetGDRCJMSXDMList(IStringList** out) {
  *out = nullptr;
  // The out parameter is the answer: a caught exception is only logged and leaves it nil.
  (void)GuardedCall(
      "TJMSXManager.GetGDRCJMSXDMList", nullptr,
      [&] {
        ComPtr<IStringList> codes = NewStringList();
        for (int32_t i = 0; i < FGDRCJMSXItems->GetCount(); ++i) {
          ComPtr<IGDRCJMSXItem> row;
          FGDRCJMSXItems->GetItem(i, row.put());
          if (row) codes->Add(TextOf(*row, &IGDRCJMSXItem::GetJMSXDM));
        }
        codes.copy_to(out);
        return 0;
      },
      0);
}

void TJMSXManager::NewGTGSJMSXItem(IGTGSJMSXItem** out) {
  ComPtr<IGTGSJMSXItem>(NewObject<TGTGSJMSXItem>()).copy_to(out);
}

void TJMSXManager::NewGTGSJMSXItems(IGTGSJMSXItems** out) {
  ComPtr<IGTGSJMSXItems>(MakeObject<TGTGSJMSXItems>()).copy_to(out);
}

// ---- Registration ----

// The service class under the text of IJMSXManager's identifier from start-up to shut-down.
void InitJMXXUnit() { AddServiceUnit<IJMSXManager, TJMSXManager>(); }

}  // namespace tarnwick
