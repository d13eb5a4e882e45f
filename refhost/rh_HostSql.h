// The statements the host's own services run on the host's database: the connection and the
// current withholding agent behind the global access, prepared statements with bound values run
// together in a transaction of their own, and reading a result by column name. The
// services look the connection up on every call, so that a database set into the global access
// later is the one they use, and their statements nest inside whatever transaction the caller
// holds open on it.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "../src/host/f_DBIntf.h"
#include "../src/host/f_GlobalAccessIntf.h"
#include "../src/platform/p_Currency.h"
#include "rh_Database.h"

namespace tarnwick::refhost {

// An amount with its four decimals, as a value bound to a REAL column.
THostValue SqlAmount(Currency amount);

// The connection and the current agent's KJYWRID; false with the reason in `error` when the
// global access gives no database or no agent.
bool HostConnection(IGlobalAccess& access, ComPtr<IDBMechanism>& db, int32_t& kjywrid, WideString& error);

// One of the host's own statements with its values (see ExecHostStatement).
struct THostStatement {
  const char* sql;
  std::vector<THostValue> values;
};

// Runs the statements in order inside one transaction of their own: all of them or, after the
// first failure, none (false with the database's message in `error`).
bool ExecuteAll(IDBMechanism& db, const std::vector<THostStatement>& statements, WideString& error);

// A query opened on `sql` and positioned on its first row; nil with the database's message in
// `error` when it fails.
ComPtr<IDBQuery> OpenQuery(IDBMechanism& db, const WideString& sql, WideString& error);

// Values of the current row of an open query, by column name, read through one record; each
// name is looked up among the result's columns once per reader. An amount that is no decimal
// text reads as 0. An unknown name raises a tarnwick::Exception.
class TRowReader {
 public:
  explicit TRowReader(IDBQuery& query);
  WideString Text(const char16_t* name);
  int32_t Int(const char16_t* name);
  Currency Amount(const char16_t* name);

 private:
  ComPtr<IDBValue> Value(const char16_t* name);

  ComPtr<IDBRecord> record_;
  std::vector<WideString> fields_;
  std::vector<std::pair<const char16_t*, int32_t>> found_;  // the names asked for, by their text's address
};

}  // namespace tarnwick::refhost
