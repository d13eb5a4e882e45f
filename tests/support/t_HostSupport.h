// What the tests of the services read back from the reference host, written once: the columns
// of a host table, the names and texts a row publishes, the entries of an error collection, the
// lines the host's logger received, and the start-up of the built plug-in inside the host.
// Failures to read are reported to the running test (EXPECT), and the helper then yields what
// it has, so a caller's own comparison fails as well.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "frame/f_BusinessImpl.h"
#include "frame/f_BusinessIntf.h"
#include "host/f_DBIntf.h"
#include "host/f_ErrorInfoIntf.h"
#include "platform/p_ComPtr.h"
#include "platform/p_Currency.h"
#include "platform/p_Guid.h"
#include "platform/p_String.h"
#include "rh_AppServices.h"
#include "rh_Database.h"
#include "rh_Host.h"
#include "rh_NetManager.h"

namespace tarnwick::testing_support {

// ---- Rows against the host's schema ----

// Every row of `table` in the host's database, sorted, as text: the table's name, then a row a
// line, each value followed by "|".
inline std::string TableRows(refhost::TDatabase& db, const std::string& table) {
  ComPtr<IDBQuery> q;
  db.CreateQuery(0, q.put());
  EXPECT_TRUE(q->Open(ToWide("SELECT * FROM " + table)));
  std::vector<std::string> rows;
  ComPtr<IDBRecord> record;
  q->GetRecord(record.put());
  for (; !q->Eof(); q->Next()) {
    std::string row;
    for (int32_t i = 0; i < q->GetFieldCount(); ++i) {
      ComPtr<IDBValue> v;
      record->GetValue(i, v.put());
      WideString text;
      v->AsString(text);
      row += ToAnsi(text) + "|";
    }
    rows.push_back(row);
  }
  std::sort(rows.begin(), rows.end());
  std::string all = table + ":";
  for (const std::string& r : rows) all += "\n  " + r;
  return all;
}

// The column names of `table` in the host's database, sorted; empty (and the test failed) when
// the table cannot be read.
inline std::vector<WideString> TableColumns(IDBMechanism& db, const AnsiString& table) {
  ComPtr<IDBQuery> q;
  db.CreateQuery(0, q.put());
  if (!q->Open(ToWide("PRAGMA table_info(" + table + ")"))) {
    ADD_FAILURE() << "cannot read the columns of " << table;
    return {};
  }
  ComPtr<IDBRecord> rec;
  q->GetRecord(rec.put());
  std::vector<WideString> names;
  for (; !q->Eof(); q->Next()) {
    ComPtr<IDBValue> v;
    rec->GetValueByName(u"name", v.put());
    WideString name;
    v->AsString(name);
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The names of the properties `row` publishes, sorted like TableColumns. A name published twice
// stays twice, so that it cannot match a single column.
inline std::vector<WideString> PropNames(IBusinessObject& row) {
  std::vector<WideString> names;
  for (int32_t i = 0; i < row.GetPropCount(); ++i) {
    WideString n;
    row.GetPropName(i, n);
    names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The text of the property `name` of `o`, read by name as the host reads it.
inline WideString PropText(IBusinessObject& o, const WideString& name) {
  WideString t;
  o.GetPropTextByName(name, t);
  return t;
}

// An amount written as decimal text, read exactly (no detour through a double).
inline Currency Amount(const char16_t* text) {
  Currency c;
  EXPECT_TRUE(Currency::TryParse(text, c)) << ToAnsi(text);
  return c;
}

// Gives every published, writable property of `row` (interfaces and objects excepted) a value of
// its kind that no other property of the row and no row filled with another seed has: texts
// "<seed>'<index>" (a quote in every text, so that quoting is tested too), integers
// seed * 1000 + index + 1, amounts the same plus .25 (a value kept at two decimals), other
// numbers the same plus .125, Booleans alternating. A save-then-load round trip of such a row
// compares every column without listing them: a column written from the wrong property fails.
// Key columns the saver writes itself are set afterwards by the test.
inline void FillEveryProperty(IBusinessObject& row, int32_t seed) {
  TBusinessObject* object = row.GetObject();
  ASSERT_NE(object, nullptr);
  const TBusinessClass& cls = object->GetClass();
  for (int32_t i = 0; i < cls.PropCount(); ++i) {
    const TPropInfo& p = *cls.PropList()[i];
    if (!p.Write) continue;
    const int64_t n = int64_t{seed} * 1000 + i + 1;
    switch (p.DataType()) {
      case pdtString:
        p.Write(*object, ToWide(std::to_string(seed) + "'" + std::to_string(i)));
        break;
      case pdtInteger:
      case pdtInt64:
        p.Write(*object, p.Enum ? int64_t{i % 2} : n);
        break;
      case pdtEnumeration:
        p.Write(*object, int64_t{(seed + i) % 2});
        break;
      case pdtCurrency:
        p.Write(*object, Currency::FromRaw(n * Currency::kScale + 2500));
        break;
      case pdtFloat:
        p.Write(*object, static_cast<double>(n) + 0.125);
        break;
      default:
        break;  // interfaces, objects and dates are not stored as row columns
    }
  }
}

// Every published property of `a` and `b` alike, named in the failure: property by property
// through their texts, as the host reads them. `except` names properties left out (keys the
// saver writes itself).
inline void ExpectSameProps(IBusinessObject& a, IBusinessObject& b, std::vector<WideString> except = {}) {
  ASSERT_EQ(a.GetPropCount(), b.GetPropCount());
  for (int32_t i = 0; i < a.GetPropCount(); ++i) {
    WideString name;
    a.GetPropName(i, name);
    if (std::find_if(except.begin(), except.end(), [&](const WideString& e) { return SameText(e, name); }) !=
        except.end())
      continue;
    WideString mine, theirs;
    a.GetPropText(i, mine);
    b.GetPropTextByName(name, theirs);
    EXPECT_EQ(ToAnsi(mine), ToAnsi(theirs)) << "property " << ToAnsi(name);
  }
}

// ---- The world of a service test ----

// What nearly every test of a service needs: the reference host with an empty database of the
// host's schema, a current withholding agent, a scripted network manager, and the service made
// as the library makes it. The database outlives the host, the host the service.
template <class TManager>
class TManagerWorld {
 public:
  static constexpr int32_t kAgent = 1001;

  explicit TManagerWorld(int32_t agent = kAgent) {
    host.GlobalAccess().SetDBMechanism(db.get());
    host.GlobalAccess().SetKjywrInfo(MakeObject<refhost::TKjywrInfo>(agent).get());
    host.GlobalAccess().SetNetManager(net.get());
    mgr = NewObject<TManager>();
  }

  ComPtr<refhost::TDatabase> db = refhost::TDatabase::OpenTemp();
  ComPtr<refhost::TScriptedNetManager> net = MakeObject<refhost::TScriptedNetManager>();
  refhost::TRefHost host;
  ComPtr<TManager> mgr;
};

// ---- Transactions the host refuses ----

// The two ways the host's database refuses a transaction, each with the reason the host gives:
// a commit while a second connection holds a read lock, and a begin inside a caller's
// transaction that the database has rolled back by itself. `release` ends the refusal.
struct TRefusal {
  const char* what;
  std::function<void(refhost::TDatabase&)> refuse, release;
  const char16_t* reason;
};

inline std::vector<TRefusal> TransactionRefusals() {
  return {
      {"busy at the commit", [](refhost::TDatabase& db) { db.HoldReadLock(true); },
       [](refhost::TDatabase& db) { db.HoldReadLock(false); }, u"提交事务失败：database is locked"},
      {"rolled back by the database",
       [](refhost::TDatabase& db) {
         db.BeginTrans();
         db.Execute("ROLLBACK");
       },
       [](refhost::TDatabase& db) { db.Rollback(); }, u"开始事务失败：事务已被数据库回滚"},
  };
}

// ---- Error information ----

// The text of an error collection; empty for nil.
inline WideString ErrorText(IErrorInfo* info) {
  WideString text;
  if (info) info->GetErrorText(text);
  return text;
}

// The entries (isHint, code, text) that the error information of `service` holds now; the
// collection must be one the reference host made.
template <class Service>
std::vector<std::tuple<bool, int32_t, WideString>> ErrorEntries(Service& service) {
  ComPtr<IErrorInfo> errors;
  service.GetErrorInfo(errors.put());
  return refhost::TRefHost::Entries(errors.get());
}

// ---- The host's logger ----

// Every line the logger received, in order, as one text: the line's text, a blank, its extra
// text. For checks that something (personal data, a method name) does or does not appear.
inline std::vector<WideString> LogLines(const refhost::TDebugger& debugger) {
  std::vector<WideString> lines;
  for (const refhost::TLogLine& l : debugger.Lines()) lines.push_back(l.text + u" " + l.extra);
  return lines;
}

// The texts of the error lines alone (both the 8-bit and the wide kind), in order.
inline std::vector<WideString> ErrorLines(const refhost::TDebugger& debugger) {
  using Kind = refhost::TLogLine::Kind;
  std::vector<WideString> lines;
  for (const refhost::TLogLine& l : debugger.Lines())
    if (l.kind == Kind::ErrorA || l.kind == Kind::ErrorW) lines.push_back(l.text);
  return lines;
}

// ---- The built plug-in inside the host ----

// Starts the services of `lib` as the desktop client does: ServicesInit with the library's own
// path as its SERVICEDLL parameter.
inline void StartServices(refhost::TLibrary& lib) { lib.ServicesInit(ToWide("SERVICEDLL=" + lib.Path())); }

// The place of the class registered under the identifier text of `iid` in the host's class list
// (the order of registration); -1 when none is.
inline int32_t IndexInClassList(const TGUID& iid) {
  for (int32_t i = 0; i < refhost::TRefHost::ClassList()->GetCount(); ++i) {
    WideString n;
    refhost::TRefHost::ClassList()->GetName(i, n);
    if (SameText(n, GuidToString(iid))) return i;
  }
  return -1;
}

// The service registered under the identifier text of I, made by the host's factory and asked
// for I; empty (and the test failed when the factory refused) otherwise.
template <class I>
ComPtr<I> MadeByTheHost(refhost::TRefHost& host) {
  ComPtr<IInterface> made;
  EXPECT_TRUE(host.Factory().CreateService(GuidToString(I::IID), I::IID, made.put()));
  return made.try_as<I>();
}

}  // namespace tarnwick::testing_support
