// The reference host with an empty database of the host's schema and a current withholding
// agent, for the tests of the host's services that store in that database; the rows of a query
// read back as text, a service's error text, and a host service as the library creates it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "rh_AppServices.h"
#include "rh_Database.h"
#include "rh_Host.h"
#include "rh_HostSql.h"

namespace tarnwick::refhost {

class TDBWorld {
 public:
  static constexpr int32_t kAgent = 1001;

  explicit TDBWorld(int32_t agent = kAgent) {
    host.GlobalAccess().SetDBMechanism(db.get());
    host.GlobalAccess().SetKjywrInfo(MakeObject<TKjywrInfo>(agent).get());
  }

  using Rows = std::vector<std::vector<WideString>>;
  // Every row of the query, each column as text.
  Rows Select(const WideString& sql) {
    WideString error;
    ComPtr<IDBQuery> q = OpenQuery(*db, sql, error);
    EXPECT_TRUE(q) << ToAnsi(error);
    Rows rows;
    if (!q) return rows;
    ComPtr<IDBRecord> rec;
    q->GetRecord(rec.put());
    for (; !q->Eof(); q->Next()) {
      rows.emplace_back();
      for (int32_t i = 0; i < q->GetFieldCount(); ++i) {
        ComPtr<IDBValue> v;
        rec->GetValue(i, v.put());
        rows.back().emplace_back();
        v->AsString(rows.back().back());
      }
    }
    return rows;
  }

  ComPtr<TDatabase> db = TDatabase::OpenTemp();
  TRefHost host;
};

// The text of a host service's error information.
template <class S>
WideString ErrorTextOf(S& service) {
  ComPtr<IErrorInfo> e;
  service.GetErrorInfo(e.put());
  WideString t;
  e->GetErrorText(t);
  return t;
}

// The host service registered under the identifier of I, as the library's accessors create it.
template <class I>
ComPtr<I> CreatedHostService(TRefHost& host) {
  ComPtr<IInterface> svc;
  EXPECT_TRUE(host.Factory().CreateService(GuidToString(I::IID), I::IID, svc.put()));
  return svc.template try_as<I>();
}

}  // namespace tarnwick::refhost
