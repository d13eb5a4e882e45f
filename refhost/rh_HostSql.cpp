/*
 * Gives the host's services their way to the database: HostConnection fetches connection and
 * agent, ExecuteAll writes, and OpenQuery yields the open query that a TRowReader then reads.
 * Failures come back as false or nil with a text in the error argument, but an unknown column name
 * throws.
 */
#include "rh_HostSql.h"

#include "../src/platform/p_Exceptions.h"

namespace tarnwick::refhost {

THostValue SqlAmount(Currency amount) { return amount.ToText(4); }

bool HostConnection(IGlobalAccess& access, ComPtr<IDBMechanism>& db, int32_t& kjywrid, WideString& error) {
  access.GetDBMechanism(db.put());
  if (!db) {
    error = u"未连接数据库。";
    return false;
  }
  // From here db is already filled, even when the agent turns out missing; kjywrid is written only
  // on success.
  ComPtr<IKjywrInfo> agent;
  access.GetKjywrInfo(agent.put());
  if (!agent) {
    error = u"未设置当前扣缴义务人。";
    return false;
  }
  kjywrid = agent->GetKJYWRID();
  return true;
}

bool ExecuteAll(IDBMechanism& db, const std::vector<THostStatement>& statements, WideString& error) {
  ComPtr<IDBQuery> command;
  db.CreateCommand(0, command.put());
  db.BeginTrans();
  for (const THostStatement& statement : statements) {
    if (!ExecHostStatement(*command, statement.sql, statement.values)) {
      // Read before Rollback, so that the text is that of the failed statement.
      command->GetLastError(error);
      db.Rollback();
      return false;
    }
  }
  db.Commit();
  return true;
}

ComPtr<IDBQuery> OpenQuery(IDBMechanism& db, const WideString& sql, WideString& error) {
  ComPtr<IDBQuery> query;
  db.CreateQuery(0, query.put());
  if (!query->Open(sql)) {
    query->GetLastError(error);
    return nullptr;
  }
  return query;
}

TRowReader::TRowReader(IDBQuery& query) {
  query.GetRecord(record_.put());
  ComPtr<IDBFields> fields;
  query.GetFields(fields.put());
  // Names are kept in column order, so a position in fields_ is the index GetValue takes.
  for (int32_t i = 0; i < query.GetFieldCount(); ++i) {
    ComPtr<IDBField> field;
    fields->GetField(i, field.put());
    field->GetFieldName(fields_.emplace_back());
  }
}

ComPtr<IDBValue> TRowReader::Value(const char16_t* name) {
  int32_t index = -1;
  // Compares addresses, not texts: pass literals, since a reused buffer holding a new name would
  // get the earlier column. An equal name at another address is searched for again.
  for (const auto& [text, at] : found_)
    if (text == name) index = at;
  if (index < 0) {
    for (size_t i = 0; i < fields_.size() && index < 0; ++i)
      if (SameText(fields_[i], name)) index = static_cast<int32_t>(i);
    if (index < 0) throw Exception(u"查询结果没有字段" + WideString(name));
    found_.emplace_back(name, index);
  }
  ComPtr<IDBValue> value;
  record_->GetValue(index, value.put());
  return value;
}

WideString TRowReader::Text(const char16_t* name) {
  WideString text;
  Value(name)->AsString(text);
  return text;
}

int32_t TRowReader::Int(const char16_t* name) { return Value(name)->AsInteger(); }

Currency TRowReader::Amount(const char16_t* name) {
  Currency amount;
  if (!Currency::TryParse(Text(name), amount)) return {};
  return amount;
}

}  // namespace tarnwick::refhost
