// The library's way to the host's database: connection, statement objects, the agent's key,
// the loading rule, the failed-statement report, the transaction guard and the report of a
// refused transaction.
#include "f_DBAccessIntf.h"

#include <cctype>
#include <cstring>
#include <mutex>
#include <string_view>
#include <utility>

#include "../host/f_DBIntf.h"
#include "../host/f_GlobalAccessIntf.h"
#include "../platform/p_Exceptions.h"
#include "../platform/p_FormatSettings.h"
#include "f_BusinessImpl.h"
#include "f_CommonIntf.h"
#include "f_ServiceIntf.h"

namespace tarnwick {

// ---- The connection and its statement objects ----

ComPtr<IDBMechanism> HostDatabase() {
  ComPtr<IDBMechanism> db = GetDBMechanism();
  if (!db) throw Exception(WideString(u"未取得数据库访问接口。"));
  return db;
}

ComPtr<IDBQuery> NewQuery() {
  ComPtr<IDBQuery> q;
  HostDatabase()->CreateQuery(0, q.put());
  if (!q) throw Exception(WideString(u"创建数据库查询失败。"));
  return q;
}

ComPtr<IDBQuery> NewCommand() {
  ComPtr<IDBQuery> q;
  HostDatabase()->CreateCommand(0, q.put());
  if (!q) throw Exception(WideString(u"创建数据库命令失败。"));
  return q;
}

int32_t CurrentKJYWRID() {
  ComPtr<IKjywrInfo> agent = GetKjywrInfo();
  if (!agent) throw Exception(WideString(u"未取得当前扣缴义务人信息。"));
  return agent->GetKJYWRID();
}

// ---- Writing rows ----

TRowWriter::TRowWriter(const char* verb, const char* table, std::span<const TColumn> columns)
    : verb_(verb), table_(table), columns_(columns.begin(), columns.end()) {
  head_ = AnsiString(" ") + verb_ + " " + table_ + "(";
  for (size_t i = 0; i < columns_.size(); ++i) head_ += (i ? ", " : "") + AnsiString(columns_[i].Name);
  head_ += ") VALUES(";
}

namespace {

const char* DefaultFormat(const TPropInfo& prop, const TPropValue& value) {
  if (std::holds_alternative<WideString>(value) || std::holds_alternative<AnsiString>(value)) return "%q";
  if (std::holds_alternative<int64_t>(value)) return "%d";
  if (std::holds_alternative<Currency>(value)) return "%16.2f";
  if (std::holds_alternative<double>(value)) return "%16.4f";
  throw Exception(u"属性" + prop.Name + u"不能写入数据库。");
}

TFormatArg ArgOf(const TPropValue& value) {
  if (const auto* w = std::get_if<WideString>(&value)) return *w;
  if (const auto* a = std::get_if<AnsiString>(&value)) return *a;
  if (const auto* i = std::get_if<int64_t>(&value)) return static_cast<long long>(*i);
  if (const auto* c = std::get_if<Currency>(&value)) return *c;
  return std::get<double>(value);
}

}  // namespace

namespace {

// Column names are ASCII: compared without making texts of them.
bool SameColumnName(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const char x = *a >= 'a' && *a <= 'z' ? static_cast<char>(*a - 32) : *a;
    const char y = *b >= 'a' && *b <= 'z' ? static_cast<char>(*b - 32) : *b;
    if (x != y) return false;
    if (!x) return true;
  }
}

}  // namespace

const std::vector<const TPropInfo*>& TRowWriter::PropsOf(const TBusinessClass& cls) const {
  if (class_ == &cls) return props_;
  props_.assign(columns_.size(), nullptr);
  for (size_t i = 0; i < columns_.size(); ++i) props_[i] = cls.Find(ToWide(columns_[i].Name));
  class_ = &cls;
  return props_;
}

namespace {

// The text `directive` makes of `arg`, appended to `out`: what FormatSQL makes of it, since the
// formatter writes each directive from its own argument alone. The directives of nearly every
// column (texts, integers, amounts at two or four decimals with the point as the separator) are
// written here; any other goes through the formatter.
void AppendValue(AnsiString& out, const char* directive, const TFormatArg& arg, bool pointSeparator) {
  const TFormatArg::Value& value = arg.value();
  if (std::strcmp(directive, "%q") == 0) {
    const AnsiString* text = std::get_if<AnsiString>(&value);
    AnsiString converted;
    if (const auto* wide = std::get_if<WideString>(&value)) text = &(converted = ToAnsi(*wide));
    if (text) {
      // Each embedded quote doubled: the text is copied in the runs between them.
      out += '\'';
      std::string_view rest = *text;
      for (size_t quote; (quote = rest.find('\'')) != std::string_view::npos; rest.remove_prefix(quote + 1)) {
        out.append(rest.data(), quote + 1);
        out += '\'';
      }
      out += rest;
      out += '\'';
      return;
    }
  } else if (std::strcmp(directive, "%d") == 0) {
    if (const auto* integer = std::get_if<int64_t>(&value)) {
      out += std::to_string(*integer);
      return;
    }
  } else if (const auto* amount = std::get_if<Currency>(&value); amount && pointSeparator) {
    // An amount rounds halves away from zero to its decimals; "-" only where it does not
    // round to zero: the amount's own text.
    struct TAmountFormat {
      const char* Directive;
      int Width, Decimals;
    };
    static constexpr TAmountFormat kAmounts[] = {{"%16.2f", 16, 2}, {"%16.4f", 16, 4}, {"%.2f", 0, 2}};
    for (const TAmountFormat& f : kAmounts) {
      if (std::strcmp(directive, f.Directive) != 0) continue;
      const AnsiString text = amount->ToAnsiText(f.Decimals);
      if (text.size() < static_cast<size_t>(f.Width)) out.append(static_cast<size_t>(f.Width) - text.size(), ' ');
      out += text;
      return;
    }
  }
  out += FormatSQLArgs(directive, {arg});
}

}  // namespace

template <class F>
void TRowWriter::EachValue(IBusinessObject& row, std::span<const TKeyValue> keys, F&& value) const {
  TBusinessObject* object = row.GetObject();
  const std::vector<const TPropInfo*>* props = object ? &PropsOf(object->GetClass()) : nullptr;
  for (size_t i = 0; i < columns_.size(); ++i) {
    const TColumn& column = columns_[i];
    const TKeyValue* key = nullptr;
    for (const TKeyValue& k : keys)
      if (SameColumnName(k.Column, column.Name)) key = &k;
    if (key) {
      const bool text = std::holds_alternative<AnsiString>(key->Value.value()) ||
                        std::holds_alternative<WideString>(key->Value.value());
      value(i, column.Format ? column.Format : text ? "%q" : "%d", key->Value);
      continue;
    }
    const TPropInfo* prop = props ? (*props)[i] : nullptr;
    if (!prop || !prop->Read) throw Exception(ToWide(AnsiString(table_) + "." + column.Name) + u"没有对应的属性。");
    const TPropValue read = prop->Read(*object);
    const char* directive = column.Format ? column.Format : DefaultFormat(*prop, read);
    value(i, directive, ArgOf(read));
  }
}

AnsiString TRowWriter::Statement(IBusinessObject& row, std::span<const TKeyValue> keys) const {
  const bool pointSeparator = ProcessFormatSettings().DecimalSeparator == u'.';
  std::lock_guard<std::mutex> lock(mutex_);
  AnsiString sql = head_;
  sql.reserve(head_.size() + columns_.size() * 20);
  bool refused = false;
  EachValue(row, keys, [&](size_t i, const char* directive, const TFormatArg& arg) {
    if (i) sql += ", ";
    try {
      if (!refused) AppendValue(sql, directive, arg, pointSeparator);
    } catch (const EConvertError&) {
      refused = true;
    }
  });
  if (!refused) return sql + ") ";
  // A value its directive does not take: the formatter's own failure over the whole statement,
  // after every column was found.
  AnsiString format = head_;
  std::vector<TFormatArg> args;
  EachValue(row, keys, [&](size_t i, const char* directive, const TFormatArg& arg) {
    format += (i ? ", " : "") + AnsiString(directive);
    args.push_back(arg);
  });
  return FormatSQLArgs(format + ") ", args);
}

// ---- The key of a person's schedule rows ----

std::vector<TKeyValue> TPersonKey::Columns() const {
  return {{"KJYWRID", KJYWRID}, {"NSRID", NSRID}, {"SKSSQQ", SKSSQQ}, {"SKSSQZ", SKSSQZ}, {"BBLB", BBLB}};
}

TPersonKey TPersonKey::OfRow(IBusinessObject& row, int32_t kjywrid) {
  TPersonKey key;
  key.KJYWRID = kjywrid;
  row.GetPropTextByName(u"NSRID", key.NSRID);
  row.GetPropTextByName(u"SKSSQQ", key.SKSSQQ);
  row.GetPropTextByName(u"SKSSQZ", key.SKSSQZ);
  if (TBusinessObject* object = row.GetObject())
    if (const TPropInfo* bblb = object->GetClass().Find(u"BBLB"); bblb && bblb->Read) {
      const TPropValue value = bblb->Read(*object);
      if (const auto* v = std::get_if<int64_t>(&value)) key.BBLB = static_cast<int32_t>(*v);
    }
  return key;
}

void TDeletedKey::Deleted(TPersonKey key) {
  key_ = std::move(key);
  const TTransactionMark mark = TransactionMark();
  inTransaction_ = mark.Open > 0;
  outermostEnded_ = mark.OutermostEnded;
}

TDeletedKey::TRowKeys TDeletedKey::TakeFor(IItems* items, int32_t kjywrid) {
  std::optional<TPersonKey> deleted = std::exchange(key_, std::nullopt);
  if (deleted && deleted->KJYWRID != kjywrid) deleted.reset();
  // A delete of a transaction that has ended since was followed by no save inside it: the rows
  // of this save are some other person's, under their own keys.
  if (deleted && inTransaction_ && TransactionMark().OutermostEnded != outermostEnded_) deleted.reset();
  TRowKeys result;
  const int32_t count = items ? items->GetCount() : 0;
  result.Keys.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    ComPtr<IInterface> entry;
    items->Get(i, entry.put());
    ComPtr<IBusinessObject> row = entry.try_as<IBusinessObject>();
    if (!row) continue;
    if (deleted) {
      result.Keys[static_cast<size_t>(i)] = *deleted;
      continue;
    }
    TPersonKey own = TPersonKey::OfRow(*row, kjywrid);
    if (!own.Whole()) return TRowKeys{{}, i + 1};
    result.Keys[static_cast<size_t>(i)] = std::move(own);
  }
  return result;
}

// ---- Loading rows ----

namespace {

// The name that follows the first FROM of a statement (letter case ignored), as written.
WideString TableOfStatement(std::string_view sql) {
  for (size_t i = 0; i + 4 <= sql.size(); ++i) {
    const bool word = (i == 0 || !std::isalnum(static_cast<unsigned char>(sql[i - 1]))) &&
                      (i + 4 == sql.size() || std::isspace(static_cast<unsigned char>(sql[i + 4])));
    if (!word || !SameText(ToWide(sql.substr(i, 4)), u"FROM")) continue;
    size_t b = i + 4;
    while (b < sql.size() && std::isspace(static_cast<unsigned char>(sql[b]))) ++b;
    size_t e = b;
    while (e < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[e])) || sql[e] == '_')) ++e;
    return ToWide(sql.substr(b, e - b));
  }
  return WideString();
}

bool HasNoEmptyValue(int32_t dataType) {
  return dataType == pdtInteger || dataType == pdtInt64 || dataType == pdtEnumeration;
}

bool KeepsItsValueOnEmpty(int32_t dataType) {
  return dataType == pdtDate || dataType == pdtTime || dataType == pdtDateTime;
}

}  // namespace

TRowFiller::TRowFiller(IDBQuery& query, const TLoadSite& site)
    : method_(site.Method), errors_(site.Errors), sql_(site.Sql) {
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

const std::vector<TRowFiller::TColumnProp>& TRowFiller::Resolve(const TBusinessClass& cls) {
  if (class_ == &cls) return props_;
  class_ = &cls;
  // A loader that runs one select per person fills a row of the same class from the same
  // columns each time: the last resolution is kept for the next filler.
  struct TLastResolution {
    const TBusinessClass* Class = nullptr;
    std::vector<WideString> Names;
    std::vector<TColumnProp> Props;
  };
  static thread_local TLastResolution last;
  if (last.Class == &cls && last.Names == names_) {
    props_ = last.Props;
    return props_;
  }
  // A column of a dotted name reaches into a nested object: it goes by name, row by row.
  props_.assign(names_.size(), TColumnProp{});
  for (size_t i = 0; i < names_.size(); ++i) {
    if (names_[i].empty()) continue;
    if (names_[i].find(u'.') != WideString::npos) {
      props_[i].ByName = true;
      continue;
    }
    props_[i].Index = cls.IndexOf(names_[i]);
    if (props_[i].Index >= 0) props_[i].DataType = cls.PropList()[props_[i].Index]->DataType();
  }
  last = {&cls, names_, props_};
  return props_;
}

WideString TRowFiller::ColumnText(const char16_t* name) const {
  for (size_t i = 0; i < names_.size(); ++i) {
    if (!SameText(names_[i], name)) continue;
    ComPtr<IDBValue> value;
    record_->GetValue(static_cast<int32_t>(i), value.put());
    WideString text;
    if (value) value->AsString(text);
    return text;
  }
  return WideString();
}

void TRowFiller::ReportMissingValue(const WideString& column) const {
  // The person as the user knows the row; in the log masked as a text value of a statement is.
  // The agent's key is a number, which statements in the log show as well.
  const WideString nsrid = ColumnText(u"NSRID");
  const WideString agent = ColumnText(u"KJYWRID");
  const WideString head = u"读取[" + TableOfStatement(sql_) + u"]失败：";
  const WideString tail = u"[" + column + u"]没有值。";
  WideString message = head + tail, logged = head + tail;
  if (!nsrid.empty()) {
    message = head + u"纳税人[" + nsrid + u"]的" + tail;
    logged = head + u"纳税人[***]的" + tail;
  } else if (!agent.empty()) {
    message = logged = head + u"扣缴义务人[" + agent + u"]的" + tail;
  }
  if (errors_) errors_->AddError(kErrBusiness, message);
  LogError(u"[" + ToWide(method_ ? method_ : "") + u"]" + logged);
}

bool TRowFiller::Fill(IBusinessObject& row) {
  if (!record_) return true;
  // Each column is resolved to its property once per class of row; a row that publishes a list
  // of its own rather than its class's goes by name.
  TBusinessObject* object = row.GetObject();
  const std::vector<TColumnProp>* props = nullptr;
  if (object && object->UsesClassList()) props = &Resolve(object->GetClass());
  // By position: each column gives its own value, also where a result repeats a name.
  for (size_t i = 0; i < names_.size(); ++i) {
    if (names_[i].empty()) continue;
    const TColumnProp* prop = props && !(*props)[i].ByName ? &(*props)[i] : nullptr;
    if (prop ? prop->Index < 0 : !row.HasProp(names_[i])) continue;
    ComPtr<IDBValue> value;
    record_->GetValue(static_cast<int32_t>(i), value.put());
    WideString text;
    if (value) value->AsString(text);
    if (text.empty()) {
      const int32_t dataType = prop ? prop->DataType : row.GetPropDataTypeByName(names_[i]);
      if (HasNoEmptyValue(dataType)) {
        ReportMissingValue(names_[i]);
        return false;
      }
      if (KeepsItsValueOnEmpty(dataType)) continue;
    }
    if (prop)
      row.SetPropText(prop->Index, text);
    else
      row.SetPropTextByName(names_[i], text);
  }
  return true;
}

bool AppendRows(IDBQuery& query, IItems& list, const std::function<ComPtr<IBusinessObject>()>& make,
                const TLoadSite& site) {
  TRowFiller filler(query, site);
  for (; !query.Eof(); query.Next()) {
    ComPtr<IBusinessObject> row = make();
    if (!filler.Fill(*row)) return false;
    list.Add(row.get());
  }
  return true;
}

// ---- A failed statement ----

void LogFailedStatement(const char* method, const WideString& message, const AnsiString& sql, IDBQuery& statement) {
  WideString reason;
  statement.GetLastError(reason);
  LogError("[" + AnsiString(method) + "]" + ToAnsi(message) + MaskSQLForLog(sql), ToAnsi(reason));
}

void ReportFailedStatement(const char* method, IErrorInfo* errors, const WideString& message, const AnsiString& sql,
                           IDBQuery& statement) {
  if (errors) errors->AddError(kErrBusiness, message);
  LogFailedStatement(method, message, sql, statement);
}

ComPtr<IDBQuery> OpenReportedQuery(const char* method, IErrorInfo* errors, const WideString& failure,
                                   const AnsiString& sql) {
  ComPtr<IDBQuery> query = NewQuery();
  if (query->Open(ToWide(sql))) return query;
  ReportFailedStatement(method, errors, failure, sql, *query);
  return nullptr;
}

// ---- Transactions ----

namespace {

// The library's transactions: those open now and the outermost ones ended so far.
TTransactionMark gTransactions;

// A level of the library's closes: the host closes it also when its Commit or Rollback raises.
void LevelClosed() {
  if (gTransactions.Open > 0 && --gTransactions.Open == 0) ++gTransactions.OutermostEnded;
}

}  // namespace

TTransactionMark TransactionMark() { return gTransactions; }

TDBTransaction::TDBTransaction(IDBMechanism& db) : db_(&db) {
  db_->BeginTrans();
  ++gTransactions.Open;
}

TDBTransaction::~TDBTransaction() {
  if (!open_) return;
  LevelClosed();
  try {
    db_->Rollback();
  } catch (...) {
    // A destructor must not raise; when unwinding, the failure that brought us here is the
    // one to report.
  }
}

void TDBTransaction::Commit() {
  open_ = false;
  LevelClosed();
  db_->Commit();
}

void TDBTransaction::Rollback() {
  open_ = false;
  LevelClosed();
  db_->Rollback();
}

std::optional<WideString> TransactionRefusal(const std::function<void()>& step) {
  try {
    step();
    return std::nullopt;
  } catch (const std::exception& e) {
    return ExceptionMessage(e);
  } catch (...) {
    return WideString(u"unknown exception");
  }
}

void ReportRefusedTransaction(const char* method, IErrorInfo* errors, const WideString& message,
                              const WideString& reason) {
  if (errors) errors->AddError(kErrBusiness, message);
  LogError("[" + AnsiString(method) + "]" + ToAnsi(message), ToAnsi(reason));
}

// ---- The statement procedures of the savers and loaders ----

namespace {

// A failure text ("保存减免事项失败。") with the reason that made it: "保存减免事项失败：<reason>".
WideString WithReason(WideString failure, const WideString& reason) {
  if (failure.ends_with(u"。")) failure.pop_back();
  return failure + (reason.empty() ? WideString(u"。") : u"：" + reason);
}

}  // namespace

int32_t LoadScheduleRows(const char* method, IErrorInfo* errors, const char16_t* failure, const AnsiString& sql,
                         const std::function<IItems&()>& target, const std::function<ComPtr<IBusinessObject>()>& make) {
  ComPtr<IDBQuery> query = NewQuery();
  query->Close();
  if (!query->Open(ToWide(sql))) {
    ReportFailedStatement(method, errors, failure, sql, *query);
    return -1;
  }
  IItems& list = target();
  list.Clear();
  const bool filled = AppendRows(*query, list, make, {method, errors, sql});
  query->Close();
  return filled ? 0 : -1;
}

int32_t ExecScheduleStatement(const char* method, IErrorInfo* errors, const char16_t* failure, const AnsiString& sql) {
  ComPtr<IDBQuery> command = NewCommand();
  if (command->ExecSQL(ToWide(sql))) return 0;
  ReportFailedStatement(method, errors, failure, sql, *command);
  return -1;
}

int32_t InsertScheduleRows(const char* method, IErrorInfo* errors, const char16_t* failure, int32_t count,
                           const std::function<std::optional<AnsiString>(int32_t index)>& insert) {
  ComPtr<IDBMechanism> db = HostDatabase();
  // A transaction the host refuses to begin or to commit (a busy database, a transaction the
  // database has rolled back by itself) fails the save with the host's reason.
  auto refused = [&](const WideString& reason) {
    ReportRefusedTransaction(method, errors, WithReason(failure, reason), reason);
    return -1;
  };
  std::optional<TDBTransaction> transaction;
  if (std::optional<WideString> reason = TransactionRefusal([&] { transaction.emplace(*db); })) return refused(*reason);
  // An empty list writes nothing: its own (inner) transaction is rolled back, which leaves
  // whatever an enclosing transaction wrote in place.
  if (count <= 0) {
    transaction->Rollback();
    return 0;
  }
  ComPtr<IDBQuery> command = NewCommand();
  for (int32_t i = 0; i < count; ++i) {
    const std::optional<AnsiString> sql = insert(i);
    if (!sql || command->ExecSQL(ToWide(*sql))) continue;
    ReportFailedStatement(method, errors, failure, *sql, *command);
    transaction->Rollback();
    return -1;
  }
  if (std::optional<WideString> reason = TransactionRefusal([&] { transaction->Commit(); })) return refused(*reason);
  return 0;
}

bool SamePropTexts(IBusinessObject& row, IBusinessObject* other) {
  if (!other) return false;
  const int32_t count = row.GetPropCount();
  if (other->GetPropCount() < count) return false;
  for (int32_t i = 0; i < count; ++i) {
    WideString mine, theirs;
    row.GetPropText(i, mine);
    other->GetPropText(i, theirs);
    if (!SameText(mine, theirs)) return false;
  }
  return true;
}

// ---- A table of a person's schedule rows ----

namespace {

// The key's columns, then `columns`.
std::vector<TColumn> AfterPersonKey(std::initializer_list<TColumn> columns) {
  std::vector<TColumn> all;
  for (const TKeyValue& key : TPersonKey().Columns()) all.push_back({key.Column});
  all.insert(all.end(), columns);
  return all;
}

}  // namespace

TPersonRowsTable::TPersonRowsTable(const char* table, const char16_t* what, std::initializer_list<TColumn> columns)
    : row_("INSERT INTO", table, AfterPersonKey(columns)),
      what_(what),
      loadFailure_(u"查询" + what_ + u"失败。"),
      deleteFailure_(u"删除" + what_ + u"失败。"),
      saveFailure_(u"保存" + what_ + u"失败。") {}

int32_t TPersonRowsTable::Load(const char* method, IErrorInfo* errors, const WideString& skssqq,
                               const WideString& skssqz, int32_t bblb, const std::function<IItems&()>& target,
                               const std::function<ComPtr<IBusinessObject>()>& make) const {
  const AnsiString sql = FormatSQL(
      " SELECT * FROM " + AnsiString(row_.Table()) + " WHERE KJYWRID=%d AND SKSSQQ=%q AND SKSSQZ=%q AND BBLB=%d ",
      {CurrentKJYWRID(), skssqq, skssqz, bblb});
  return LoadScheduleRows(method, errors, loadFailure_.c_str(), sql, target, make);
}

int32_t TPersonRowsTable::Delete(const char* method, IErrorInfo* errors, const TPersonKey& key,
                                 TDeletedKey& deleted) const {
  deleted.Forget();
  const AnsiString sql = FormatSQL(" DELETE FROM " + AnsiString(row_.Table()) +
                                       " WHERE KJYWRID=%d AND NSRID=%q AND SKSSQQ=%q AND SKSSQZ=%q AND BBLB=%d ",
                                   {key.KJYWRID, key.NSRID, key.SKSSQQ, key.SKSSQZ, key.BBLB});
  const int32_t result = ExecScheduleStatement(method, errors, deleteFailure_.c_str(), sql);
  if (result == 0) deleted.Deleted(key);
  return result;
}

int32_t TPersonRowsTable::Save(const char* method, IErrorInfo* errors, IItems* items, TDeletedKey& deleted) const {
  const TDeletedKey::TRowKeys keys = deleted.TakeFor(items, CurrentKJYWRID());
  if (keys.FailedRow) {
    if (errors)
      errors->AddError(kErrBusiness, u"保存" + what_ + u"失败：第" + IntToWide(keys.FailedRow) +
                                         u"行未指明纳税人、所属期或报表类别。");
    return -1;
  }
  return InsertScheduleRows(method, errors, saveFailure_.c_str(), static_cast<int32_t>(keys.Keys.size()),
                            [&](int32_t i) -> std::optional<AnsiString> {
                              const std::optional<TPersonKey>& key = keys.Keys[static_cast<size_t>(i)];
                              if (!key) return std::nullopt;
                              ComPtr<IInterface> entry;
                              items->Get(i, entry.put());
                              return row_.Statement(*entry.as<IBusinessObject>(), key->Columns());
                            });
}

}  // namespace tarnwick
