// The world of a declaration test (prepayment or annual): the reference host with its database,
// the schedule services of the library registered as the host finds them at start-up, the
// declaration's service made as the host makes it, and rows written straight into the host's
// tables.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frame/f_ServiceIntf.h"
#include "schedules/f_ZEV_SCJY_JMXXImpl.h"
#include "schedules/f_ZEV_SCJY_SYJKBXImpl.h"
#include "schedules/f_ZEV_SCJY_SYYLBXImpl.h"
#include "schedules/f_ZEV_SCJY_TaxCommonImpl.h"
#include "support/t_HostSupport.h"

namespace tarnwick::testing_support {

// A column the test gives instead of the row: the keys a saver would write.
struct TKey {
  const char* Column;
  WideString Value;
};

// The out-pointer getter's object.
template <class I, class S, class O>
ComPtr<I> Held(O& object, void (S::*get)(I**)) {
  ComPtr<I> out;
  (static_cast<S&>(object).*get)(out.put());
  return out;
}

// The row type of a typed list, from its GetItem.
template <class G>
struct TListRow;
template <class L, class R>
struct TListRow<void (L::*)(int32_t, R**)> {
  using Type = R;
};
template <class IList>
using TRowOfList = typename TListRow<decltype(&IList::GetItem)>::Type;

// The period and report kind of the rows a test stores, and the kind of the host's donation
// summaries that belong to that report kind.
struct TDeclaredPeriod {
  WideString SKSSQQ;
  WideString SKSSQZ;
  int32_t BBLB = 0;
  int32_t SummaryKind = 0;
};

// One person's schedule rows as a test stored them: reductions, one row of each insurance, a
// treaty item, and one donation of 500.25 to a recipient named as the person.
struct TStoredPerson {
  std::vector<ComPtr<IJMSXItem>> Reductions;
  ComPtr<ISYJKBXItem> Health;
  ComPtr<ISYYLBXItem> Pension;
  ComPtr<ISSXDItem> Treaty;
};

// The three income attachments of an enterprise row as a test stored them, one row each.
struct TStoredIncome {
  ComPtr<ISRCKDLItem> Export;
  ComPtr<ISRQYXTZCZSYItem> Disposal;
  ComPtr<ISRMSSXItem> Exempt;
};

// The halved-levy limits of 2024 whose one element has this text in place of its "jbzsed"
// member (empty: no such member), as the host's parameter holds them.
inline WideString HalvedLevyLimitsOf2024(const WideString& jbzsed) {
  return uR"([{"yxqq":"2024-01-01","yxqz":"2024-12-31")" + jbzsed + u"}]";
}

// Limits that are no amount, each with the reason a declaration's calculation then gives.
struct TUnreadableLimit {
  const char* why;
  const char16_t* member;  // the "jbzsed" member as HalvedLevyLimitsOf2024 takes it
  const char16_t* shown;   // the text the message quotes

  WideString Reason() const {
    return u"个体工商户减半征收的减免税额未能计算：减半征收额度配置（SB_SCJY_JBZS_EDPZ）中的减半征收额度（jbzsed）“" +
           WideString(shown) + u"”不是有效的金额。";
  }
};
inline constexpr TUnreadableLimit kUnreadableLimits[] = {
    {"a word", uR"(,"jbzsed":"abc")", u"abc"},
    {"an empty text", uR"(,"jbzsed":"")", u""},
    {"full-width digits", uR"(,"jbzsed":"３００")", u"３００"},
    {"none at all", u"", u""},
};

template <class TManager>
class TDeclarationWorld : public TManagerWorld<TManager> {
 public:
  TDeclarationWorld() {
    RegisterService<ISRXXManager, TSRXXManager>();
    RegisterService<IJMSXManager, TJMSXManager>();
    RegisterService<ISYJKBXManager, TSYJKBXManager>();
    RegisterService<ISYYLBXManager, TSYYLBXManager>();
  }
  ~TDeclarationWorld() {
    UnregisterService<ISYYLBXManager>();
    UnregisterService<ISYJKBXManager>();
    UnregisterService<IJMSXManager>();
    UnregisterService<ISRXXManager>();
  }

  // Gives `row` a distinct value in every property (FillEveryProperty with `seed`), the keys
  // their given values, and inserts it into `table`: each column from the key of its name or
  // else from the row's property of its name. A column without either fails the test.
  void Store(const char* table, IBusinessObject& row, int32_t seed, const std::vector<TKey>& keys) {
    FillEveryProperty(row, seed);
    for (const TKey& k : keys)
      if (row.HasProp(ToWide(k.Column))) row.SetPropTextByName(ToWide(k.Column), k.Value);
    std::string columns, values;
    for (const WideString& column : TableColumns(*this->db, table)) {
      WideString value;
      const auto key =
          std::find_if(keys.begin(), keys.end(), [&](const TKey& k) { return SameText(ToWide(k.Column), column); });
      if (key != keys.end()) {
        value = key->Value;
      } else {
        EXPECT_TRUE(row.HasProp(column)) << table << "." << ToAnsi(column) << " has no property";
        row.GetPropTextByName(column, value);
      }
      columns += (columns.empty() ? "" : ", ") + ToAnsi(column);
      values += (values.empty() ? "" : ", ") + Quoted(value);
    }
    this->db->Execute("INSERT INTO " + std::string(table) + " (" + columns + ") VALUES (" + values + ")");
  }

  void Exec(const std::string& sql) { this->db->Execute(sql); }

  // The halved-levy limits (a JSON array text) as the host's parameters give them to the
  // reductions service.
  void SetHalvedLevyLimits(const WideString& limits) {
    this->host.DKDJCompany().SetGroupParam(u"CS_SB_XGCS", u"SB_SCJY_JBZS_EDPZ", limits);
    ASSERT_EQ(GetJMSXManager()->InitTsJmCsPZ(), 0)
        << ToAnsi(ErrorText(Held(*GetJMSXManager(), &IJMSXManager::GetErrorInfo).get()));
  }

  // `row` calculated under a halved-levy limit of 500000 with a taxable income of 400000 within
  // it: 400000 × 0.30 − 40500 = 79500, half of it relieved.
  template <class IRow>
  void ExpectHalfRelievedWithinTheLimit(IRow& row) {
    SetHalvedLevyLimits(HalvedLevyLimitsOf2024(uR"(,"jbzsed":"500000")"));
    ASSERT_EQ(this->mgr->CalculateTaxForTZZItem(&row), 0);
    EXPECT_EQ(row.GetYNSE(), Amount(u"79500"));
    EXPECT_EQ(row.GetJMSE(), Amount(u"39750"));
    EXPECT_EQ(row.GetYBTSE(), Amount(u"39750"));
  }

  // The keys of a schedule row of a person of the period.
  static std::vector<TKey> PersonKeys(const WideString& nsrid, const TDeclaredPeriod& p) {
    return {{"KJYWRID", u"1001"},
            {"NSRID", nsrid},
            {"SKSSQQ", p.SKSSQQ},
            {"SKSSQZ", p.SKSSQZ},
            {"BBLB", IntToWide(p.BBLB)}};
  }

  // Stores `reductions` reductions and the person's other schedules of the period, each row with
  // its own seed (`seed` counts on).
  TStoredPerson StorePerson(const WideString& nsrid, const TDeclaredPeriod& p, int32_t reductions, int32_t& seed) {
    TStoredPerson s;
    const std::vector<TKey> keys = PersonKeys(nsrid, p);
    ComPtr<IJMSXManager> jmsx = GetJMSXManager();
    for (int32_t i = 0; i < reductions; ++i) {
      s.Reductions.push_back(Held(*jmsx, &IJMSXManager::NewJMSXItem));
      Store("ZEV_SCJY_JMSXB", *s.Reductions.back(), seed++, keys);
    }
    s.Health = Held(*GetSYJKBXManager(), &ISYJKBXManager::NewSYJKBXItem);
    Store("ZEV_SCJY_SYJKBXMXB", *s.Health, seed++, keys);
    s.Pension = Held(*GetSYYLBXManager(), &ISYYLBXManager::NewSYYLBXItem);
    Store("ZEV_SCJY_SYYLBXMXB", *s.Pension, seed++, keys);
    s.Treaty = Held(*jmsx, &IJMSXManager::NewSSXDItem);
    Store("ZEV_SCJY_SSXDSXB", *s.Treaty, seed++, keys);
    Exec(Donation(nsrid, p, p.SummaryKind, "500.25"));
    return s;
  }

  // The number of rows of `table` that `where` selects.
  int64_t Count(const std::string& table, const std::string& where) {
    ComPtr<IDBQuery> q;
    this->db->CreateQuery(0, q.put());
    EXPECT_TRUE(q->Open(ToWide("SELECT COUNT(*) FROM " + table + " WHERE " + where)));
    ComPtr<IDBRecord> record;
    q->GetRecord(record.put());
    ComPtr<IDBValue> value;
    record->GetValue(0, value.put());
    return value->AsInteger();
  }

  // The host's own saves, with no delete before them, of a reduction and a row of each
  // insurance of `nsrid` in the period, each row carrying its whole key: each must be stored
  // under that person, whatever a save before deleted. The rows are removed again after.
  void ExpectHostSavesUnderOwnPerson(const WideString& nsrid, const TDeclaredPeriod& p) {
    const std::vector<TKey> keys = PersonKeys(nsrid, p);
    auto keyed = [&](IBusinessObject& row, int32_t seed) {
      FillEveryProperty(row, seed);
      for (const TKey& k : keys)
        if (row.HasProp(ToWide(k.Column))) row.SetPropTextByName(ToWide(k.Column), k.Value);
    };
    ComPtr<IJMSXManager> jmsx = GetJMSXManager();
    ComPtr<IJMSXItems> reductions = Held(*jmsx, &IJMSXManager::NewJMSXItems);
    ComPtr<IJMSXItem> reduction = Held(*jmsx, &IJMSXManager::NewJMSXItem);
    keyed(*reduction, 901);
    reductions->Add(reduction.get());
    EXPECT_EQ(jmsx->SaveJMSX(reductions.get()), 0);
    ComPtr<ISYJKBXManager> health = GetSYJKBXManager();
    ComPtr<ISYJKBXItems> healthRows = Held(*health, &ISYJKBXManager::NewSYJKBXItems);
    ComPtr<ISYJKBXItem> healthRow = Held(*health, &ISYJKBXManager::NewSYJKBXItem);
    keyed(*healthRow, 902);
    healthRows->Add(healthRow.get());
    EXPECT_EQ(health->SaveSYJKBX(healthRows.get()), 0);
    ComPtr<ISYYLBXManager> pension = GetSYYLBXManager();
    ComPtr<ISYYLBXItems> pensionRows = Held(*pension, &ISYYLBXManager::NewSYYLBXItems);
    ComPtr<ISYYLBXItem> pensionRow = Held(*pension, &ISYYLBXManager::NewSYYLBXItem);
    keyed(*pensionRow, 903);
    pensionRows->Add(pensionRow.get());
    EXPECT_EQ(pension->SaveSYYLBX(pensionRows.get()), 0);

    const std::string where = "NSRID=" + Quoted(nsrid) + " AND SKSSQQ=" + Quoted(p.SKSSQQ) +
                              " AND SKSSQZ=" + Quoted(p.SKSSQZ) + " AND BBLB=" + std::to_string(p.BBLB);
    for (const char* table : {"ZEV_SCJY_JMSXB", "ZEV_SCJY_SYJKBXMXB", "ZEV_SCJY_SYYLBXMXB"}) {
      EXPECT_EQ(Count(table, where), 1) << table << ": the host's row under " << ToAnsi(nsrid);
      Exec(std::string("DELETE FROM ") + table + " WHERE " + where);
    }
  }

  // One row of each income attachment of the period, seeds `seed` to `seed` + 2.
  TStoredIncome StoreIncome(const TDeclaredPeriod& p, int32_t seed) {
    const std::vector<TKey> keys = {
        {"KJYWRID", u"1001"}, {"SKSSQQ", p.SKSSQQ}, {"SKSSQZ", p.SKSSQZ}, {"BBLB", IntToWide(p.BBLB)}};
    ComPtr<ISRXXManager> srxx = GetSRXXManager();
    TStoredIncome s{Held(*srxx, &ISRXXManager::NewSRCKDLItem), Held(*srxx, &ISRXXManager::NewSRQYXTZCZSYItem),
                    Held(*srxx, &ISRXXManager::NewSRMSSXItem)};
    Store("ZEV_SCJY_DLCKQYSWTQKFB", *s.Export, seed, keys);
    Store("ZEV_SCJY_QYXTZCZSYFB", *s.Disposal, seed + 1, keys);
    Store("ZEV_SCJY_SRMSSXB", *s.Exempt, seed + 2, keys);
    return s;
  }

  // The statement of one donation of the person's summary of the given kind.
  static std::string Donation(const WideString& nsrid, const TDeclaredPeriod& p, int32_t kind, const char* amount) {
    return "INSERT INTO ZEV_SCJY_ZYKCDJZZCMXB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, FBLX, XH, SZDWMC, JZJE, KCBL, SJKCJE) "
           "VALUES (1001, " +
           Quoted(nsrid) + ", " + Quoted(p.SKSSQQ) + ", " + Quoted(p.SKSSQZ) + ", " + std::to_string(kind) + ", 0, " +
           Quoted(nsrid) + ", " + amount + ", 2, 100)";
  }

  static std::string Quoted(const WideString& text) {
    std::string q = "'";
    for (char c : ToAnsi(text)) q += c == '\'' ? std::string("''") : std::string(1, c);
    return q + "'";
  }
};

// The stored properties of `loaded` (those named as columns of `table`) read as `expected`'s.
inline void ExpectSameStored(IBusinessObject& expected, IBusinessObject& loaded, const char* table) {
  ComPtr<IDBMechanism> db = GetDBMechanism();
  ASSERT_TRUE(db);
  for (const WideString& column : TableColumns(*db, table)) {
    if (!expected.HasProp(column)) continue;
    WideString mine, theirs;
    expected.GetPropTextByName(column, mine);
    loaded.GetPropTextByName(column, theirs);
    EXPECT_EQ(ToAnsi(theirs), ToAnsi(mine)) << table << "." << ToAnsi(column);
  }
}

// The only row of a typed list, read as `stored`'s columns of `table`.
template <class IList>
void ExpectOnlyRow(IList* list, IBusinessObject& stored, const char* table) {
  ASSERT_TRUE(list) << table;
  ASSERT_EQ(list->GetCount(), 1) << table;
  ComPtr<TRowOfList<IList>> row;
  list->GetItem(0, row.put());
  ExpectSameStored(stored, *row, table);
}

// The enterprise row's income attachments loaded as `stored` holds them.
template <class IEnterprise>
void ExpectIncome(IEnterprise& row, const TStoredIncome& stored) {
  ExpectOnlyRow(Held(row, &IEnterprise::GetSRCKDLItems).get(), *stored.Export, "ZEV_SCJY_DLCKQYSWTQKFB");
  ExpectOnlyRow(Held(row, &IEnterprise::GetSRQYXTZCZSYItems).get(), *stored.Disposal, "ZEV_SCJY_QYXTZCZSYFB");
  ExpectOnlyRow(Held(row, &IEnterprise::GetSRMSSXItems).get(), *stored.Exempt, "ZEV_SCJY_SRMSSXB");
}

// The investor's schedules loaded as `stored` holds them: each reduction in order, one row of
// each insurance, the treaty item and the donation summary of the person.
template <class IInvestor>
void ExpectPersonSchedules(IInvestor& row, const TStoredPerson& stored) {
  ComPtr<IJMSXItems> jmsx = Held(row, &IInvestor::GetJMSXItems);
  ASSERT_EQ(jmsx->GetCount(), static_cast<int32_t>(stored.Reductions.size()));
  for (int32_t r = 0; r < jmsx->GetCount(); ++r) {
    ComPtr<IJMSXItem> reduction;
    jmsx->GetItem(r, reduction.put());
    ExpectSameStored(*stored.Reductions[r], *reduction, "ZEV_SCJY_JMSXB");
  }
  ExpectOnlyRow(Held(row, &IInvestor::GetSYJKBXItems).get(), *stored.Health, "ZEV_SCJY_SYJKBXMXB");
  ExpectOnlyRow(Held(row, &IInvestor::GetSYYLBXItems).get(), *stored.Pension, "ZEV_SCJY_SYYLBXMXB");
  ExpectSameStored(*stored.Treaty, *Held(row, &IInvestor::GetSSXDItem), "ZEV_SCJY_SSXDSXB");

  ComPtr<ISummaryDetails> donations =
      Held(*Held(row, &IInvestor::GetZYKCDJZZCSummaryItem), &IZEV_ZYKCDJZZCSummaryItem::GetDetails);
  ASSERT_TRUE(donations);
  ASSERT_EQ(donations->GetCount(), 1);
  ComPtr<ISummaryDetail> donation;
  donations->GetItem(0, donation.put());
  WideString recipient, nsrid;
  donation->GetText26(recipient);
  row.GetNSRID(nsrid);
  EXPECT_EQ(recipient, nsrid) << "the investor's own summary";
  EXPECT_EQ(donation->GetAmount29(), Amount(u"500.25")) << "the summary of the declaration's kind";
}

}  // namespace tarnwick::testing_support
