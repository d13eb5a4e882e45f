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

// The out-pointer getter's object.
template <class I, class S, class O>
ComPtr<I> Held(O& object, void (S::*get)(I**)) {
  ComPtr<I> out;
  (static_cast<S&>(object).*get)(out.put());
  return out;
}

}  // namespace tarnwick::testing_support
