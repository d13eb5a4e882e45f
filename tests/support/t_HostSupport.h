// What the tests of the services read back from the reference host, written once: the columns
// of a host table, the names and texts a row publishes, the entries of an error collection, the
// lines the host's logger received, and the start-up of the built plug-in inside the host.
// Failures to read are reported to the running test (EXPECT), and the helper then yields what
// it has, so a caller's own comparison fails as well.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "frame/f_BusinessIntf.h"
#include "host/f_DBIntf.h"
#include "host/f_ErrorInfoIntf.h"
#include "platform/p_ComPtr.h"
#include "platform/p_Currency.h"
#include "platform/p_Guid.h"
#include "platform/p_String.h"
#include "rh_Host.h"

namespace tarnwick::testing_support {

// ---- Rows against the host's schema ----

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

// The service registered under the identifier text of I, made by the host's factory and asked
// for I; empty (and the test failed when the factory refused) otherwise.
template <class I>
ComPtr<I> MadeByTheHost(refhost::TRefHost& host) {
  ComPtr<IInterface> made;
  EXPECT_TRUE(host.Factory().CreateService(GuidToString(I::IID), I::IID, made.put()));
  return made.try_as<I>();
}

}  // namespace tarnwick::testing_support
