// A text written into a statement as a literal by "%q", run in the host's SQLite database, stores exactly the
// text given; a text holding NUL makes the statement fail and stores nothing, never a cut text.
#include <cstdint>
#include <string_view>

#include "frame/f_FormatIntf.h"
#include "fz_Support.h"
#include "rh_Database.h"

using namespace tarnwick;

namespace {

refhost::TDatabase& Database() {
  static ComPtr<refhost::TDatabase> db = [] {
    ComPtr<refhost::TDatabase> made = refhost::TDatabase::OpenTemp();
    // Nothing here needs to survive a crash of the machine: no waiting for the disk.
    made->Execute("PRAGMA synchronous = OFF");
    made->Execute("PRAGMA journal_mode = MEMORY");
    made->Execute("CREATE TABLE FZ_TEXT (V TEXT)");
    return made;
  }();
  return *db;
}

ComPtr<IDBQuery> Statement() {
  ComPtr<IDBQuery> query;
  Database().CreateQuery(0, query.put());
  fuzzing::Require(query != nullptr, "the host made no statement");
  return query;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const WideString text = ToWide(std::string_view(reinterpret_cast<const char*>(data), size));
  Database().Execute("DELETE FROM FZ_TEXT");
  AnsiString sql;
  fuzzing::MustNotThrow("FormatSQL", [&] { sql = FormatSQL("INSERT INTO FZ_TEXT (V) VALUES (%q)", {text}); });
  const bool stored = Statement()->ExecSQL(ToWide(sql));

  ComPtr<IDBQuery> read = Statement();
  fuzzing::Require(read->Open(u"SELECT V FROM FZ_TEXT"), "the table cannot be read");
  const bool holdsNul = text.find(u'\0') != WideString::npos;
  if (holdsNul || !stored) {
    fuzzing::Require(holdsNul, "a quoted text without NUL made the statement fail", text);
    fuzzing::Require(!stored, "a text holding NUL was stored", text);
    fuzzing::Require(read->Eof(), "a failed statement stored a row", text);
    return 0;
  }
  fuzzing::Require(!read->Eof(), "the statement succeeded but stored nothing", text);
  ComPtr<IDBRecord> record;
  read->GetRecord(record.put());
  ComPtr<IDBValue> value;
  record->GetValue(0, value.put());
  WideString back;
  value->AsString(back);
  fuzzing::Require(back == text, "the stored text differs from the text given", text + u" <> " + back);
  return 0;
}
